// SPDX-License-Identifier: MIT
#include "runtime/windowmanager.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace quinzetta {

WindowManagerCheck::WindowManagerCheck() {
    // Only Qt's X11 platform has windows a window manager looks after (the offscreen one may
    // still offer the X11 interface, with no connection).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 ? x11->connection() : nullptr;
    if (!connection_)
        return;
    constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    nameAsked_ = xcb_intern_atom(connection_, 1, std::strlen(kCheck), kCheck).sequence;
    xcb_flush(connection_);
}

WindowManagerCheck::~WindowManagerCheck() {
    if (nameAsked_)
        xcb_discard_reply(connection_, nameAsked_);
    if (propertyAsked_)
        xcb_discard_reply(connection_, propertyAsked_);
}

void WindowManagerCheck::ask() {
    if (!connection_)
        return;
    if (nameAsked_) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection_, xcb_intern_atom_cookie_t{nameAsked_}, nullptr);
        nameAsked_ = 0;
        name_ = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);
    }
    if (name_ == XCB_ATOM_NONE)
        return;
    if (propertyAsked_)
        xcb_discard_reply(connection_, propertyAsked_);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    propertyAsked_ = xcb_get_property(connection_, 0, root, name_, XCB_ATOM_WINDOW, 0, 1).sequence;
    xcb_flush(connection_);
}

bool WindowManagerCheck::running() {
    if (!connection_)
        return true;
    if (!propertyAsked_)
        ask();
    if (name_ == XCB_ATOM_NONE)
        return false; // no window manager ever said it runs here
    xcb_get_property_reply_t* property =
        xcb_get_property_reply(connection_, xcb_get_property_cookie_t{propertyAsked_}, nullptr);
    propertyAsked_ = 0;
    const bool running = property && property->type == XCB_ATOM_WINDOW &&
                         xcb_get_property_value_length(property) == 4;
    std::free(property);
    return running;
}

} // namespace quinzetta
