// SPDX-License-Identifier: MIT
#include "window/surface.h"

#include "game/question.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

namespace quinzetta {

Surface::Surface(QWidget* parent)
    : QWidget(parent)
    , background_(palette().color(QPalette::Button)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Surface::paintGradient(int shade) {
    shade_ = shade;
    // The picture is one pixel wide: every row of the gradient is a single colour, so the
    // column holds all of it, and painting fills each row across the surface. A full-size
    // copy would only cost memory (32 MiB on a 4K screen).
    const int height = qRound(this->height() * devicePixelRatioF());
    if (picture_.height() != height)
        picture_ = QImage(1, std::max(height, 1), QImage::Format_RGB32);
    // 256 bands, each 1/256 of the height; the rounding spreads any remainder evenly.
    for (int band = 0; band < kGradientBands; ++band) {
        const Rgb colour = bandColour(shade, band);
        const QRgb value = qRgb(colour.red, colour.green, colour.blue);
        const int bottom = (band + 1) * height / kGradientBands;
        for (int y = band * height / kGradientBands; y < bottom; ++y)
            *reinterpret_cast<QRgb*>(picture_.scanLine(y)) = value;
    }
    update();
}

void Surface::setBackground(const QColor& colour) {
    background_ = colour;
    picture_ = QImage();
    shade_ = -1;
    update();
}

void Surface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(event->rect(), background_);
        return;
    }
    // Each run of rows of one colour is a solid fill across the surface, in device pixels:
    // the fastest thing a painter does, and only where the repaint asks for it.
    const qreal ratio = devicePixelRatioF();
    painter.scale(1 / ratio, 1 / ratio);
    const QRect area = event->rect();
    const int left = qFloor(area.left() * ratio);
    const int top = qFloor(area.top() * ratio);
    const QRect wanted(left, top, qCeil((area.right() + 1) * ratio) - left,
                       qCeil((area.bottom() + 1) * ratio) - top);
    const int last = std::min(wanted.bottom(), picture_.height() - 1);
    for (int y = std::max(wanted.top(), 0); y <= last;) {
        const QRgb colour = picture_.pixel(0, y);
        int end = y + 1;
        while (end <= last && picture_.pixel(0, end) == colour)
            ++end;
        painter.fillRect(QRect(wanted.left(), y, wanted.width(), end - y), QColor::fromRgb(colour));
        y = end;
    }
}

void Surface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (shade_ >= 0)
        paintGradient(shade_); // the gradient always covers the whole surface
}

} // namespace quinzetta
