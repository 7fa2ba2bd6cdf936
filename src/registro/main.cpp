// SPDX-License-Identifier: MIT
// quinzetta-registro: who practised, and which 5 × n each child still gets wrong. On a school's
// lab it reads the school's server with the teacher's own credentials (registro.conf in the
// teacher's configuration folder); elsewhere, this machine's record keeper.
#include "keeper/keeper.h"
#include "keeper/schoolserver.h"
#include "registro/registersource.h"
#include "registro/registrowindow.h"
#include "registro/schoolregister.h"
#include "runtime/program.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The teacher's folder: $XDG_CONFIG_HOME/quinzetta, or ~/.config/quinzetta.
std::string configFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config && *config == '/')
        return std::string(config) + "/quinzetta";
    return std::string(home ? home : "") + "/.config/quinzetta";
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace quinzetta;
    const std::string folder = configFolder();
    int error = 0;
    const std::optional<std::string> line =
        readStoreConfiguration(folder + "/registro.conf", error);
    std::optional<SchoolConnection> school;
    std::string why;
    if (line) {
        // Nothing of the environment's libpq variables: only what the file names.
        chooseLibpqEnvironment(folder);
        school = schoolConnection(*line, folder, why, false, "registro");
    } else if (error == EINVAL) {
        why = "ha più di una riga (una sola: la stringa di connessione)";
    }
    const bool configured = line || error == EINVAL;
    // Else the machine's keeper service when it has one, or a keeper of the program's own on
    // the build tree's records (whose user owns them).
    int keeper = -1;
    if (!configured) {
        keeper = connectRecordKeeper(QUINZETTA_KEEPER_SOCKET);
        if (keeper == kNoKeeperService)
            keeper = startRecordKeeper(QUINZETTA_RECORDS_DIR);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quinzetta-registro"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.quinzetta.Registro"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useItalianQtTexts();
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); // the dates, as in Italy
    if (configured && !school) {
        QMessageBox said(QMessageBox::Critical, QStringLiteral("Il registro della quinzetta del 5"),
                         QStringLiteral("La riga di %1/registro.conf non si può usare: %2")
                             .arg(QString::fromStdString(folder), QString::fromStdString(why)),
                         QMessageBox::Ok);
        said.setTextFormat(Qt::PlainText);
        said.exec();
        return 1;
    }
    std::unique_ptr<RegisterSource> source;
    if (school)
        source = std::make_unique<SchoolRegister>(*school);
    else
        source = std::make_unique<KeeperRegister>(keeper);
    RegistroWindow window(*source, QDate::currentDate());
    // --csv FILE, --pdf FILE: the school year's grid written there, with no window.
    const QStringList arguments = QApplication::arguments();
    bool written = false;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& option = arguments[i];
        if (option != QStringLiteral("--csv") && option != QStringLiteral("--pdf"))
            break;
        // Nothing is written of a grid that could not be read.
        const bool done = window.read() &&
                          (option == QStringLiteral("--csv") ? window.exportCsv(arguments[i + 1])
                                                             : window.exportPdf(arguments[i + 1]));
        if (!done) {
            const QString problem =
                window.read() ? QStringLiteral("non ho potuto scrivere ") + arguments[i + 1]
                              : window.message();
            std::fprintf(stderr, "quinzetta-registro: %s\n", problem.toLocal8Bit().constData());
            return 1;
        }
        written = true;
    }
    if (written)
        return 0;
    window.resize(1100, 640);
    window.show();
    return app.exec();
}
