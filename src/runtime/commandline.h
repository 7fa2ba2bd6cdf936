// SPDX-License-Identifier: MIT
// What the program does before any window: its options, and whether a screen is there.
#pragma once

#include <optional>

namespace quinzetta {

// Answers --help and --version on standard output, and says on standard error when no screen
// can be reached. Returns the exit status when the program should stop there.
std::optional<int> handleCommandLine(int argc, char* argv[]);

} // namespace quinzetta
