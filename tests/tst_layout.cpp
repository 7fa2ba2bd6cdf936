// SPDX-License-Identifier: MIT
// The window's controls, each checked against the row that describes it.
#include "fakes.h"
#include "window/outlinedlabel.h"
#include "window/picturebutton.h"
#include "window/surface.h"
#include "window/tavola.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace quinzetta;

namespace {

// name | left,top (twips) | width x height (twips) | text | text colour | background | font |
// border, centred, auto (sizes itself to its text)
const char* const kRows[] = {
    "answerBox|8160,0|2775x1200||#0000FF|#FFFF80|Arial 48 bold|",
    "nextButton|4200,5280|1815x1095|&Nuovo calcolo|system|#00C0C0|MS Sans Serif 8.25 bold|",
    "exitButton|7680,5280|2055x1095|E&xit|system|#C000C0|MS Sans Serif 8.25 bold|",
    "hiddenButton|4680,5640|855x615|Command1|system|system|system|",
    "recordScore|9600,7560|270x555|0|#FFFF00|transparent|MS Sans Serif 24|auto",
    "withPoints|7320,7560|1965x555|con punti|#FFFF00|transparent|MS Sans Serif 24|auto",
    "recordHolder|3240,7560|1275x555|nome|#FFFF00|transparent|MS Sans Serif 24 bold|auto",
    "recordIntro|120,7560|2775x615|Il record  è di |#FFFF00|transparent|MS Sans Serif 24|",
    "playerName|120,6480|165x420||#00FFFF|transparent|MS Sans Serif 13.5 bold|border auto",
    "challenger|480,5520|1425x420|Sfidante|#00FFFF|transparent|MS Sans Serif 13.5|border centred "
    "auto",
    "spareMessage|2040,2160|6615x615||#FF0000|transparent|MS Sans Serif 24 bold italic|centred",
    "clock|0,2280|1575x495|00.00.00|#FFFF00|transparent|Arial Black 12 bold|border",
    "clockHeading|0,1320|1575x375|Tempo restante|#FFFF00|transparent|MS Sans Serif 9.75|",
    "totalHeading|7440,3360|2340x495|Risposte totali|#0000FF|transparent|MS Sans Serif 18|border "
    "auto",
    "wrongHeading|3840,3360|2520x495|Risposte errate|#FF0000|transparent|MS Sans Serif 18|border "
    "auto",
    "totalCount|8310,4080|555x885|0|#0000FF|transparent|Times New Roman 36 bold|border centred "
    "auto",
    "wrongCount|4830,4080|540x885|0|#FF0000|transparent|Times New Roman 36 bold|border centred "
    "auto",
    "stopwatch|480,1680|480x480||-|-|-|",
    "secondFactor|4155,0|345x1185||#0000FF|#FFFF00|Arial 48 bold|border centred auto",
    "equalsSign|5880,0|615x975|=|#FFFF00|transparent|Arial 48 bold|centred",
    "timesSign|2400,0|615x975|X|#FFFF00|transparent|Arial 48|centred",
    "firstFactor|840,0|345x1185||#0000FF|#FFFF00|Arial 48 bold|border centred auto",
    "rightCount|1080,4080|555x885|0|system|transparent|Times New Roman 36 bold|border centred auto",
    "message|1680,2040|6615x615||#FF0000|transparent|MS Sans Serif 24 bold italic|centred",
    "rightHeading|240,3360|2565x495|Risposte esatte|#00C000|transparent|MS Sans Serif 18|border "
    "centred "
    "auto",
};

double luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

QString faceFor(const QString& original) {
    if (original == u"Times New Roman")
        return QStringLiteral("Liberation Serif");
    return QStringLiteral("Liberation Sans"); // MS Sans Serif, Arial, Arial Black
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        window = std::make_unique<Tavola>(world.game);
        window->resize(792, 554 + window->menuBar()->sizeHint().height());
        window->ensurePolished(); // as just before it is first shown
    }

    void controls_data() {
        QTest::addColumn<QString>("row");
        for (const char* row : kRows)
            QTest::newRow(QByteArray(row).split('|').front().constData()) << QString::fromUtf8(row);
    }
    void controls() {
        QFETCH(QString, row);
        const QStringList cell = row.split(u'|');
        QWidget* widget = window->surface()->findChild<QWidget*>(cell[0]);
        QVERIFY2(widget, "every control exists under its own name");
        QCOMPARE(widget->parentWidget(), window->surface());

        const QStringList place = cell[1].split(u',');
        const QStringList size = cell[2].split(u'x');
        QCOMPARE(widget->pos(), QPoint(place[0].toInt() / 15, place[1].toInt() / 15));
        if (cell[7].contains(u"auto")) {
            // Sized to its text, as the label is whenever its text changes.
            QCOMPARE(widget->size(), widget->sizeHint());
        } else {
            QCOMPARE(widget->size(), QSize(size[0].toInt() / 15, size[1].toInt() / 15));
        }

        const bool isButton = qobject_cast<QPushButton*>(widget);
        const bool isLabel = qobject_cast<QLabel*>(widget) && cell[4] != u"-";
        const QString text = isButton ? static_cast<QPushButton*>(widget)->text()
                             : qobject_cast<QLineEdit*>(widget)
                                 ? static_cast<QLineEdit*>(widget)->text()
                                 : static_cast<QLabel*>(widget)->text();
        QCOMPARE(text, cell[3]);

        const QPalette standard = isButton  ? QPushButton().palette()
                                  : isLabel ? QLabel().palette()
                                            : QLineEdit().palette();
        const auto textRole = isButton  ? QPalette::ButtonText
                              : isLabel ? QPalette::WindowText
                                        : QPalette::Text;
        const auto backRole = isButton  ? QPalette::Button
                              : isLabel ? QPalette::Window
                                        : QPalette::Base;
        if (cell[4] == u"system")
            QCOMPARE(widget->palette().color(QPalette::Active, textRole),
                     standard.color(QPalette::Active, textRole));
        else if (cell[4] != u"-")
            QCOMPARE(widget->palette().color(QPalette::Active, textRole), QColor(cell[4]));
        if (cell[5] == u"transparent")
            QVERIFY(!widget->autoFillBackground());
        else if (cell[5] == u"system")
            QCOMPARE(widget->palette().color(QPalette::Active, backRole),
                     standard.color(QPalette::Active, backRole));
        else if (cell[5] != u"-") {
            QCOMPARE(widget->palette().color(QPalette::Active, backRole), QColor(cell[5]));
            if (isLabel)
                QVERIFY(widget->autoFillBackground());
        }

        if (cell[6] != u"system" && cell[6] != u"-") {
            static const QRegularExpression font(
                QStringLiteral("^(.*?) ([0-9.]+)( bold)?( italic)?$"));
            const auto match = font.match(cell[6]);
            QVERIFY(match.hasMatch());
            QCOMPARE(widget->font().family(), faceFor(match.captured(1)));
            QCOMPARE(widget->font().pointSizeF(), match.captured(2).toDouble());
            const bool bold = !match.captured(3).isEmpty() || match.captured(1) == u"Arial Black";
            QCOMPARE(widget->font().weight(), bold ? QFont::Bold : QFont::Normal);
            QCOMPARE(widget->font().italic(), !match.captured(4).isEmpty());
        }

        if (auto* label = qobject_cast<QLabel*>(widget); label && isLabel) {
            QCOMPARE(label->frameShape() == QFrame::Box, cell[7].contains(u"border"));
            QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), cell[7].contains(u"centred"));
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
    }

    void keyboardOrderAndButtons() {
        auto* exit = window->findChild<QPushButton*>(QStringLiteral("exitButton"));
        auto* next = window->findChild<QPushButton*>(QStringLiteral("nextButton"));
        auto* answer = window->findChild<QLineEdit*>(QStringLiteral("answerBox"));
        auto* hidden = window->findChild<QPushButton*>(QStringLiteral("hiddenButton"));
        QCOMPARE(exit->nextInFocusChain(), next);
        QCOMPARE(next->nextInFocusChain(), answer);
        QCOMPARE(answer->nextInFocusChain(), hidden);
        QVERIFY(!next->isEnabled());
        QVERIFY(next->isDefault());
        QCOMPARE(answer->maxLength(), 4);
        QCOMPARE(answer->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        // Command1 lies wholly inside cmdNext and beneath it.
        QVERIFY(next->geometry().contains(hidden->geometry()));
        const QObjectList order = window->surface()->children();
        QVERIFY(order.indexOf(hidden) < order.indexOf(next));
        QVERIFY(hidden->focusPolicy() & Qt::TabFocus);
    }

    void toolTipsAndAccessibility() {
        const std::pair<const char*, const char*> tips[] = {
            {"answerBox", "Inserisci il risultato e  premi il tasto  Invio"},
            {"nextButton", "Go"},
            {"exitButton", "Ti prego resta ancora, forse riuscirai a farmi uscire "},
            {"stopwatch", "Clicca sotto di me per impostare il Timer"},
            {"rightCount", "Questo è il tuo punteggio. Forza con il  record"},
        };
        for (const auto& [name, tip] : tips)
            QCOMPARE(window->findChild<QWidget*>(QString::fromLatin1(name))->toolTip(),
                     QString::fromUtf8(tip));
        QCOMPARE(window->findChild<QWidget*>(QStringLiteral("answerBox"))->accessibleName(),
                 QStringLiteral("Risposta"));
        // Labels keep their text as the name a screen reader says.
        QVERIFY(
            window->findChild<QWidget*>(QStringLiteral("rightCount"))->accessibleName().isEmpty());
        QCOMPARE(window->findChild<QWidget*>(QStringLiteral("rightCount"))->accessibleDescription(),
                 QStringLiteral("Risposte esatte"));
        QCOMPARE(window->findChild<QWidget*>(QStringLiteral("clock"))->accessibleDescription(),
                 QStringLiteral("Tempo restante"));
        // The hidden button says what it is instead of its caption, which nobody sees.
        auto* hidden = window->findChild<QWidget*>(QStringLiteral("hiddenButton"));
        QCOMPARE(hidden->accessibleName(), QStringLiteral("Pulsante senza funzione"));
        QVERIFY(hidden->accessibleDescription().contains(QStringLiteral("Non fa niente")));
    }

    // The counts keep their colours and stand out, by a halo, from any background: the
    // gradient at their row, light or dark, and black.
    void countsStandOut_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("background");
        for (const char* name : {"rightCount", "wrongCount", "totalCount"}) {
            QTest::addRow("%s on black", name) << QString::fromLatin1(name) << QColor(Qt::black);
            QTest::addRow("%s on dark", name) << QString::fromLatin1(name) << QColor(0, 0, 140);
            QTest::addRow("%s on grey", name) << QString::fromLatin1(name) << QColor(140, 140, 140);
        }
    }
    void countsStandOut() {
        QFETCH(QString, name);
        QFETCH(QColor, background);
        auto* count = window->findChild<QLabel*>(name);
        count->setText(QStringLiteral("8"));
        QPixmap shown(count->size());
        shown.fill(background);
        count->render(&shown, {}, {}, QWidget::DrawChildren);
        const QImage image = shown.toImage();
        // The halo contrasts with the digits by 3:1 at least, and the background touches
        // them only where it contrasts as much by itself.
        const QColor ink = count->palette().color(QPalette::WindowText);
        auto* outlined = qobject_cast<OutlinedLabel*>(count);
        QVERIFY(outlined);
        const QColor halo = outlined->haloColour();
        QVERIFY(contrast(halo, ink) >= 3.0);
        const bool backgroundContrasts = contrast(background, ink) >= 3.0;
        const QRect inside = count->contentsRect().adjusted(2, 2, -2, -2); // off the border
        int inked = 0, ringed = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                ringed += image.pixelColor(x, y) == halo;
                if (image.pixelColor(x, y) != ink || ink == background)
                    continue;
                ++inked;
                for (const QPoint step :
                     {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint near = QPoint(x, y) + step;
                    QVERIFY2(backgroundContrasts || image.pixelColor(near) != background,
                             qPrintable(QStringLiteral("bare background at %1,%2")
                                            .arg(near.x())
                                            .arg(near.y())));
                }
            }
        }
        QVERIFY(ringed > 20);
        QVERIFY(inked > 20 || ink == background);
    }

    // Each button's face is flat in its own colour, enabled, pressed or disabled: only the
    // pictures change.
    void buttonFacesAreFlat_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QColor>("face");
        for (const auto& [name, face] : {std::pair{"nextButton", QColor(0x00c0c0)},
                                         std::pair{"exitButton", QColor(0xc000c0)}}) {
            QTest::addRow("%s normal", name) << QString::fromLatin1(name) << true << false << face;
            QTest::addRow("%s pressed", name) << QString::fromLatin1(name) << true << true << face;
            QTest::addRow("%s disabled", name)
                << QString::fromLatin1(name) << false << false << face;
        }
    }
    void buttonFacesAreFlat() {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(bool, down);
        QFETCH(QColor, face);
        auto* button = window->findChild<QPushButton*>(name);
        const bool wasEnabled = button->isEnabled();
        button->setEnabled(enabled);
        button->setDown(down);
        const QImage image = button->grab().toImage();
        button->setDown(false);
        button->setEnabled(wasEnabled);
        const int w = image.width(), h = image.height();
        for (const QPoint at :
             {QPoint(6, 6), QPoint(w - 7, 6), QPoint(6, h / 2), QPoint(w - 7, h - 7)})
            QCOMPARE(image.pixelColor(at), face);
    }

    // The icon pointer, a square within a square, over the next-question button and the two
    // message lines; the window's own pointer elsewhere.
    void pointers() {
        const QCursor icon = window->findChild<QWidget*>(QStringLiteral("nextButton"))->cursor();
        QCOMPARE(icon.shape(), Qt::BitmapCursor);
        QCOMPARE(icon.hotSpot(), QPoint(16, 16));
        const QImage picture = icon.pixmap().toImage();
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::black));
        for (const char* name : {"message", "spareMessage"}) {
            const QCursor same = window->findChild<QWidget*>(QString::fromLatin1(name))->cursor();
            QCOMPARE(same.shape(), Qt::BitmapCursor);
            QCOMPARE(same.pixmap().toImage(), picture);
        }
        QVERIFY(window->surface()->cursor().pixmap().toImage() != picture);
        for (const char* name : {"exitButton", "rightCount", "clock"})
            QVERIFY(!window->findChild<QWidget*>(QString::fromLatin1(name))
                         ->testAttribute(Qt::WA_SetCursor));
    }

    void windowAndMenus() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Giochiamo con la quinzetta del 5"));
        QVERIFY(!window->windowIcon().isNull());
        QCOMPARE(window->surface()->cursor().shape(), Qt::BitmapCursor);
        const QList<QAction*> entries = window->menuBar()->actions();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0]->objectName(), QStringLiteral("aboutMenu"));
        QCOMPARE(entries[0]->menu()->actions().size(), 1);
        QCOMPARE(entries[0]->menu()->actions()[0]->objectName(), QStringLiteral("aboutEntry"));
        QCOMPARE(entries[1]->objectName(), QStringLiteral("licenceEntry"));
        QCOMPARE(entries[2]->objectName(), QStringLiteral("contactEntry"));
        QCOMPARE(entries[3]->objectName(), QStringLiteral("restartEntry"));
        QCOMPARE(entries[3]->text(), QStringLiteral("nuovo"));
    }

private:
    quinzetta::testing::FakeWorld world;
    std::unique_ptr<Tavola> window;
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
