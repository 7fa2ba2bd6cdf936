// SPDX-License-Identifier: MIT
// One child's weeks as a chart: a column a week, as tall as the week's share of right answers,
// and a dot for each game's share. A picture to a screen reader: the same series is the
// weeks' table beside it, which the chart's description names.
#pragma once

#include "partite/gamesummary.h"
#include "registrorules/childweeks.h"

#include <QWidget>

namespace quinzetta {

class ChildChart final : public QWidget {
    Q_OBJECT
public:
    explicit ChildChart(QWidget* parent = nullptr);
    void setSeries(std::vector<ChildWeek> weeks, std::vector<GameSummary::PlayedGame> games);
    QSize sizeHint() const override { return {640, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ChildWeek> weeks_;
    std::vector<GameSummary::PlayedGame> games_;
};

} // namespace quinzetta
