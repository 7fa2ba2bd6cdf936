// SPDX-License-Identifier: MIT
#include "registrowindow/export.h"

#include "partite/gamelog.h"

#include "registrorules/childweeks.h"
#include "registrowindow/gridmodel.h"
#include "rules/gameend.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace quinzetta {

namespace {

// Writes the grid and a child's page as CSV text, and the grid as an HTML document that can become
// a PDF. The CSV functions gather raw cells and pass them through line, which quotes each one, so
// no caller quotes for itself. Numbers with decimals are formatted with this fixed locale, so that
// the decimal comma does not depend on the computer's settings. The two write functions go through
// QSaveFile, which replaces the target only on commit.
const QLocale kItalian(QLocale::Italian, QLocale::Italy);

// Empty when nothing was asked, so that a spreadsheet does not take it for 0 %. 2 of 3 gives
// "66,7".
QString shareText(long long right, long long asked) {
    if (asked <= 0)
        return {};
    return kItalian.toString(100.0 * double(right) / double(asked), 'f', 1);
}

QString line(const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells)
        quoted << csvCell(cell);
    return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

// The order has to match the header in gridCsv: name and logins, ten pairs of share and count,
// then the total's pair, 24 cells in all.
QStringList cellsOf(const QString& child, const QString& logins,
                    const std::array<GridCell, 10>& cells, const GridCell& total) {
    QStringList found{child, logins};
    for (const GridCell& cell : cells)
        found << shareText(cell.right, cell.asked) << QString::number(cell.asked);
    found << shareText(total.right, total.asked) << QString::number(total.asked);
    return found;
}

} // namespace

QString csvCell(const QString& text) {
    return QString::fromStdString(csvField(text.toStdString()));
}

QString gridCsv(const Grid& grid) {
    QStringList header{QStringLiteral("Bambino"), QStringLiteral("Login")};
    for (int factor = 0; factor < 10; ++factor)
        header << QStringLiteral("5 × %1 giuste %").arg(factor)
               << QStringLiteral("5 × %1 volte").arg(factor);
    header << QStringLiteral("Tutti giuste %") << QStringLiteral("Tutti volte");
    // The byte order mark goes once, before the first cell, so that a spreadsheet reads the
    // accents and the × as UTF-8.
    QString text = QStringLiteral("\uFEFF") + line(header);
    // The grid holds the class's counts for each fact but no overall total, so it is added up here
    // from the children's.
    GridCell all;
    for (const GridChild& child : grid.children) {
        text += line(cellsOf(QString::fromStdString(child.name),
                             QString::fromStdString(child.logins), child.cells, child.total));
        all.asked += child.total.asked;
        all.right += child.total.right;
    }
    text += line(cellsOf(QStringLiteral("Tutta la classe"), {}, grid.classCells, all));
    return text;
}

// Puts three tables in one file, each with its own header and parted by an empty line. Weeks and
// slowest facts come from the same functions as the window's tables, so both list them in the same
// order.
QString childCsv(const GameSummary::ChildPage& page) {
    QString text =
        QStringLiteral("\uFEFF") +
        line({QStringLiteral("Settimana dal"), QStringLiteral("Partite"), QStringLiteral("Minuti"),
              QStringLiteral("Giuste %"), QStringLiteral("Punti migliori")});
    // Minutes are written as a decimal number, 90 seconds as "1,5", so that they can be added up
    // in a spreadsheet.
    for (const ChildWeek& week : childWeeks(page.games))
        text += line(
            {QDate(1970, 1, 1).addDays(week.monday).toString(Qt::ISODate),
             QString::number(week.games), kItalian.toString(double(week.seconds) / 60.0, 'f', 1),
             shareText(week.right, week.right + week.wrong), QString::number(week.bestScore)});
    text +=
        QStringLiteral("\r\n") + line({QStringLiteral("Fatto"), QStringLiteral("Tempo mediano (s)"),
                                       QStringLiteral("Risposte")});
    for (const GameSummary::FactTime& time : slowestFacts(page.times))
        text += line({QStringLiteral("5 × %1").arg(time.factor),
                      kItalian.toString(double(time.medianMs) / 1000.0, 'f', 1),
                      QString::number(time.answers)});
    text +=
        QStringLiteral("\r\n") +
        line({QStringLiteral("Inizio"), QStringLiteral("Come è finita"), QStringLiteral("Giuste"),
              QStringLiteral("Sbagliate"), QStringLiteral("Durata (s)")});
    // Every game of the period is written, in the page's own order, not just the latest few.
    for (const GameSummary::PlayedGame& game : page.games)
        text +=
            line({QDateTime::fromSecsSinceEpoch(game.started)
                      .toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                  QString::fromUtf8(gameEndWords(GameEnd(game.how))), QString::number(game.right),
                  QString::number(game.wrong), QString::number(game.seconds)});
    return text;
}

// Replaces whatever the document held. The texts are put in by one arg call with several strings,
// so a "%2" inside the period's own text is not taken for a placeholder.
void gridDocument(const Grid& grid, const QString& period, QTextDocument& document) {
    // Every name is escaped: the document's markup is the program's alone.
    QString html =
        QStringLiteral("<h2>Il registro della quinzetta del 5</h2><p>%1 — fatto il %2</p>")
            .arg(period.toHtmlEscaped(),
                 kItalian.toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy")));
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">"
                           "<tr><th></th>");
    for (int factor = 0; factor < 10; ++factor)
        html += QStringLiteral("<th>5 × %1</th>").arg(factor);
    html += QStringLiteral("</tr>");
    // Shared by the children's rows and the class's. Children pass an empty list, so only the
    // class's row can carry the note on the hardest facts.
    const auto row = [&html](const QString& header, const std::array<GridCell, 10>& cells,
                             const std::vector<int>& hardest) {
        html += QStringLiteral("<tr><th align=\"left\">%1</th>").arg(header.toHtmlEscaped());
        for (int factor = 0; factor < 10; ++factor) {
            const GridCell& cell = cells[size_t(factor)];
            QString text = GridModel::cellText(cell);
            if (std::find(hardest.begin(), hardest.end(), factor) != hardest.end())
                text += QStringLiteral(", tra i più difficili");
            // The cell's text names its band as well, so the meaning survives when the colour is
            // lost in print.
            html += QStringLiteral("<td bgcolor=\"%1\" align=\"center\">%2</td>")
                        .arg(GridModel::bandColour(bandOf(cell)).name(), text.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    };
    for (const GridChild& child : grid.children)
        row(GridModel::childHeader(child), child.cells, {});
    row(QStringLiteral("Tutta la classe"), grid.classCells, grid.hardestFacts);
    html += QStringLiteral("</table>");
    document.setHtml(html);
}

bool writePdf(QTextDocument& document, const QString& path) {
    // Written whole or not at all: a file already there stays until the new one is done.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // The inner block ends the PDF writer's life before the file is measured and committed, as
        // it still points to the file.
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(QStringLiteral("Il registro della quinzetta del 5"));
        pdf.setCreator(QStringLiteral("quinzetta-registro"));
        document.print(&pdf);
    }
    // If nothing was written the commit is skipped, and QSaveFile then discards its temporary file
    // and leaves the old one in place.
    return file.size() > 0 && file.commit();
}

bool writeText(const QString& text, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write is not lost: QSaveFile remembers the error and commit returns false.
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace quinzetta
