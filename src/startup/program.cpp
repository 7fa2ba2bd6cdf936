// SPDX-License-Identifier: MIT
#include "startup/program.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace quinzetta {

// Locates the program's data and installs Qt's Italian texts, relying on the application object,
// which must exist before these calls.
QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

QString dataFolder(const QString& installed) {
    const QString beside = programFolder();
    // The folder holding suoni is returned, not suoni itself; a plain file of that name does not
    // count.
    return QFileInfo(beside + QStringLiteral("/suoni")).isDir() ? beside : installed;
}

bool useItalianQtTexts() {
    // The application owns it, as installTranslator() takes no ownership and the translator must
    // outlive this call.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace quinzetta
