// Helpers of the setting, options and slide tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "files/XmlDom.h"

namespace filestest {

inline std::string CurrentDirectory() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// The bytes of a literal, embedded zeros included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// Puts the working directory back after a test that changes it on purpose.
class KeepCurrentDirectory {
  public:
    KeepCurrentDirectory() : saved_(CurrentDirectory()) {}
    ~KeepCurrentDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }

  private:
    std::string saved_;
};

// Whatever a test leaves, the next one starts without a planned DOM failure.
class NoPlannedFailure {
  public:
    NoPlannedFailure() { xmldom::testing::FailAfter(-1); }
    ~NoPlannedFailure() { xmldom::testing::FailAfter(-1); }
};

// Runs an attempt with a DOM failure planned after 0, 1, 2, ... operations until it succeeds.
// Each attempt starts from fresh state and reports whether it succeeded and which of the
// file's values (in file order) reached that state: always a first few of them, all of them
// on success. Returns how many had been applied at each failure.
inline std::set<int> AppliedAtEachFailure(
    const std::function<std::vector<bool>(bool& succeeded)>& attempt) {
    std::set<int> counts;
    bool succeeded = false;
    for (int failAfter = 0; !succeeded && failAfter < 500; ++failAfter) {
        SCOPED_TRACE(failAfter);
        xmldom::testing::FailAfter(failAfter);
        std::vector<bool> applied = attempt(succeeded);
        xmldom::testing::FailAfter(-1);
        int count = 0;
        while (count < int(applied.size()) && applied[count]) ++count;
        for (std::size_t i = count; i < applied.size(); ++i) EXPECT_FALSE(applied[i]);
        if (succeeded) {
            EXPECT_EQ(count, int(applied.size()));
        } else {
            counts.insert(count);
        }
    }
    EXPECT_TRUE(succeeded);
    return counts;
}

}  // namespace filestest
