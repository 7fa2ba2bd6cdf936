// SPDX-License-Identifier: MIT
#include "runtime/commandline.h"

#include "game/texts.h"
#include "keeper/unixaddress.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// True when an X display named like ":0", ":1.0" or "unix:0" answers on this machine, on its
// abstract socket or its socket file, as Qt reaches it; a display on another host is for Qt
// to reach.
bool xDisplayThere(const std::string& display) {
    std::string name = display;
    if (name.starts_with("unix:"))
        name.erase(0, 4);
    if (name.empty() || name[0] != ':')
        return !display.empty();
    const std::string number = name.substr(1, name.find('.') - 1);
    const std::string path = "/tmp/.X11-unix/X" + number;
    return socketAnswers(std::string(1, '\0') + path) || socketAnswers(path);
}

// True when a Wayland compositor's socket answers and Qt has its Wayland plugin.
bool waylandThere() {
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
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    return socketAnswers(path) &&
           QFileInfo::exists(plugins + QStringLiteral("/platforms/libqwayland-generic.so"));
}

// A screen Qt can open the window on. Told a platform (QT_QPA_PLATFORM, -platform), Qt goes
// where it is told; told a display (-display), Qt opens that one.
bool screenReachable(const QCommandLineParser& parser) {
    if (parser.isSet(QStringLiteral("platform")) || isSet("QT_QPA_PLATFORM"))
        return true;
    if (parser.isSet(QStringLiteral("display")))
        return xDisplayThere(parser.value(QStringLiteral("display")).toStdString());
    if (isSet("DISPLAY") && xDisplayThere(std::getenv("DISPLAY")))
        return true;
    return waylandThere();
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

int usageError(const QString& what) {
    print(stderr, QStringLiteral("quinzetta: %1\nPer l'aiuto: quinzetta --help\n").arg(what));
    return 2;
}

} // namespace

std::optional<int> handleCommandLine(int argc, char* argv[]) {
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

    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return usageError(QStringLiteral("opzione sconosciuta: %1")
                                  .arg(parser.unknownOptionNames().constFirst()));
        return usageError(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("il gioco non prende argomenti: %1")
                              .arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(help))
        return print(stdout, texts::help(QStringLiteral(QUINZETTA_VERSION))) ? 0 : 1;
    if (parser.isSet(version))
        return print(stdout, texts::version(QStringLiteral(QUINZETTA_VERSION))) ? 0 : 1;
    if (!screenReachable(parser)) {
        print(stderr, texts::kNoDisplay + u'\n');
        return 1;
    }
    return std::nullopt;
}

} // namespace quinzetta
