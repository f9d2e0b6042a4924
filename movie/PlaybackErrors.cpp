#include "movie/PlaybackErrors.h"

namespace {

struct PlaybackRule {
    GQuark (*domain)();
    int code;  // -1: any code of the domain
    SourceFailure reason;
};

// The first matching rule decides; any other error is the stream's failure as such.
const PlaybackRule kRules[] = {
    {gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_FOUND, SourceFailure::NotFound},
    {gst_resource_error_quark, -1, SourceFailure::Unreadable},
    {gst_stream_error_quark, GST_STREAM_ERROR_CODEC_NOT_FOUND, SourceFailure::NoDecoder},
    {gst_core_error_quark, GST_CORE_ERROR_MISSING_PLUGIN, SourceFailure::NoDecoder},
};

}  // namespace

SourceFailure ClassifyPlaybackError(const GError* error) {
    if (error != nullptr)
        for (const PlaybackRule& rule : kRules)
            if (error->domain == rule.domain() && (rule.code < 0 || error->code == rule.code))
                return rule.reason;
    return SourceFailure::PlaybackFailed;
}
