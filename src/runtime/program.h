// SPDX-License-Identifier: MIT
// The running program: its folder, its language, and ending it.
#pragma once

#include <QString>

namespace quinzetta {

// Folder of the running executable, without a trailing separator.
QString programFolder();

// Qt's own texts (a text box's context menu, for one) in Italian, whatever the system's
// locale, when Qt's translations are installed. Returns whether they are.
bool useItalianQtTexts();

class Ending {
public:
    virtual ~Ending() = default;
    // Stops the program for good: the event loop ends and the windows go away. The caller
    // returns straight after; nothing of the game runs again.
    virtual void endProgram() = 0;
};

class QtEnding final : public Ending {
public:
    void endProgram() override;
};

} // namespace quinzetta
