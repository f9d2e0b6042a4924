/*
 * Formats a failed contract check into one stderr message and ends the process, so control never
 * returns to the caller.
 */
#include "platform/Expect.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void ContractBroken(const char* condition, const char* advice, const char* function,
                    const char* file, int line) {
    std::fprintf(stderr,
                 "Duovue: a caller broke the contract of %s (%s:%d)\n"
                 "  expected: %s\n"
                 "  probably: %s\n",
                 function, file, line, condition, advice);
    // abort() need not flush stdio, so a buffered stderr could lose the message.
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
