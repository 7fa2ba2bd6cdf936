// SPDX-License-Identifier: MIT
// The running program: its folder and its language.
#pragma once

#include <QString>

namespace quinzetta {

// Folder of the running executable, without a trailing separator.
QString programFolder();
// The game's data (its sounds, in suoni/): beside the program when it runs from its build
// tree, else the installed data folder it was built for. No trailing separator.
QString dataFolder(const QString& installed);

// Qt's own texts (a text box's context menu, for one) in Italian, whatever the system's
// locale, when Qt's translations are installed. Returns whether they are.
bool useItalianQtTexts();

} // namespace quinzetta
