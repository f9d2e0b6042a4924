#include "movie/BuildOutcome.h"

#include <cstdio>

#include "platform/Status.h"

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

struct ErrorNumber {
    MovieError error;
    HRESULT number;
};

// The hr field of the line: the general status codes, and for the media kinds the numbers
// the platform's media framework gave them.
constexpr ErrorNumber kErrorNumbers[] = {
    {MovieError::None, S_OK},
    {MovieError::Failed, E_FAIL},
    {MovieError::OutOfMemory, E_OUTOFMEMORY},
    {MovieError::FileNotFound, E_FILE_NOT_FOUND},
    {MovieError::NotFound, static_cast<HRESULT>(0x80040216u)},
    {MovieError::CannotConnect, static_cast<HRESULT>(0x80040217u)},
    {MovieError::CannotRender, static_cast<HRESULT>(0x80040218u)},
    {MovieError::TimedOut, static_cast<HRESULT>(0x8004022Eu)},
};

HRESULT ErrorNumberOf(MovieError error) {
    for (const ErrorNumber& entry : kErrorNumbers)
        if (entry.error == error) return entry.number;
    return E_FAIL;
}

}  // namespace

std::string DescribeBuildOutcome(const BuildOutcome& outcome) {
    const char* text = nullptr;
    for (const StepText& step : kStepTexts)
        if (step.step == outcome.step) text = step.text;
    if (text == nullptr) return {};
    char line[128];
    // A file the source filter finds nothing in is told by name, as the platform's own
    // diagnostics do; every other kind by its number.
    if (outcome.step == BuildOutcome::Step::SourceFilter && outcome.error == MovieError::NotFound)
        std::snprintf(line, sizeof line, "%s  (hr==VFW_E_NOT_FOUND)", text);
    else
        std::snprintf(line, sizeof line, "%s  hr=0x%x", text,
                      static_cast<unsigned>(ErrorNumberOf(outcome.error)));
    std::string description = line;
    if (outcome.note) description += ": " + *outcome.note;
    return description;
}
