/*
 * Shows modal Qt dialogs and turns the way each one was closed into a plain return value. Both
 * calls block in exec() until the user answers, with the dialog living on the stack. They take
 * their parent from visibleParent(), so a hidden or destroyed window is not used.
 */
#include "runtime/dialogs.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace quinzetta {

// The QPointer becomes null when the window is destroyed, so this also covers a window deleted
// earlier.
QWidget* QtDialogs::visibleParent() const {
    return parent_ && parent_->isVisible() ? parent_.data() : nullptr;
}

int QtDialogs::MessageBox(const QString& prompt, int buttons, const QString& caption) {
    QMessageBox box(visibleParent());
    box.setWindowTitle(caption.isEmpty() ? kProgramTitle : caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    // Only the exact value kYesNoQuestion gives two buttons; every other value falls through to a
    // lone OK.
    if (buttons == kYesNoQuestion) {
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        box.setDefaultButton(no);
        // Escape or closing the box counts as No, so kResultYes takes a deliberate click on Yes.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? kResultYes : kResultNo;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return kResultOk;
}

QString QtDialogs::AskText(const QString& prompt) {
    QInputDialog dialog(visibleParent());
    dialog.setWindowTitle(kProgramTitle);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

} // namespace quinzetta
