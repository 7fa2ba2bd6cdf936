// SPDX-License-Identifier: MIT
// quinzetta-registro: who practised, and which 5 × n each child still gets wrong, read from
// this machine's record keeper.
#include "keeper/keeper.h"
#include "registro/registersource.h"
#include "registro/registrowindow.h"
#include "runtime/program.h"

#include <QApplication>
#include <QLocale>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    using namespace quinzetta;
    // The machine's keeper service when it has one; else a keeper of the program's own, on the
    // build tree's records (whose user owns them).
    int keeper = connectRecordKeeper(QUINZETTA_KEEPER_SOCKET);
    if (keeper == kNoKeeperService)
        keeper = startRecordKeeper(QUINZETTA_RECORDS_DIR);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quinzetta-registro"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.quinzetta.Registro"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useItalianQtTexts();
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); // the dates, as in Italy
    KeeperRegister source(keeper);
    RegistroWindow window(source, QDate::currentDate());
    window.resize(1100, 640);
    window.show();
    return app.exec();
}
