// SPDX-License-Identifier: MIT
#include "startup/commandline.h"

#include "service/unixaddress.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace quinzetta {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// True when a Unix socket at this address (abstract when it starts with '\0') takes a
// connection.
bool socketAnswers(const std::string& address) {
    UnixAddress where;
    if (!unixAddress(address, where))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answered = connect(fd, where.data(), where.length) == 0;
    ::close(fd);
    return answered;
}

// True when an X server answers at a TCP port of host within timeoutMs: it takes the
// connection and replies to the connection setup, whatever the reply (refused, asked for
// authentication or accepted). libxcb waits for both as long as the system does, and not at
// all for a server that accepts and never answers.
bool xServerAnswers(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    // The connection setup with no authorization: byte order (least significant first),
    // protocol 11.0, empty authorization name and data.
    constexpr unsigned char kSetup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool answered = false;
    for (addrinfo* at = found; at && !answered; at = at->ai_next) {
        const int fd =
            socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        bool connected = connect(fd, at->ai_addr, at->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            connected = poll(&wait, 1, timeoutMs) == 1 &&
                        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        if (connected && send(fd, kSetup, sizeof kSetup, MSG_NOSIGNAL) == ssize_t(sizeof kSetup)) {
            pollfd wait{fd, POLLIN, 0};
            unsigned char status = 0;
            answered = poll(&wait, 1, timeoutMs) == 1 && recv(fd, &status, 1, 0) == 1;
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return answered;
}

// True when the X display named (":0", "unix:0", "localhost:10.0", "host:0.1") is there and
// lets this user in. A display on another host must answer within a few seconds, as ssh -X
// with nothing forwarded does not.
bool xDisplayThere(const std::string& display) {
    constexpr int kTcpWaitMs = 3000;
    constexpr int kFirstTcpPort = 6000; // X display n listens on 6000 + n
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos || colon + 1 >= display.size())
        return false;
    const std::string host = display.substr(0, colon);
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const bool local = host.empty() || host == "unix";
    if (!local && !xServerAnswers(host, kFirstTcpPort + std::stoi(number), kTcpWaitMs))
        return false;
    // Is the server there, and does it let this user in (the X authority)? libxcb writes the
    // server's refusal on standard error; the player gets the game's one line instead.
    std::fflush(stderr);
    const int savedError = dup(STDERR_FILENO);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, STDERR_FILENO);
        ::close(nothing);
    }
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool opened = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (savedError >= 0) {
        dup2(savedError, STDERR_FILENO);
        ::close(savedError);
    }
    return opened;
}

bool pluginThere(const char* file) {
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platforms/") + QString::fromLatin1(file));
}

// True when a Wayland compositor's socket answers.
bool waylandCompositorThere() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display)
        return false;
    std::string path = display;
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + '/' + path;
    }
    return socketAnswers(path);
}

enum class Screen { Reachable, None, WaylandWithoutPlugin };

// A screen Qt can open the window on. Told a platform (QT_QPA_PLATFORM, -platform), Qt goes
// where it is told; told a display (-display), Qt opens that one.
Screen screenReachable(const QCommandLineParser& parser) {
    if (parser.isSet(QStringLiteral("platform")) || isSet("QT_QPA_PLATFORM"))
        return Screen::Reachable;
    if (parser.isSet(QStringLiteral("display")))
        return xDisplayThere(parser.value(QStringLiteral("display")).toStdString())
                   ? Screen::Reachable
                   : Screen::None;
    if (isSet("DISPLAY") && xDisplayThere(std::getenv("DISPLAY")))
        return Screen::Reachable;
    if (!waylandCompositorThere())
        return Screen::None;
    return pluginThere("libqwayland-generic.so") ? Screen::Reachable : Screen::WaylandWithoutPlugin;
}

// Writes the whole text; false when it could not (a full disk, a closed pipe).
bool print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) ==
               size_t(bytes.size()) &&
           std::fflush(stream) == 0;
}

// Qt's own options, which QApplication takes from the command line after this.
const char* const kQtValueOptions[] = {"platform",        "platformpluginpath",
                                       "platformtheme",   "plugin",
                                       "qwindowgeometry", "qwindowicon",
                                       "qwindowtitle",    "display",
                                       "geometry",        "style",
                                       "stylesheet",      "session",
                                       "title",           "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

int usageError(const CommandLine& program, const QString& what) {
    print(stderr, QStringLiteral("%1: %2\nPer l'aiuto: %1 --help\n").arg(program.program, what));
    return 2;
}

} // namespace

std::optional<int> handleCommandLine(int argc, char* argv[], const CommandLine& program,
                                     std::vector<std::pair<QString, QString>>* given) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // Qt's options are single-dash words: "-platform" is one option, not seven letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : kQtValueOptions)
        parser.addOption({QString::fromLatin1(name), {}, QStringLiteral("value")});
    for (const char* name : kQtFlagOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    for (const QString& name : program.valueOptions)
        parser.addOption({name, {}, QStringLiteral("file")});

    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return usageError(program, QStringLiteral("opzione sconosciuta: %1")
                                           .arg(parser.unknownOptionNames().constFirst()));
        return usageError(program, parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(program, QStringLiteral("non prende argomenti: %1")
                                       .arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(help))
        return print(stdout, program.help) ? 0 : 1;
    if (parser.isSet(version))
        return print(stdout, program.version) ? 0 : 1;
    bool windowless = false;
    for (const QString& name : program.valueOptions) {
        for (const QString& value : parser.values(name)) {
            if (given)
                given->emplace_back(name, value);
            windowless = true;
        }
    }
    // Written with no window: no screen is needed, whatever DISPLAY says or lacks.
    if (windowless) {
        if (!isSet("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return std::nullopt;
    }
    switch (screenReachable(parser)) {
    case Screen::Reachable:
        break;
    case Screen::None:
        print(stderr, program.noDisplay + u'\n');
        return 1;
    case Screen::WaylandWithoutPlugin:
        print(stderr, program.noWaylandPlugin + u'\n');
        return 1;
    }
    return std::nullopt;
}

} // namespace quinzetta
