// SPDX-License-Identifier: MIT
// Ending the program.
#pragma once

namespace quinzetta {

class Ending {
public:
    virtual ~Ending() = default;
    // Stops the program for good: the event loop ends and the windows go away. The caller
    // returns straight after; nothing of the game runs again.
    virtual void endProgram() = 0;
};

} // namespace quinzetta
