// SPDX-License-Identifier: MIT
#include "window/tavola.h"

#include "game/answer.h"
#include "game/clock.h"
#include "game/playername.h"
#include "game/question.h"
#include "game/record.h"
#include "game/texts.h"
#include "window/quietdescription.h"
#include "window/surface.h"
#include "window/svg.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace quinzetta {

namespace {

// A label that sizes itself to its text grows or shrinks from its top-left corner.
void fitToText(QLabel* label) {
    if (label->property("autoSize").toBool())
        label->resize(label->sizeHint());
}

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

Tavola::Tavola(Services& services, QWidget* parent)
    : QMainWindow(parent)
    , services_(services) {
    setObjectName(QStringLiteral("Tavola"));
    setWindowTitle(texts::kWindowCaption);
    setWindowIcon(QIcon(QStringLiteral(":/assets/icona.svg"))); // drawn when first needed

    surface_ = new Surface(this);
    surface_->setObjectName(QStringLiteral("surface"));
    setCentralWidget(surface_);
    controls_ = buildControls(surface_, this);
    controls_.nextButton->setAccessibleDescription(texts::kNextDescription);
    controls_.nextButton->setDefault(true);
    controls_.nextButton->setEnabled(false);
    connect(controls_.nextButton, &QPushButton::clicked, this, &Tavola::newQuestion);
    connect(controls_.exitButton, &QPushButton::clicked, this, &Tavola::exitGame);
    buildMenus();
    // The design size and place are the client area's, below the menu bar. The window opens
    // maximized; the place is asked for when it is restored, as a position the program gives
    // (the window manager may honour it).
    const int menuHeight = menuBar()->sizeHint().height();
    setGeometry(kDesignLeft, kDesignTop - menuHeight, kDesignWidth, kDesignHeight + menuHeight);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("clockTimer"));
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &Tavola::tick);
    clockTimer_->start();
}

Tavola::~Tavola() = default;

bool Tavola::event(QEvent* event) {
    // What needs fonts and artwork is done once, just before the window is first shown, so
    // that the name dialog of start-up appears without waiting for it.
    if (event->type() == QEvent::Polish && !polished_) {
        polished_ = true;
        const qreal ratio = devicePixelRatioF();
        surface_->setCursor(
            QCursor(renderSvg(QStringLiteral(":/assets/cursore.svg"), {32, 32}, ratio), 4, 2));
        controls_.stopwatch->setPixmap(
            renderSvg(QStringLiteral(":/assets/cronometro.svg"), {32, 32}, ratio));
        const QCursor iconPointer(
            renderSvg(QStringLiteral(":/assets/puntatore-icona.svg"), {32, 32}, ratio), 16, 16);
        for (QWidget* control : surface_->findChildren<QWidget*>()) {
            if (control->property("iconPointer").toBool())
                control->setCursor(iconPointer);
        }
        for (QLabel* label : surface_->findChildren<QLabel*>())
            fitToText(label);
    }
    return QMainWindow::event(event);
}

void Tavola::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->installEventFilter(this); // Escape gives the focus back
    QMenu* about = bar->addMenu(texts::kProgramTitle);
    about->setObjectName(QStringLiteral("aboutMenu"));
    about->installEventFilter(this); // Escape closes the whole menu

    about->menuAction()->setObjectName(QStringLiteral("aboutMenu"));
    about->addAction(QStringLiteral("La tabellina del 5 per giocare"))
        ->setObjectName(QStringLiteral("aboutEntry"));
    bar->addAction(QStringLiteral("Software libero, licenza MIT"))
        ->setObjectName(QStringLiteral("licenceEntry"));
    bar->addAction(QStringLiteral("Scrivici: vedi il file README"))
        ->setObjectName(QStringLiteral("contactEntry"));
    QAction* restartEntry = bar->addAction(QStringLiteral("nuovo"));
    restartEntry->setObjectName(QStringLiteral("restartEntry"));
    // Once the menu bar has finished with the key or click that chose the entry: its
    // questions are asked from the game, and the focus comes back to the game after them.
    connect(restartEntry, &QAction::triggered, this, &Tavola::restart, Qt::QueuedConnection);
}

void Tavola::setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    fitToText(label);
}

void Tavola::showCounts() {
    setCaption(controls_.rightCount, QString::number(state_.rightCount));
    setCaption(controls_.wrongCount, QString::number(state_.wrongCount));
    setCaption(controls_.totalCount, QString::number(state_.totalCount()));
}

void Tavola::updateListenerStatus() {
    // Read with the question when the focus reaches the answer box, and on demand.
    setDescriptionQuietly(controls_.answerBox,
                          texts::spokenTimeLeft(state_.clockHours, state_.clockMinutes,
                                                static_cast<int>(state_.clockSeconds)) +
                              QStringLiteral(". ") +
                              texts::spokenCounts(state_.rightCount, state_.wrongCount) +
                              QStringLiteral(". ") +
                              texts::spokenRecord(state_.storedScore, state_.storedName) + u'.');
}

void Tavola::restoreFocus() {
    // Where the player goes on: the answer box while a question waits for its answer, the
    // next-question button once it is answered.
    if (controls_.nextButton->isEnabled())
        controls_.nextButton->setFocus();
    else
        controls_.answerBox->setFocus();
}

void Tavola::startUp() {
    state_.phase = Phase::Starting;
    state_.rightCount = 0;
    state_.wrongCount = 0;
    clockTimer_->stop();
    services_.dialogs.setParentWindow(this);
    state_.playerName = playerNameFrom(services_.dialogs.askText(texts::kNamePrompt));
    services_.dialogs.inform(texts::greeting(state_.playerName));
    setCaption(controls_.playerName, state_.playerName);
    warnIfNoRecords(); // before the clock runs, so no second passes while it is read
    startClock(state_);
    showStoredRecord(); // before the timer runs, so no second passes while it is read
    clockTimer_->start();
    completeClockStartup(state_);
    setCaption(controls_.clock, clockText(state_));
    updateListenerStatus();
    state_.phase = Phase::Playing;
    questionPending_ = true;
}

void Tavola::warnIfNoRecords() {
    const RecordError problem = services_.records.problem();
    if (problem && !services_.recordsProblemShown) {
        services_.recordsProblemShown = true;
        services_.dialogs.inform(texts::recordsCannotBeKept(problem));
    }
}

void Tavola::showStoredRecord() {
    RecordStore& records = services_.records;
    state_.recordsDir = records.folder() + u'/';
    const StoredRecord stored = records.read();
    state_.storedScore = stored.score;
    state_.storedName = stored.name;
    setCaption(controls_.recordScore, state_.storedScore);
    setCaption(controls_.recordHolder, state_.storedName);
}

void Tavola::newQuestion() {
    if (over())
        return;
    const std::int16_t factor = quinzetta::newQuestion(state_, services_.random);
    // A screen reader hears the question as the answer box's name when the focus reaches it,
    // so the name is set before the focus moves there. The box is emptied only once it has
    // the focus: emptied before, its caret would move first, and Orca would take the focus
    // as already there and say nothing. The button the focus leaves is disabled last (a
    // disabled focused button hands the focus on by itself, unheard).
    setCaption(controls_.message, QString());
    setCaption(controls_.firstFactor, QString::number(kFirstFactor));
    setCaption(controls_.secondFactor, QString::number(factor));
    controls_.answerBox->setAccessibleName(texts::spokenQuestion(kFirstFactor, factor));
    surface_->paintGradient(state_.shade);
    controls_.answerBox->setFocus();
    controls_.answerBox->setText(QString()); // unlike clear(), forgets earlier answers for undo
    controls_.nextButton->setEnabled(false);
    controls_.nextButton->setAccessibleDescription(texts::kNextDescription);
}

void Tavola::judgeAnswer() {
    if (over())
        return;
    const Verdict verdict = quinzetta::judgeAnswer(state_, controls_.answerBox->text());
    setCaption(controls_.message, verdict.message);
    services_.sound.play(verdict.cue);
    if (!verdict.right)
        surface_->setBackground(Qt::black);
    showCounts();
    updateListenerStatus();
    // The focus moves to the next-question button, and a screen reader says the focused
    // button with its description: the verdict and the counts are heard as soon as shown.
    controls_.nextButton->setAccessibleDescription(
        texts::spokenVerdict(verdict.message, state_.rightCount, state_.wrongCount));
    controls_.nextButton->setEnabled(true);
    controls_.nextButton->setFocus();
}

void Tavola::tick() {
    if (!state_.playing())
        return;
    if (quinzetta::tick(state_) == TickOutcome::TimeUp) {
        timeUpEnd();
        return;
    }
    setCaption(controls_.clock, clockText(state_));
    updateListenerStatus();
}

void Tavola::stopGame(Phase next) {
    clockTimer_->stop();
    state_.phase = next;
}

void Tavola::exitGame() {
    if (over())
        return;
    saveRecordAndEnd(texts::kRecordMessage);
}

void Tavola::timeUpEnd() {
    stopGame(Phase::Ending);
    services_.dialogs.inform(texts::timeUpMessage(state_.secondsBudget),
                             texts::timeUpCaption(services_.today()));
    if (state_.phase == Phase::Ended)
        return;
    saveRecordAndEnd(texts::kTimeUpRecordMessage);
}

void Tavola::saveRecordAndEnd(const QString& message) {
    stopGame(Phase::Ending);
    if (!beatsRecord(state_.storedScore, state_.rightCount)) {
        end();
        return;
    }
    // The record keeper reads the stored score again and decides once more: another game
    // may have set a higher record since this one started.
    const SaveResult result = services_.records.save(state_.rightCount, state_.playerName);
    if (state_.phase == Phase::Ended)
        return; // the window was closed while the save went on
    switch (result.kind) {
    case SaveResult::Saved:
        services_.dialogs.inform(message);
        break;
    case SaveResult::NotBetter:
        services_.dialogs.inform(texts::kHigherRecordMeanwhile);
        break;
    case SaveResult::Failed:
        services_.dialogs.inform(texts::saveFailed(result.error));
        break;
    }
    end();
}

void Tavola::end() {
    if (state_.phase == Phase::Ended)
        return;
    stopGame(Phase::Ended);
    services_.ending.endProgram();
}

void Tavola::restart() {
    if (over())
        return;
    Dialogs& dialogs = services_.dialogs;
    if (!dialogs.askYesNo(texts::kRestartQuestion, texts::kRestartCaption)) {
        if (!over())
            restoreFocus(); // not left on the menu bar, where typed digits go nowhere
        return;
    }
    if (over())
        return;
    const QString limit = dialogs.askText(texts::kRestartLimitQuestion);
    if (over())
        return;
    if (limit.isEmpty()) {
        dialogs.inform(texts::restartNoLimit(state_.playerName));
        if (over())
            return;
    }
    // This window is done: nothing of its game may run again.
    stopGame(Phase::Ending);
    emit restartRequested();
}

bool Tavola::forwardEnterToNext(QKeyEvent* key) {
    if (!isEnter(key) || !controls_.nextButton->isEnabled())
        return false;
    controls_.nextButton->click();
    return true;
}

bool Tavola::openMenuBar(QKeyEvent* key) {
    // F10 opens the menu on its first entry, as on every Linux desktop. The bar takes the
    // keyboard, so the arrows walk its entries, Enter triggers one, Escape gives the focus back.
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier)
        return false;
    QMenuBar* bar = menuBar();
    QAction* first = bar->actions().value(0);
    if (!first)
        return false;
    bar->setFocus(Qt::MenuBarFocusReason);
    bar->setActiveAction(first);
    if (QMenu* menu = first->menu())
        menu->setActiveAction(menu->actions().value(0));
    return true;
}

bool Tavola::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == menuBar() || qobject_cast<QMenu*>(watched)) {
        // Escape in the menu closes it whole and gives the focus back to the game.
        if (key->key() != Qt::Key_Escape)
            return false;
        if (auto* menu = qobject_cast<QMenu*>(watched))
            menu->close();
        restoreFocus(); // the menu bar loses the focus and lets its entry go
        return true;
    }
    if (openMenuBar(key))
        return true;
    if (watched == controls_.nextButton)
        return false;
    if (forwardEnterToNext(key))
        return true;
    if (watched != controls_.answerBox)
        return false;
    // Keys that move the focus are not typing.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    if (isEnter(key)) {
        judgeAnswer();
        return true;
    }
    // Keys that type no character (arrows, Delete, Home) move and edit as usual.
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Delete)
        return false;
    return filterKey(text.front().unicode()) == KeyAction::Discard;
}

void Tavola::keyPressEvent(QKeyEvent* event) {
    if (!forwardEnterToNext(event) && !openMenuBar(event))
        QMainWindow::keyPressEvent(event);
}

void Tavola::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowTitle(texts::kMinimizedCaption);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && questionPending_) {
        questionPending_ = false;
        newQuestion();
    }
}

void Tavola::closeEvent(QCloseEvent* event) {
    // The close box ends the program at once, with no record check.
    event->accept();
    end();
}

} // namespace quinzetta
