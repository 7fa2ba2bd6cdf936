// SPDX-License-Identifier: MIT
// Il registro: the grid's order and words, the keeper's summary and its pages, and the window
// over a summary of a test's own.
#include "partite/gamelog.h"
#include "registrorules/childweeks.h"
#include "registrorules/grid.h"
#include "registrowindow/childwindow.h"
#include "registrowindow/export.h"
#include "registrowindow/gridmodel.h"
#include "registrowindow/registrowindow.h"
#include "rules/namerule.h"
#include "service/keeperprocess.h"
#include "service/servicestore.h"
#include "window/contrast.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <ctime>
#include <unistd.h>

using namespace quinzetta;

namespace {

GameSummary::Row rowOf(const std::string& name, int factor, long long asked, long long right) {
    return {name, name, "bimbo", factor, asked, right};
}

// The summary's rows, as a test gives them.
class GivenRegistro final : public RegistroSource {
public:
    RegistroRead given;
    std::string forgotten;
    std::vector<std::pair<long long, long long>> periods; // every period read, in turn
    RegistroRead read(long long fromDay, long long toDay) override {
        periods.emplace_back(fromDay, toDay);
        return given;
    }
    GameSummary::ChildPage page;
    long long forgetting = 2; // the games a forgetting says went
    RegistroRead::Status childPage(const std::string&, long long, long long,
                                   GameSummary::ChildPage& found) override {
        found = page;
        return RegistroRead::Status::Read;
    }
    RegistroRead::Status forget(const std::string& name, long long& games) override {
        forgotten = name;
        std::erase_if(given.rows,
                      [&name](const GameSummary::Row& row) { return row.name == name; });
        games = forgetting;
        return RegistroRead::Status::Read;
    }
};

} // namespace

class TestRegistro : public QObject {
    Q_OBJECT

private slots:
    // Who most needs help comes first, by their weakest fact asked often enough: one wrong
    // answer to a fact asked once does not put a child before one who misses a fact again
    // and again.
    void gridOrder_data() {
        QTest::addColumn<std::vector<GameSummary::Row>>("rows");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<long long>("firstAsked"); // how many times the first was asked
        QTest::newRow("a fact missed often comes before one missed once")
            << std::vector<GameSummary::Row>{rowOf("ada", 0, 1, 0), rowOf("ada", 3, 20, 20),
                                             rowOf("bea", 7, 20, 12), rowOf("bea", 3, 20, 20)}
            << QStringList{"bea", "ada"} << 40LL;
        QTest::newRow("the same share over more asks is surer, so weaker")
            << std::vector<GameSummary::Row>{rowOf("ada", 7, 5, 2), rowOf("bea", 7, 40, 16)}
            << QStringList{"bea", "ada"} << 40LL;
        QTest::newRow("a fact missed every time in a few asks counts")
            << std::vector<GameSummary::Row>{rowOf("ada", 9, 4, 0), rowOf("bea", 2, 10, 8)}
            << QStringList{"ada", "bea"} << 4LL;
        QTest::newRow("never missed, however often: a tie, in the names' order")
            << std::vector<GameSummary::Row>{rowOf("ugo", 7, 5, 5), rowOf("bea", 7, 1, 1),
                                             rowOf("ada", 3, 40, 40)}
            << QStringList{"ada", "bea", "ugo"} << 40LL;
        QTest::newRow("a fact never missed puts nobody first")
            << std::vector<GameSummary::Row>{rowOf("ada", 7, 1, 1), rowOf("bea", 7, 10, 9)}
            << QStringList{"bea", "ada"} << 10LL;
        QTest::newRow("a row read twice counts once")
            << std::vector<GameSummary::Row>{rowOf("ada", 7, 10, 2), rowOf("ada", 7, 10, 2),
                                             rowOf("bea", 7, 10, 4)}
            << QStringList{"ada", "bea"} << 10LL;
    }
    void gridOrder() {
        QFETCH(std::vector<GameSummary::Row>, rows);
        QFETCH(QStringList, order);
        QFETCH(long long, firstAsked);
        const Grid grid = gridOf(rows);
        QCOMPARE(grid.children.front().total.asked, firstAsked);
        QStringList found;
        for (const GridChild& child : grid.children)
            found << QString::fromStdString(child.folded);
        QCOMPARE(found, order);
        long long asked = 0;
        for (const GridCell& cell : grid.classCells)
            asked += cell.asked;
        long long given = 0;
        for (const GridChild& child : grid.children)
            given += child.total.asked;
        QCOMPARE(asked, given);
    }

    // Every fact asked is ranked by its upper bound, whatever its count, and banded: missed
    // every time in a few asks is plainly weak, once or always right in one ask is too little
    // to say.
    void factRanks() {
        const std::vector<std::pair<GridCell, CellBand>> ranked{
            {{40, 0}, CellBand::Practise}, {{4, 0}, CellBand::Practise},
            {{5, 1}, CellBand::Practise},  {{2, 0}, CellBand::Practise},
            {{1, 0}, CellBand::FewAsks},   {{40, 30}, CellBand::Almost},
            {{5, 4}, CellBand::Almost},    {{10, 9}, CellBand::Good}};
        for (size_t i = 0; i < ranked.size(); ++i) {
            const auto& [cell, band] = ranked[i];
            QCOMPARE(int(bandOf(cell)), int(band));
            if (i > 0)
                QVERIFY2(shareUpperBound(ranked[i - 1].first) < shareUpperBound(cell),
                         qPrintable(QStringLiteral("%1 of %2").arg(cell.right).arg(cell.asked)));
        }
        QCOMPARE(int(bandOf({3, 0})), int(CellBand::Practise));
        QCOMPARE(int(bandOf({1, 1})), int(CellBand::FewAsks));
        QCOMPARE(int(bandOf({3, 1})), int(CellBand::FewAsks));
    }

    // The class's hardest facts: by the same bound, never one always right, at most three.
    void hardestFacts() {
        const Grid grid =
            gridOf({rowOf("ada", 7, 20, 8), rowOf("bea", 7, 20, 10), rowOf("ada", 8, 30, 24),
                    rowOf("ada", 9, 10, 9), rowOf("bea", 6, 12, 10), rowOf("ada", 3, 40, 40),
                    rowOf("ada", 0, 2, 0)});
        // 5 × 0 missed both times it was asked ranks above 8 of 10 right in 30 asks.
        QCOMPARE(grid.hardestFacts, (std::vector<int>{7, 0, 8}));
    }

    // Every cell says in words what its colour says; the colours darken as the need grows,
    // so grey tells them apart, and black text reads on each at 4.5:1 at least.
    void cellWordsAndColours_data() {
        QTest::addColumn<long long>("asked");
        QTest::addColumn<long long>("right");
        QTest::addColumn<QString>("text");
        QTest::newRow("never") << 0LL << 0LL << "mai chiesto";
        QTest::newRow("few") << 3LL << 1LL << "1 giusta su 3, pochi dati";
        QTest::newRow("few, never right") << 3LL << 0LL << "0 giuste su 3, da ripassare";
        QTest::newRow("few, twice right") << 2LL << 2LL << "2 giuste su 2, pochi dati";
        QTest::newRow("good, on the line") << 10LL << 9LL << "90 % su 10, bene";
        QTest::newRow("almost, on the line") << 10LL << 7LL << "70 % su 10, quasi";
        QTest::newRow("practise") << 6LL << 1LL << "17 % su 6, da ripassare";
    }
    void cellWordsAndColours() {
        QFETCH(long long, asked);
        QFETCH(long long, right);
        QFETCH(QString, text);
        QCOMPARE(GridModel::cellText({asked, right}), text);
        QVERIFY(contrastRatio(GridModel::bandColour(bandOf({asked, right})), Qt::black) >= 4.5);
    }
    void coloursDarkenWithNeed() {
        const double good = luminance(GridModel::bandColour(CellBand::Good));
        const double almost = luminance(GridModel::bandColour(CellBand::Almost));
        const double practise = luminance(GridModel::bandColour(CellBand::Practise));
        QVERIFY(good > almost + 0.1);
        QVERIFY(almost > practise + 0.1);
    }

    // The keeper's summary: built from the file at the first read, kept current as answers
    // come, without a forgotten child's games; in pages; read only by those who may.
    void keeperSummary() {
        QTemporaryDir folder;
        const std::string path = folder.path().toStdString();
        RecordFiles files = RecordFiles::open(path, true);
        GameLog games(path, true);
        const long long now = std::time(nullptr);
        games.begin("old", now - 3600, 1001, "bimbo", "Pia");
        GameAnswer answer;
        answer.factor = 7;
        answer.right = false;
        games.answer("old", answer);
        QVERIFY(!games.flush(now));
        FileStore store(files, &games);
        const long long today = GameSummary::dayOf(now);
        const auto page = [&](keeper::Session& session, int number) {
            std::optional<keeper::RegistroPage> read;
            keeper::respond(
                store, session, keeper::registroRequest(today - 1, today, number), 0,
                [&read](std::string reply) { read = keeper::parseRegistroReply(reply); });
            return read;
        };
        keeper::Session parent;
        parent.user = 0;
        std::optional<keeper::RegistroPage> read = page(parent, 0);
        QVERIFY(read);
        QCOMPARE(read->pages, 1);
        QCOMPARE(read->rows.size(), size_t(1));
        QCOMPARE(read->rows[0].name, std::string("Pia"));
        QCOMPARE(read->rows[0].asked, 1LL);
        QCOMPARE(read->rows[0].right, 0LL);
        // A game played now counts at once.
        keeper::Session game;
        game.user = getuid(); // a user the system knows: their login is kept
        game.fastestRightAnswerMs = 0;
        keeper::respond(store, game, keeper::clockStartedRequest("ugo", "Ugo"), 0, {});
        keeper::respond(store, game, keeper::answerRequest(3, true, 900, "15"), 10, {});
        read = page(parent, 0);
        QCOMPARE(read->rows.size(), size_t(2));
        QCOMPARE(read->rows[1].folded, foldedName("Ugo"));
        QCOMPARE(read->rows[1].logins, loginOf(getuid())); // not the login the game told
        // A child forgotten, by the name however it is typed, is no longer summed.
        const auto forget = [&](keeper::Session& session) {
            std::optional<keeper::RegistroPage> told;
            keeper::respond(
                store, session, keeper::forgetChildRequest("  PIA "), 0,
                [&told](std::string reply) { told = keeper::parseRegistroReply(reply); });
            return told;
        };
        QCOMPARE(forget(parent)->pages, 1);
        read = page(parent, 0);
        QCOMPARE(read->rows.size(), size_t(1));
        QCOMPARE(games.games().size(), size_t(1));
        // Pages of a bounded size, however many children.
        for (int child = 0; child < keeper::kRegistroPageRows; ++child) {
            const std::string id = "many" + std::to_string(child);
            games.begin(id, now, 1003, "b", "Bimbo " + std::to_string(child));
            games.answer(id, answer);
        }
        // A page is twenty children: 201 children, eleven pages, the last of one child.
        read = page(parent, 0);
        QCOMPARE(read->pages, 11);
        QCOMPARE(read->rows.size(), size_t(keeper::kRegistroPageChildren));
        QCOMPARE(page(parent, 10)->rows.size(), size_t(1));
        // Anyone else outside the group is refused, and reads no row.
        keeper::Session stranger;
        stranger.user = 4000123;
        read = page(stranger, 0);
        QCOMPARE(int(read->status), int(keeper::RegistroStatus::Refused));
        QVERIFY(read->rows.empty());
        QCOMPARE(int(forget(stranger)->status), int(keeper::RegistroStatus::Refused));
    }

    // A child's page from the keeper: their games (how long, how they ended, the counts) and
    // their answers' median times, the same from the live summary as from the file.
    void keeperChildPage() {
        QTemporaryDir folder;
        const std::string path = folder.path().toStdString();
        RecordFiles files = RecordFiles::open(path, true);
        GameLog games(path, true);
        FileStore store(files, &games);
        const long long now = std::time(nullptr);
        const long long today = GameSummary::dayOf(now);
        const auto pageOf = [&](GameLog& log) {
            FileStore from(files, &log);
            keeper::Session parent;
            parent.user = 0;
            std::optional<keeper::ChildPageReply> read;
            keeper::respond(
                from, parent, keeper::childPageRequest(today - 1, today, "pia"), 0,
                [&read](std::string reply) { read = keeper::parseChildPageReply(reply); });
            return read;
        };
        QVERIFY(pageOf(games)->page.games.empty()); // the summary built, empty
        games.begin("one", now - 600, 1001, "bimbo", "Pia");
        for (const auto& [factor, ms] : {std::pair{7, 4100}, {7, 3900}, {7, 6000}, {3, 900}}) {
            GameAnswer answer;
            answer.factor = factor;
            answer.right = factor == 3;
            answer.atMs = 30000;
            answer.answerMs = ms;
            games.answer("one", answer);
        }
        games.end("one", now - 300, GameEnd::Exit, 1, 3, 1);
        games.begin("gone", now - 200, 1001, "bimbo", "PIA");
        GameAnswer answer;
        answer.factor = 3;
        answer.right = true;
        answer.atMs = 45000;
        answer.answerMs = 1000;
        games.answer("gone", answer);
        QVERIFY(!games.flush(now));
        for (GameLog* log : {&games, new GameLog(path, false)}) {
            const std::optional<keeper::ChildPageReply> read = pageOf(*log);
            QVERIFY(read);
            const GameSummary::ChildPage& page = read->page;
            QCOMPARE(page.games.size(), size_t(2));
            QCOMPARE(page.games[0].seconds, 300LL);
            QCOMPARE(page.games[0].how, char(GameEnd::Exit));
            QCOMPARE(page.games[0].wrong, 3);
            QCOMPARE(page.games[1].how, char(GameEnd::Gone));
            QCOMPARE(page.games[1].seconds, 45LL); // to its last answer
            QCOMPARE(page.times.size(), size_t(2));
            QCOMPARE(page.times[1].factor, 7);
            QCOMPARE(page.times[1].answers, 3LL);
            QVERIFY(page.times[1].medianMs >= 4000 && page.times[1].medianMs <= 4250);
            if (log != &games)
                delete log;
        }
    }

    // A child's weeks, Monday to Sunday, and their facts from the slowest; the page shows
    // them as tables, the same figures as its chart.
    void childWeeksAndPage() {
        const auto at = [](int year, int month, int day, int hour) {
            return QDateTime(QDate(year, month, day), QTime(hour, 0)).toSecsSinceEpoch();
        };
        const std::vector<GameSummary::PlayedGame> games = {
            {at(2027, 1, 4, 10), 300, 'X', 20, 5},  // a Monday
            {at(2027, 1, 10, 18), 90, 'G', 3, 1},   // its Sunday
            {at(2027, 1, 11, 9), 305, 'T', 30, 10}, // the next Monday
        };
        const std::vector<ChildWeek> weeks = childWeeks(games);
        QCOMPARE(weeks.size(), size_t(2));
        QCOMPARE(QDate(1970, 1, 1).addDays(weeks[0].monday), QDate(2027, 1, 4));
        QCOMPARE(weeks[0].games, 2);
        QCOMPARE(weeks[0].seconds, 390LL);
        QCOMPARE(weeks[0].bestScore, 20);
        QCOMPARE(weeks[1].right, 30LL);
        const std::vector<GameSummary::FactTime> slow =
            slowestFacts({{3, 900, 10}, {7, 4100, 6}, {8, 2000, 4}});
        QCOMPARE(slow.front().factor, 7);
        QCOMPARE(slow.back().factor, 3);

        ChildWindow page(QStringLiteral("Pia (bimbo)"), {games, {{3, 900, 10}, {7, 4100, 6}}});
        QCOMPARE(page.windowTitle(), QStringLiteral("La pagina di Pia (bimbo)"));
        QCOMPARE(page.weeks()->rowCount(), 2);
        QCOMPARE(page.weeks()->item(0, 0)->text(), QStringLiteral("04/01/2027"));
        QCOMPARE(page.weeks()->item(0, 2)->text(), QStringLiteral("6 min 30 s"));
        QCOMPARE(page.weeks()->item(0, 3)->text(), QStringLiteral("79 %"));
        QCOMPARE(page.slowest()->item(0, 0)->text(), QStringLiteral("5 × 7"));
        QCOMPARE(page.lastGames()->item(0, 1)->text(), QStringLiteral("tempo scaduto"));
        QCOMPARE(page.lastGames()->item(2, 1)->text(), QStringLiteral("Esci"));
        QCOMPARE(ChildWindow::durationText(45), QStringLiteral("45 s"));
    }

    // CSV as a spreadsheet in Italian reads it: ';', a decimal comma quoted so that a split at
    // ',' leaves it whole, UTF-8 with its mark, a name never read as a formula nor split.
    void csv_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << "Pia"
                               << "Pia";
        QTest::newRow("a formula") << "=HYPERLINK(1)"
                                   << "\u2060=HYPERLINK(1)";
        QTest::newRow("a plus") << "+39"
                                << "\u2060+39";
        QTest::newRow("a minus") << "-1+2"
                                 << "\u2060-1+2";
        QTest::newRow("a decimal comma") << "16,7"
                                         << "\"16,7\"";
        QTest::newRow("a semicolon") << "Pia; Ugo"
                                     << "\"Pia; Ugo\"";
        QTest::newRow("a quote") << "Pia \"la\""
                                 << "\"Pia \"\"la\"\"\"";
    }
    void csv() {
        QFETCH(QString, given);
        QFETCH(QString, cell);
        QCOMPARE(csvCell(given), cell);
    }
    void gridOut() {
        const Grid grid = gridOf({rowOf("Pia", 7, 6, 1), rowOf("Ugo", 3, 3, 3)});
        const QStringList lines = gridCsv(grid).split(QStringLiteral("\r\n"));
        QVERIFY(
            lines[0].startsWith(QStringLiteral("\uFEFFBambino;Login;5 × 0 giuste %;5 × 0 volte;")));
        QCOMPARE(lines[1].section(QLatin1Char(';'), 0, 1), QStringLiteral("Pia;bimbo"));
        QCOMPARE(lines[1].section(QLatin1Char(';'), 16, 17), QStringLiteral("\"16,7\";6"));
        QCOMPARE(lines[3].section(QLatin1Char(';'), 0, 0), QStringLiteral("Tutta la classe"));
        QCOMPARE(lines[3].section(QLatin1Char(';'), 22, 23), QStringLiteral("\"44,4\";9"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("registro.pdf"));
        QTextDocument document;
        gridDocument(grid, QStringLiteral("Questo mese"), document);
        QVERIFY(document.toPlainText().contains(QStringLiteral("17 % su 6, da ripassare")));
        QVERIFY(writePdf(document, path));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(!writePdf(document, folder.filePath(QStringLiteral("no/such/folder.pdf"))));
        const QString child = childCsv({{{1799000000, 300, 'X', 4, 2}}, {{7, 4125, 6}}});
        QVERIFY(child.contains(QStringLiteral("5 × 7;\"4,1\";6\r\n")));
        QVERIFY(child.contains(QStringLiteral(";Esci;4;2;300\r\n")));
    }

    // The window asks for the period chosen and shows the grid: the facts as column
    // headers, a child a row and the class last; a refusal as a sentence, and no grid.
    void window() {
        GivenRegistro source;
        source.given.status = RegistroRead::Status::Read;
        source.given.rows = {rowOf("Pia", 7, 6, 1), rowOf("Ugo", 7, 6, 6)};
        const QDate today(2027, 1, 14); // a Thursday
        RegistroWindow window(source, today);
        // Shown at once, with a line that says it is reading; filled when the read comes.
        QCOMPARE(window.message(), QStringLiteral("Leggo il registro…"));
        window.waitForRead();
        QVERIFY(!window.reading());
        const long long day = RegistroWindow::dayNumber(today);
        // The school year, the month and the week, read at once.
        QCOMPARE(source.periods, (std::vector<std::pair<long long, long long>>{
                                     {RegistroWindow::dayNumber({2026, 9, 1}), day},
                                     {RegistroWindow::dayNumber({2027, 1, 1}), day},
                                     {RegistroWindow::dayNumber({2027, 1, 11}), day}}));
        const GridModel& model = window.model();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.headerData(7, Qt::Horizontal).toString(), QStringLiteral("5 × 7"));
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("Pia (bimbo)"));
        GridChild spaced;
        spaced.name = "  Pia   Rossi ";
        QCOMPARE(GridModel::childHeader(spaced), QStringLiteral("Pia Rossi"));
        QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("Tutta la classe"));
        QCOMPARE(model.data(model.index(2, 7)).toString(),
                 QStringLiteral("58 % su 12, da ripassare, tra i più difficili"));
        QCOMPARE(model.data(model.index(0, 0), Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Pia (bimbo), 5 per 0: mai chiesto"));
        QCOMPARE(model.data(model.index(2, 7), Qt::AccessibleTextRole).toString(),
                 QStringLiteral(
                     "Tutta la classe, 5 per 7: 58 % su 12, da ripassare, tra i più difficili"));
        QCOMPARE(model.headerData(7, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
                 QStringLiteral("5 per 7"));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("mai chiesto"));
        QCOMPARE(RegistroWindow::daysOf(RegistroWindow::Period::Week, today, {}, {}),
                 std::make_pair(day - 3, day));
        QCOMPARE(RegistroWindow::daysOf(RegistroWindow::Period::Month, today, {}, {}),
                 std::make_pair(day - 13, day));
        QCOMPARE(
            RegistroWindow::daysOf(RegistroWindow::Period::Chosen, today, today, today.addDays(-2)),
            std::make_pair(day - 2, day));
        // Forgetting the child of the current row: asked first, told after.
        window.askToForget();
        auto* box = window.findChild<QMessageBox*>();
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("Pia (bimbo)")));
        QVERIFY(box->text().contains(QStringLiteral("su questo computer")));
        box->button(QMessageBox::Yes)->click();
        window.waitForRead();
        QCOMPARE(source.forgotten, std::string("Pia"));
        QCOMPARE(window.model().rowCount(), 2);
        QVERIFY(
            window.message().startsWith(QStringLiteral("Dimenticate 2 partite di Pia (bimbo).")));
        const auto offered = [&window] {
            QStringList enabled;
            for (const QPushButton* button : window.findChildren<QPushButton*>()) {
                if (button->text().startsWith(QStringLiteral("Esporta")) ||
                    button->text() == QStringLiteral("&Stampa…"))
                    enabled << QString::number(button->isEnabled());
            }
            return enabled;
        };
        QCOMPARE(offered(), (QStringList{"1", "1", "1"}));
        // The date fields show the period's days, the school year's to begin with.
        const auto dates = window.findChildren<QDateEdit*>();
        QCOMPARE(dates.size(), 2);
        QCOMPARE(dates[0]->date(), QDate(2026, 9, 1));
        QCOMPARE(dates[1]->date(), today);
        // The week and the days chosen as the week's: from memory, no read, nothing to wait.
        auto* period = window.findChild<QComboBox*>();
        source.periods.clear();
        period->setCurrentIndex(int(RegistroWindow::Period::Week));
        QCOMPARE(dates[0]->date(), QDate(2027, 1, 11));
        period->setCurrentIndex(int(RegistroWindow::Period::Chosen));
        QCOMPARE(dates[0]->date(), QDate(2027, 1, 11)); // where the days chosen begin
        QVERIFY(!window.reading());
        QCOMPARE(window.model().rowCount(), 2);
        QVERIFY(source.periods.empty());
        // Two days more: only those are read, and joined to the week's.
        source.given.rows = {rowOf("Ugo", 7, 4, 0)};
        dates[0]->setDate(QDate(2027, 1, 9));
        QVERIFY(window.reading());
        QVERIFY(window.findChild<QTableView*>()->isHidden());
        window.waitForRead();
        QCOMPARE(source.periods,
                 (std::vector<std::pair<long long, long long>>{{day - 5, day - 4}}));
        QCOMPARE(window.model().data(window.model().index(0, 7)).toString(),
                 QStringLiteral("60 % su 10, da ripassare"));
        // A refusal: a sentence, no grid, nothing to export or print.
        source.given = {RegistroRead::Status::Refused, {}};
        window.refresh();
        window.waitForRead();
        QCOMPARE(window.model().rowCount(), 0);
        QVERIFY(window.message().contains(QStringLiteral("quinzetta-registro")));
        QCOMPARE(offered(), (QStringList{"0", "0", "0"}));
    }

    // Counts read in Italian: one alone in the singular, nought and more in the plural.
    void countWords_data() {
        QTest::addColumn<long long>("count");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("forgotten");
        QTest::newRow("0") << 0LL << "0 giuste su 3, da ripassare"
                           << "Dimenticate 0 partite di Pia (bimbo).";
        QTest::newRow("1") << 1LL << "1 giusta su 3, pochi dati"
                           << "Dimenticata 1 partita di Pia (bimbo).";
        QTest::newRow("2") << 2LL << "2 giuste su 3, pochi dati"
                           << "Dimenticate 2 partite di Pia (bimbo).";
    }
    void countWords() {
        QFETCH(long long, count);
        QFETCH(QString, cell);
        QFETCH(QString, forgotten);
        QCOMPARE(GridModel::cellText({3, count}), cell);
        GivenRegistro source;
        source.given.status = RegistroRead::Status::Read;
        source.given.rows = {rowOf("Pia", 7, 6, 1)};
        source.forgetting = count;
        RegistroWindow window(source, QDate(2027, 1, 14));
        window.waitForRead();
        window.askToForget();
        window.findChild<QMessageBox*>()->button(QMessageBox::Yes)->click();
        window.waitForRead();
        QVERIFY2(window.message().startsWith(forgotten), qPrintable(window.message()));
        ChildWindow page(QStringLiteral("Pia"),
                         {std::vector<GameSummary::PlayedGame>(size_t(count)), {}});
        QVERIFY(page.findChild<QLabel*>()->text().startsWith(
            QStringLiteral("Pia: %1 nel periodo")
                .arg(count == 1 ? "1 partita" : QString::number(count) + " partite")));
    }
};

QTEST_MAIN(TestRegistro)
#include "tst_registro.moc"
