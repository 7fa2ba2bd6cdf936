// SPDX-License-Identifier: MIT
#include "startup/quietdescription.h"

#include <QAccessible>
#include <QWidget>

namespace quinzetta {

void changeUntold(const std::function<void()>& change) {
    // While the handler is ours, accessibility events go nowhere; what changed is read afresh
    // whenever a screen reader asks for it.
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
    change();
    QAccessible::installUpdateHandler(previous);
}

void setDescriptionQuietly(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() != description)
        changeUntold([&] { widget->setAccessibleDescription(description); });
}

namespace {

void tellUnlessHidden(QAccessibleEvent* event) {
    QObject* object = event->object();
    if (!object) {
        if (QAccessibleInterface* accessible = event->accessibleInterface())
            object = accessible->object();
    }
    const auto* widget = qobject_cast<QWidget*>(object);
    const bool hidden = widget && !widget->window()->isVisible();
    // A control that goes is always told, so that nothing holds on to it.
    if (hidden && event->type() != QAccessible::ObjectDestroyed)
        return;
    // Qt hands the event on to the screen reader only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&tellUnlessHidden);
}

} // namespace

void tellFocusAfresh(QWidget* focused) {
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* old = QAccessible::queryAccessibleInterface(focused);
    if (!old)
        return;
    QAccessibleEvent gone(old, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&gone);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    QAccessibleEvent made(focused, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&made);
    QAccessibleEvent focus(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void keepHiddenWindowsQuiet() {
    QAccessible::installUpdateHandler(&tellUnlessHidden);
}

} // namespace quinzetta
