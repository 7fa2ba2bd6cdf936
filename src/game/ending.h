// SPDX-License-Identifier: MIT
// Ending the program.
#pragma once

#include <QString>

namespace quinzetta {

class Ending {
public:
    virtual ~Ending() = default;
    // Stops the program for good: the event loop ends and the windows go away. The caller
    // returns straight after; nothing of the game runs again. A screen reader hears the
    // farewell, if one is given, as the program goes; nothing of it is shown.
    virtual void endProgram(const QString& farewell) = 0;
};

} // namespace quinzetta
