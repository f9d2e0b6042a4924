/*
 * Composes the diagnostic line of a failed build from a fixed text for the step, the status code
 * and the optional note.
 */
#include "movie/BuildOutcome.h"

#include <cstdio>

namespace {

struct StepText {
    BuildOutcome::Step step;
    const char* text;
};

constexpr StepText kStepTexts[] = {
    {BuildOutcome::Step::Renderer, "Could not create texture renderer object!"},
    {BuildOutcome::Step::RendererJoin, "Could not add renderer filter to graph!"},
    {BuildOutcome::Step::SourceFilter, "Could not add source filter to graph!"},
    {BuildOutcome::Step::OutputPin, "Could not find output pin!"},
    {BuildOutcome::Step::InputPin, "Could not find input pin!"},
    {BuildOutcome::Step::Render, "Could not render source output pin!"},
    {BuildOutcome::Step::Connect, "Could not connect pins!"},
};

}  // namespace

std::string DescribeBuildOutcome(const BuildOutcome& outcome) {
    const char* text = nullptr;
    for (const StepText& step : kStepTexts)
        if (step.step == outcome.step) text = step.text;
    // None and Setup have no entry in the table, so they give an empty string even if a note is
    // set.
    if (text == nullptr) return {};
    // The longest result, the named source filter line, takes 60 characters, so nothing is cut
    // off; a longer step text must still fit.
    char line[128];
    // A file the source filter finds nothing in is told by name, as the platform's own
    // diagnostics do; every other code by its number.
    if (outcome.step == BuildOutcome::Step::SourceFilter && outcome.code == VFW_E_NOT_FOUND)
        std::snprintf(line, sizeof line, "%s  (hr==VFW_E_NOT_FOUND)", text);
    else
        std::snprintf(line, sizeof line, "%s  hr=0x%x", text, static_cast<unsigned>(outcome.code));
    std::string description = line;
    // Added outside the fixed buffer, so a note of any length is kept whole.
    if (outcome.note) description += ": " + *outcome.note;
    return description;
}
