// SPDX-License-Identifier: MIT
// Playing with the keyboard alone on the real window: questions, answers, counts, colours.
#include "fakes.h"
#include "window/picturebutton.h"
#include "window/surface.h"
#include "window/tavola.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace quinzetta;
using quinzetta::testing::FakeWorld;

namespace {

// Alt pressed and released on target as a keyboard sends it, each event with its time (the
// press first without the modifier, then with it, as QTest sends it); with a screen reader,
// the accessibility bridge then delivers copies of the press and the release, which bear no
// time, once the reader has heard them: on a busy machine, after the release.
void pressAndReleaseAlt(QWidget* target, bool copiedAfterwards) {
    static ulong time = 1000;
    const auto send = [target](QEvent::Type type, Qt::KeyboardModifiers modifiers) {
        QKeyEvent key(type, Qt::Key_Alt, modifiers);
        key.setTimestamp(time += 50);
        QSpontaneKeyEvent::setSpontaneous(&key);
        if (type == QEvent::KeyPress &&
            qt_sendShortcutOverrideEvent(target, key.timestamp(), Qt::Key_Alt, modifiers))
            return;
        qApp->notify(target, &key);
    };
    send(QEvent::KeyPress, Qt::NoModifier);
    send(QEvent::KeyPress, Qt::AltModifier);
    send(QEvent::KeyRelease, Qt::NoModifier);
    if (!copiedAfterwards)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Draws that give the shade, then the second factor, then the fallback.
std::deque<float> question(int shade, int factor) {
    return {(static_cast<float>(shade) + 0.5f) / 15, (static_cast<float>(factor) + 0.5f) / 10,
            0.5f};
}
} // namespace

class TestQuiz : public QObject {
    Q_OBJECT
private:
    FakeWorld* world = nullptr;
    Tavola* window = nullptr;
    QLineEdit* answer = nullptr;
    QPushButton* next = nullptr;
    QString text(QLabel* Controls::*label) { return (window->controls().*label)->text(); }
    QColor surfacePixel(int y) {
        const QImage image = window->surface()->grab().toImage();
        return image.pixelColor(image.width() - 3, y < 0 ? image.height() + y : y);
    }

private slots:
    void init() {
        world = new FakeWorld;
        world->dialogs.texts = {QStringLiteral("<b>Ugo</b>")};
        world->random.values = question(0, 7);
        window = new Tavola(world->game);
        world->game.start();
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        answer = window->controls().answerBox;
        next = window->controls().nextButton;
    }
    void cleanup() {
        delete window;
        delete world;
    }

    void firstActivationPosesAQuestion() {
        QCOMPARE(text(&Controls::firstFactor), QStringLiteral("5"));
        QCOMPARE(text(&Controls::secondFactor), QStringLiteral("7"));
        QCOMPARE(world->game.state().product, std::int16_t(35));
        QVERIFY(!next->isEnabled());
        QCOMPARE(QApplication::focusWidget(), answer);
        // Later activations pose nothing.
        world->random.values = question(1, 2);
        window->activateWindow();
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(window);
        QCOMPARE(text(&Controls::secondFactor), QStringLiteral("7"));
    }

    void keyboardAloneDrivesTheGame() {
        QTest::keyClicks(answer, QStringLiteral("a3 -x5.!"));
        QCOMPARE(answer->text(), QStringLiteral("35"));
        QTest::keyClick(answer, Qt::Key_Backspace);
        QTest::keyClicks(answer, QStringLiteral("5"));
        QTest::keyClick(answer, Qt::Key_Return);
        QCOMPARE(text(&Controls::message), QStringLiteral("Esatto! <b>Ugo</b> sei forte!"));
        QCOMPARE(window->controls().message->textFormat(), Qt::PlainText);
        QCOMPARE(world->sound.played, std::vector<Cue>{Cue::Right});
        QCOMPARE(text(&Controls::rightCount), QStringLiteral("1"));
        QCOMPARE(text(&Controls::wrongCount), QStringLiteral("0"));
        QCOMPARE(text(&Controls::totalCount), QStringLiteral("1"));
        QVERIFY(next->isEnabled());
        QCOMPARE(QApplication::focusWidget(), next);

        // Enter again: a new question.
        world->random.values = question(14, 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(text(&Controls::secondFactor), QStringLiteral("3"));
        QCOMPARE(text(&Controls::message), QString());
        QVERIFY(answer->text().isEmpty());
        QVERIFY(!next->isEnabled());
        QCOMPARE(QApplication::focusWidget(), answer);

        // A wrong answer shows the product and counts it.
        QTest::keyClicks(answer, QStringLiteral("16"));
        QTest::keyClick(answer, Qt::Key_Enter);
        QCOMPARE(text(&Controls::message), QStringLiteral("Sbagliato!! 15"));
        QCOMPARE(world->sound.played.back(), Cue::Wrong);
        QCOMPARE(text(&Controls::rightCount), QStringLiteral("1"));
        QCOMPARE(text(&Controls::wrongCount), QStringLiteral("1"));
        QCOMPARE(text(&Controls::totalCount), QStringLiteral("2"));

        // Clicking back into the box and pressing Enter poses a question; nothing is counted.
        world->random.values = question(2, 4);
        QTest::mouseClick(answer, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), answer);
        QTest::keyClick(answer, Qt::Key_Return);
        QCOMPARE(text(&Controls::secondFactor), QStringLiteral("4"));
        QCOMPARE(text(&Controls::totalCount), QStringLiteral("2"));
        QCOMPARE(world->sound.played.size(), size_t(2));
    }

    // Enter goes on to the next question once this one is answered, wherever the focus is;
    // before, it judges the answer box, ends the game on the exit button, and does nothing
    // elsewhere.
    void enterWhereverTheFocusIs_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("outcome");
        for (const char* focus : {"answer box", "exit button", "hidden button", "next button"}) {
            QTest::addRow("%s, answered", focus) << focus << true << "next question";
        }
        QTest::newRow("answer box") << "answer box" << false << "judged";
        QTest::newRow("exit button") << "exit button" << false << "ended";
        QTest::newRow("hidden button") << "hidden button" << false << "nothing";
    }
    void enterWhereverTheFocusIs() {
        QFETCH(QString, focus);
        QFETCH(bool, answered);
        QFETCH(QString, outcome);
        const Controls& controls = window->controls();
        const QHash<QString, QWidget*> focused{
            {QStringLiteral("answer box"), answer},
            {QStringLiteral("exit button"), controls.exitButton},
            {QStringLiteral("hidden button"), controls.hiddenButton},
            {QStringLiteral("next button"), next}};
        if (answered)
            QTest::keyClick(answer, Qt::Key_Return);
        world->random.values = question(3, 2);
        QWidget* target = focused.value(focus);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        const QString total = text(&Controls::totalCount);
        QTest::keyClick(target, Qt::Key_Return);
        const bool posed = text(&Controls::secondFactor) == QStringLiteral("2");
        const bool judged = text(&Controls::totalCount) != total;
        const bool ended = world->ending.ended > 0;
        QCOMPARE(posed, outcome == QStringLiteral("next question"));
        QCOMPARE(judged, outcome == QStringLiteral("judged"));
        QCOMPARE(ended, outcome == QStringLiteral("ended"));
    }

    // Tab and Shift+Tab walk every button from the answer box, typing nothing.
    void tabWalksTheWindow_data() {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("screenReader");
        QTest::newRow("at a question") << false << false;
        QTest::newRow("after an answer") << true << false;
        QTest::newRow("at a question, screen reader") << false << true;
        QTest::newRow("after an answer, screen reader") << true << true;
    }
    void tabWalksTheWindow() {
        QFETCH(bool, answered);
        QFETCH(bool, screenReader);
        const Controls& controls = window->controls();
        // The button that is never seen is never offered to a listener either.
        window->setScreenReaderProbe(screenReader ? +[] { return true; } : +[] { return false; });
        QList<QWidget*> order{answer, controls.hiddenButton, controls.exitButton};
        if (screenReader)
            order.removeOne(controls.hiddenButton);
        QCOMPARE(controls.hiddenButton->isVisible(), !screenReader);
        if (answered) {
            QTest::keyClick(answer, Qt::Key_Return);
            answer->setFocus();
            order << next;
        }
        const QString typed = answer->text();
        for (qsizetype i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i % order.size()]);
        }
        for (qsizetype i = order.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
        QCOMPARE(answer->text(), typed);
    }

    // F10 opens the menu on its first entry; Escape in it gives the focus back to where the
    // game goes on; the arrows reach "nuovo", and after "No" the focus is back in the game.
    void menuBarFromTheKeyboard_data() {
        QTest::addColumn<bool>("answered");
        QTest::newRow("at a question") << false;
        QTest::newRow("after an answer") << true;
    }
    void menuBarFromTheKeyboard() {
        QFETCH(bool, answered);
        if (answered)
            QTest::keyClick(answer, Qt::Key_Return);
        QWidget* before = QApplication::focusWidget();
        QMenuBar* bar = window->menuBar();
        QMenu* menu = bar->actions().first()->menu();
        QTest::keyClick(before, Qt::Key_F10);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->activeAction(), menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!menu->isVisible());
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(bar->activeAction(), nullptr);
        // Escape in the window itself does nothing.
        QTest::keyClick(before, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), before);

        const size_t shown = world->dialogs.messages.size();
        QTest::keyClick(before, Qt::Key_F10);
        QTRY_VERIFY(menu->isVisible());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                              : QApplication::focusWidget(),
                            Qt::Key_Right);
        QCOMPARE(bar->activeAction()->objectName(), QStringLiteral("restartEntry"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // "No": the game goes on
        QTRY_COMPARE(world->dialogs.messages.size(), shown + 1);
        QVERIFY(world->dialogs.messages.back().question);
        // (The offscreen platform leaves the window inactive after the popup.)
        QCOMPARE(window->focusWidget(), before);
    }

    // An entry chosen from the menu with the keyboard closes the menu and gives the keyboard
    // back to the game: the digit typed next reaches the answer box.
    void menuEntryGivesTheKeyboardBack_data() {
        QTest::addColumn<int>("rights"); // arrows to the right from the first title
        QTest::newRow("about entry, in the first menu") << 0;
        QTest::newRow("licence line, on the bar") << 1;
        QTest::newRow("contact line, on the bar") << 2;
    }
    void menuEntryGivesTheKeyboardBack() {
        QFETCH(int, rights);
        QMenuBar* bar = window->menuBar();
        QMenu* menu = bar->actions().first()->menu();
        const auto keyboard = [] {
            return QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                     : QApplication::focusWidget();
        };
        QTest::keyClick(answer, Qt::Key_F10);
        QTRY_VERIFY(menu->isVisible());
        for (int i = 0; i < rights; ++i)
            QTest::keyClick(keyboard(), Qt::Key_Right);
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        // The keys go to the window's focus once it is active again (the offscreen platform
        // leaves the menu active).
        QCoreApplication::processEvents();
        QTest::keyClick(window->focusWidget(), Qt::Key_3);
        QCOMPARE(answer->text(), QStringLiteral("3"));
        QCOMPARE(bar->activeAction(), nullptr);
    }

    // While a screen reader listens, the keypad's Enter is its Where Am I: it never answers,
    // and neither does the copy of it that the accessibility bridge hands on later, with no
    // time. Return answers; without a screen reader, both Enters do.
    void keypadEnterIsTheScreenReaders_data() {
        QTest::addColumn<bool>("screenReader");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("copy"); // delivered later by the bridge, with no time
        QTest::addColumn<bool>("judged");
        QTest::newRow("keypad Enter, screen reader")
            << true << int(Qt::Key_Enter) << false << false;
        QTest::newRow("keypad Enter's late copy, screen reader")
            << true << int(Qt::Key_Enter) << true << false;
        QTest::newRow("Return, screen reader") << true << int(Qt::Key_Return) << false << true;
        QTest::newRow("Return's copy, screen reader")
            << true << int(Qt::Key_Return) << true << true;
        QTest::newRow("keypad Enter, no screen reader")
            << false << int(Qt::Key_Enter) << false << true;
    }
    void keypadEnterIsTheScreenReaders() {
        QFETCH(bool, screenReader);
        QFETCH(int, key);
        QFETCH(bool, copy);
        QFETCH(bool, judged);
        window->setScreenReaderProbe(screenReader ? +[] { return true; } : +[] { return false; });
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QStringLiteral("\r"));
        if (!copy) {
            press.setTimestamp(5000);
            QSpontaneKeyEvent::setSpontaneous(&press);
        }
        qApp->notify(answer, &press);
        QCOMPARE(text(&Controls::totalCount), judged ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(world->sound.played.empty(), !judged);
    }

    // Alt alone gives the menu bar the keyboard on its first title, every time, also after F10
    // and Escape, and also when a screen reader's copies of the key come after it: the arrows
    // then walk the bar, and Escape gives the keyboard back.
    void altReachesTheMenuEveryTime_data() {
        QTest::addColumn<bool>("copied");
        QTest::newRow("keyboard") << false;
        QTest::newRow("screen reader's copies after the release") << true;
    }
    void altReachesTheMenuEveryTime() {
        QFETCH(bool, copied);
        QMenuBar* bar = window->menuBar();
        QMenu* menu = bar->actions().first()->menu();
        for (int round = 0; round < 3; ++round) {
            QTest::keyClick(answer, Qt::Key_F10);
            QTRY_VERIFY(menu->isVisible());
            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_COMPARE(QApplication::focusWidget(), answer);
            pressAndReleaseAlt(answer, copied);
            QTRY_COMPARE(QApplication::focusWidget(), bar);
            QCOMPARE(bar->activeAction(), bar->actions().first());
            QTest::keyClick(bar, Qt::Key_Right);
            QCOMPARE(bar->activeAction(), bar->actions().at(1));
            QTest::keyClick(bar, Qt::Key_Escape);
            QTRY_COMPARE(QApplication::focusWidget(), answer);
            QCOMPARE(bar->activeAction(), nullptr);
        }
    }

    // A new question starts with an empty box that cannot bring old answers back.
    void oldAnswersNeverComeBack() {
        QTest::keyClicks(answer, QStringLiteral("33"));
        QTest::keyClick(answer, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), answer);
        QVERIFY(answer->text().isEmpty());
        QVERIFY(!answer->isUndoAvailable());
        QTest::keyClick(answer, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(answer->text().isEmpty());
    }

    void onlyDigitsArriveHoweverTextComes_data() {
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters after digits") << "12ab"
                                              << "";
        QTest::newRow("negative") << "-5"
                                  << "";
        QTest::newRow("blank") << " 7"
                               << "";
        QTest::newRow("foreign digits") << QString::fromUtf8("٣٤") << "";
        QTest::newRow("digits") << "40"
                                << "40";
        QTest::newRow("too many digits") << "123456"
                                         << "1234";
    }
    void onlyDigitsArriveHoweverTextComes() {
        QFETCH(QString, incoming);
        QFETCH(QString, kept);
        QApplication::clipboard()->setText(incoming);
        answer->paste();
        QCOMPARE(answer->text(), kept);
        answer->clear();
        answer->insert(incoming); // as a drop does
        QCOMPARE(answer->text(), kept);
        QTest::keyClick(answer, Qt::Key_Return); // judging never trips on it
        QCOMPARE(text(&Controls::totalCount), QStringLiteral("1"));
    }

    void emptyAnswerIsZero() {
        world->random.values = {0.0f, 0.0f, 0.95f}; // n drawn as 0 and the fallback 0 too
        world->game.nextQuestion();
        QCOMPARE(text(&Controls::secondFactor), QStringLiteral("0"));
        QTest::keyClick(answer, Qt::Key_Return);
        QCOMPARE(text(&Controls::rightCount), QStringLiteral("1"));
    }

    void gradientAndBlack() {
        // shade 0: black to pure blue.
        QCOMPARE(surfacePixel(0), QColor(0, 0, 0));
        QCOMPARE(surfacePixel(-1), QColor(0, 0, 255));
        world->random.values = question(14, 3);
        world->game.nextQuestion();
        QCOMPARE(surfacePixel(0), QColor(140, 140, 0));
        QCOMPARE(surfacePixel(-1), QColor(140, 140, 255));
        const int height = window->surface()->height();
        QCOMPARE(surfacePixel(height / 2), QColor(140, 140, 128));
        // A right answer keeps the gradient, a wrong one blacks it out.
        QTest::keyClicks(answer, QStringLiteral("15"));
        QTest::keyClick(answer, Qt::Key_Return);
        QCOMPARE(surfacePixel(-1), QColor(140, 140, 255));
        world->random.values = question(5, 3);
        world->game.nextQuestion();
        QTest::keyClick(answer, Qt::Key_Return);
        QCOMPARE(surfacePixel(0), QColor(Qt::black));
        QCOMPARE(surfacePixel(-1), QColor(Qt::black));
        world->random.values = question(5, 3);
        QTest::keyClick(next, Qt::Key_Return);
        QCOMPARE(surfacePixel(0), QColor(50, 50, 0));
        // Bigger window: the gradient still reaches the edges.
        window->resize(1400, 900);
        QCOMPARE(surfacePixel(-1), QColor(50, 50, 255));
    }

    void transparentLabelsShowTheGradient() {
        world->random.values = question(14, 3);
        world->game.nextQuestion();
        QLabel* heading = window->controls().clockHeading;
        const QImage image = window->surface()->grab().toImage();
        const QPoint corner = heading->geometry().topRight() - QPoint(1, -1);
        const QColor seen = image.pixelColor(corner);
        QCOMPARE(seen.red(), 140);
        QCOMPARE(seen.green(), 140);
    }
};

QTEST_MAIN(TestQuiz)
#include "tst_quiz.moc"
