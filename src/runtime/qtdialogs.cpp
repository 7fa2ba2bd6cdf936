// SPDX-License-Identifier: MIT
#include "runtime/qtdialogs.h"

#include "game/texts.h"
#include "rules/limits.h"

#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtMath>

namespace quinzetta {

namespace {

// Wide enough for the window manager to show the whole caption in the title bar, beside the
// window's icon and buttons. Title bars use a bold face, often a little larger than the text's.
// The bold face is reckoned from the dialog's own (words in bold run up to about 13% wider),
// so that no face is opened only to measure a caption.
int widthForCaption(const QWidget& dialog, const QString& caption) {
    QFont font = dialog.font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    constexpr double kBoldWidening = 1.15;
    constexpr int kTitleBarExtras = 140; // icon, buttons and margins
    return qCeil(QFontMetricsF(font).horizontalAdvance(caption) * kBoldWidening) + kTitleBarExtras;
}

// A message box with its caption and plain text, as wide as its caption needs.
void prepare(QMessageBox& box, const QString& text, const QString& caption) {
    const QString title = caption.isEmpty() ? texts::kProgramTitle : caption;
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // A message box sizes itself to its text alone; a spacer across its grid widens it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(widthForCaption(box, title), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

} // namespace

QWidget* QtDialogs::visibleParent() const {
    return parent_ && parent_->isVisible() ? parent_.data() : nullptr;
}

void QtDialogs::show(QDialog* dialog) {
    // Modal to the whole program, centred on its window when there is one: a click on the
    // game's window leaves the keyboard with the dialog, as with any modal dialog. The event
    // loop goes on meanwhile; the dialog goes once it has answered.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void QtDialogs::inform(const QString& text, const QString& caption, const QString& spoken,
                       Closed closed) {
    auto* box = new QMessageBox(visibleParent());
    prepare(*box, text, caption);
    if (!spoken.isEmpty())
        box->setAccessibleDescription(spoken);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] { closed(); });
    show(box);
}

void QtDialogs::askYesNo(const QString& text, const QString& caption, Answered answered) {
    auto* box = new QMessageBox(visibleParent());
    prepare(*box, text, caption);
    box->setIcon(QMessageBox::Question);
    QPushButton* yes = box->addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
    QPushButton* no = box->addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    QObject::connect(box, &QDialog::finished, box, [box, yes, answered = std::move(answered)] {
        answered(box->clickedButton() == yes);
    });
    show(box);
}

void QtDialogs::askText(const QString& prompt, Typed typed) {
    auto* dialog = new QInputDialog(visibleParent());
    dialog->setWindowTitle(texts::kProgramTitle);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setLabelText(prompt);
    dialog->setOkButtonText(QStringLiteral("OK"));
    dialog->setCancelButtonText(QStringLiteral("Annulla"));
    // The dialog takes the size of its contents: the typed line gives it the caption's width.
    // No answer the game asks for is longer than its limit; a name must be read back whole
    // from the record.
    if (auto* line = dialog->findChild<QLineEdit*>()) {
        line->setMinimumWidth(widthForCaption(*dialog, texts::kProgramTitle));
        line->setMaxLength(kNameMaxLength);
    }
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, typed = std::move(typed)](int result) {
                         typed(result == QDialog::Accepted ? dialog->textValue() : QString());
                     });
    show(dialog);
}

} // namespace quinzetta
