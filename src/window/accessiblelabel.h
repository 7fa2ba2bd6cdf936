// SPDX-License-Identifier: MIT
// What a screen reader finds of the window's outlined labels.
#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace quinzetta {

// A label as Qt gives it to a screen reader (its text as its name, its description), whose
// place is where its text shows. A text that ends with a line end, as the record's files
// give it, makes the label a line taller than what is seen; a reader's review of the window,
// which reads side by side what lies at one height, would take the record's score and name
// for lines of their own, out of order.
class AccessibleLabel final : public QAccessibleWidget {
public:
    explicit AccessibleLabel(QLabel* label);

    // Makes every outlined label of the program one of these.
    static void install();

    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;

private:
    QLabel* label() const;
};

} // namespace quinzetta
