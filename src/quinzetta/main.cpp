// SPDX-License-Identifier: MIT
#include "game/game.h"
#include "game/texts.h"
#include "runtime/canberrasound.h"
#include "runtime/keeperrecordstore.h"
#include "runtime/qtdialogs.h"
#include "runtime/qtending.h"
#include "runtime/timeseededrandom.h"
#include "service/keeperprocess.h"
#include "startup/commandline.h"
#include "startup/program.h"
#include "window/artwork.h"
#include "window/launcher.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <malloc.h>

namespace {

quinzetta::CommandLine gameCommandLine() {
    using namespace quinzetta;
    return {QStringLiteral("quinzetta"),
            texts::help(QStringLiteral(QUINZETTA_VERSION)),
            texts::version(QStringLiteral(QUINZETTA_VERSION)),
            texts::kNoDisplay,
            texts::kNoWaylandPlugin,
            {}};
}

#ifdef QUINZETTA_KEEPER_IS_SERVICE
constexpr bool kKeeperIsService = true;
#else
constexpr bool kKeeperIsService = false;
#endif
} // namespace

int main(int argc, char* argv[]) {
    using namespace quinzetta;
    if (const std::optional<int> status = handleCommandLine(argc, argv, gameCommandLine()))
        return *status;
    // The record keeper starts first, while an installed game still holds the games group: it
    // alone opens the record files. Then this process gives the group up for good, before any
    // other code runs; it never holds a record file.
    // The machine's keeper service when it has one (out of every player's reach); else a
    // keeper of the game's own (a build tree, a system without the service).
    // A game built for a machine with the service (the package) keeps no records without it.
    int keeper = connectRecordKeeper(QUINZETTA_KEEPER_SOCKET);
    pid_t keeperStarter = -1;
    RecordProblem withoutKeeper = RecordProblem::NoKeeper;
    if (keeper == kNoKeeperService && kKeeperIsService) {
        keeper = -1;
        withoutKeeper = RecordProblem::NoService;
    } else if (keeper < 0 && kKeeperIsService) {
        withoutKeeper = RecordProblem::ServiceSilent;
    } else if (keeper == kNoKeeperService) {
        keeper = startRecordKeeper(QUINZETTA_RECORDS_DIR, &keeperStarter);
    }
    if (!dropGamesGroup()) {
        std::perror("quinzetta: cannot drop the games group");
        return 1;
    }

    // The game's few threads (the X connection's reader, the sound's, the login's lookup,
    // the pictures') allocate little: one heap for all of them and the GUI, rather than one
    // each, every one mostly empty and kept for good. The pictures are drawn once the name
    // dialog is made, so the GUI does not wait on their drawing for the heap.
    mallopt(M_ARENA_MAX, 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quinzetta"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.quinzetta.Quinzetta"));
    // One look on every desktop, so the controls' colours always show.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    // A steady text cursor: while nobody types, only the clock wakes the game up.
    QApplication::setCursorFlashTime(0);
    useItalianQtTexts();

    KeeperRecordStore records(keeper, withoutKeeper);
    CanberraSound sound(dataFolder(QStringLiteral(QUINZETTA_DATA_DIR)) + QStringLiteral("/suoni"));
    QtDialogs dialogs;
    TimeSeededRandom random;
    QtEnding ending;
    Services services{dialogs, sound, random, ending, records};
    Game game(services);
    Launcher launcher(game);
    QObject::connect(&launcher, &Launcher::windowMade,
                     [&dialogs](QWidget* window) { dialogs.setParentWindow(window); });
    launcher.start();
    finishKeeperStart(keeperStarter); // long done, by now that the name dialog is made
    const int status = app.exec();
    Artwork::settle(); // no picture is left drawing as the program ends
    return status;
}
