// SPDX-License-Identifier: MIT
// How a game ends, by the exit button or by the clock, and how the menu starts a new one.
#include "fakes.h"
#include "game/texts.h"
#include "window/launcher.h"
#include "window/tavola.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace quinzetta;
using quinzetta::testing::contentOf;
using quinzetta::testing::FakeWorld;
using quinzetta::testing::put;

namespace {

// A started game, shown, with its first question posed.
struct Game {
    explicit Game(const QByteArray& storedScore = {}, const QString& name = QStringLiteral("Ugo")) {
        if (!put(world.folder.filePath(kScoreFileName), storedScore) ||
            !put(world.folder.filePath(kNameFileName), storedScore.isEmpty() ? "" : "Ada\r\n"))
            qFatal("the stored record of the test cannot be written");
        world.records = LocalRecordStore(world.folder.path());
        world.dialogs.texts = {name};
        window.startUp();
        window.newQuestion();
    }
    void answer(bool right) {
        const int product = window.state().product;
        auto* box = window.findChild<QLineEdit*>(QStringLiteral("answerBox"));
        box->setText(QString::number(right ? product : product + 1));
        window.judgeAnswer();
        window.newQuestion();
    }
    QString text(const char* name) {
        return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QByteArray score() { return contentOf(world.folder.filePath(kScoreFileName)); }
    QByteArray name() { return contentOf(world.folder.filePath(kNameFileName)); }
    QStringList messagesAfterGreeting() {
        QStringList prompts;
        for (size_t i = 1; i < world.dialogs.messages.size(); ++i)
            prompts << world.dialogs.messages[i].text;
        return prompts;
    }

    FakeWorld world;
    Tavola window{world.services};
};

} // namespace

class TestEnding : public QObject {
    Q_OBJECT
private slots:
    void exitButton_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no record, no right answer") << QByteArray() << 0 << false;
        QTest::newRow("no record, one right answer") << QByteArray() << 1 << true;
        QTest::newRow("tie keeps the old record") << QByteArray("3\r\n") << 3 << false;
    }
    void exitButton() {
        QFETCH(QByteArray, stored);
        QFETCH(int, right);
        QFETCH(bool, saved);
        Game game(stored);
        for (int i = 0; i < right; ++i)
            game.answer(true);
        game.answer(false); // wrong answers never lower the score
        game.window.findChild<QPushButton*>(QStringLiteral("exitButton"))->click();

        QCOMPARE(game.world.ending.ended, 1);
        QVERIFY(!game.window.findChild<QTimer*>(QStringLiteral("clockTimer"))->isActive());
        if (saved) {
            QCOMPARE(game.score(), QByteArray::number(right) + "\r\n");
            QCOMPARE(game.name(), QByteArray("Ugo\r\n"));
            QCOMPARE(game.messagesAfterGreeting(), QStringList{texts::kRecordMessage});
        } else {
            QCOMPARE(game.score(), stored);
            QVERIFY(game.messagesAfterGreeting().isEmpty());
        }
    }

    // Another game set a record meanwhile, as good as this one or better: nothing is saved,
    // and the player is told so.
    void anotherGameSavedMeanwhile_data() {
        QTest::addColumn<QByteArray>("meanwhile");
        QTest::newRow("equal") << QByteArray("2\r\n");
        QTest::newRow("higher") << QByteArray("5\r\n");
    }
    void anotherGameSavedMeanwhile() {
        QFETCH(QByteArray, meanwhile);
        Game game;
        game.answer(true);
        game.answer(true);
        QVERIFY(put(game.world.folder.filePath(kScoreFileName), meanwhile));
        QVERIFY(put(game.world.folder.filePath(kNameFileName), "Bea\r\n"));
        game.window.exitGame();
        QCOMPARE(game.messagesAfterGreeting(),
                 QStringList{QStringLiteral("Nel frattempo un'altra partita ha fatto un record "
                                            "uguale o più alto: il tuo punteggio non è stato "
                                            "registrato.")});
        QCOMPARE(game.score(), meanwhile);
        QCOMPARE(game.name(), QByteArray("Bea\r\n"));
        QCOMPARE(game.world.ending.ended, 1);
    }

    void emptyNameIsStoredToo() {
        Game game({}, QString());
        game.answer(true);
        game.window.exitGame();
        QCOMPARE(game.score(), QByteArray("1\r\n"));
        QCOMPARE(game.name(), QByteArray("\r\n"));
    }

    void clockRunsOutOneTickAfterZero() {
        Game game;
        game.answer(true);
        game.answer(true);
        for (int tick = 1; tick <= 300; ++tick) {
            game.window.tick();
            if (tick == 1)
                QCOMPARE(game.text("clock"), QStringLiteral("00:04:59"));
        }
        QCOMPARE(game.text("clock"), QStringLiteral("00:00:00"));
        QCOMPARE(game.world.ending.ended, 0);

        // Ticks that arrive while the goodbye is open change nothing and end nothing twice.
        game.world.dialogs.onMessage = [&game] {
            game.window.tick();
            game.window.exitGame();
        };
        game.window.tick();
        const auto& shown = game.world.dialogs.messages;
        QCOMPARE(shown.size(), size_t(3));
        QCOMPARE(shown[1].text, QStringLiteral("Ciao a presto. Ore 600"));
        QCOMPARE(shown[1].caption, texts::timeUpCaption(QDate(2026, 12, 22)));
        QCOMPARE(shown[2].text, texts::kRecordMessage + u'"');
        QCOMPARE(game.text("clock"), QStringLiteral("00:00:00"));
        QCOMPARE(game.world.ending.ended, 1);
        QCOMPARE(game.score(), QByteArray("2\r\n"));
    }

    void closeBoxSavesNothing() {
        Game game;
        game.answer(true);
        game.window.show();
        game.window.close();
        QCOMPARE(game.world.ending.ended, 1);
        QCOMPARE(game.score(), QByteArray());
    }

    // Whatever is typed or pasted as the name, the name file stays one line and the next start
    // reads it back whole, as plain text.
    void namesThroughARecord_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("LF") << "Ugo\nBea"
                            << "Ugo Bea";
        QTest::newRow("CR LF") << "Ugo\r\nBea"
                               << "Ugo Bea";
        QTest::newRow("CR") << "Ugo\rBea"
                            << "Ugo Bea";
        QTest::newRow("two line breaks") << "99999\n\n99999"
                                         << "99999  99999";
        QTest::newRow("NUL") << QString::fromUtf16(u"Ugo\0Bea", 7) << "Ugo Bea";
        QTest::newRow("tab") << "Ugo\tBea"
                             << "Ugo Bea";
        QTest::newRow("escape and DEL") << "Ugo\x1b\x7f"
                                        << "Ugo  ";
        QTest::newRow("line separator") << QString::fromUtf16(u"Ugo\u2028Bea") << "Ugo Bea";
        QTest::newRow("300 characters") << QString(300, u'a') << QString(255, u'a');
        QTest::newRow("emoji at the cut")
            << QString(254, u'a') + QString::fromUtf8("🦊") << QString(254, u'a');
        QTest::newRow("markup") << "<b>Ugo</b><img src=x>"
                                << "<b>Ugo</b><img src=x>";
        QTest::newRow("emoji") << QString::fromUtf8("Zoë 🦊") << QString::fromUtf8("Zoë 🦊");
    }
    void namesThroughARecord() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Game game({}, typed);
        QCOMPARE(game.world.dialogs.messages[0].text,
                 u' ' + kept + QStringLiteral(" vediamo se sei un vero campione  "));
        game.answer(true);
        game.window.exitGame();
        QCOMPARE(game.name(), (kept + QStringLiteral("\r\n")).toUtf8());

        FakeWorld next;
        next.records = LocalRecordStore(game.world.folder.path());
        Tavola window(next.services);
        window.startUp();
        auto* holder = window.findChild<QLabel*>(QStringLiteral("recordHolder"));
        QCOMPARE(holder->text(), kept + QStringLiteral("\r\n"));
        QCOMPARE(holder->textFormat(), Qt::PlainText);
    }

    void failedSaveIsSaidAndNeverCalledARecord() {
        FakeWorld world;
        world.records = LocalRecordStore(QStringLiteral("/nonexistent/quinzetta"));
        world.dialogs.texts = {QStringLiteral("Ugo")};
        Tavola window(world.services);
        // While the player reads that records cannot be kept, the clock has not started.
        world.dialogs.onMessage = [&window] { window.tick(); };
        window.startUp();
        world.dialogs.onMessage = nullptr;
        QCOMPARE(world.dialogs.messages.size(), size_t(2));
        QVERIFY(world.dialogs.messages[1].text.contains(u"non si possono conservare"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("clock"))->text(),
                 QStringLiteral("00:05:00"));
        QCOMPARE(window.state().secondsBudget, std::int16_t(900));
        window.newQuestion();
        window.findChild<QLineEdit*>(QStringLiteral("answerBox"))
            ->setText(QString::number(window.state().product));
        window.judgeAnswer();
        window.exitGame();
        QCOMPARE(world.dialogs.messages.size(), size_t(3));
        const QString said = world.dialogs.messages[2].text;
        QVERIFY(said.startsWith(u"Non sono riuscito a registrare il tuo record"));
        QVERIFY(!said.contains(u"ho registrato"));
        QCOMPARE(world.ending.ended, 1);
    }

    void restartAnsweredNoLeavesTheGame() {
        Game game;
        game.answer(true);
        game.window.tick();
        const GameState before = game.window.state();
        const QString question = game.text("secondFactor");
        game.world.dialogs.yesNo = {false};
        QSignalSpy restarts(&game.window, &Tavola::restartRequested);
        game.window.restart();
        const quinzetta::testing::ShownMessage& asked = game.world.dialogs.messages.back();
        QCOMPARE(asked.text, QStringLiteral("INIZIAMO UNA NUOVA GARA  ?"));
        QVERIFY(asked.question);
        QCOMPARE(asked.caption, QStringLiteral("INIZIARE NUOVA GARA"));
        QCOMPARE(restarts.size(), 0);
        QCOMPARE(game.window.state().rightCount, before.rightCount);
        QCOMPARE(game.text("clock"), QStringLiteral("00:04:59"));
        QCOMPARE(game.text("secondFactor"), question);
        QVERIFY(game.window.findChild<QTimer*>(QStringLiteral("clockTimer"))->isActive());
    }

    void restartAnsweredYes_data() {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("toldTen");
        QTest::newRow("left empty") << "" << true;
        QTest::newRow("seven") << "7" << false;
    }
    void restartAnsweredYes() {
        QFETCH(QString, limit);
        QFETCH(bool, toldTen);
        FakeWorld world;
        world.dialogs.texts = {QStringLiteral("Ugo")};
        Launcher launcher(world.services);
        launcher.start();
        QPointer<Tavola> first = launcher.window();
        first->newQuestion();
        first->findChild<QLineEdit*>(QStringLiteral("answerBox"))
            ->setText(QString::number(first->state().product));
        first->judgeAnswer();
        first->tick();

        world.dialogs.yesNo = {true};
        world.dialogs.texts = {limit, QStringLiteral("Bea")};
        const size_t before = world.dialogs.messages.size();
        first->restart();
        QCOMPARE(world.dialogs.asked.at(1), QStringLiteral("Tavola pitagorica fino al numero? "));
        QCOMPARE(world.dialogs.messages.size() - before, size_t(toldTen ? 2 : 1));
        if (toldTen)
            QCOMPARE(world.dialogs.messages.back().text,
                     QStringLiteral(" Ugo siccome non hai scelto arriviamo fino al 10."));
        QVERIFY(!first->findChild<QTimer*>(QStringLiteral("clockTimer"))->isActive());

        // The old window goes; a new one runs start-up from the name on.
        QTRY_VERIFY(first.isNull());
        Tavola* second = launcher.window();
        QVERIFY(second);
        QCOMPARE(world.dialogs.asked.last(), QStringLiteral("Come ti chiami?"));
        QCOMPARE(second->state().playerName, QStringLiteral("Bea"));
        QCOMPARE(second->state().rightCount, std::int16_t(0));
        QCOMPARE(second->findChild<QLabel*>(QStringLiteral("rightCount"))->text(),
                 QStringLiteral("0"));
        QCOMPARE(second->findChild<QLabel*>(QStringLiteral("clock"))->text(),
                 QStringLiteral("00:05:00"));
        QCOMPARE(second->windowTitle(), texts::kWindowCaption);
        QVERIFY(second->isVisible());
        QCOMPARE(contentOf(world.folder.filePath(kScoreFileName)), QByteArray());
        QCOMPARE(world.ending.ended, 0);
    }
};

QTEST_MAIN(TestEnding)
#include "tst_ending.moc"
