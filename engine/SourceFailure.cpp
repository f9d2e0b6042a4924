/*
 * Turns a failure code into a short English phrase by searching a constant table, which pairs code
 * and text by value, so the order of the rows does not matter.
 */
#include "engine/SourceFailure.h"

namespace {

struct ReasonEntry {
    SourceFailure failure;
    const char* text;
};

// An enumerator added without a row here still compiles, and its lookup then ends in the fallback
// text.
const ReasonEntry kReasons[] = {
    {SourceFailure::None, "no failure"},
    {SourceFailure::NotFound, "the file was not found"},
    {SourceFailure::NotRegularFile, "it is not a regular file"},
    {SourceFailure::Unreadable, "the file cannot be read"},
    {SourceFailure::NameTooLong, "the name is longer than the system's path limit"},
    {SourceFailure::DamagedPicture, "unsupported or damaged picture"},
    {SourceFailure::UnknownType, "neither a picture nor a movie that can be played"},
    {SourceFailure::NoVideoStream, "no video stream"},
    {SourceFailure::NoDecoder, "no decoder for this stream"},
    {SourceFailure::CannotPlay, "its streams cannot be played"},
    {SourceFailure::TimedOut, "it took too long to open"},
    {SourceFailure::PictureTooLarge, "the picture is too large"},
    {SourceFailure::PictureTookTooLong, "the picture took too long to decode"},
    {SourceFailure::PlaybackFailed, "its stream failed while playing"},
};

}  // namespace

const char* SourceFailureReason(SourceFailure failure) {
    for (const ReasonEntry& entry : kReasons)
        if (entry.failure == failure) return entry.text;
    // Also reached by an integer cast to the enum that matches no row, so the caller still gets a
    // printable string.
    return "unknown failure";
}
