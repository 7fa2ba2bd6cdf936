// Modal dialogs: a message with buttons, and a question with one line to type in.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace quinzetta {

inline const QString kProgramTitle = QStringLiteral("Quinzetta del 5");

// The longest text AskText takes.
constexpr int kMaxAnswerLength = 255;

// Button sets for MessageBox and the codes it returns.
constexpr int kOkOnly = 0;
constexpr int kYesNoQuestion = 292; // Yes and No, question icon, No is the default
constexpr int kResultOk = 1;
constexpr int kResultYes = 6;
constexpr int kResultNo = 7;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // An empty caption shows the program title.
    virtual int MessageBox(const QString& prompt, int buttons = kOkOnly,
                           const QString& caption = {}) = 0;
    // The typed text, or the empty text when the dialog is cancelled or closed.
    virtual QString AskText(const QString& prompt) = 0;
    // The window the dialogs belong to, or none.
    virtual void SetParentWindow(QWidget* /*window*/) {}
};

// Qt's dialogs with Italian buttons whatever the system's locale. Every text is plain text.
class QtDialogs final : public Dialogs {
public:
    // Dialogs are centred on this window while it is visible.
    void SetParentWindow(QWidget* window) override { parent_ = window; }
    int MessageBox(const QString& prompt, int buttons, const QString& caption) override;
    QString AskText(const QString& prompt) override;

private:
    QWidget* visibleParent() const;
    QPointer<QWidget> parent_;
};

} // namespace quinzetta
