// SPDX-License-Identifier: MIT
#include "window/picturebutton.h"

#include "window/artwork.h"

#include <QStylePainter>

namespace quinzetta {

namespace {
// From the button's edge inwards: the 1-pixel edge, a pixel of face, the 2-pixel focus ring
// (drawn centred 3 pixels in), then the pictures and the caption.
constexpr int kEdgeWidth = 1;
constexpr int kRingInset = 3;
constexpr int kRingWidth = 2;
constexpr int kInnerInset = 4;
constexpr int kCaptionGap = 2;      // between the picture and the caption
constexpr int kEdgeDarkening = 160; // the edge is the face 1.6 times darker
} // namespace

PictureButton::PictureButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
}

void PictureButton::setPictures(const QString& normal, const QString& disabled,
                                const QString& pressed) {
    normal_ = normal;
    disabled_ = disabled;
    pressed_ = pressed;
    update();
}

void PictureButton::preparePictures(qreal devicePixelRatio) {
    const QSize size = pictureArea().size();
    for (const QString* path : {&normal_, &disabled_, &pressed_}) {
        if (!path->isEmpty())
            picture(*path, size, devicePixelRatio);
    }
}

namespace {
// Inside the face's edge and focus ring.
QRect innerAreaOf(QSize buttonSize) {
    return QRect(QPoint(0, 0), buttonSize)
        .adjusted(kInnerInset, kInnerInset, -kInnerInset, -kInnerInset);
}
} // namespace

QRect PictureButton::innerArea() const {
    return innerAreaOf(size());
}

// The picture sits above the caption, square, centred.
QRect PictureButton::pictureArea(QSize buttonSize, int textHeight) {
    const QRect inner = innerAreaOf(buttonSize);
    const int side =
        std::max(0, std::min(inner.height() - textHeight - kCaptionGap, inner.width()));
    return {inner.left() + (inner.width() - side) / 2, inner.top(), side, side};
}

QRect PictureButton::pictureArea() const {
    return pictureArea(size(), fontMetrics().height());
}

const QPixmap& PictureButton::picture(const QString& path, QSize size, qreal devicePixelRatio) {
    const QString key =
        path + QString::number(size.width()) + u'@' + QString::number(devicePixelRatio);
    auto cached = pictures_.find(key);
    if (cached == pictures_.end())
        cached = pictures_.insert(key, Artwork::picture({path, size, devicePixelRatio}));
    return *cached;
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    // The face is flat in the button's own colour, whatever its state: the pictures tell
    // normal, pressed and disabled apart. A darker edge outlines it.
    const QColor face = palette().color(QPalette::Active, QPalette::Button);
    painter.fillRect(rect(), face);
    painter.setPen(QPen(face.darker(kEdgeDarkening), kEdgeWidth));
    painter.drawRect(rect().adjusted(0, 0, -kEdgeWidth, -kEdgeWidth));
    if (hasFocus()) {
        // The focus ring: black shows on both faces (10:1 on cyan, 4:1 on magenta).
        painter.setPen(QPen(Qt::black, kRingWidth));
        painter.drawRect(QRectF(rect()).adjusted(kRingInset, kRingInset, -kRingInset, -kRingInset));
    }
    const QString& path = !isEnabled() ? disabled_ : isDown() ? pressed_ : normal_;
    if (!path.isEmpty()) {
        const QRect place = pictureArea();
        painter.drawPixmap(place, picture(path, place.size(), devicePixelRatioF()));
    }
    painter.drawItemText(innerArea(), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextShowMnemonic,
                         palette(), isEnabled(), text(), QPalette::ButtonText);
}

} // namespace quinzetta
