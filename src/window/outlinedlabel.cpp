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

const QPixmap& OutlinedLabel::halo() {
    // Drawn once for each text, size and look: the text in the halo's colour, laid once and
    // then copied one and two pixels around its place. Copying the laid text is much cheaper
    // than laying it out a dozen times at every paint.
    const qreal ratio = devicePixelRatioF();
    const QColor ink = palette().color(foregroundRole());
    const QString look = text() + QChar(0) + font().key() + QChar(0) + ink.name(QColor::HexArgb) +
                         QChar(0) + QString::number(int(alignment())) + QChar(0) +
                         QString::number(ratio);
    if (look == haloLook_ && haloPicture_.size() == size() * ratio)
        return haloPicture_;
    haloLook_ = look;
    QImage glyphs(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    glyphs.setDevicePixelRatio(ratio);
    glyphs.fill(Qt::transparent);
    {
        QPainter painter(&glyphs);
        painter.setFont(font());
        QPalette haloPalette = palette();
        haloPalette.setColor(foregroundRole(), haloFor(ink));
        // Laid as the label lays its own text, tabs expanded.
        style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextExpandTabs,
                              haloPalette, true, text(), foregroundRole());
    }
    haloPicture_ = QPixmap(size() * ratio);
    haloPicture_.setDevicePixelRatio(ratio);
    haloPicture_.fill(Qt::transparent);
    QPainter painter(&haloPicture_);
    for (int dx = -kHaloWidth; dx <= kHaloWidth; ++dx) {
        for (int dy = -kHaloWidth; dy <= kHaloWidth; ++dy) {
            if ((dx == 0 && dy == 0) || std::abs(dx) + std::abs(dy) > kHaloWidth + 1)
                continue;
            painter.drawImage(QPoint(dx, dy), glyphs);
        }
    }
    return haloPicture_;
}

void OutlinedLabel::paintEvent(QPaintEvent* event) {
    {
        // The halo first, then the label paints itself, frame and text, on top.
        QPainter painter(this);
        painter.drawPixmap(QPoint(0, 0), halo());
    }
    QLabel::paintEvent(event);
}

} // namespace quinzetta
