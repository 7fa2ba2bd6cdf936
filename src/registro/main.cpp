// SPDX-License-Identifier: MIT
// quinzetta-registro: who practised, and which 5 × n each child still gets wrong. On a school's
// lab it reads the school's server with the teacher's own credentials (registro.conf in the
// teacher's configuration folder); elsewhere, this machine's record keeper.
#include "registrowindow/registrosource.h"
#include "registrowindow/registrowindow.h"
#include "registrowindow/schoolregistro.h"
#include "school/schoolserver.h"
#include "service/keeperprocess.h"
#include "startup/commandline.h"
#include "startup/program.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The teacher's folder: $XDG_CONFIG_HOME/quinzetta, or ~/.config/quinzetta.
std::string configFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config && *config == '/')
        return std::string(config) + "/quinzetta";
    return std::string(home ? home : "") + "/.config/quinzetta";
}

// What il registro says of itself before any window, and its options.
quinzetta::CommandLine registroCommandLine() {
    const QString version = QStringLiteral(QUINZETTA_VERSION);
    return {
        QStringLiteral("quinzetta-registro"),
        QStringLiteral(
            "Uso: quinzetta-registro [--csv FILE] [--pdf FILE] [--help | --version]\n"
            "\n"
            "Il registro della quinzetta del 5 %1: chi si è esercitato con la tabellina del 5 e\n"
            "quali 5 × n sbaglia ancora, per i genitori e gli insegnanti. Legge le partite di\n"
            "questo computer (per root e per il gruppo quinzetta-registro) o, con la riga di\n"
            "~/.config/quinzetta/registro.conf, quelle del server della scuola.\n"
            "\n"
            "  --csv FILE   scrive in FILE la griglia dell'anno scolastico, in CSV, senza "
            "finestra\n"
            "  --pdf FILE   la scrive in PDF, su una pagina A4, senza finestra\n"
            "  --help       questo aiuto\n"
            "  --version    la versione\n"
            "\n"
            "Vedi quinzetta-registro(1). Per segnalare un problema: con il pacchetto Debian,\n"
            "reportbug quinzetta.\n")
            .arg(version),
        QStringLiteral("quinzetta-registro %1\n"
                       "Copyright (c) 2026 The Quinzetta del 5 developers\n"
                       "Licenza MIT: software libero, senza alcuna garanzia.\n")
            .arg(version),
        QStringLiteral("quinzetta-registro: non trovo uno schermo su cui aprire la finestra "
                       "(DISPLAY e WAYLAND_DISPLAY non indicano uno schermo raggiungibile): "
                       "avvia il registro dal desktop, o scrivilo senza finestra con --csv o "
                       "--pdf."),
        QStringLiteral("quinzetta-registro: c'è solo uno schermo Wayland, e per aprirvi la "
                       "finestra manca il pacchetto qt6-wayland: installalo (sudo apt install "
                       "qt6-wayland)."),
        {QStringLiteral("csv"), QStringLiteral("pdf")}};
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace quinzetta;
    keeper::setRegistroGroup(QUINZETTA_PROGRAM_GROUP);
    // --csv FILE, --pdf FILE: the school year's grid written there, with no window and no
    // screen at all.
    std::vector<std::pair<QString, QString>> exports;
    if (const std::optional<int> status =
            handleCommandLine(argc, argv, registroCommandLine(), &exports))
        return *status;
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
    // The grid is read while Qt starts: the window shows at once, and fills when it comes.
    std::unique_ptr<RegistroSource> source;
    if (school)
        source = std::make_unique<SchoolRegistro>(*school);
    else if (!configured)
        source = std::make_unique<KeeperRegistro>(keeper);
    const QDate today = QDate::currentDate();
    std::optional<RegistroReader> reader;
    if (source) {
        reader.emplace(*source);
        reader->ask(RegistroWindow::firstAsk(today));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quinzetta-registro"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.quinzetta.Registro"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useItalianQtTexts();
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); // the dates, as in Italy
    if (configured && !school) {
        const QString problem =
            QStringLiteral("La riga di %1/registro.conf non si può usare: %2")
                .arg(QString::fromStdString(folder), QString::fromStdString(why));
        if (!exports.empty()) {
            std::fprintf(stderr, "quinzetta-registro: %s\n", problem.toLocal8Bit().constData());
            return 1;
        }
        // Said in the program's own loop, which ends with status 1 once it is read.
        QMessageBox said(QMessageBox::Critical, QStringLiteral("Il registro della quinzetta del 5"),
                         problem, QMessageBox::Ok);
        said.setTextFormat(Qt::PlainText);
        QObject::connect(&said, &QMessageBox::finished, &app, [] { QCoreApplication::exit(1); });
        said.open();
        return app.exec();
    }
    RegistroWindow window(*reader, today, true);
    if (!exports.empty())
        window.waitForRead();
    for (const auto& [option, path] : exports) {
        // Nothing is written of a grid that could not be read.
        const bool done =
            window.read() &&
            (option == QStringLiteral("csv") ? window.exportCsv(path) : window.exportPdf(path));
        if (!done) {
            const QString problem =
                window.read() ? QStringLiteral("non ho potuto scrivere ") + path : window.message();
            std::fprintf(stderr, "quinzetta-registro: %s\n", problem.toLocal8Bit().constData());
            return 1;
        }
    }
    if (!exports.empty())
        return 0;
    window.resize(1100, 640);
    window.show();
    return app.exec();
}
