// The one-byte key that scrambles every byte of a log file when the
// "enable encrypt" switch is on. Support tools (tbdunscramble) XOR with the
// same key to read such a log, so it must never change between releases.
#pragma once

#include <cstdint>

constexpr uint8_t kTbdScrambleKey = 0xA5;
