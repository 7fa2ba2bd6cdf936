// SPDX-License-Identifier: MIT
#include "runtime/qtending.h"

#include <QApplication>
#include <QWidget>

namespace quinzetta {

void QtEnding::endProgram() {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    // exit() only tells the event loop to return, so the windows are hidden first and vanish at
    // once.
    QCoreApplication::exit(0);
}

} // namespace quinzetta
