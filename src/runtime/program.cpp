/*
 * Gives the executable's folder, and ends the program by hiding its top-level windows before the
 * event loop exits with code 0.
 */
#include "runtime/program.h"

#include <QApplication>
#include <QWidget>

namespace quinzetta {

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}

void QtEnding::EndProgram() {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}

} // namespace quinzetta
