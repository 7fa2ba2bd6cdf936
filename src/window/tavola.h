// SPDX-License-Identifier: MIT
// The game's one window: the question row, the clock, the counts, the record line. It forwards
// the player's input to the game and shows what the game tells: even where the focus goes
// back to is the game's state.
#pragma once

#include "game/game.h"
#include "runtime/screenreaderwatch.h"
#include "window/artwork.h"
#include "window/controls.h"

#include <QAccessible>
#include <QMainWindow>

namespace quinzetta {

class Surface;

class Tavola final : public QMainWindow {
    Q_OBJECT
public:
    explicit Tavola(Game& game, QWidget* parent = nullptr);
    ~Tavola() override;

    Surface* surface() const { return surface_; }
    // Whether a screen reader listens: by default, whether the desktop says one runs.
    void setScreenReaderProbe(bool (*listening)()) {
        screenReaderListening_ = listening;
        followScreenReader();
    }
    const Controls& controls() const { return controls_; }
    // The window's pictures whose sizes are fixed (its pointers, the stopwatch, its icon), to
    // be drawn ahead; the buttons' are declaredButtonPictures().
    static std::vector<ArtworkPicture> fixedArtwork(qreal devicePixelRatio);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void fitToText(QLabel* label) const;
    void setCaption(QLabel* label, const QString& text);
    void showQuestion(int firstFactor, int secondFactor, int shade);
    void showVerdict(const Verdict& verdict);
    void showCounts(int right, int wrong, int total);
    void showClock(const QString& text);
    void showRecord(const QString& storedScore, const QString& storedName);
    // What a screen reader reads in the answer box beside the question: time, counts, record.
    void updateListenerStatus();
    void restoreFocus();
    // The button that lies beneath another and does nothing is never seen: a screen reader
    // is not offered it, and Tab passes it by while one listens.
    void followScreenReader();
    bool openMenuBar(QKeyEvent* key);
    static bool isAltCopy(QEvent* event);

    Game& game_;
    Surface* surface_ = nullptr;
    Controls controls_;
    bool (*screenReaderListening_)() = &ScreenReaderWatch::running;
};

} // namespace quinzetta
