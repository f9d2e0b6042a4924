// SANITIZED_BUILD is defined in builds with AddressSanitizer or ThreadSanitizer, which run the
// picture helper without its address-space limit and hold freed memory back: tests that
// measure either skip those parts there.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif
