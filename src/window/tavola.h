// The game's one window: the question row, the clock, the counts, the record line.
#pragma once

#include "game/state.h"
#include "runtime/services.h"

#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace quinzetta {

class Surface;

inline const QString kWindowCaption = QStringLiteral("Giochiamo con la quinzetta del 5");
inline const QString kMinimizedCaption = QStringLiteral("Giocare con la tavola pitagorica");

class Tavola final : public QMainWindow {
    Q_OBJECT
public:
    explicit Tavola(Services& services, QWidget* parent = nullptr);
    ~Tavola() override;

    // Greets the player and sets up a new game; the window is shown after it.
    void StartUp();

    const GameState& state() const { return state_; }
    Surface* surface() const { return surface_; }

public slots:
    void NewQuestion();
    void JudgeAnswer();
    void Tick();
    void ExitGame();
    void TimeUpEnd();
    void Restart();

signals:
    // The player asked for a new game: this window is done and another takes its place.
    void restartRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void SetCaption(QLabel* label, const QString& text);
    void WarnIfNoRecords();
    void ShowStoredRecord();
    void BeginEnding();
    void SaveRecordAndEnd(const QString& message);
    void End();
    bool ForwardEnterToNext(QKeyEvent* key);

    Services& services_;
    GameState state_;
    Surface* surface_ = nullptr;
    QTimer* timer_ = nullptr;
    QLineEdit* answer_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* exit_ = nullptr;
    QLabel* num1_ = nullptr;
    QLabel* num2_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* score_ = nullptr;
    QLabel* wrongScore_ = nullptr;
    QLabel* totalScore_ = nullptr;
    QLabel* clock_ = nullptr;
    QLabel* recordScore_ = nullptr;
    QLabel* recordName_ = nullptr;
    QLabel* playerName_ = nullptr;
    bool polished_ = false;        // artwork and sizes are ready for the first showing
    bool questionPending_ = false; // the first activation after start-up poses a question
    bool ending_ = false;          // an ending has begun: no tick or menu may start another
    bool ended_ = false;           // the program has been told to stop
};

} // namespace quinzetta
