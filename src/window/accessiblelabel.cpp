// SPDX-License-Identifier: MIT
#include "window/accessiblelabel.h"

#include "window/outlinedlabel.h"

#include <QLabel>
#include <algorithm>

namespace quinzetta {

namespace {

// Gives outlined labels an accessible object named by their plain text, with a rectangle that
// leaves out blank lines at its end. Qt tries the factory that install() registers with class
// names up an object's inheritance chain, and a null answer leaves the object to other factories.
QAccessibleInterface* makeAccessibleLabel(const QString& className, QObject* object) {
    if (className != QLatin1String(OutlinedLabel::staticMetaObject.className()))
        return nullptr;
    return new AccessibleLabel(static_cast<QLabel*>(object));
}

} // namespace

AccessibleLabel::AccessibleLabel(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {
}

void AccessibleLabel::install() {
    // A static's initialiser runs once, so a repeated call does not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&makeAccessibleLabel);
        return true;
    }();
    (void)installed;
}

QLabel* AccessibleLabel::label() const {
    return static_cast<QLabel*>(widget());
}

QString AccessibleLabel::text(QAccessible::Text kind) const {
    // The labels' texts are plain, never markup: the name is the text as it stands.
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
        return label()->text();
    return QAccessibleWidget::text(kind);
}

QRect AccessibleLabel::rect() const {
    QRect place = QAccessibleWidget::rect();
    QString shown = label()->text();
    // Counted before the trimming, to compare with what remains: "12\n" has 2 lines, then 1, so
    // the height is capped at one line. Text without a final line end keeps its full place.
    const qsizetype lines = shown.count(u'\n') + 1;
    while (shown.endsWith(u'\n') || shown.endsWith(u'\r'))
        shown.chop(1);
    if (shown.isEmpty())
        return place;
    const qsizetype seen = shown.count(u'\n') + 1;
    if (seen == lines)
        return place;
    const int lineHeight = label()->fontMetrics().lineSpacing();
    const int top = label()->contentsRect().top();
    place.setHeight(
        std::min<int>(place.height(), top + int(seen) * lineHeight + OutlinedLabel::kHaloWidth));
    return place;
}

} // namespace quinzetta
