// SPDX-License-Identifier: MIT
// Whether a window manager looks after the windows: without one (a kiosk's bare X server),
// nobody gives a maximized window the screen, and the program does it itself.
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace quinzetta {

// The X server is asked in steps, each answered while the program goes on with other work,
// so that the answer is there by the time it is wanted.
class WindowManagerCheck final {
public:
    WindowManagerCheck(); // asks for the name the check is made with
    ~WindowManagerCheck();
    WindowManagerCheck(const WindowManagerCheck&) = delete;
    WindowManagerCheck& operator=(const WindowManagerCheck&) = delete;

    // Asks, now, whether a window manager says it runs.
    void ask();
    // False only on an X server where no window manager said it runs (EWMH's
    // _NET_SUPPORTING_WM_CHECK) when last asked (now, if never); true on every other platform.
    bool running();

private:
    xcb_connection_t* connection_ = nullptr; // none: not an X server
    unsigned int nameAsked_ = 0;             // the requests' sequence numbers, 0 once answered
    unsigned int propertyAsked_ = 0;
    std::uint32_t name_ = 0; // the check's atom; 0: no window manager ever said it runs
};

} // namespace quinzetta
