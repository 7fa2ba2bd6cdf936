// SPDX-License-Identifier: MIT
#include "registrowindow/childchart.h"

#include <QDate>
#include <QPainter>

namespace quinzetta {

namespace {

// Draws a bar for each week's share of right answers and dots for its games' shares. setSeries
// stores the two series and asks for a repaint; paintEvent then walks them side by side, so both
// must run oldest first and cover the same games. A share with no answers counts as 0, which
// avoids dividing by zero and puts the mark on the base line.
double shareOf(long long right, long long wrong) {
    return right + wrong > 0 ? double(right) / double(right + wrong) : 0;
}

} // namespace

ChildChart::ChildChart(QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(QStringLiteral("Grafico delle settimane"));
    setAccessibleDescription(QStringLiteral("Le stesse cifre sono nella tabella Settimane."));
    setMinimumHeight(180);
}

void ChildChart::setSeries(std::vector<ChildWeek> weeks,
                           std::vector<GameSummary::PlayedGame> games) {
    weeks_ = std::move(weeks);
    games_ = std::move(games);
    update();
}

void ChildChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics = fontMetrics();
    // The margins come from the font, so the labels still fit when the text is larger.
    const int left = metrics.horizontalAdvance(QStringLiteral("100 %")) + 8;
    const int bottom = metrics.height() + 8;
    const QRect plot(left, 6, width() - left - 6, height() - bottom - 6);
    if (plot.width() < 10 || plot.height() < 10)
        return;
    painter.setPen(QColor(0x55, 0x55, 0x55));
    for (const int percent : {0, 50, 100}) {
        // y grows downwards, so a share is taken off the bottom: in a plot 200 high, 50 % lies 100
        // above it.
        const int y = plot.bottom() - plot.height() * percent / 100;
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.drawText(QRect(0, y - metrics.height() / 2, left - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(percent));
    }
    if (weeks_.empty())
        return;
    const double column = double(plot.width()) / double(weeks_.size());
    // Kept outside the loop over the weeks: each week carries on from the game where the one
    // before stopped.
    size_t game = 0;
    for (size_t i = 0; i < weeks_.size(); ++i) {
        const ChildWeek& week = weeks_[i];
        const double x = plot.left() + column * double(i);
        const double share = shareOf(week.right, week.wrong);
        // The bar takes the middle 70 % of its column, leaving 15 % free on each side.
        const QRectF bar(x + column * 0.15, plot.bottom() - plot.height() * share, column * 0.7,
                         plot.height() * share);
        painter.fillRect(bar, QColor(0xb8, 0xcf, 0xe8));
        painter.setPen(Qt::black);
        painter.drawRect(bar);
        painter.drawText(QRectF(x, plot.bottom() + 2, column, metrics.height() + 4),
                         Qt::AlignCenter,
                         QDate(1970, 1, 1).addDays(week.monday).toString(QStringLiteral("dd/MM")));
        // The week's games, as dots across its column.
        std::vector<double> shares;
        for (; game < games_.size(); ++game) {
            const long long day = GameSummary::dayOf(games_[game].started);
            // This game belongs to a later week; it is not consumed, so the next column starts
            // with it.
            if (day >= week.monday + 7)
                break;
            shares.push_back(shareOf(games_[game].right, games_[game].wrong));
        }
        painter.setBrush(Qt::black);
        for (size_t dot = 0; dot < shares.size(); ++dot) {
            // The dots share the middle 60 % of the column evenly: one dot sits at 0.5, two at
            // 0.35 and 0.65.
            const double dx =
                x + column * (0.2 + 0.6 * (double(dot) + 0.5) / double(shares.size()));
            painter.drawEllipse(QPointF(dx, plot.bottom() - plot.height() * shares[dot]), 3, 3);
        }
        // Without this the next week's drawRect would fill its bar with black.
        painter.setBrush(Qt::NoBrush);
    }
}

} // namespace quinzetta
