// SPDX-License-Identifier: MIT
// What a screen reader is told, and what not: descriptions it reads when asked, without being
// told they changed; nothing of windows not on screen; a focused control whose name changed.
#pragma once

#include <functional>

class QString;
class QWidget;

namespace quinzetta {

// Makes a change whose accessibility events a screen reader is not told of: what changed is
// read when the reader next asks.
void changeUntold(const std::function<void()>& change);

// Sets the widget's accessible description without announcing the change. A screen reader
// is told of every change of the focused control's description and tries to speak it at
// once, so a description that follows the clock would be a message every second; set this
// way it is only read on demand (Orca's Where Am I) and when the focus arrives.
void setDescriptionQuietly(QWidget* widget, const QString& description);

// From now on, a screen reader hears nothing of a window while it is hidden (built, filled in,
// or waiting to be shown). A reader that looks at a control when told of it keeps the control's
// state as it saw it, and when the window is shown it is only told that each control now shows
// (not that it is visible): a control it saw hidden would stay "not visible" to it, and its
// flat review would skip it.
void keepHiddenWindowsQuiet();

// Tells a screen reader of the focused control as of a control the focus has just reached, so
// that it says its name and description. Qt tells a new name without the name itself, which
// Orca cannot speak, and a reader says nothing of a focus that stays where it is; so the
// control is given to the reader as a new object (the old one is told gone), and focused.
void tellFocusAfresh(QWidget* focused);

} // namespace quinzetta
