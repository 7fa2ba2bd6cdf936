// SPDX-License-Identifier: MIT
#include "window/outlinedlabel.h"

#include "window/contrast.h"

#include <QPainter>
#include <QStyle>

namespace quinzetta {

OutlinedLabel::OutlinedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
}

QSize OutlinedLabel::sizeHint() const {
    return QLabel::sizeHint() + QSize(0, kHaloWidth);
}

void OutlinedLabel::paintEvent(QPaintEvent* event) {
    {
        // The halo: the text drawn in the halo's colour one and two pixels around its place,
        // then the label paints itself, frame and text, on top.
        QPainter painter(this);
        QPalette halo = palette();
        halo.setColor(foregroundRole(), haloFor(palette().color(foregroundRole())));
        const QRect place = contentsRect();
        for (int dx = -kHaloWidth; dx <= kHaloWidth; ++dx) {
            for (int dy = -kHaloWidth; dy <= kHaloWidth; ++dy) {
                if ((dx == 0 && dy == 0) || std::abs(dx) + std::abs(dy) > kHaloWidth + 1)
                    continue;
                style()->drawItemText(&painter, place.translated(dx, dy), int(alignment()), halo,
                                      true, text(), foregroundRole());
            }
        }
    }
    QLabel::paintEvent(event);
}

} // namespace quinzetta
