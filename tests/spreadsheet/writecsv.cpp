// SPDX-License-Identifier: MIT
// Writes il registro's two CSV files, the grid's and a child's page's, of a small class whose
// names and figures try a spreadsheet's import: a name that would be a formula, names with
// accents, commas and semicolons, shares and times with a decimal comma.
// Usage: writecsv FOLDER
#include "registrorules/grid.h"
#include "registrowindow/export.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    using namespace quinzetta;
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: writecsv FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const auto row = [](const std::string& name, const std::string& logins, int factor,
                        long long asked, long long right) {
        return GameSummary::Row{name, name, logins, factor, asked, right};
    };
    const Grid grid =
        gridOf({row("=Leo+1", "leo", 7, 6, 1), row("=Leo+1", "leo", 3, 3, 3),
                row("Ànna", "anna,bimbo", 9, 4, 0), row("Rossi, Pia; 2B", "", 2, 9, 7),
                row("@Ugo", "ugo", 0, 1, 1), row("-Bea", "bea", 1, 10, 9)});
    GameSummary::ChildPage page;
    page.games = {{1799000000, 750, 'X', 14, 2}, {1799090000, 300, 'T', 30, 1}};
    page.times = {{7, 4125, 6}, {9, 12050, 3}};
    const bool written =
        writeText(gridCsv(grid), folder.filePath(QStringLiteral("registro.csv"))) &&
        writeText(childCsv(page), folder.filePath(QStringLiteral("bambino.csv")));
    return written ? 0 : 1;
}
