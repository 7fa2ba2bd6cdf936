// The window's own kinds of control.
#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QValidator>
#include <QWidget>

namespace quinzetta {

// Renders an SVG from the resources at a size in logical pixels, sharp on the given screen
// scale.
QPixmap RenderSvg(const QString& path, QSize size, qreal devicePixelRatio);

// Accepts up to four ASCII digits and nothing else, however the text arrives.
class DigitsValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

// The window's surface: a background colour and a persistent picture painted over it.
class Surface final : public QWidget {
    Q_OBJECT
public:
    explicit Surface(QWidget* parent = nullptr);

    // Paints the vertical gradient of a shade into the picture; it covers the surface from
    // edge to edge, at any size.
    void PaintGradient(int shade);
    // Sets the background colour; this wipes the picture.
    void SetBackground(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor background_;
    QImage picture_; // one pixel wide: the colour of every row of the gradient
    int shade_ = -1; // the gradient in the picture, -1 when there is none
};

// A push button with a picture above its caption: one for normal, disabled and pressed.
class PictureButton final : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QString& text, QWidget* parent = nullptr);
    void SetPictures(const QString& normal, const QString& disabled, const QString& pressed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString normal_, disabled_, pressed_;
    QHash<QString, QPixmap> pictures_; // rendered pictures by path, size and screen scale
};

} // namespace quinzetta
