// SPDX-License-Identifier: MIT
// How a game ends, by the exit button or by the clock, and how the menu starts a new one.
#include "fakes.h"
#include "game/clock.h"
#include "game/texts.h"
#include "runtime/keeperrecordstore.h"
#include "service/keeperprocess.h"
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
using quinzetta::testing::HeldRecords;
using quinzetta::testing::put;

namespace {

// Every tick of a whole game and the one after: the time is up.
void runClockOut(Game& game) {
    // With the five-minute clock, <= makes 301 ticks: 300 bring it to 00:00:00 and one more ends
    // the game.
    for (int tick = 0; tick <= kGameMinutes * 60; ++tick)
        game.tick();
}

// A started game, its first question posed; no window.
struct Started {
    // Leaves the game ready for answer(): the record files are written, the store is reopened on
    // them, and the name and greeting dialogs are answered inside start(). An empty storedScore
    // writes both files empty, which stands for no record.
    explicit Started(const QByteArray& storedScore = {},
                     const QString& name = QStringLiteral("Ugo")) {
        // A QVERIFY here would only leave the constructor and let the calling test run on with a
        // bad record, so a failure stops the whole run.
        if (!put(world.folder.filePath(kScoreFileName), storedScore) ||
            !put(world.folder.filePath(kNameFileName), storedScore.isEmpty() ? "" : "Ada\r\n"))
            qFatal("the stored record of the test cannot be written");
        // The store was built together with the world, before these files had their content.
        world.records.reopen(world.folder.path());
        world.dialogs.texts = {name};
        game.start();
        // There is no window to report its activation, so it is reported by hand.
        game.windowActivated();
    }
    // Reads the product before entering, since nextQuestion() poses another one. product + 1
    // differs from the product whatever the question is, so it is a sure wrong answer.
    void answer(bool right) {
        const int product = game.state().product;
        game.enter(EnterAt::AnswerBox, QString::number(right ? product : product + 1));
        game.nextQuestion();
    }
    QString clock() const { return clockText(game.state()); }
    // Read from the disk, not from the game's state, so the tests compare the exact bytes, line
    // end included.
    QByteArray score() { return contentOf(world.folder.filePath(kScoreFileName)); }
    QByteArray name() { return contentOf(world.folder.filePath(kNameFileName)); }
    // Starts at index 1 because message 0 is the greeting. The name prompt does not count here: it
    // is logged in asked.
    QStringList messagesAfterGreeting() {
        QStringList prompts;
        for (size_t i = 1; i < world.dialogs.messages.size(); ++i)
            prompts << world.dialogs.messages[i].text;
        return prompts;
    }

    // Must stay above game, which refers into it: members are initialised in the order they are
    // declared.
    FakeWorld world;
    Game& game = world.game;
};

} // namespace

class TestEnding : public QObject {
    Q_OBJECT
private slots:
    void exitButton_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("saved");
        // Nothing is shown where nothing is saved, but a listener hears the game is over.
        QTest::addColumn<QString>("farewell");
        QTest::newRow("no record, no right answer")
            << QByteArray() << 0 << false
            << QStringLiteral("Gara finita, ciao a presto. Punteggio finale: 0 punti. 0 esatte, "
                              "1 sbagliata, 1 in tutto.");
        QTest::newRow("no record, one right answer") << QByteArray() << 1 << true << QString();
        QTest::newRow("tie keeps the old record")
            << QByteArray("3\r\n") << 3 << false
            << QStringLiteral("Gara finita, ciao a presto. Punteggio finale: 3 punti. 3 esatte, "
                              "1 sbagliata, 4 in tutto.");
    }
    void exitButton() {
        QFETCH(QByteArray, stored);
        QFETCH(int, right);
        QFETCH(bool, saved);
        QFETCH(QString, farewell);
        Started game(stored);
        for (int i = 0; i < right; ++i)
            game.answer(true);
        game.answer(false); // wrong answers never lower the score
        game.game.exit();

        QCOMPARE(game.world.ending.ended, 1);
        QCOMPARE(game.world.ending.farewell, farewell);
        QVERIFY(!game.game.clockTicking());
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
        // The game under test makes 2 right answers, so "2" is the tie and "5" the better score.
        QTest::addColumn<QByteArray>("meanwhile");
        QTest::newRow("equal") << QByteArray("2\r\n");
        QTest::newRow("higher") << QByteArray("5\r\n");
    }
    void anotherGameSavedMeanwhile() {
        QFETCH(QByteArray, meanwhile);
        Started game;
        game.answer(true);
        game.answer(true);
        // Written after start() has read the empty record, so the game still believes that its 2
        // is a record and asks for a save. The refusal has to come from what the files hold at
        // that later moment.
        QVERIFY(put(game.world.folder.filePath(kScoreFileName), meanwhile));
        QVERIFY(put(game.world.folder.filePath(kNameFileName), "Bea\r\n"));
        game.game.exit();
        QCOMPARE(game.messagesAfterGreeting(),
                 QStringList{QStringLiteral("Nel frattempo un'altra partita ha fatto un record "
                                            "uguale o più alto: il tuo punteggio non è stato "
                                            "registrato.")});
        // Score and name are both checked, so that a refused save cannot leave one player's score
        // beside another's name.
        QCOMPARE(game.score(), meanwhile);
        QCOMPARE(game.name(), QByteArray("Bea\r\n"));
        QCOMPARE(game.world.ending.ended, 1);
    }

    // An empty answer to the name question does not block the record: the name file holds just its
    // line end.
    void emptyNameIsStoredToo() {
        Started game({}, QString());
        game.answer(true);
        game.game.exit();
        QCOMPARE(game.score(), QByteArray("1\r\n"));
        QCOMPARE(game.name(), QByteArray("\r\n"));
    }

    void clockRunsOutOneTickAfterZero() {
        Started game;
        game.answer(true);
        game.answer(true);
        for (int tick = 1; tick <= 300; ++tick) {
            game.game.tick();
            if (tick == 1)
                QCOMPARE(game.clock(), QStringLiteral("00:04:59"));
        }
        QCOMPARE(game.clock(), QStringLiteral("00:00:00"));
        QCOMPARE(game.world.ending.ended, 0);

        // Ticks that arrive while the goodbye is open change nothing and end nothing twice.
        game.world.dialogs.onMessage = [&game] {
            game.game.tick();
            game.game.exit();
        };
        game.game.tick();
        const auto& shown = game.world.dialogs.messages;
        QCOMPARE(shown.size(), size_t(3));
        QCOMPARE(shown[1].text, QStringLiteral("Ciao a presto. Ore 600"));
        QCOMPARE(shown[1].caption, texts::timeUpCaption(QDate(2026, 12, 22)));
        // A screen reader says the final score with the goodbye, which does not show it.
        QCOMPARE(shown[1].spoken,
                 QStringLiteral("Punteggio finale: 2 punti. 2 esatte, 0 sbagliate, 2 in tutto."));
        QCOMPARE(shown[2].text, texts::kRecordMessage + u'"');
        QCOMPARE(game.clock(), QStringLiteral("00:00:00"));
        QCOMPARE(game.world.ending.ended, 1);
        QCOMPARE(game.score(), QByteArray("2\r\n"));
        QVERIFY(game.world.ending.farewell.isEmpty()); // the goodbye said the score
        // Nothing ends it a second time.
        game.game.tick();
        game.game.exit();
        game.game.restart();
        game.game.windowClosed();
        QCOMPARE(game.world.ending.ended, 1);
        QCOMPARE(shown.size(), size_t(3));
    }

    void closeBoxSavesNothing() {
        Started game;
        game.answer(true);
        Tavola window(game.game);
        window.show();
        window.close();
        QCOMPARE(game.world.ending.ended, 1);
        QVERIFY(game.world.ending.farewell.isEmpty()); // the window is gone: nobody to tell
        QCOMPARE(game.score(), QByteArray());
    }

    // Whatever is typed or pasted as the name, the name file stays one line and the next start
    // reads it back whole, as plain text.
    void namesThroughARecord_data() {
        // A control character or line break becomes a space, one for each, except that CR LF
        // counts as one break. Thus two LFs leave two spaces, and so do escape and DEL. Names are
        // cut to 255 UTF-16 units.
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
        // The length of 7 is needed: without it the string would end at the NUL and the row would
        // only try "Ugo".
        QTest::newRow("NUL") << QString::fromUtf16(u"Ugo\0Bea", 7) << "Ugo Bea";
        QTest::newRow("tab") << "Ugo\tBea"
                             << "Ugo Bea";
        QTest::newRow("escape and DEL") << "Ugo\x1b\x7f"
                                        << "Ugo  ";
        // Not an ASCII control character, yet Unicode treats it as a line break, so it too must
        // become a space.
        QTest::newRow("line separator") << QString::fromUtf16(u"Ugo\u2028Bea") << "Ugo Bea";
        QTest::newRow("300 characters") << QString(300, u'a') << QString(255, u'a');
        // The emoji takes two UTF-16 units, 256 in all with the letters. A plain cut at 255 would
        // keep half of it, so the whole emoji goes and 254 letters remain.
        QTest::newRow("emoji at the cut")
            << QString(254, u'a') + QString::fromUtf8("🦊") << QString(254, u'a');
        // Markup is kept as typed; the label's text format, checked below, is what stops it from
        // being rendered.
        QTest::newRow("markup") << "<b>Ugo</b><img src=x>"
                                << "<b>Ugo</b><img src=x>";
        QTest::newRow("emoji") << QString::fromUtf8("Zoë 🦊") << QString::fromUtf8("Zoë 🦊");
    }
    // Follows one name through three places: the greeting, the bytes of the name file, and the
    // record line of the next start.
    void namesThroughARecord() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Started game({}, typed);
        QCOMPARE(game.world.dialogs.messages[0].text,
                 u' ' + kept + QStringLiteral(" vediamo se sei un vero campione  "));
        game.answer(true);
        game.game.exit();
        QCOMPARE(game.name(), (kept + QStringLiteral("\r\n")).toUtf8());

        // A second world reopened on the first one's folder acts as the next run of the program.
        // The first must still be alive, because its temporary folder goes with it.
        FakeWorld next;
        next.records.reopen(game.world.folder.path());
        // Built before start(), so that it is already listening when the record is shown.
        Tavola window(next.game);
        next.game.start();
        auto* holder = window.controls().recordHolder;
        // The label shows the stored line as it was read, line end included.
        QCOMPARE(holder->text(), kept + QStringLiteral("\r\n"));
        QCOMPARE(holder->textFormat(), Qt::PlainText);
    }

    void failedSaveIsSaidAndNeverCalledARecord() {
        FakeWorld world;
        // A folder that does not exist, so neither reading nor saving can work.
        world.records.reopen(QStringLiteral("/nonexistent/quinzetta"));
        world.dialogs.texts = {QStringLiteral("Ugo"), QStringLiteral("Ugo")};
        Game& game = world.game;
        // While the player reads that records cannot be kept, the clock has not started.
        world.dialogs.onMessage = [&game] { game.tick(); };
        // Shows two messages, the greeting and then the warning, and the clock is ticked by hand
        // during each of them.
        game.start();
        // Cleared, or later messages would go on ticking the clock of a game in play.
        world.dialogs.onMessage = nullptr;
        QCOMPARE(world.dialogs.messages.size(), size_t(2));
        QVERIFY(world.dialogs.messages[1].text.contains(u"non si possono conservare"));
        QCOMPARE(clockText(game.state()), QStringLiteral("00:05:00"));
        QCOMPARE(game.state().secondsBudget, std::int16_t(900));
        // Said once a run: a new game from the menu does not say it again.
        world.dialogs.yesNo = {true};
        // Replaces what is left of the first script: "7" answers the restart's limit question,
        // "Ugo" the name question of the new game.
        world.dialogs.texts = {QStringLiteral("7"), QStringLiteral("Ugo")};
        game.windowActivated();
        // No launcher listens for the restart here, so the test calls start() itself.
        game.restart();
        game.start();
        QCOMPARE(world.dialogs.messages.size(), size_t(4)); // the question and a new greeting
        QVERIFY(!world.dialogs.messages[3].text.contains(u"non si possono conservare"));
        game.windowActivated();
        game.enter(EnterAt::AnswerBox, QString::number(game.state().product));
        // enter() alone has counted the right answer, so the exit tries to save 1 and fails.
        game.exit();
        QCOMPARE(world.dialogs.messages.size(), size_t(5));
        const QString said = world.dialogs.messages[4].text;
        // The player must hear of the failure and must not read the words of a successful save as
        // well. The program still ends.
        QVERIFY(said.startsWith(u"Non sono riuscito a registrare il tuo record"));
        QVERIFY(!said.contains(u"ho registrato"));
        QCOMPARE(world.ending.ended, 1);
    }

    // While the record keeper saves, the game waits in a phase of its own: input does nothing
    // and nothing new is shown; the close box still closes, and a late answer shows nothing.
    void whileSaving_data() {
        // Whether the close box comes before the store's answer or not at all.
        QTest::addColumn<bool>("closed");
        QTest::newRow("answered") << false;
        QTest::newRow("closed meanwhile") << true;
    }
    // Runs a game of its own on a store that only collects callbacks; the test calls them when it
    // wants the read or the save to finish. The world lends its other services, and its own game
    // is never started.
    void whileSaving() {
        QFETCH(bool, closed);
        FakeWorld world;
        HeldRecords records;
        Services services{world.dialogs, world.sound, world.random, world.ending, records};
        Game game(services);
        world.dialogs.texts = {QStringLiteral("Ugo")};
        game.start();
        QCOMPARE(game.state().phase, Phase::ReadingRecord); // until the record is read
        QVERIFY(!game.clockTicking());
        QCOMPARE(records.reads.size(), size_t(1)); // asked once at start-up
        // Answers the read with a record of 1 by Ada and no problem, which lets play begin.
        records.reads[0]({QStringLiteral("1\r\n"), QStringLiteral("Ada\r\n")}, {});
        QCOMPARE(game.state().phase, Phase::Playing);
        game.windowActivated();
        game.enter(EnterAt::AnswerBox, QString::number(game.state().product));
        game.nextQuestion();
        // The second right answer makes 2, which beats the stored 1, so exit() has something to
        // save.
        game.enter(EnterAt::AnswerBox, QString::number(game.state().product));
        game.exit();
        QCOMPARE(game.state().phase, Phase::Saving);
        QCOMPARE(records.saved, (std::vector<std::pair<int, QString>>{{2, QStringLiteral("Ugo")}}));
        // A copy, so that it keeps the counts of this moment for the comparison below.
        const GameState before = game.state();
        const size_t shown = world.dialogs.messages.size();
        QSignalSpy posed(&game, &Game::questionPosed);
        // A 7 would change the total whether it was right or wrong, so an unchanged total shows
        // that the input was ignored.
        game.enter(EnterAt::AnswerBox, QStringLiteral("7"));
        game.nextQuestion();
        game.tick();
        game.restart();
        game.exit();
        QCOMPARE(posed.size(), 0);
        QCOMPARE(game.state().rightCount, before.rightCount);
        QCOMPARE(game.state().totalCount(), before.totalCount());
        QCOMPARE(world.dialogs.messages.size(), shown);
        // The second exit() has not asked for a second save.
        QCOMPARE(records.saves.size(), size_t(1));
        if (closed) {
            // The ending does not wait for the save, whose callback is still outstanding.
            game.windowClosed();
            QCOMPARE(world.ending.ended, 1);
        }
        // The callback arrives in both rows. After a close it must neither end the program again
        // nor show a message; otherwise it brings the record message and the ending.
        records.saves[0]({SaveOutcome::Saved, {}});
        QCOMPARE(world.ending.ended, 1);
        QCOMPARE(world.dialogs.messages.size(), shown + (closed ? 0 : 1));
        if (!closed)
            QCOMPARE(world.dialogs.messages.back().text, texts::kRecordMessage);
    }

    // With the real record keeper: it times the game from the clock's start, which the game
    // tells it, and takes a save that a child could have reached since.
    // A school's server out of reach: said once before the clock runs, the record this
    // machine last had from it shown, the game played; a record then waits on the machine,
    // and the player is told it will be compared when the server answers.
    void schoolOutOfReach_data() {
        QTest::addColumn<RecordProblem>("problem");
        QTest::addColumn<QString>("why");
        QTest::newRow("unreachable")
            << RecordProblem::SchoolUnreachable << QStringLiteral("non risponde");
        QTest::newRow("refused") << RecordProblem::SchoolRefused
                                 << QStringLiteral("non accetta questo computer");
    }
    void schoolOutOfReach() {
        QFETCH(RecordProblem, problem);
        QFETCH(QString, why);
        FakeWorld world;
        HeldRecords records;
        Services services{world.dialogs, world.sound, world.random, world.ending, records};
        Game game(services);
        QSignalSpy shown(&game, &Game::recordShown);
        world.dialogs.texts = {QStringLiteral("Ugo")};
        game.start();
        QCOMPARE(records.reads.size(), size_t(1));
        records.reads[0]({QStringLiteral("1\r\n"), QStringLiteral("Ada\r\n")}, {problem, 0});
        QCOMPARE(game.state().phase, Phase::Playing);
        const QString told = world.dialogs.messages.back().text;
        QVERIFY2(told.startsWith(QStringLiteral("Il record della scuola per ora non si "
                                                "raggiunge")),
                 qPrintable(told));
        QVERIFY2(told.contains(why), qPrintable(told));
        QVERIFY(told.contains(QStringLiteral("si gioca lo stesso")));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].toString(), QStringLiteral("1\r\n"));
        QCOMPARE(shown[0][1].toString(), QStringLiteral("Ada\r\n"));
        game.windowActivated();
        for (int i = 0; i < 2; ++i) {
            game.enter(EnterAt::AnswerBox, QString::number(game.state().product));
            game.nextQuestion();
        }
        game.exit();
        QCOMPARE(records.saves.size(), size_t(1));
        // Kept for the server, and told why as the start told it.
        records.saves[0]({SaveOutcome::Pending, {problem, 0}});
        const QString pending = world.dialogs.messages.back().text;
        QVERIFY2(pending.contains(why), qPrintable(pending));
        QVERIFY(pending.contains(QStringLiteral("il tuo punteggio aspetta su questo computer")));
        QCOMPARE(world.ending.ended, 1);
    }

    void realKeeperTakesAnHonestSave() {
        FakeWorld world;
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid throughout the call.
        KeeperRecordStore records(startRecordKeeper(world.folder.path().toLocal8Bit().constData()));
        Services services{world.dialogs, world.sound, world.random, world.ending, records};
        Game game(services);
        world.dialogs.texts = {QStringLiteral("Ugo")};
        game.start();
        // The keeper's answers arrive through the event loop, so this check and the one for the
        // ending have to wait, unlike those made with the local store.
        QTRY_COMPARE(game.state().phase, Phase::Playing);
        game.windowActivated();
        // The keeper weighs the score against the time since the clock started. Without this wait,
        // one right answer could come too early to be accepted; the extra 100 ms are a margin.
        QTest::qWait(keeper::kFastestRightAnswerMs + 100); // at least as long as a child takes
        game.enter(EnterAt::AnswerBox, QString::number(game.state().product));
        game.exit();
        // The ending comes last, so once it is counted the message and the file can be checked
        // directly.
        QTRY_COMPARE(world.ending.ended, 1);
        QCOMPARE(world.dialogs.messages.back().text, texts::kRecordMessage);
        QCOMPARE(contentOf(world.folder.filePath(kScoreFileName)), QByteArray("1\r\n"));
    }

    // While a dialog is open the game goes on as that dialog's wait says: the close box ends
    // the program once and for all, the clock runs out over the restart's questions, and the
    // dialog's late answer then changes nothing.
    void whileADialogIsOpen_data() {
        // The number also says which dialog is open at the event: 2 is the greeting, 3 the restart
        // question or the goodbye, 4 the restart's limit question or the record message. The name
        // question is the first.
        QTest::addColumn<int>("dialogs"); // how many the game opens before the event
        QTest::addColumn<bool>("restarting");
        QTest::addColumn<QString>("event");
        QTest::newRow("greeting, the clock") << 2 << false << "clock";
        QTest::newRow("restart question, close box") << 3 << true << "close";
        QTest::newRow("restart question, time up") << 3 << true << "time up";
        QTest::newRow("restart limit, close box") << 4 << true << "close";
        QTest::newRow("restart limit, time up") << 4 << true << "time up";
        QTest::newRow("goodbye, close box") << 3 << false << "close";
        QTest::newRow("record message, close box") << 4 << false << "close";
    }
    void whileADialogIsOpen() {
        QFETCH(int, dialogs);
        QFETCH(bool, restarting);
        QFETCH(QString, event);
        FakeWorld world;
        world.dialogs.holding = true;
        // The name, an empty limit, and a name for a new game that must never be asked for.
        world.dialogs.texts = {QStringLiteral("Ugo"), QString(), QStringLiteral("Bea")};
        world.dialogs.yesNo = {true};
        Game& game = world.game;
        QSignalSpy restarts(&game, &Game::restarting);
        game.start();
        // The name, the greeting; then a right answer, and the restart or the clock's end.
        for (int opened = 1; opened < dialogs; ++opened) {
            // Each pass answers one dialog and finds the next one open. For 4 dialogs there are
            // three passes: the name, the greeting, then the restart question or the goodbye.
            QCOMPARE(world.dialogs.openCount(), size_t(1));
            QVERIFY(world.dialogs.answerOldest());
            // Play can begin only once the greeting is answered. The right answer gives a score of
            // 1, worth saving if the game reaches its proper end.
            if (opened == 2) {
                game.windowActivated();
                game.enter(EnterAt::AnswerBox, QString::number(game.state().product));
                if (restarting)
                    game.restart();
                else
                    runClockOut(game);
            }
        }
        QCOMPARE(world.dialogs.openCount(), size_t(1));
        const QString before = clockText(game.state());
        if (event == QStringLiteral("close")) {
            game.windowClosed();
        } else if (event == QStringLiteral("time up")) {
            // The restart dialog is still open, so the goodbye becomes a second open dialog behind
            // it.
            runClockOut(game);
            QCOMPARE(world.dialogs.messages.back().text, QStringLiteral("Ciao a presto. Ore 600"));
        } else {
            game.tick();
            QCOMPARE(clockText(game.state()), before); // not started until the record is read
        }
        // Answers from the oldest on, including dialogs that these answers open. After "time up"
        // the outdated restart dialog is therefore answered before the goodbye.
        while (world.dialogs.answerOldest()) {
        }
        // Holds even where the late answer to the restart question is Yes.
        QCOMPARE(restarts.size(), 0);
        // Saved: the goodbye answered, before or after the event.
        const bool saved = event == QStringLiteral("time up") || (dialogs == 4 && !restarting);
        // Closing during the goodbye loses the 1, while closing during the record message comes
        // after the save. A file that did not exist would read as "<unreadable>", so the empty
        // value also shows that the file is there.
        QCOMPARE(contentOf(world.folder.filePath(kScoreFileName)),
                 saved ? QByteArray("1\r\n") : QByteArray());
        QCOMPARE(world.ending.ended, event == QStringLiteral("clock") ? 0 : 1);
        // The name is asked in each row, the limit only where the restart question was answered
        // before the event. A third prompt would mean that a new game had begun.
        QCOMPARE(world.dialogs.asked.size(), qsizetype(restarting && dialogs == 4 ? 2 : 1));
    }

    // The tick beforehand matters: 00:04:59 afterwards shows the same game going on, where a new
    // one would show 00:05:00.
    void restartAnsweredNoLeavesTheGame() {
        Started game;
        game.answer(true);
        game.game.tick();
        const GameState before = game.game.state();
        game.world.dialogs.yesNo = {false};
        QSignalSpy restarts(&game.game, &Game::restarting);
        QSignalSpy resumed(&game.game, &Game::resumed);
        game.game.restart();
        const quinzetta::testing::ShownMessage& asked = game.world.dialogs.messages.back();
        QCOMPARE(asked.text, QStringLiteral("INIZIAMO UNA NUOVA GARA  ?"));
        QVERIFY(asked.question);
        QCOMPARE(asked.caption, QStringLiteral("INIZIARE NUOVA GARA"));
        QCOMPARE(restarts.size(), 0);
        // A refusal is announced by its own signal, once, and not by restarting.
        QCOMPARE(resumed.size(), 1);
        QCOMPARE(game.game.state().rightCount, before.rightCount);
        QCOMPARE(game.clock(), QStringLiteral("00:04:59"));
        // The question that was posed before the dialog still stands.
        QCOMPARE(game.game.state().product, before.product);
        QCOMPARE(game.game.state().phase, Phase::Playing);
        QVERIFY(game.game.clockTicking());
    }

    // The keeper is told each answer as it is judged (its n, right or not, as typed) and, once,
    // how the game ended, whatever comes after.
    void keeperToldTheGame_data() {
        QTest::addColumn<GameEnd>("how");
        QTest::newRow("time-up") << GameEnd::TimeUp;
        QTest::newRow("Exit") << GameEnd::Exit;
        QTest::newRow("a restart") << GameEnd::Restart;
        QTest::newRow("the window closed") << GameEnd::Closed;
    }
    void keeperToldTheGame() {
        QFETCH(GameEnd, how);
        FakeWorld world;
        HeldRecords records;
        Services services{world.dialogs, world.sound, world.random, world.ending, records};
        Game game(services);
        world.dialogs.texts = {QStringLiteral("Ugo")};
        game.start();
        records.reads[0]({}, {});
        QCOMPARE(records.clocks, std::vector<QString>{QStringLiteral("Ugo")});
        game.windowActivated();
        const int product = game.state().product;
        game.enter(EnterAt::AnswerBox, QString::number(product));
        game.nextQuestion();
        game.enter(EnterAt::AnswerBox, QStringLiteral("1"));
        QCOMPARE(records.answers.size(), size_t(2));
        QCOMPARE(records.answers[0], std::make_tuple(product / 5, true, QString::number(product)));
        QCOMPARE(std::get<1>(records.answers[1]), false);
        QCOMPARE(std::get<2>(records.answers[1]), QStringLiteral("1"));
        QVERIFY(records.ends.empty());
        switch (how) {
        case GameEnd::TimeUp:
            for (int tick = 0; tick <= 300; ++tick)
                game.tick();
            break;
        case GameEnd::Exit:
            game.exit();
            break;
        case GameEnd::Restart:
            world.dialogs.yesNo = {true};
            world.dialogs.texts = {QStringLiteral("7")};
            game.restart();
            break;
        default:
            game.windowClosed();
        }
        game.windowClosed();
        game.exit();
        game.tick();
        QCOMPARE(records.ends, std::vector<GameEnd>{how});
        QCOMPARE(records.answers.size(), size_t(2));
    }

    // An empty limit makes the game choose 10 and say so; "7" is taken without a message.
    void restartAnsweredYes_data() {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("toldTen");
        QTest::newRow("left empty") << "" << true;
        QTest::newRow("seven") << "7" << false;
    }
    // Uses the launcher, since here the change of windows is part of what is checked.
    void restartAnsweredYes() {
        QFETCH(QString, limit);
        QFETCH(bool, toldTen);
        FakeWorld world;
        world.dialogs.texts = {QStringLiteral("Ugo")};
        Game& game = world.game;
        Launcher launcher(game);
        launcher.start();
        // Becomes null when the window is deleted, which is how the test learns that the old one
        // is gone.
        QPointer<Tavola> first = launcher.window();
        game.windowActivated();
        // One right answer and one tick, so that the 0 and 00:05:00 found later are real resets.
        game.enter(EnterAt::AnswerBox, QString::number(game.state().product));
        game.tick();

        world.dialogs.yesNo = {true};
        world.dialogs.texts = {limit, QStringLiteral("Bea")};
        const size_t before = world.dialogs.messages.size();
        game.restart();
        QCOMPARE(world.dialogs.asked.at(1), QStringLiteral("Tavola pitagorica fino al numero? "));
        // The yes-or-no question, plus the message about 10 when the limit was left empty. The new
        // game's greeting is not among them: it comes later, from the event loop.
        QCOMPARE(world.dialogs.messages.size() - before, size_t(toldTen ? 2 : 1));
        if (toldTen)
            QCOMPARE(world.dialogs.messages.back().text,
                     QStringLiteral(" Ugo siccome non hai scelto arriviamo fino al 10."));
        QVERIFY(!game.clockTicking());

        // The old window goes; a new one runs start-up from the name on.
        QTRY_VERIFY(first.isNull());
        // Fetched only after the old window is gone, so this cannot be the first one again.
        Tavola* second = launcher.window();
        QVERIFY(second);
        QCOMPARE(world.dialogs.asked.last(), QStringLiteral("Come ti chiami?"));
        QCOMPARE(game.state().playerName, QStringLiteral("Bea"));
        QCOMPARE(game.state().rightCount, std::int16_t(0));
        QCOMPARE(second->controls().rightCount->text(), QStringLiteral("0"));
        QCOMPARE(second->controls().clock->text(), QStringLiteral("00:05:00"));
        QCOMPARE(second->windowTitle(), texts::kWindowCaption);
        QVERIFY(second->isVisible());
        // The abandoned game had one right answer and no record to beat, yet a restart saves
        // nothing.
        QCOMPARE(contentOf(world.folder.filePath(kScoreFileName)), QByteArray());
        QCOMPARE(world.ending.ended, 0);
    }
};

// Supplies the application object that the windows need.
QTEST_MAIN(TestEnding)
#include "tst_ending.moc"
