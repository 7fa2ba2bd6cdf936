// SPDX-License-Identifier: MIT
#include "registrowindow/widgets.h"

#include <QFileDialog>
#include <QLabel>

namespace quinzetta {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // By default a QLabel guesses the format, and a text that looks like markup would be rendered
    // as such.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString spoken(const QString& shown) {
    // QString's replace changes the string in place, hence the copy.
    QString said = shown;
    return said.replace(QStringLiteral(" × "), QStringLiteral(" per "));
}

void setSpokenText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(spoken(text));
}

void askWhereToSave(QWidget* parent, const QString& caption, const QString& filter,
                    const QString& fileName, const QString& suffix,
                    const std::function<void(const QString& path)>& chosen) {
    auto* dialog = new QFileDialog(parent, caption, QString(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The dialog takes the suffix without its dot: ".csv" gives "csv".
    dialog->setDefaultSuffix(suffix.mid(1));
    dialog->selectFile(fileName + suffix);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With parent as context, chosen is not called once parent is destroyed; a cancelled dialog
    // never calls it.
    QObject::connect(dialog, &QFileDialog::fileSelected, parent, chosen);
    // Returns at once, so chosen must not refer to the caller's local variables.
    dialog->open();
}

} // namespace quinzetta
