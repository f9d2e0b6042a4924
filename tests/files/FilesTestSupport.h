// Helpers of the setting, options and slide tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/XmlDom.h"

namespace filestest {

inline std::string CurrentDirectory() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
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

}  // namespace filestest
