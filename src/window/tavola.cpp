#include "window/tavola.h"

#include "game/answer.h"
#include "game/clock.h"
#include "game/ending.h"
#include "game/playername.h"
#include "game/question.h"
#include "runtime/conversions.h"
#include "window/layout.h"
#include "window/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

namespace quinzetta {

namespace {

QFont fontFor(const FontLook& look, const QFont& fallback) {
    if (!look.family)
        return fallback;
    QFont font{QString::fromLatin1(look.family)};
    font.setPointSizeF(look.points);
    font.setWeight(look.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(look.italic);
    return font;
}

// What a screen reader says a control is, where its text alone does not tell.
struct Description {
    const char* name;
    const char* text;
};
constexpr Description kDescriptions[] = {
    {"lblNum1", "Primo fattore"},
    {"lblNum2", "Secondo fattore"},
    {"txtAnswer", "Scrivi il risultato e premi Invio"},
    {"lblMessage", "Esito della risposta"},
    {"lblScore", "Risposte esatte"},
    {"lblScore1", "Risposte errate"},
    {"lblScore2", "Risposte totali"},
    {"lblconto", "Tempo restante"},
    {"lblnome1", "Nome del giocatore"},
    {"lblnome", "Nome di chi ha il record"},
    {"lblpunti", "Punti del record"},
    {"cmdExit", "Termina la gara e registra il record"},
};

// A label that sizes itself to its text grows or shrinks from its top-left corner.
void FitToText(QLabel* label) {
    if (label->property("autoSize").toBool())
        label->resize(label->sizeHint());
}

const QString kNextDescription = QStringLiteral("Pone una nuova domanda");

} // namespace

Tavola::Tavola(Services& services, QWidget* parent)
    : QMainWindow(parent)
    , services_(services) {
    setObjectName(QStringLiteral("Tavola"));
    setWindowTitle(kWindowCaption);
    setWindowIcon(QIcon(QStringLiteral(":/assets/icona.svg"))); // drawn when first needed

    surface_ = new Surface(this);
    surface_->setObjectName(QStringLiteral("surface"));
    setCentralWidget(surface_);
    BuildControls();
    BuildMenus();
    // The design size is the client area's, below the menu bar.
    resize(kDesignWidth, kDesignHeight + menuBar()->sizeHint().height());

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &Tavola::Tick);
    timer_->start();
}

Tavola::~Tavola() = default;

void Tavola::BuildControls() {
    for (const ControlLook& look : WindowControls()) {
        const QString text = QString::fromUtf8(look.text);
        QWidget* widget = nullptr;
        QPalette::ColorRole foreground = QPalette::WindowText;
        QPalette::ColorRole background = QPalette::Window;
        switch (look.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(text, surface_);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(look.centred ? Qt::AlignHCenter | Qt::AlignTop
                                             : Qt::AlignLeft | Qt::AlignTop);
            if (look.border)
                label->setFrameStyle(QFrame::Box | QFrame::Plain);
            label->setIndent(0); // the text starts right inside the border
            label->setAutoFillBackground(look.background != 0);
            label->setProperty("autoSize", look.autoSize);
            widget = label;
            break;
        }
        case ControlKind::AnswerBox: {
            auto* box = new QLineEdit(surface_);
            box->setMaxLength(4);
            box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // However text arrives (typed, pasted, dropped), only up to four digits stay.
            box->setValidator(new DigitsValidator(box));
            box->setAccessibleName(QStringLiteral("Risposta"));
            box->installEventFilter(this);
            foreground = QPalette::Text;
            background = QPalette::Base;
            widget = answer_ = box;
            break;
        }
        case ControlKind::PictureButton:
        case ControlKind::Button: {
            QPushButton* button = look.kind == ControlKind::Button
                                      ? new QPushButton(text, surface_)
                                      : new PictureButton(text, surface_);
            button->setAutoDefault(true); // a focused button takes Enter
            button->installEventFilter(this);
            foreground = QPalette::ButtonText;
            background = QPalette::Button;
            widget = button;
            break;
        }
        case ControlKind::Picture: {
            auto* picture = new QLabel(surface_);
            picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            picture->setAccessibleName(QStringLiteral("Cronometro"));
            widget = picture;
            break;
        }
        }
        widget->setObjectName(QString::fromLatin1(look.name));
        widget->setGeometry(look.pixels());
        widget->setFont(fontFor(look.font, widget->font()));
        QPalette palette = widget->palette();
        if (look.foreground)
            palette.setColor(foreground, QColor::fromRgb(look.foreground));
        if (look.background)
            palette.setColor(background, QColor::fromRgb(look.background));
        widget->setPalette(palette);
        if (look.toolTip[0])
            widget->setToolTip(QString::fromUtf8(look.toolTip));
    }
    for (const Description& description : kDescriptions) {
        surface_->findChild<QWidget*>(QString::fromLatin1(description.name))
            ->setAccessibleDescription(QString::fromUtf8(description.text));
    }

    auto label = [this](const char* name) {
        return surface_->findChild<QLabel*>(QString::fromLatin1(name));
    };
    num1_ = label("lblNum1");
    num2_ = label("lblNum2");
    message_ = label("lblMessage");
    score_ = label("lblScore");
    wrongScore_ = label("lblScore1");
    totalScore_ = label("lblScore2");
    clock_ = label("lblconto");
    recordScore_ = label("lblpunti");
    recordName_ = label("lblnome");
    playerName_ = label("lblnome1");
    for (const char* name : {"Label5", "lblMessage"})
        label(name)->setCursor(Qt::PointingHandCursor);

    next_ = surface_->findChild<QPushButton*>(QStringLiteral("cmdNext"));
    exit_ = surface_->findChild<QPushButton*>(QStringLiteral("cmdExit"));
    auto* hidden = surface_->findChild<QPushButton*>(QStringLiteral("Command1"));
    static_cast<PictureButton*>(next_)->SetPictures(QStringLiteral(":/assets/faccina.svg"),
                                                    QStringLiteral(":/assets/faccina-seria.svg"),
                                                    QStringLiteral(":/assets/faccina-ride.svg"));
    const QString sign = QStringLiteral(":/assets/divieto.svg");
    static_cast<PictureButton*>(exit_)->SetPictures(sign, sign, sign);
    next_->setCursor(Qt::PointingHandCursor);
    next_->setAccessibleDescription(kNextDescription);
    next_->setDefault(true);
    next_->setEnabled(false);
    connect(next_, &QPushButton::clicked, this, &Tavola::NewQuestion);
    connect(exit_, &QPushButton::clicked, this, &Tavola::ExitGame);

    // Labels lie on the surface beneath the buttons and the answer box; Command1 hides
    // beneath cmdNext.
    for (QWidget* widget : {static_cast<QWidget*>(hidden), static_cast<QWidget*>(next_),
                            static_cast<QWidget*>(exit_), static_cast<QWidget*>(answer_)})
        widget->raise();
    // Tab walks Exit, Nuovo calcolo (while enabled), the answer box, Command1, and round again:
    // nothing else in the window takes the focus.
    setTabOrder(exit_, next_);
    setTabOrder(next_, answer_);
    setTabOrder(answer_, hidden);
}

bool Tavola::event(QEvent* event) {
    // What needs fonts and artwork is done once, just before the window is first shown, so
    // that the name dialog of start-up appears without waiting for it.
    if (event->type() == QEvent::Polish && !polished_) {
        polished_ = true;
        const qreal ratio = devicePixelRatioF();
        surface_->setCursor(
            QCursor(RenderSvg(QStringLiteral(":/assets/cursore.svg"), {32, 32}, ratio), 4, 2));
        surface_->findChild<QLabel*>(QStringLiteral("Image1"))
            ->setPixmap(RenderSvg(QStringLiteral(":/assets/cronometro.svg"), {32, 32}, ratio));
        for (QLabel* label : surface_->findChildren<QLabel*>())
            FitToText(label);
    }
    return QMainWindow::event(event);
}

void Tavola::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* about = bar->addMenu(QStringLiteral("Quinzetta del 5"));
    about->setObjectName(QStringLiteral("wp"));
    about->menuAction()->setObjectName(QStringLiteral("wp"));
    about->addAction(QStringLiteral("La tabellina del 5 per giocare"))
        ->setObjectName(QStringLiteral("v"));
    bar->addAction(QStringLiteral("Software libero, licenza MIT"))
        ->setObjectName(QStringLiteral("Ciao"));
    bar->addAction(QStringLiteral("Scrivici: vedi il file README"))
        ->setObjectName(QStringLiteral("a"));
    QAction* restart = bar->addAction(QStringLiteral("nuovo"));
    restart->setObjectName(QStringLiteral("Next"));
    connect(restart, &QAction::triggered, this, &Tavola::Restart);
}

void Tavola::SetCaption(QLabel* label, const QString& text) {
    label->setText(text);
    FitToText(label);
}

void Tavola::StartUp() {
    state_.RightCount = 0;
    state_.WrongCount = 0;
    timer_->stop();
    services_.dialogs.SetParentWindow(this);
    state_.PlayerName =
        PlayerNameFrom(services_.dialogs.AskText(QStringLiteral("Come ti chiami?")));
    services_.dialogs.MessageBox(
        u' ' + state_.PlayerName + QStringLiteral(" vediamo se sei un vero campione  "), kOkOnly);
    SetCaption(playerName_, state_.PlayerName);
    WarnIfNoRecords(); // before the clock runs, so no second passes while it is read
    StartClock(state_);
    ShowStoredRecord(); // before the timer runs, so no second passes while it is read
    timer_->start();
    CompleteClockStartup(state_);
    SetCaption(clock_, ClockText(state_));
    questionPending_ = true;
}

void Tavola::WarnIfNoRecords() {
    const QString problem = services_.records.problem();
    if (!problem.isEmpty() && !services_.recordsProblemShown) {
        services_.recordsProblemShown = true;
        services_.dialogs.MessageBox(problem, kOkOnly);
    }
}

void Tavola::ShowStoredRecord() {
    RecordStore& records = services_.records;
    state_.RecordsDir = records.folder() + u'/';
    const StoredRecord stored = records.read();
    SetCaption(recordScore_, stored.score);
    SetCaption(recordName_, stored.name);
}

void Tavola::NewQuestion() {
    if (ending_)
        return;
    const std::int16_t factor = quinzetta::NewQuestion(state_, services_.random);
    answer_->setText(QString()); // unlike clear(), forgets the earlier answers for undo too
    SetCaption(message_, QString());
    SetCaption(num1_, FormatNumber(kFirstFactor, u"#0"));
    SetCaption(num2_, FormatNumber(factor, u"#0"));
    next_->setEnabled(false);
    next_->setAccessibleDescription(kNextDescription);
    surface_->PaintGradient(state_.Shade);
    answer_->setFocus();
}

void Tavola::JudgeAnswer() {
    if (ending_)
        return;
    const Verdict verdict = quinzetta::JudgeAnswer(state_, answer_->text());
    SetCaption(message_, verdict.message);
    services_.sound.PlaySoundFile(services_.soundFolder + u'/' + verdict.soundFile);
    if (!verdict.right) {
        surface_->SetBackground(Qt::black);
        SetCaption(wrongScore_, WrongCountText(state_));
    }
    SetCaption(score_, RightCountText(state_));
    SetCaption(totalScore_, TotalCountText(state_));
    // The focus moves to cmdNext, and a screen reader says the focused button with its
    // description: the verdict is heard as soon as it is shown.
    next_->setAccessibleDescription(verdict.message);
    next_->setEnabled(true);
    next_->setFocus();
}

void Tavola::Tick() {
    if (ending_)
        return;
    if (quinzetta::Tick(state_, clock_->text()) == TickOutcome::TimeUp) {
        TimeUpEnd();
        return;
    }
    SetCaption(clock_, ClockText(state_));
}

void Tavola::BeginEnding() {
    ending_ = true;
    timer_->stop();
}

void Tavola::ExitGame() {
    if (ending_)
        return;
    SaveRecordAndEnd(kRecordMessage);
}

void Tavola::TimeUpEnd() {
    BeginEnding();
    services_.dialogs.MessageBox(TimeUpMessage(state_.SecondsBudget), kOkOnly,
                                 TimeUpCaption(TodayText(services_.today())));
    if (ended_)
        return;
    SaveRecordAndEnd(TimeUpRecordMessage());
}

void Tavola::SaveRecordAndEnd(const QString& message) {
    BeginEnding();
    const QString score = score_->text();
    if (!BeatsRecord(recordScore_->text(), score)) {
        End();
        return;
    }
    // The keeper reads the stored score again and decides once more: another game may have
    // set a higher record since this one started.
    const SaveResult result = services_.records.save(state_.RightCount, playerName_->text());
    if (ended_)
        return; // the window was closed while the save went on
    switch (result.kind) {
    case SaveResult::Saved:
        services_.dialogs.MessageBox(message, kOkOnly);
        break;
    case SaveResult::NotBetter:
        services_.dialogs.MessageBox(
            QStringLiteral("Nel frattempo un'altra partita ha fatto un record più alto: il tuo "
                           "punteggio non è stato registrato."),
            kOkOnly);
        break;
    case SaveResult::Failed:
        services_.dialogs.MessageBox(SaveFailedMessage(result.reason), kOkOnly);
        break;
    }
    End();
}

void Tavola::End() {
    if (ended_)
        return;
    ending_ = ended_ = true;
    timer_->stop();
    services_.ending.EndProgram();
}

void Tavola::Restart() {
    if (ending_)
        return;
    Dialogs& dialogs = services_.dialogs;
    if (dialogs.MessageBox(kRestartQuestion, kYesNoQuestion, kRestartCaption) == kResultNo ||
        ending_)
        return;
    const QString limit = dialogs.AskText(kRestartLimitQuestion);
    if (ending_)
        return;
    if (limit.isEmpty()) {
        dialogs.MessageBox(RestartNoLimitMessage(state_.PlayerName), kOkOnly);
        if (ending_)
            return;
    }
    // This window is done: nothing of its game may run again.
    ending_ = true;
    timer_->stop();
    emit restartRequested();
}

bool Tavola::ForwardEnterToNext(QKeyEvent* key) {
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || !next_->isEnabled())
        return false;
    next_->click();
    return true;
}

bool Tavola::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == next_)
        return false;
    if (ForwardEnterToNext(key))
        return true;
    if (watched != answer_)
        return false;
    // Keys that move the focus are not typing.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        JudgeAnswer();
        return true;
    }
    // Keys that type no character (arrows, Delete, Home) move and edit as usual.
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Delete)
        return false;
    return FilterKey(text.front().unicode()) == KeyAction::Discard;
}

void Tavola::keyPressEvent(QKeyEvent* event) {
    if (!ForwardEnterToNext(event))
        QMainWindow::keyPressEvent(event);
}

void Tavola::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowTitle(kMinimizedCaption);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && questionPending_) {
        questionPending_ = false;
        NewQuestion();
    }
}

void Tavola::closeEvent(QCloseEvent* event) {
    // The close box ends the program at once, with no record check.
    event->accept();
    End();
}

} // namespace quinzetta
