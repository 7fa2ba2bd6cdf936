// SPDX-License-Identifier: MIT
#include "window/outlinedlabel.h"

#include <QPainter>
#include <QStyle>

namespace quinzetta {

namespace {

// Relative luminance, as contrast ratios are reckoned.
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

OutlinedLabel::OutlinedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
}

QColor OutlinedLabel::haloColour() const {
    const double text = luminance(palette().color(foregroundRole()));
    // Against white the ratio is 1.05 / (text + 0.05), against black (text + 0.05) / 0.05.
    return 1.05 / (text + 0.05) >= (text + 0.05) / 0.05 ? QColor(Qt::white) : QColor(Qt::black);
}

void OutlinedLabel::paintEvent(QPaintEvent* event) {
    {
        // The halo: the text drawn in the halo's colour one and two pixels around its place,
        // then the label paints itself, frame and text, on top.
        QPainter painter(this);
        QPalette halo = palette();
        halo.setColor(foregroundRole(), haloColour());
        const QRect place = contentsRect();
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                if ((dx == 0 && dy == 0) || std::abs(dx) + std::abs(dy) > 3)
                    continue;
                style()->drawItemText(&painter, place.translated(dx, dy), int(alignment()), halo,
                                      true, text(), foregroundRole());
            }
        }
    }
    QLabel::paintEvent(event);
}

} // namespace quinzetta
