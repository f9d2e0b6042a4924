// Contracts that a caller must keep, checked in debug builds (NDEBUG not defined, as in the
// sanitizer builds) and compiled out of release builds, where the condition is not evaluated.
// A broken one prints where it broke, the condition and what the caller probably did wrong,
// then aborts: a contract broken once is a fault in the caller, not a state to recover from.
//
//   DUOVUE_EXPECT(context != nullptr, "make the window's GL context current first");
#pragma once

namespace platform {

[[noreturn]] void ContractBroken(const char* condition, const char* advice, const char* function,
                                 const char* file, int line);

}  // namespace platform

#ifdef NDEBUG
#define DUOVUE_EXPECT(condition, advice) static_cast<void>(0)
#else
#define DUOVUE_EXPECT(condition, advice) \
    ((condition) ? static_cast<void>(0)  \
                 : ::platform::ContractBroken(#condition, advice, __func__, __FILE__, __LINE__))
#endif
