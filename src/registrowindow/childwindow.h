// SPDX-License-Identifier: MIT
// One child's page: their games over the weeks (a chart and the same figures as a table),
// minutes practised each week, their slowest facts and their last games.
#pragma once

#include "partite/gamesummary.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace quinzetta {

class ChildWindow final : public QDialog {
    Q_OBJECT
public:
    ChildWindow(const QString& child, const GameSummary::ChildPage& page,
                QWidget* parent = nullptr);

    // The tables, as a screen reader and a test read them.
    const QTableWidget* weeks() const { return weeks_; }
    const QTableWidget* slowest() const { return slowest_; }
    const QTableWidget* lastGames() const { return lastGames_; }

    // "1 min 30 s", "12 s": a time as a teacher reads it.
    static QString durationText(long long seconds);

private:
    GameSummary::ChildPage page_;
    QTableWidget* weeks_ = nullptr;
    QTableWidget* slowest_ = nullptr;
    QTableWidget* lastGames_ = nullptr;
    QLabel* said_ = nullptr; // what an export did
};

} // namespace quinzetta
