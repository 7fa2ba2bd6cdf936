// SPDX-License-Identifier: MIT
// The grid as a table: a row a child and a last row for the class, a column a fact. Each
// cell's text says what its colour says, so that it reads the same aloud, in grey and in black
// and white.
#pragma once

#include "registrorules/grid.h"

#include <QAbstractTableModel>
#include <QColor>

namespace quinzetta {

class GridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setGrid(Grid grid);
    const Grid& grid() const { return grid_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A cell's words and colour (light enough for black text at 4.5:1 or more, and darker
    // the more the fact needs practice, so that grey tells them apart).
    static QString cellText(const GridCell& cell);
    static QString bandText(CellBand band);
    static QColor bandColour(CellBand band);
    // "Pia (pia)": the child's name as last typed, and the logins it was played from.
    static QString childHeader(const GridChild& child);

private:
    Grid grid_;
};

} // namespace quinzetta
