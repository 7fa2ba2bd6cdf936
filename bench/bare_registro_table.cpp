// SPDX-License-Identifier: MIT
// A bare Qt Widgets program showing il registro's grid from the CSV il registro wrote of it,
// with Qt's own table and none of the registro's reads, rules, words or colours: the yardstick
// of the registro's start and of its change of period.
// Usage: bare_registro_table GRID.csv [OTHER.csv]
// With OTHER.csv, Down shows it instead (a change of period, as Down on il registro's period
// chooser makes one).
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

namespace {

QList<QStringList> cellsOf(const QString& path) {
    QFile file(path);
    QList<QStringList> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty())
            lines << text.split(QLatin1Char(';'));
    }
    return lines;
}

void fill(QTableWidget& table, const QList<QStringList>& lines) {
    table.clear();
    table.setRowCount(int(lines.size()) - 1);
    table.setColumnCount(lines.isEmpty() ? 0 : int(lines.front().size()));
    if (!lines.isEmpty())
        table.setHorizontalHeaderLabels(lines.front());
    for (int row = 1; row < int(lines.size()); ++row)
        for (int column = 0; column < int(lines[row].size()); ++column)
            table.setItem(row - 1, column, new QTableWidgetItem(lines[row][column]));
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3)
        return 2;
    QApplication app(argc, argv);
    QTableWidget table;
    table.setWindowTitle(QStringLiteral("Il registro della quinzetta del 5"));
    fill(table, cellsOf(QString::fromLocal8Bit(argv[1])));
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table.resize(1100, 640);
    table.show();
    QList<QStringList> other;
    if (argc == 3)
        other = cellsOf(QString::fromLocal8Bit(argv[2]));
    struct Swap final : QObject {
        QTableWidget* table = nullptr;
        QList<QStringList>* other = nullptr;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::KeyPress ||
                static_cast<QKeyEvent*>(event)->key() != Qt::Key_Down || other->isEmpty())
                return false;
            fill(*table, *other);
            return true;
        }
    } swap;
    swap.table = &table;
    swap.other = &other;
    table.installEventFilter(&swap);
    return app.exec();
}
