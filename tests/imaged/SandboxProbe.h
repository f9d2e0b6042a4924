// How the sandbox probe ends (see SandboxProbe.cpp).
#pragma once

namespace probe {

constexpr int kNotEntered = 2;   // the sandbox could not be set up
constexpr int kRefused = 3;      // the attempt's call failed
constexpr int kDone = 4;         // the attempt's call did what it asked
constexpr int kNotWritable = 5;  // this machine's libraries cannot write that format

}  // namespace probe
