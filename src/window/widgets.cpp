#include "window/widgets.h"

#include "game/question.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QSvgRenderer>

namespace quinzetta {

QPixmap RenderSvg(const QString& path, QSize size, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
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
    // 256 bands, each 1/256 of the height; the rounding spreads any remainder evenly.
    QRgb* bits = reinterpret_cast<QRgb*>(picture_.bits());
    const qsizetype stride = picture_.bytesPerLine() / qsizetype(sizeof(QRgb));
    const int height = pixels.height();
    for (int band = 0; band < kGradientBands; ++band) {
        const Rgb colour = BandColour(shade, band);
        const QRgb value = qRgb(colour.red, colour.green, colour.blue);
        const int top = band * height / kGradientBands;
        const int bottom = (band + 1) * height / kGradientBands;
        for (int y = top; y < bottom; ++y)
            std::fill_n(bits + y * stride, pixels.width(), value);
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
