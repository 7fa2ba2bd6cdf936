// SPDX-License-Identifier: MIT
// The dialogs on a real desktop.
#pragma once

#include "game/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace quinzetta {

// Qt's dialogs with Italian buttons whatever the system's locale. Every text is plain text.
class QtDialogs final : public Dialogs {
public:
    // Dialogs are centred on this window while it is visible.
    void setParentWindow(QWidget* window) { parent_ = window; }
    void inform(const QString& text, const QString& caption) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    QString askText(const QString& prompt) override;

private:
    QWidget* visibleParent() const;
    QPointer<QWidget> parent_;
};

} // namespace quinzetta
