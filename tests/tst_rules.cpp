// SPDX-License-Identifier: MIT
// The rules, without a window: questions, judging, the clock, the record decision.
#include "fakes.h"
#include "game/answer.h"
#include "game/clock.h"
#include "game/playername.h"
#include "game/question.h"
#include "game/record.h"
#include "game/texts.h"
#include "records/recordfiles.h"
#include "rules/answerrule.h"
#include "rules/namerule.h"

#include <QTest>
#include <map>

using namespace quinzetta;
using quinzetta::testing::SequenceRandom;

namespace {
// The half step lands the draw in the middle of the slot that stands for value, so rounding in the
// float cannot push it into a neighbour. For 3 of 15 it gives 3.5 / 15, about 0.233, and scaling
// that back by 15 gives 3.5, well clear of both 3 and 4.
float middleOf(int value, int count) {
    return (static_cast<float>(value) + 0.5f) / static_cast<float>(count);
}
} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot of the same name without that ending. Renaming one of a pair means renaming the other,
// or the test runs without its rows.
class TestRules : public QObject {
    Q_OBJECT
private slots:
    // Walks all 1000 pairs of the two draws that decide the factor, so the outcome is an exact
    // count and no statistical tolerance is needed.
    void secondFactorOverEveryDraw() {
        std::map<int, int> counts;
        for (int n = 0; n < 10; ++n) {
            for (int r = 0; r < 100; ++r) {
                SequenceRandom random;
                // The order is the order of drawing: the shade out of 15, a digit out of 10, then
                // the fallback's number out of 100. The shade stays at 3 because the factor does
                // not depend on it.
                random.values = {middleOf(3, 15), middleOf(n, 10), middleOf(r, 100)};
                GameState state;
                const int factor = newQuestion(state, random);
                // The factor returned and the product left in the state must tell of the same
                // question, since judging later looks at the product alone.
                QCOMPARE(int(state.product), factor * 5);
                ++counts[factor];
            }
        }
        // The counts add up to 1000. A digit from 1 to 9 stands for itself, which gives each of
        // them 100; the digit 0 hands over to the fallback, whose 100 numbers make up the rest. So
        // 5 gets 100, then 10 from 41 to 50 and 7 from 71 to 77, 117 in all, while 0 comes from 90
        // to 99 alone, 10 times.
        const std::map<int, int> expected{{0, 10},  {1, 111}, {2, 110}, {3, 110}, {4, 110},
                                          {5, 117}, {6, 110}, {7, 110}, {8, 106}, {9, 106}};
        // Comparing whole maps also catches a factor outside 0 to 9, which would show up as an
        // extra key.
        QCOMPARE(counts, expected);
    }

    // Picks numbers at the edges of the fallback's ranges, where an off-by-one would show. The
    // ranges are uneven: 0 to 10 is eleven numbers for factor 1, and 71 to 77 goes back to 5
    // between 7 and 8.
    void fallbackBounds_data() {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("factor");
        const int table[][2] = {{0, 1},  {10, 1}, {11, 2}, {20, 2}, {21, 3}, {40, 4},
                                {41, 5}, {60, 6}, {70, 7}, {71, 5}, {77, 5}, {78, 8},
                                {83, 8}, {84, 9}, {89, 9}, {90, 0}, {99, 0}};
        for (const auto& row : table)
            QTest::addRow("r=%d", row[0]) << row[0] << row[1];
    }
    void fallbackBounds() {
        QFETCH(int, r);
        QFETCH(int, factor);
        QCOMPARE(fallbackFactor(r), factor);
    }

    // Fixes the order of draws and reseeding: one draw, a reseed, then two draws. Moving the
    // reseed would change which seed the shade comes from, though the question would still look
    // valid.
    void shadeIsDrawnBeforeReseeding() {
        struct Watching : RandomSource {
            float next() override {
                // Notes how many reseeds came before this draw, so the list of draws records the
                // order of both kinds of call.
                draws.push_back(reseeds);
                // Just under 1, so each draw lands in its last slot: 0.999 × 15 is 14.985, shade
                // 14, and 0.999 × 10 is 9.99, factor 9.
                return 0.999f;
            }
            void reseed() override { ++reseeds; }
            std::vector<int> draws;
            int reseeds = 0;
        } random;
        GameState state;
        newQuestion(state, random);
        // Three draws are expected even though the digit 9 has no need of the fallback: its number
        // is drawn regardless. Skipping that draw would shift the sequence for whatever is drawn
        // next.
        QCOMPARE(random.draws, (std::vector<int>{0, 1, 1}));
        QCOMPARE(int(state.shade), 14);
        QCOMPARE(int(state.product), 45);
    }

    // Checks the corners of the gradient: blue runs from 0 to 255 along the second argument, while
    // at shade 14 red is already 140 at one end and green still 140 at the other.
    void gradientEnds() {
        QCOMPARE(bandColour(0, 0).blue, 0);
        QCOMPARE(bandColour(14, 0).red, 140);
        QCOMPARE(bandColour(14, 255).green, 140);
        QCOMPARE(bandColour(14, 255).blue, 255);
    }

    // Answers are judged by their value, not their text: "045" is 45, and an empty box counts as
    // 0, right for 5 × 0 and wrong for 5 × 3.
    void judging_data() {
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("message");
        QTest::newRow("35 for 5 x 7") << 35 << "35" << true << "Esatto! Ugo sei forte!";
        QTest::newRow("leading zero") << 45 << "045" << true << "Esatto! Ugo sei forte!";
        QTest::newRow("empty for 5 x 0") << 0 << "" << true << "Esatto! Ugo sei forte!";
        QTest::newRow("empty for 5 x 3") << 15 << "" << false << "Sbagliato!! 15";
        QTest::newRow("9999") << 35 << "9999" << false << "Sbagliato!! 35";
        // The product is a 16-bit number and 99999 does not fit in one. Such an answer must come
        // out as plainly wrong, with the usual message, rather than wrap round to some other
        // value.
        QTest::newRow("past 16 bits") << 35 << "99999" << false << "Sbagliato!! 35";
    }
    void judging() {
        QFETCH(int, product);
        QFETCH(QString, answer);
        QFETCH(bool, right);
        QFETCH(QString, message);
        GameState state;
        state.playerName = QStringLiteral("Ugo");
        state.product = static_cast<std::int16_t>(product);
        // The two counts start out different so that a mix-up between them shows: a right answer
        // must give 3 and 1, a wrong one 2 and 2, and the total is 4 in both cases.
        state.rightCount = 2;
        state.wrongCount = 1;
        const Verdict verdict = judgeAnswer(state, answer);
        QCOMPARE(verdict.right, right);
        QCOMPARE(verdict.message, message);
        QCOMPARE(verdict.cue, right ? Cue::Right : Cue::Wrong);
        QCOMPARE(int(state.rightCount), right ? 3 : 2);
        QCOMPARE(int(state.wrongCount), right ? 1 : 2);
        QCOMPARE(state.totalCount(), 4);
    }

    // The keeper takes an answer as right exactly when the game judges it right: every factor,
    // with what the answer box lets a child type.
    void keeperJudgesAsTheGame() {
        // Compares the two judges with each other instead of with a written result, so a change to
        // how one of them reads blanks or leading zeros must be made in the other too. The list
        // has right answers for factors 0, 1 and 9 in several spellings, and "50", a multiple of
        // five that no factor here gives.
        for (int factor = 0; factor <= 9; ++factor) {
            for (const char* typed :
                 {"", "0", "00", "0000", "5", "05", "45", "045", "0045", "50", "9999", "4"}) {
                GameState state;
                state.product = static_cast<std::int16_t>(5 * factor);
                // Checks first that the keeper takes the text as something a child could have
                // typed, so that the comparison below is about real input.
                QVERIFY(isTypedAnswer(typed));
                QCOMPARE(isRightAnswer(factor, typed),
                         judgeAnswer(state, QString::fromLatin1(typed)).right);
            }
        }
        // Five digits, a letter, a blank and a sign are turned away before any judging, as the
        // answer box does in answerText.
        for (const char* typed : {"12345", "1a", " 5", "-5"})
            QVERIFY2(!isTypedAnswer(typed), typed);
    }

    // One rule for every name: the game makes names by it, and the record keeper refuses any
    // name it would change. What can break the one-line record or its display goes; what a
    // child types as a name stays as typed.
    void nameRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The name "Ugo", then the character, then "Bea".
        const auto around = [](char32_t c) {
            // The character comes as a char32_t because some rows lie above U+FFFF, such as the
            // tag character; fromUcs4 turns those into the two QChars they need.
            return QStringLiteral("Ugo") + QString::fromUcs4(&c, 1) + QStringLiteral("Bea");
        };
        // The two outcomes for a character that may not stay: dropped without trace, or replaced
        // by a blank.
        const QString plain = QStringLiteral("UgoBea");
        const QString blanked = QStringLiteral("Ugo Bea");
        QTest::newRow("letters and accents")
            << QString::fromUtf8("Zoë d'Àngelo") << QString::fromUtf8("Zoë d'Àngelo");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only blanks") << "   "
                                     << "   ";
        QTest::newRow("markup") << "<b>Ugo</b>"
                                << "<b>Ugo</b>";
        QTest::newRow("emoji") << QString::fromUtf8("Ugo 🦊") << QString::fromUtf8("Ugo 🦊");
        QTest::newRow("line feed") << around(0x0a) << blanked;
        // The pair makes a single blank, although three blanks or three fillers in a row stay
        // three.
        QTest::newRow("CR LF") << "Ugo\r\nBea" << blanked;
        QTest::newRow("tab") << around(0x09) << blanked;
        QTest::newRow("line separator") << around(0x2028) << blanked;
        QTest::newRow("paragraph separator") << around(0x2029) << blanked;
        QTest::newRow("C1 control") << around(0x85) << blanked;
        QTest::newRow("right-to-left override") << around(0x202e) << plain;
        QTest::newRow("right-to-left mark") << around(0x200f) << plain;
        QTest::newRow("bidi isolate") << around(0x2067) << plain;
        QTest::newRow("Arabic letter mark") << around(0x061c) << plain;
        QTest::newRow("zero-width space") << around(0x200b) << plain;
        QTest::newRow("zero-width joiner") << around(0x200d) << plain;
        QTest::newRow("word joiner") << around(0x2060) << plain;
        QTest::newRow("byte order mark") << around(0xfeff) << plain;
        QTest::newRow("soft hyphen") << around(0xad) << plain;
        QTest::newRow("tag character") << around(0xe0041) << plain;
        // What draws as nothing, or as another blank, is a blank.
        QTest::newRow("no-break space") << around(0xa0) << blanked;
        QTest::newRow("ideographic space") << around(0x3000) << blanked;
        QTest::newRow("em space") << around(0x2003) << blanked;
        QTest::newRow("narrow no-break space") << around(0x202f) << blanked;
        QTest::newRow("Hangul choseong filler") << around(0x115f) << blanked;
        QTest::newRow("Hangul jungseong filler") << around(0x1160) << blanked;
        QTest::newRow("Hangul filler") << around(0x3164) << blanked;
        QTest::newRow("halfwidth Hangul filler") << around(0xffa0) << blanked;
        QTest::newRow("blank Braille pattern") << around(0x2800) << blanked;
        QTest::newRow("combining grapheme joiner") << around(0x034f) << blanked;
        QTest::newRow("variation selector") << around(0xfe0f) << blanked;
        QTest::newRow("variation selector supplement") << around(0xe0100) << blanked;
        QTest::newRow("only fillers") << QString(3, QChar(0x3164)) << "   ";
        QTest::newRow("lone surrogate") << QChar(0xd800) + plain << plain;
        // Names stop at 255: the last of 256 letters is cut.
        QTest::newRow("256 letters") << QString(256, u'a') << QString(255, u'a');
        // The fox takes two QChars, so the text is 256 long. A plain cut at 255 would keep half of
        // the pair; the whole emoji must go instead, leaving 254.
        QTest::newRow("emoji across the limit")
            << QString(254, u'a') + QString::fromUtf8("🦊") << QString(254, u'a');
    }
    void nameRule() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(playerNameFrom(typed), kept);
        QCOMPARE(playerNameFrom(kept), kept); // the rule keeps what it makes
        // Whatever name the game makes, the keeper must accept, or that child's record would be
        // refused.
        QVERIFY(RecordFiles::validName(kept.toStdString()));
        // Names the rule leaves alone were already checked above. The lone surrogate is left out
        // because UTF-8 has no form for it: toStdString() would hand the keeper a different text
        // from the one typed.
        if (typed != kept && !typed.contains(QChar(0xd800)))
            QVERIFY(!RecordFiles::validName(typed.toStdString()));
    }

    // One name however it was typed, for finding and forgetting a child's games: case, blanks,
    // line ends and what draws as nothing make no difference; letters and accents do.
    void nameFolding_data() {
        // Folding goes further than the rule for names: outer blanks go and inner runs shrink to
        // one, where playerNameFrom keeps three blanks as three.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folded");
        QTest::newRow("as it is") << "pia"
                                  << "pia";
        QTest::newRow("capitals") << "PIA"
                                  << "pia";
        QTest::newRow("blanks around and between") << "  Pia   Rossi "
                                                   << "pia rossi";
        QTest::newRow("a line end kept in the file") << "Pia\r\n"
                                                     << "pia";
        QTest::newRow("hidden characters") << QString::fromUtf8("P\u200bia\u202e") << "pia";
        QTest::newRow("fillers for blanks") << QString::fromUtf8("Pia\u3164Rossi") << "pia rossi";
        // The letters reach beyond Latin-1, so lowering the case byte by byte would not pass.
        QTest::newRow("accented capitals") << QString::fromUtf8("ÀNGELO NIKOLIĆ ŁUKASZ")
                                           << QString::fromUtf8("àngelo nikolić łukasz");
        QTest::newRow("accents stay") << QString::fromUtf8("Noè") << QString::fromUtf8("noè");
        QTest::newRow("only blanks") << "   "
                                     << "";
    }
    void nameFolding() {
        QFETCH(QString, typed);
        QFETCH(QString, folded);
        QCOMPARE(QString::fromStdString(foldedName(typed.toStdString())), folded);
        // Folding a folded name changes nothing, so a key already folded can be passed in again
        // and still match.
        QCOMPARE(QString::fromStdString(foldedName(folded.toStdString())), folded);
    }

    // What the answer box may hold, however the text arrives: ASCII digits, a few.
    void answerText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("digits") << "0123" << true;
        QTest::newRow("one too many") << "01234" << false;
        QTest::newRow("letter") << "4a" << false;
        QTest::newRow("blank") << " 4" << false;
        QTest::newRow("sign") << "-4" << false;
        QTest::newRow("point") << "4.5" << false;
        QTest::newRow("control") << "4\x1b" << false;
        // Unicode counts this as a digit, so a test such as QChar::isDigit() would let it in; the
        // box must look for 0 to 9 alone.
        QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("٣") << false;
    }
    void answerText() {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        QCOMPARE(isAnswerText(text), kept);
    }

    // Each tick takes one second from the clock and one from the budget, which starts at 900 for a
    // clock of 300 seconds. After 61 ticks the clock shows 3:59 and the budget 839; at zero the
    // budget still holds 600.
    void clock_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("budget");
        QTest::newRow("start") << 0 << "00:05:00" << 900;
        QTest::newRow("tick 1") << 1 << "00:04:59" << 899;
        QTest::newRow("tick 60") << 60 << "00:04:00" << 840;
        QTest::newRow("tick 61") << 61 << "00:03:59" << 839;
        QTest::newRow("tick 299") << 299 << "00:00:01" << 601;
        QTest::newRow("tick 300") << 300 << "00:00:00" << 600;
    }
    void clock() {
        QFETCH(int, ticks);
        QFETCH(QString, text);
        QFETCH(int, budget);
        GameState state;
        startClock(state);
        completeClockStartup(state);
        // Read once before the loop so that the row with no ticks has a caption to compare.
        QString caption = clockText(state);
        for (int i = 0; i < ticks; ++i) {
            // Tick 300, the one that reaches zero, still counts as an ordinary tick.
            QCOMPARE(countDown(state), TickOutcome::Ticked);
            caption = clockText(state);
            QVERIFY2(!caption.contains(u'-'), qPrintable(caption));
        }
        QCOMPARE(caption, text);
        QCOMPARE(int(state.secondsBudget), budget);
    }

    // Showing zero and ending the game are two separate ticks: the 301st reports the time is up
    // and takes nothing more from the budget, which is why the farewell says 600 and not 599.
    void clockEndsOnTheTickAfterZero() {
        GameState state;
        startClock(state);
        completeClockStartup(state);
        for (int i = 0; i < 300; ++i)
            countDown(state);
        const GameState before = state;
        QCOMPARE(countDown(state), TickOutcome::TimeUp);
        QCOMPARE(state.secondsBudget, before.secondsBudget);
        QCOMPARE(clockText(state), QStringLiteral("00:00:00"));
        QVERIFY(clockAtZero(state));
        QCOMPARE(texts::timeUpMessage(state.secondsBudget),
                 QStringLiteral("Ciao a presto. Ore 600"));
    }

    // Sets the hours by hand, without starting the clock, to reach a borrow that a five-minute
    // game never makes: one hour less a second runs through both minutes and seconds.
    void clockBorrowsFromHours() {
        GameState state;
        state.clockHours = 1;
        countDown(state);
        QCOMPARE(clockText(state), QStringLiteral("00:59:59"));
    }

    // A record is beaten by a strictly higher score, and a text that gives no score counts as 0,
    // so 0 right never makes a first record but 1 does.
    void recordDecision_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("score");
        QTest::addColumn<bool>("beats");
        QTest::newRow("no record, 0 right") << ""
                                            << "0" << false;
        QTest::newRow("no record, 1 right") << ""
                                            << "1" << true;
        QTest::newRow("tie") << "12\r\n"
                             << "12" << false;
        QTest::newRow("better") << "12\r\n"
                                << "13" << true;
        QTest::newRow("worse") << "12\r\n"
                               << "3" << false;
        QTest::newRow("blanks first") << "  12"
                                      << "12" << false;
        QTest::newRow("letters are no record") << "abc"
                                               << "1" << true;
        // Were -5 taken as a score, 0 would beat it.
        QTest::newRow("negative is no record") << "-5"
                                               << "0" << false;
        QTest::newRow("negative, 1 right") << "-5"
                                           << "1" << true;
        // Too big for a 32-bit int, yet it must stand as a high record and not wrap or be taken
        // for none.
        QTest::newRow("huge") << "99999999999999"
                              << "32767" << false;
        QTest::newRow("exponent is not read") << "1e3"
                                              << "2" << true;
        // The length is given because the text ends in a zero byte, at which fromLatin1 would
        // otherwise stop.
        QTest::newRow("binary") << QString::fromLatin1("\x01\xff\x00", 3) << "1" << true;
    }
    // Latin-1 turns the characters back into the same single bytes, which UTF-8 would not do for
    // 0xff. The string_view looks into a temporary that lives until the end of the expression, so
    // it must not be moved into a variable of its own.
    void recordDecision() {
        QFETCH(QString, stored);
        QFETCH(QString, score);
        QFETCH(bool, beats);
        QCOMPARE(beatsRecord(stored, score.toInt()), beats);
        // The record keeper reads the stored bytes and decides the same.
        QCOMPARE(beatsRecord(scoreValue(std::string_view(stored.toLatin1())), score.toInt()),
                 beats);
    }

    // The texts are compared to the character, including the quotation mark that ends the first
    // and the blank that begins the last. The date is given the C locale so that the result does
    // not hang on the machine's settings.
    void endingTexts() {
        QCOMPARE(texts::kTimeUpRecordMessage,
                 QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\""));
        QCOMPARE(texts::timeUpCaption(QDate(2026, 12, 22), QLocale::c()),
                 QStringLiteral("Data 22/12/26"));
        QCOMPARE(texts::restartNoLimit(QStringLiteral("Ugo")),
                 QStringLiteral(" Ugo siccome non hai scelto arriviamo fino al 10."));
    }
};

// Runs without an application object, so a test that needs widgets or an event loop does not
// belong here.
QTEST_APPLESS_MAIN(TestRules)
#include "tst_rules.moc"
