// SPDX-License-Identifier: MIT
// The running program: its folder and its language.
#pragma once

#include <QString>

namespace quinzetta {

// Folder of the running executable, without a trailing separator.
QString programFolder();

// Qt's own texts (a text box's context menu, for one) in Italian, whatever the system's
// locale, when Qt's translations are installed. Returns whether they are.
bool useItalianQtTexts();

} // namespace quinzetta
