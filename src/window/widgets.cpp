#include "window/widgets.h"

#include "game/question.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QtMath>

namespace quinzetta {

QPixmap RenderSvg(const QString& path, QSize size, qreal devicePixelRatio) {
    // Qt's SVG icon engine is loaded the first time a picture is drawn, not at start-up.
    return QIcon(path).pixmap(size, devicePixelRatio);
}

QValidator::State DigitsValidator::validate(QString& input, int&) const {
    if (input.size() > 4)
        return Invalid;
    for (QChar c : input) {
        if (c < u'0' || c > u'9')
            return Invalid;
    }
    return Acceptable;
}

Surface::Surface(QWidget* parent)
    : QWidget(parent)
    , background_(palette().color(QPalette::Button)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Surface::PaintGradient(int shade) {
    shade_ = shade;
    // The picture is one pixel wide: every row of the gradient is a single colour, so the
    // column holds all of it, and painting fills each row across the surface. A full-size
    // copy would only cost memory (32 MiB on a 4K screen).
    const int height = qRound(this->height() * devicePixelRatioF());
    if (picture_.height() != height)
        picture_ = QImage(1, std::max(height, 1), QImage::Format_RGB32);
    // 256 bands, each 1/256 of the height; the rounding spreads any remainder evenly.
    for (int band = 0; band < kGradientBands; ++band) {
        const Rgb colour = BandColour(shade, band);
        const QRgb value = qRgb(colour.red, colour.green, colour.blue);
        const int bottom = (band + 1) * height / kGradientBands;
        for (int y = band * height / kGradientBands; y < bottom; ++y)
            *reinterpret_cast<QRgb*>(picture_.scanLine(y)) = value;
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
