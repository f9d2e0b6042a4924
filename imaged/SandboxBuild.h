// DUOVUE_SANITIZED in builds with AddressSanitizer or ThreadSanitizer, whose runtimes need
// calls and files that the helper's sandbox otherwise refuses (see imaged/README.md).
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DUOVUE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DUOVUE_SANITIZED 1
#endif
#endif
