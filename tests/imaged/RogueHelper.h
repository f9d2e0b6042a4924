// The misbehaviours of the rogue helper, chosen by the image type of a request.
#pragma once

namespace rogue {

enum Behaviour : unsigned {
    kGood = 1001,               // a 2 x 2 red picture, as a good helper sends it
    kCutAnswer = 1002,          // half an answer, then it dies
    kDieSilently = 1003,        // dies without answering
    kSizeDisagrees = 1004,      // claims 100 x 100 with 2 x 2 worth of memory
    kNeverAnswers = 1005,       // waits for ever
    kUnsealed = 1006,           // memory that it could still shrink
    kWrongSequence = 1007,      // answers another request
    kFailureWithPixels = 1008,  // a failure that still carries a file
    kTwoFiles = 1009,           // two files with one answer
    kAbort = 1010,              // crashes
};

// Beside a behaviour's type: the light rogue (duovue-rogue-imaged) hands the request on, and
// the libvips rogue (duovue-rogue-libvips) then shows the behaviour.
constexpr unsigned kHandedOn = 0x10000;

// A request of the real PNM type is answered as kGood is, after this long: a decoder that
// spins on a small file, for the time budgets that follow the picture's declared size.
constexpr unsigned kSlowPnmMs = 3000;

// Set in the environment, a helper that takes this many milliseconds to set itself up, as a
// sanitizer's build on a loaded machine may, and answers PNM at once.
constexpr const char* kSlowStartVariable = "DUOVUE_ROGUE_SLOW_START_MS";

}  // namespace rogue
