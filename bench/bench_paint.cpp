// SPDX-License-Identifier: MIT
// Painting costs on a 3840 × 2160 window: the gradient against one plain fill of the same
// image, and the feedback to an answer (message, counts, black background, repaint).
#include "fakes.h"
#include "window/picturebutton.h"
#include "window/surface.h"
#include "window/tavola.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

using namespace quinzetta;

class BenchPaint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        surface.resize(3840, 2160);
        surface.paintGradient(7);
    }

    void plainFill() {
        QImage image(3840, 2160, QImage::Format_RGB32);
        QBENCHMARK {
            image.fill(QColor(70, 70, 128));
        }
    }

    // The gradient painted and drawn into a 3840 × 2160 frame, as the screen gets it.
    void gradient() {
        QImage frame(3840, 2160, QImage::Format_RGB32);
        int shade = 0;
        QBENCHMARK {
            surface.paintGradient(shade);
            surface.render(&frame);
            shade = (shade + 1) % 15;
        }
    }

    // From the judgement to the window repainted, with the message and the counts shown.
    void answerFeedback_data() {
        QTest::addColumn<bool>("right");
        QTest::newRow("right: the gradient stays") << true;
        QTest::newRow("wrong: the background turns black") << false;
    }
    void answerFeedback() {
        QFETCH(bool, right);
        testing::FakeWorld world;
        world.dialogs.texts = {QStringLiteral("Ugo")};
        Tavola window(world.game);
        world.game.start();
        window.resize(3840, 2160 + window.menuWidget()->sizeHint().height());
        window.show();
        world.game.windowActivated();
        window.repaint();
        QCOMPARE(window.surface()->size(), QSize(3840, 2160));
        auto* answer = window.controls().answerBox;
        const QString typed = QString::number(world.game.state().product + (right ? 0 : 1));
        // The whole window painted into a frame, as the screen gets it.
        QImage frame(window.size(), QImage::Format_RGB32);
        QBENCHMARK {
            answer->setText(typed);
            world.game.enter(EnterAt::AnswerBox, answer->text());
            window.render(&frame);
            world.game.nextQuestion(); // the same question's product again
        }
    }

private:
    Surface surface;
};

QTEST_MAIN(BenchPaint)
#include "bench_paint.moc"
