/*
 * Sorts a GStreamer error into a failed step, an error kind and a reason for the user, by looking
 * up its domain and code in an ordered table.
 */
#include "movie/BuildErrors.h"

#include <iterator>

namespace {

struct ErrorRule {
    // A function rather than a value, since GLib hands out quark numbers only at run time.
    GQuark (*domain)();
    int code;  // -1: any code of the domain
    BuildFailure failure;
};

// The first matching rule decides; anything else is a failure to render the streams.
const ErrorRule kRules[] = {
    {gst_resource_error_quark,
     GST_RESOURCE_ERROR_NOT_FOUND,
     {BuildStep::SourceFilter, MovieError::FileNotFound, SourceFailure::NotFound}},
    {gst_resource_error_quark,
     -1,
     {BuildStep::SourceFilter, MovieError::Failed, SourceFailure::Unreadable}},
    {gst_stream_error_quark,
     GST_STREAM_ERROR_TYPE_NOT_FOUND,
     {BuildStep::SourceFilter, MovieError::NotFound, SourceFailure::UnknownType}},
    {gst_stream_error_quark,
     GST_STREAM_ERROR_WRONG_TYPE,
     {BuildStep::SourceFilter, MovieError::NotFound, SourceFailure::UnknownType}},
    {gst_stream_error_quark,
     GST_STREAM_ERROR_CODEC_NOT_FOUND,
     {BuildStep::Render, MovieError::CannotRender, SourceFailure::NoDecoder}},
    {gst_core_error_quark,
     GST_CORE_ERROR_MISSING_PLUGIN,
     {BuildStep::Render, MovieError::CannotRender, SourceFailure::NoDecoder}},
};

}  // namespace

// Specific codes must stand above their domain's -1 rule: GST_RESOURCE_ERROR_NOT_FOUND stops at
// the first rule, while GST_RESOURCE_ERROR_OPEN_READ falls through to the second and becomes
// Unreadable.
BuildFailure ClassifyBuildError(const GError* error) {
    if (error != nullptr)
        for (const ErrorRule& rule : kRules)
            if (error->domain == rule.domain() && (rule.code < 0 || error->code == rule.code))
                return rule.failure;
    // Also reached with a null error, and by stream or core codes without a rule, such as
    // GST_STREAM_ERROR_DECODE.
    return {BuildStep::Render, MovieError::CannotRender, SourceFailure::CannotPlay};
}
