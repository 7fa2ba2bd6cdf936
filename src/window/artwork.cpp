// SPDX-License-Identifier: MIT
#include "window/artwork.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <future>
#include <mutex>

namespace quinzetta {

namespace {

// The SVG image plugin draws exactly what Qt's SVG icon engine draws, in any thread; it is
// loaded, with Qt's SVG library, the first time a picture is drawn.
QImage draw(const ArtworkPicture& picture) {
    QImageReader reader(picture.path);
    reader.setScaledSize(picture.size * picture.devicePixelRatio);
    return reader.read();
}

struct Drawn {
    ArtworkPicture picture;
    QImage image;
};

struct Store {
    std::mutex mutex;
    std::vector<std::future<std::vector<Drawn>>> drawing;
    std::vector<Drawn> ready;
    int drawnWhenAsked = 0;
};

Store& store() {
    static Store only;
    return only;
}

// Moves what the threads have drawn to the ready pictures, once they are done.
void collect(Store& pictures, std::unique_lock<std::mutex>& lock) {
    while (!pictures.drawing.empty()) {
        std::vector<std::future<std::vector<Drawn>>> drawing = std::move(pictures.drawing);
        pictures.drawing.clear();
        lock.unlock();
        std::vector<Drawn> drawn;
        for (auto& batch : drawing) {
            for (Drawn& one : batch.get())
                drawn.push_back(std::move(one));
        }
        lock.lock();
        for (Drawn& one : drawn)
            pictures.ready.push_back(std::move(one));
    }
}

// An icon drawn at the sizes asked, in device pixels, as Qt's SVG icon engine does. It keeps
// none: the desktop is given each size once, and a dialog that shows it asks again.
class ArtworkIconEngine final : public QIconEngine {
public:
    explicit ArtworkIconEngine(QString path)
        : path_(std::move(path)) {}
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return Artwork::picture({path_, size, 1.0});
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }
    QIconEngine* clone() const override { return new ArtworkIconEngine(*this); }
    QString key() const override { return QStringLiteral("quinzetta-artwork"); }

private:
    QString path_;
};

} // namespace

void Artwork::drawAhead(std::function<std::vector<ArtworkPicture>()> list) {
    auto batch = std::async(std::launch::async, [list = std::move(list)] {
        std::vector<Drawn> drawn;
        for (ArtworkPicture& picture : list()) {
            QImage image = draw(picture);
            drawn.push_back({std::move(picture), std::move(image)});
        }
        return drawn;
    });
    Store& pictures = store();
    const std::lock_guard lock(pictures.mutex);
    pictures.drawing.push_back(std::move(batch));
}

QPixmap Artwork::picture(const ArtworkPicture& wanted) {
    Store& pictures = store();
    std::unique_lock lock(pictures.mutex);
    collect(pictures, lock);
    QImage image;
    const auto found = std::find_if(pictures.ready.begin(), pictures.ready.end(),
                                    [&](const Drawn& one) { return one.picture == wanted; });
    if (found != pictures.ready.end()) {
        image = std::move(found->image);
        pictures.ready.erase(found);
        lock.unlock();
    } else {
        ++pictures.drawnWhenAsked;
        lock.unlock();
        image = draw(wanted);
    }
    QPixmap drawn = QPixmap::fromImage(std::move(image));
    drawn.setDevicePixelRatio(wanted.devicePixelRatio);
    return drawn;
}

QIcon Artwork::icon(const QString& path) {
    return QIcon(new ArtworkIconEngine(path));
}

void Artwork::settle() {
    Store& pictures = store();
    std::unique_lock lock(pictures.mutex);
    collect(pictures, lock);
}

int Artwork::drawnWhenAsked() {
    Store& pictures = store();
    const std::lock_guard lock(pictures.mutex);
    return pictures.drawnWhenAsked;
}

} // namespace quinzetta
