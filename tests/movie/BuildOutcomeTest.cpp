/*
 * Pins the exact text DescribeBuildOutcome returns: a table pairs outcomes with the line expected
 * for each, and one loop compares them.
 */
#include <gtest/gtest.h>

#include "movie/BuildOutcome.h"

namespace {

using Step = BuildOutcome::Step;

// Diagnostic tools and users' reports match these lines as they are.
TEST(BuildOutcome, EachFailedStepHasItsOwnLine) {
    struct Case {
        BuildOutcome outcome;
        const char* line;
    };
    // A built outcome and a Setup failure both give an empty line. VFW_E_NOT_FOUND is spelled by
    // name for SourceFilter but printed as 0x80040216 for OutputPin. When a source failure is
    // passed, its text follows a colon, even if that text is empty.
    const Case cases[] = {
        {BuildOutcome::Built(), ""},
        {BuildOutcome::Failure(Step::Setup, E_FAIL), ""},
        {BuildOutcome::Failure(Step::Renderer, E_OUTOFMEMORY),
         "Could not create texture renderer object!  hr=0x8007000e"},
        {BuildOutcome::Failure(Step::SourceFilter, VFW_E_NOT_FOUND),
         "Could not add source filter to graph!  (hr==VFW_E_NOT_FOUND)"},
        {BuildOutcome::Failure(Step::SourceFilter, VFW_E_NOT_FOUND, SourceFailure::DamagedPicture,
                               "a still picture"),
         "Could not add source filter to graph!  (hr==VFW_E_NOT_FOUND): a still picture"},
        {BuildOutcome::Failure(Step::SourceFilter, E_FAIL, SourceFailure::CannotPlay, ""),
         "Could not add source filter to graph!  hr=0x80004005: "},
        {BuildOutcome::Failure(Step::OutputPin, VFW_E_NOT_FOUND),
         "Could not find output pin!  hr=0x80040216"},
        {BuildOutcome::Failure(Step::Render, VFW_E_TIMEOUT),
         "Could not render source output pin!  hr=0x8004022e"},
        {BuildOutcome::Failure(Step::Connect, VFW_E_CANNOT_CONNECT),
         "Could not connect pins!  hr=0x80040217"},
    };
    for (const Case& c : cases) EXPECT_EQ(DescribeBuildOutcome(c.outcome), c.line);
}

}  // namespace
