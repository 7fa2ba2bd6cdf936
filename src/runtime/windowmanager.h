// SPDX-License-Identifier: MIT
// Whether a window manager looks after the windows: without one (a kiosk's bare X server),
// nobody gives a maximized window the screen, and the program does it itself.
#pragma once

namespace quinzetta {

// False only on an X server where no window manager says it runs (EWMH's
// _NET_SUPPORTING_WM_CHECK); true on every other platform.
bool windowManagerRunning();

} // namespace quinzetta
