// SPDX-License-Identifier: MIT
#include "runtime/commandline.h"

#include "game/texts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/un.h>

namespace quinzetta {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// True when an X display named like ":0", ":1.0" or "unix:0" has its socket on this machine,
// or names another host (that is for Qt to reach).
bool xDisplayThere(const char* display) {
    std::string name = display;
    if (name.starts_with("unix:"))
        name.erase(0, 4);
    if (name.empty() || name[0] != ':')
        return true;
    const std::string number = name.substr(1, name.find('.') - 1);
    // As long as a socket's path may be.
    char socket[sizeof(sockaddr_un::sun_path)];
    if (std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%s", number.c_str()) >=
        int(sizeof socket))
        return false;
    struct stat info {};
    return stat(socket, &info) == 0;
}

// A screen Qt can open the window on. With QT_QPA_PLATFORM set, Qt is told where to go.
bool screenReachable() {
    if (isSet("QT_QPA_PLATFORM") || isSet("WAYLAND_DISPLAY"))
        return true;
    return isSet("DISPLAY") && xDisplayThere(std::getenv("DISPLAY"));
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace

std::optional<int> handleCommandLine(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            print(stdout, texts::help(QStringLiteral(QUINZETTA_VERSION)));
            return 0;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
            print(stdout, QStringLiteral("quinzetta %1\n").arg(QStringLiteral(QUINZETTA_VERSION)));
            return 0;
        }
    }
    bool platformGiven = false;
    for (int i = 1; i < argc; ++i)
        platformGiven = platformGiven || !std::strcmp(argv[i], "-platform");
    if (!platformGiven && !screenReachable()) {
        print(stderr, texts::kNoDisplay + u'\n');
        return 1;
    }
    return std::nullopt;
}

} // namespace quinzetta
