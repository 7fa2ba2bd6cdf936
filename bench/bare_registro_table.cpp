// SPDX-License-Identifier: MIT
// A bare Qt Widgets program showing a table as large as il registro's grid, read from the same
// summary of a school's server (the same query, through the keeper's own client), with Qt's
// own table and none of the registro's rules, words or colours: the yardstick of the
// registro's start.
// Usage: bare_registro_table CONNECTION-STRING
#include "school/schoolserver.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QTableWidget>

#include <map>

int main(int argc, char* argv[]) {
    using namespace quinzetta;
    if (argc != 2)
        return 2;
    std::string why;
    const std::optional<SchoolConnection> connection =
        schoolConnection(argv[1], "/nonexistent", why, false, "registro");
    if (!connection)
        return 1;
    const QDate today = QDate::currentDate();
    const QDate first(today.month() >= 9 ? today.year() : today.year() - 1, 9, 1);
    PostgresServer server(*connection);
    std::vector<GameSummary::Row> rows;
    if (server.summary(first.startOfDay().toSecsSinceEpoch(),
                       today.addDays(1).startOfDay().toSecsSinceEpoch(), {}, rows))
        return 1;
    QApplication app(argc, argv);
    std::map<std::string, int> children;
    for (const GameSummary::Row& row : rows)
        children.emplace(row.folded, int(children.size()));
    QTableWidget table(int(children.size()) + 1, 10);
    table.setWindowTitle(QStringLiteral("Il registro della quinzetta del 5"));
    for (const GameSummary::Row& row : rows)
        table.setItem(
            children[row.folded], row.factor,
            new QTableWidgetItem(QStringLiteral("%1 su %2").arg(row.right).arg(row.asked)));
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table.resize(1100, 640);
    table.show();
    return app.exec();
}
