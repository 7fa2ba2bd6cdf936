// SPDX-License-Identifier: MIT
// A push button with a picture above its caption.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QPushButton>

namespace quinzetta {

// One picture for normal, disabled and pressed; the caption keeps its access key.
class PictureButton final : public QPushButton {
    Q_OBJECT
public:
    explicit PictureButton(const QString& text, QWidget* parent = nullptr);
    void setPictures(const QString& normal, const QString& disabled, const QString& pressed);
    // Draws the three pictures ahead, at the button's size and the given screen scale.
    void preparePictures(qreal devicePixelRatio);
    // Where the picture sits in a button of that size whose caption's line is that high.
    static QRect pictureArea(QSize buttonSize, int textHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect innerArea() const;
    QRect pictureArea() const;
    const QPixmap& picture(const QString& path, QSize size, qreal devicePixelRatio);

    QString normal_, disabled_, pressed_;
    QHash<QString, QPixmap> pictures_; // rendered pictures by path, size and screen scale
};

} // namespace quinzetta
