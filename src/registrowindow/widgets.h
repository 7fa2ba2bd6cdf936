// SPDX-License-Identifier: MIT
// The small pieces il registro's windows share.
#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace quinzetta {

// A label that shows its text as plain text (names typed by children among it), wrapped.
QLabel* plainLabel(const QString& text, QWidget* parent);
// A text as a screen reader should say it: "5 × 7" as "5 per 7" (the Italian voice says
// nothing for "×"), the rest as it is.
QString spoken(const QString& shown);
// A label whose text is shown, and told to a screen reader, as plain text in the words spoken.
void setSpokenText(QLabel* label, const QString& text);
// Asks, without waiting, where to save a file (offering fileName, of filter's kind, with
// suffix, e.g. ".csv"), and calls chosen with the path once one is chosen.
void askWhereToSave(QWidget* parent, const QString& caption, const QString& filter,
                    const QString& fileName, const QString& suffix,
                    const std::function<void(const QString& path)>& chosen);

} // namespace quinzetta
