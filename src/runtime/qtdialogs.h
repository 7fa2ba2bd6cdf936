// SPDX-License-Identifier: MIT
// The dialogs on a real desktop.
#pragma once

#include "game/dialogs.h"

#include <QPointer>
#include <QWidget>

class QDialog;

namespace quinzetta {

// Qt's dialogs with Italian buttons whatever the system's locale. Every text is plain text.
// Each dialog deletes itself once answered.
class QtDialogs final : public Dialogs {
public:
    // Dialogs are centred on this window while it is visible.
    void setParentWindow(QWidget* window) { parent_ = window; }
    using Dialogs::inform;
    void inform(const QString& text, const QString& caption, const QString& spoken,
                Closed closed) override;
    void askYesNo(const QString& text, const QString& caption, Answered answered) override;
    void askText(const QString& prompt, Typed typed) override;

private:
    QWidget* visibleParent() const;
    static void show(QDialog* dialog);
    QPointer<QWidget> parent_;
};

} // namespace quinzetta
