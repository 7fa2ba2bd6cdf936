// SPDX-License-Identifier: MIT
#include "registrowindow/gridmodel.h"

#include "rules/counting.h"

#include <algorithm>

namespace quinzetta {

namespace {

// Serves a grid to Qt's views as a flat table, one row a child plus a last row for the class, and
// one column a factor. data picks the cell, then the static helpers turn it into words and a
// colour through bandOf, so that both always tell the same band. The export uses the same helpers,
// which keeps the printed page and the screen alike.
const QString kClassRow = QStringLiteral("Tutta la classe");

} // namespace

void GridModel::setGrid(Grid grid) {
    // The grid must change between these two calls: they tell the views to drop their indexes,
    // which could point past the new rows.
    beginResetModel();
    grid_ = std::move(grid);
    endResetModel();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // A cell has no children of its own, and an empty grid shows no class row either.
    if (parent.isValid() || grid_.children.empty())
        return 0;
    return int(grid_.children.size()) + 1;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 10;
}

QString GridModel::bandText(CellBand band) {
    switch (band) {
    case CellBand::None:
        return QStringLiteral("mai chiesto");
    case CellBand::FewAsks:
        return QStringLiteral("pochi dati");
    case CellBand::Practise:
        return QStringLiteral("da ripassare");
    case CellBand::Almost:
        return QStringLiteral("quasi");
    case CellBand::Good:
        // Good leaves the switch for the final return, so every path returns a text.
        break;
    }
    return QStringLiteral("bene");
}

QColor GridModel::bandColour(CellBand band) {
    switch (band) {
    case CellBand::None:
        return QColor(0xff, 0xff, 0xff);
    case CellBand::FewAsks:
        return QColor(0xee, 0xee, 0xee);
    case CellBand::Practise:
        return QColor(0xe8, 0x96, 0x96);
    case CellBand::Almost:
        return QColor(0xf2, 0xcf, 0x6b);
    case CellBand::Good:
        break;
    }
    return QColor(0xe0, 0xf4, 0xe0);
}

QString GridModel::cellText(const GridCell& cell) {
    const CellBand band = bandOf(cell);
    if (band == CellBand::None)
        return bandText(band);
    // With few asks the counts are shown instead of a percentage, which would look more exact than
    // it is.
    if (cell.asked < kFewAsks)
        return QStringLiteral("%1 su %2, %3")
            .arg(QString::fromStdString(counted(cell.right, "giusta", "giuste")))
            .arg(cell.asked)
            .arg(bandText(band));
    // asked is at least kFewAsks here, so the division is sound. Half the divisor rounds to the
    // nearest: 7 of 8 gives 704 / 8 = 88. The band comes from the counts, not from this figure, so
    // 179 of 200 reads "90 %" and still "quasi".
    const long long percent = (cell.right * 100 + cell.asked / 2) / cell.asked;
    return QStringLiteral("%1 % su %2, %3").arg(percent).arg(cell.asked).arg(bandText(band));
}

QString GridModel::childHeader(const GridChild& child) {
    // As typed, but for its blanks: none before or after, one between words.
    const QString name = QString::fromStdString(child.name).simplified();
    if (child.logins.empty())
        return name;
    // Both strings go in with one arg call, so a "%2" typed in a name stays as it is.
    return QStringLiteral("%1 (%2)").arg(
        name, QString::fromStdString(child.logins).replace(QLatin1Char(','), QStringLiteral(", ")));
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= 10)
        return {};
    // The index just past the last child is the class's row; testing it first keeps it from being
    // used to index the children.
    const bool classRow = size_t(index.row()) == grid_.children.size();
    const GridCell& cell = classRow
                               ? grid_.classCells[size_t(index.column())]
                               : grid_.children[size_t(index.row())].cells[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        QString text = cellText(cell);
        // The column number is the factor itself, so it can be looked up directly among the
        // hardest facts.
        if (classRow && std::find(grid_.hardestFacts.begin(), grid_.hardestFacts.end(),
                                  index.column()) != grid_.hardestFacts.end())
            text += QStringLiteral(", tra i più difficili");
        // A screen reader reads a cell alone as Up, Down and Tab reach it, not its headers:
        // each cell says whose row it is and its fact, as spoken ("5 per 7").
        if (role == Qt::AccessibleTextRole)
            text = headerData(index.row(), Qt::Vertical).toString() + QStringLiteral(", ") +
                   headerData(index.column(), Qt::Horizontal, Qt::AccessibleTextRole).toString() +
                   QStringLiteral(": ") + text;
        return text;
    }
    case Qt::BackgroundRole:
        return bandColour(bandOf(cell));
    case Qt::ForegroundRole:
        // Fixed to black because the backgrounds are fixed light colours: the light text of a dark
        // theme would be hard to read on them.
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Horizontal)
        return role == Qt::AccessibleTextRole ? QStringLiteral("5 per %1").arg(section)
                                              : QStringLiteral("5 × %1").arg(section);
    if (section < 0 || section >= rowCount())
        return {};
    // The same test as in data, so that the header and the cells agree on which row is the
    // class's.
    if (size_t(section) == grid_.children.size())
        return kClassRow;
    return childHeader(grid_.children[size_t(section)]);
}

} // namespace quinzetta
