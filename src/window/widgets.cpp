#include "window/widgets.h"

#include "game/question.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cstring>

namespace quinzetta {

QPixmap RenderSvg(const QString& path, QSize size, qreal devicePixelRatio) {
    // Qt's SVG icon engine is loaded the first time a picture is drawn, not at start-up.
    return QIcon(path).pixmap(size, devicePixelRatio);
}

Surface::Surface(QWidget* parent)
    : QWidget(parent)
    , background_(palette().color(QPalette::Button)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Surface::PaintGradient(int shade) {
    shade_ = shade;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (picture_.size() != pixels)
        picture_ = QImage(pixels, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    // 256 bands, each 1/256 of the height; the rounding spreads any remainder evenly. Each
    // band's first row is filled and then copied down, which costs about one plain fill.
    uchar* bits = picture_.bits();
    const qsizetype stride = picture_.bytesPerLine();
    const int width = pixels.width();
    const int height = pixels.height();
    for (int band = 0; band < kGradientBands; ++band) {
        const int top = band * height / kGradientBands;
        const int bottom = (band + 1) * height / kGradientBands;
        if (top == bottom)
            continue;
        const Rgb colour = BandColour(shade, band);
        auto* first = reinterpret_cast<QRgb*>(bits + top * stride);
        std::fill_n(first, width, qRgb(colour.red, colour.green, colour.blue));
        for (int y = top + 1; y < bottom; ++y)
            std::memcpy(bits + y * stride, first, size_t(width) * sizeof(QRgb));
    }
    update();
}

void Surface::SetBackground(const QColor& colour) {
    background_ = colour;
    picture_ = QImage();
    shade_ = -1;
    update();
}

void Surface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (picture_.isNull() || picture_.deviceIndependentSize().toSize() != size())
        painter.fillRect(event->rect(), background_);
    if (!picture_.isNull())
        painter.drawImage(QPointF(0, 0), picture_);
}

void Surface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (shade_ >= 0)
        PaintGradient(shade_); // the gradient always covers the whole surface
}

PictureButton::PictureButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
}

void PictureButton::SetPictures(const QString& normal, const QString& disabled,
                                const QString& pressed) {
    normal_ = normal;
    disabled_ = disabled;
    pressed_ = pressed;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect inner = rect().adjusted(4, 4, -4, -4);
    const int textHeight = fontMetrics().height();
    const QString& picture = !isEnabled() ? disabled_ : isDown() ? pressed_ : normal_;
    if (!picture.isEmpty()) {
        const int side = std::max(0, std::min(inner.height() - textHeight - 2, inner.width()));
        const QRect place(inner.left() + (inner.width() - side) / 2, inner.top(), side, side);
        const QString key =
            picture + QString::number(side) + u'@' + QString::number(devicePixelRatioF());
        auto cached = pictures_.find(key);
        if (cached == pictures_.end())
            cached = pictures_.insert(key, RenderSvg(picture, place.size(), devicePixelRatioF()));
        painter.drawPixmap(place, *cached);
    }
    painter.drawItemText(inner, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextShowMnemonic,
                         palette(), isEnabled(), caption, QPalette::ButtonText);
}

} // namespace quinzetta
