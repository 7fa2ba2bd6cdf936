// SPDX-License-Identifier: MIT
#include "runtime/qtending.h"

#include "runtime/screenreaderwatch.h"
#include "startup/quietdescription.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace quinzetta {

namespace {

// Long enough for a screen reader to take the farewell from the focused control before the
// program, and the control, are gone; what it has taken it says whatever the program does.
constexpr int kFarewellMs = 1500;

void endNow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}

} // namespace

void QtEnding::endProgram(const QString& farewell) {
    QWidget* focused = QApplication::focusWidget();
    if (farewell.isEmpty() || !focused || !ScreenReaderWatch::running()) {
        endNow();
        return;
    }
    // The focused control, told afresh with the farewell as its description, is said whole.
    setDescriptionQuietly(focused, farewell);
    tellFocusAfresh(focused);
    QTimer::singleShot(kFarewellMs, qApp, &endNow);
}

} // namespace quinzetta
