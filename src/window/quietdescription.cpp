// SPDX-License-Identifier: MIT
#include "window/quietdescription.h"

#include <QAccessible>
#include <QWidget>

namespace quinzetta {

void setDescriptionQuietly(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() == description)
        return;
    // While the handler is ours, accessibility events go nowhere; the description itself is
    // read afresh whenever a screen reader asks for it.
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
    widget->setAccessibleDescription(description);
    QAccessible::installUpdateHandler(previous);
}

} // namespace quinzetta
