// SPDX-License-Identifier: MIT
#include "window/tavola.h"

#include "game/texts.h"
#include "startup/quietdescription.h"
#include "window/accessiblelabel.h"
#include "window/artwork.h"
#include "window/picturebutton.h"
#include "window/surface.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace quinzetta {

namespace {

// The pointers and the stopwatch are drawn 32 pixels square (in device-independent pixels).
constexpr QSize kPictureSize{32, 32};
// Where each pointer points: the tip of the arrow, the middle of the icon pointer.
constexpr QPoint kArrowTip{4, 2};
constexpr QPoint kIconMiddle{16, 16};
const QString kArrowPointer = QStringLiteral(":/assets/cursore.svg");
const QString kIconPointer = QStringLiteral(":/assets/puntatore-icona.svg");
const QString kStopwatch = QStringLiteral(":/assets/cronometro.svg");
const QString kWindowIcon = QStringLiteral(":/assets/icona.svg");
// The sizes of the window's icon that the desktop is given, in device-independent pixels.
constexpr int kIconSides[] = {16, 32, 64, 128};

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

Tavola::Tavola(Game& game, QWidget* parent)
    : QMainWindow(parent)
    , game_(game) {
    setObjectName(QStringLiteral("Tavola"));
    setWindowTitle(texts::kWindowCaption);

    AccessibleLabel::install();
    surface_ = new Surface(this);
    surface_->setObjectName(QStringLiteral("surface"));
    setCentralWidget(surface_);
    controls_ = buildControls(surface_);
    controls_.nextButton->setAccessibleDescription(texts::kNextDescription);
    controls_.nextButton->setEnabled(false);
    connect(controls_.nextButton, &QPushButton::clicked, &game_, &Game::nextQuestion);
    connect(controls_.exitButton, &QPushButton::clicked, &game_, &Game::exit);
    buildMenus();
    // The design size and place are the client area's, below the menu bar. The window opens
    // maximized; the place is asked for when it is restored, as a position the program gives
    // (the window manager may honour it).
    const int menuHeight = menuBar()->sizeHint().height();
    setGeometry(kDesignLeft, kDesignTop - menuHeight, kDesignWidth, kDesignHeight + menuHeight);

    // A window built once the player is named shows the name at once.
    setCaption(controls_.playerName, game_.state().playerName);
    connect(&game_, &Game::playerNamed, this,
            [this](const QString& name) { setCaption(controls_.playerName, name); });
    connect(&game_, &Game::recordShown, this, &Tavola::showRecord);
    connect(&game_, &Game::clockChanged, this, &Tavola::showClock);
    connect(&game_, &Game::questionPosed, this, &Tavola::showQuestion);
    connect(&game_, &Game::countsChanged, this, &Tavola::showCounts);
    connect(&game_, &Game::answered, this, &Tavola::showVerdict);
    connect(&game_, &Game::resumed, this, &Tavola::restoreFocus);
    if (ScreenReaderWatch* watch = ScreenReaderWatch::instance())
        connect(watch, &ScreenReaderWatch::runningChanged, this, &Tavola::followScreenReader);
    followScreenReader();
}

Tavola::~Tavola() = default;

std::vector<ArtworkPicture> Tavola::fixedArtwork(qreal devicePixelRatio) {
    std::vector<ArtworkPicture> pictures;
    for (const QString& path : {kArrowPointer, kIconPointer, kStopwatch})
        pictures.push_back({path, kPictureSize, devicePixelRatio});
    // The icon is asked for in device pixels.
    for (const int side : kIconSides)
        pictures.push_back({kWindowIcon, QSize(side, side) * devicePixelRatio, 1.0});
    return pictures;
}

bool Tavola::event(QEvent* event) {
    // What needs fonts and artwork is done once, just before the window is first shown, so
    // that the name dialog of start-up appears without waiting for it.
    if (event->type() == QEvent::Polish) { // once, before the first showing
        const qreal ratio = devicePixelRatioF();
        surface_->setCursor(QCursor(Artwork::picture({kArrowPointer, kPictureSize, ratio}),
                                    kArrowTip.x(), kArrowTip.y()));
        controls_.stopwatch->setPixmap(Artwork::picture({kStopwatch, kPictureSize, ratio}));
        const QCursor iconPointer(Artwork::picture({kIconPointer, kPictureSize, ratio}),
                                  kIconMiddle.x(), kIconMiddle.y());
        for (QWidget* control : controls_.iconPointed)
            control->setCursor(iconPointer);
        for (QLabel* label : controls_.autoSized)
            fitToText(label);
        // The buttons' pictures too: once the window is on screen, it is drawn at once.
        for (auto* button : surface_->findChildren<PictureButton*>())
            button->preparePictures(ratio);
    }
    return QMainWindow::event(event);
}

void Tavola::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->installEventFilter(this); // Escape gives the focus back
    installEventFilter(this);      // after the menu bar's own: copies of Alt (isAltCopy)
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
    connect(restartEntry, &QAction::triggered, &game_, &Game::restart, Qt::QueuedConnection);
    // Any other entry, chosen with the keyboard or the mouse, gives the keyboard back to the
    // game once the menu bar has let it go: the digits a child types next go to the answer.
    connect(bar, &QMenuBar::triggered, this, [this, restartEntry](QAction* entry) {
        if (entry != restartEntry)
            QMetaObject::invokeMethod(this, &Tavola::restoreFocus, Qt::QueuedConnection);
    });
}

void Tavola::fitToText(QLabel* label) const {
    // A label that sizes itself to its text grows or shrinks from its top-left corner.
    if (controls_.autoSized.contains(label))
        label->resize(label->sizeHint());
}

void Tavola::setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    fitToText(label);
}

void Tavola::showCounts(int right, int wrong, int total) {
    setCaption(controls_.rightCount, QString::number(right));
    setCaption(controls_.wrongCount, QString::number(wrong));
    setCaption(controls_.totalCount, QString::number(total));
    updateListenerStatus();
}

void Tavola::showClock(const QString& text) {
    setCaption(controls_.clock, text);
    updateListenerStatus();
}

void Tavola::showRecord(const QString& storedScore, const QString& storedName) {
    setCaption(controls_.recordScore, storedScore);
    setCaption(controls_.recordHolder, storedName);
    updateListenerStatus();
}

void Tavola::updateListenerStatus() {
    // Read with the question when the focus reaches the answer box, and on demand.
    setDescriptionQuietly(controls_.answerBox, texts::spokenStatus(game_.state()));
}

void Tavola::followScreenReader() {
    controls_.hiddenButton->setHidden(screenReaderListening_());
}

void Tavola::restoreFocus() {
    // Where the player goes on: the answer box while a question waits for its answer, the
    // next-question button once it is answered.
    if (game_.state().answered)
        controls_.nextButton->setFocus();
    else
        controls_.answerBox->setFocus();
}

void Tavola::showQuestion(int firstFactor, int secondFactor, int shade) {
    // A screen reader hears the question as the answer box's name when the focus reaches it,
    // so the name is set before the focus moves there. The box is emptied only once it has
    // the focus: emptied before, its caret would move first, and Orca would take the focus
    // as already there and say nothing. The button the focus leaves is disabled last (a
    // disabled focused button hands the focus on by itself, unheard).
    setCaption(controls_.message, QString());
    setCaption(controls_.firstFactor, QString::number(firstFactor));
    setCaption(controls_.secondFactor, QString::number(secondFactor));
    controls_.answerBox->setAccessibleName(texts::spokenQuestion(firstFactor, secondFactor));
    surface_->paintGradient(shade);
    // Already in the answer box (Tab back to it after a verdict), the focus does not move: the
    // screen reader is told of it afresh.
    if (controls_.answerBox->hasFocus())
        tellFocusAfresh(controls_.answerBox);
    controls_.answerBox->setFocus();
    controls_.answerBox->setText(QString()); // unlike clear(), forgets earlier answers for undo
    controls_.nextButton->setEnabled(false);
    controls_.nextButton->setAccessibleDescription(texts::kNextDescription);
}

void Tavola::showVerdict(const Verdict& verdict) {
    setCaption(controls_.message, verdict.message);
    if (!verdict.right)
        surface_->setBackground(Qt::black);
    // The focus moves to the next-question button, and a screen reader says the focused
    // button with its description: the verdict and the counts are heard as soon as shown.
    const GameState& state = game_.state();
    controls_.nextButton->setAccessibleDescription(
        texts::spokenVerdict(verdict.message, state.rightCount, state.wrongCount));
    controls_.nextButton->setEnabled(true);
    controls_.nextButton->setFocus();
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
    if (watched == this)
        return isAltCopy(event) || QMainWindow::eventFilter(watched, event);
    // Escape in the menu closes it whole and gives the focus back to the game.
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return QMainWindow::eventFilter(watched, event);
    if (auto* menu = qobject_cast<QMenu*>(watched))
        menu->close();
    restoreFocus(); // the menu bar loses the focus and lets its entry go
    return true;
}

bool Tavola::isAltCopy(QEvent* event) {
    // With a screen reader, the accessibility bridge holds every key until the reader has
    // heard it, then delivers a copy of it, which bears no time. Alt's own press and release
    // have given the menu bar the keyboard by then; the copies would reach it once more and,
    // where they come after the release (a busy machine), take the keyboard straight back.
    // Only Alt as the keyboard pressed it opens and closes the menu bar.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return (key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta) && key->timestamp() == 0;
}

void Tavola::keyPressEvent(QKeyEvent* event) {
    // Every control leaves Enter and F10 to the window: the answer box and the buttons take
    // neither.
    // The keypad's Enter is the screen reader's Where Am I. The accessibility bridge hands the
    // game a copy of every key the reader has seen, with no time, whether the reader took it
    // or not; on a busy machine the copy of Where Am I would arrive as an answer. While a
    // screen reader listens, only Return answers.
    if (event->key() == Qt::Key_Enter && screenReaderListening_())
        return;
    if (isEnter(event)) {
        QWidget* focused = focusWidget();
        const EnterAt where = focused == controls_.answerBox    ? EnterAt::AnswerBox
                              : focused == controls_.exitButton ? EnterAt::ExitButton
                                                                : EnterAt::OtherControl;
        game_.enter(where, controls_.answerBox->text());
        return;
    }
    if (!openMenuBar(event))
        QMainWindow::keyPressEvent(event);
}

void Tavola::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowTitle(texts::kMinimizedCaption);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        game_.windowActivated();
        // The icon once the window is on screen: its sizes are drawn off the way to it.
        if (windowIcon().isNull())
            setWindowIcon(Artwork::icon(kWindowIcon));
    }
}

void Tavola::closeEvent(QCloseEvent* event) {
    // The close box ends the program at once, with no record check.
    event->accept();
    game_.windowClosed();
}

} // namespace quinzetta
