/*
 * Builds the outcome of a success and of failures at different steps, and compares the exact text
 * DescribeBuildOutcome gives for each.
 */
#include <gtest/gtest.h>

#include "movie/BuildOutcome.h"

namespace {

using Step = BuildOutcome::Step;

// Diagnostic tools and users' reports match these lines as they are.
TEST(BuildOutcome, EachFailedStepHasItsOwnLine) {
    struct Case {
        BuildOutcome outcome;
        // The whole expected text, trailing space included.
        const char* line;
    };
    // Success and a Setup failure both give an empty line. The step also decides how an error is
    // written: MovieError::NotFound reads (hr==VFW_E_NOT_FOUND) at SourceFilter but hr=0x80040216
    // at OutputPin. At SourceFilter a source failure adds a colon, a space and the detail, so
    // CannotPlay with an empty detail still ends in ": ", while NoDecoder at Render adds nothing.
    const Case cases[] = {
        {BuildOutcome::Built(), ""},
        {BuildOutcome::Failure(Step::Setup, MovieError::Failed), ""},
        {BuildOutcome::Failure(Step::Renderer, MovieError::OutOfMemory),
         "Could not create texture renderer object!  hr=0x8007000e"},
        {BuildOutcome::Failure(Step::SourceFilter, MovieError::NotFound),
         "Could not add source filter to graph!  (hr==VFW_E_NOT_FOUND)"},
        {BuildOutcome::Failure(Step::SourceFilter, MovieError::NotFound,
                               SourceFailure::DamagedPicture, "a still picture"),
         "Could not add source filter to graph!  (hr==VFW_E_NOT_FOUND): a still picture"},
        {BuildOutcome::Failure(Step::SourceFilter, MovieError::Failed, SourceFailure::CannotPlay,
                               ""),
         "Could not add source filter to graph!  hr=0x80004005: "},
        {BuildOutcome::Failure(Step::SourceFilter, MovieError::FileNotFound,
                               SourceFailure::NotFound, "No such file"),
         "Could not add source filter to graph!  hr=0x80070002: No such file"},
        {BuildOutcome::Failure(Step::OutputPin, MovieError::NotFound),
         "Could not find output pin!  hr=0x80040216"},
        {BuildOutcome::Failure(Step::Render, MovieError::TimedOut),
         "Could not render source output pin!  hr=0x8004022e"},
        {BuildOutcome::Failure(Step::Render, MovieError::CannotRender, SourceFailure::NoDecoder),
         "Could not render source output pin!  hr=0x80040218"},
        {BuildOutcome::Failure(Step::Connect, MovieError::CannotConnect),
         "Could not connect pins!  hr=0x80040217"},
    };
    // EXPECT_EQ does not end the test, so the rows after a mismatch are still checked.
    for (const Case& c : cases) EXPECT_EQ(DescribeBuildOutcome(c.outcome), c.line);
}

}  // namespace
