// SPDX-License-Identifier: MIT
// The window's controls, each checked against the row that describes it.
#include "fakes.h"
#include "window/artwork.h"
#include "window/contrast.h"
#include "window/outlinedlabel.h"
#include "window/picturebutton.h"
#include "window/surface.h"
#include "window/tavola.h"

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <variant>

using namespace quinzetta;

namespace {

// Every control as the window shows it: place and size in pixels (the design's twips / 15),
// initial text, text and background colours, font (the Liberation faces that stand in for
// MS Sans Serif, Arial and Times New Roman), and whether it has a border, is centred and sizes
// itself to its text.
constexpr QRgb kSystem = 1;      // the platform's default
// QColor(QRgb) ignores the alpha byte, so the table writes plain values such as 0x0000ff and still
// gets opaque colours. The three markers share those columns; controls() tests for them before it
// builds a QColor, so no row may use 1, 2 or 3 as a real colour.
constexpr QRgb kTransparent = 2; // a label without a background
constexpr QRgb kNone = 3;        // a picture: no text colour, no background
constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
// Bits to be joined with |. The first two are compared in both directions for labels with text, so
// a border that a row doesn't list fails as surely as a missing one; kAutoSize instead changes
// which size controls() expects.
enum Flag { kBorder = 1, kCentred = 2, kAutoSize = 4 };
// An empty {} leaves family null, and controls() then skips every font check for that row, size
// and weight included.
struct Font {
    const char* family = nullptr; // the platform's default, or none
    double points = 0;
    bool bold = false;
    bool italic = false;
};
// A control, as the window keeps it.
using Member =
    std::variant<QLabel * Controls::*, QLineEdit * Controls::*, QPushButton * Controls::*>;
// Turns a row's member pointer into the widget of one particular window, so the constant table can
// exist before any window does.
QWidget* controlOf(const Controls& controls, Member member) {
    // The lambda names QWidget* as its result because std::visit needs one return type for all
    // alternatives, while the three pointers have three types.
    return std::visit([&controls](auto control) -> QWidget* { return controls.*control; }, member);
}
// What controls() expects of one control. The place in pixels holds for every row, but its width
// and height count only without kAutoSize.
struct Row {
    const char* name; // its object name
    Member control;
    QRect pixels;
    const char* text;
    QRgb foreground;
    QRgb background;
    Font font;
    int flags;
};
// The state right after the window is built, before a test has changed a text. controls_data()
// sends the index of a row and controls() looks the row up here again, so the order of the rows is
// free.
const Row kRows[] = {
    {"answerBox",
     &Controls::answerBox,
     {544, 0, 185, 80},
     "",
     0x0000ff,
     0xffff80,
     {kSans, 48, true, false},
     0},
    {"nextButton",
     &Controls::nextButton,
     {280, 352, 121, 73},
     "&Nuovo calcolo",
     kSystem,
     0x00c0c0,
     {kSans, 8.25, true, false},
     0},
    {"exitButton",
     &Controls::exitButton,
     {512, 352, 137, 73},
     "E&xit",
     kSystem,
     0xc000c0,
     {kSans, 8.25, true, false},
     0},
    {"hiddenButton",
     &Controls::hiddenButton,
     {312, 376, 57, 41},
     "Command1",
     kSystem,
     kSystem,
     {},
     0},
    {"recordScore",
     &Controls::recordScore,
     {640, 504, 18, 37},
     "0",
     0xffff00,
     kTransparent,
     {kSans, 24, false, false},
     kAutoSize},
    {"withPoints",
     &Controls::withPoints,
     {488, 504, 131, 37},
     "con punti",
     0xffff00,
     kTransparent,
     {kSans, 24, false, false},
     kAutoSize},
    {"recordHolder",
     &Controls::recordHolder,
     {216, 504, 85, 37},
     "nome",
     0xffff00,
     kTransparent,
     {kSans, 24, true, false},
     kAutoSize},
    {"recordIntro",
     &Controls::recordIntro,
     {8, 504, 185, 41},
     "Il record  è di ",
     0xffff00,
     kTransparent,
     {kSans, 24, false, false},
     0},
    {"playerName",
     &Controls::playerName,
     {8, 432, 11, 28},
     "",
     0x00ffff,
     kTransparent,
     {kSans, 13.5, true, false},
     kBorder | kAutoSize},
    {"challenger",
     &Controls::challenger,
     {32, 368, 95, 28},
     "Sfidante",
     0x00ffff,
     kTransparent,
     {kSans, 13.5, false, false},
     kBorder | kCentred | kAutoSize},
    {"spareMessage",
     &Controls::spareMessage,
     {136, 144, 441, 41},
     "",
     0xff0000,
     kTransparent,
     {kSans, 24, true, true},
     kCentred},
    {"clock",
     &Controls::clock,
     {0, 152, 105, 33},
     "00.00.00",
     0xffff00,
     kTransparent,
     {kSans, 12, true, false},
     kBorder},
    {"clockHeading",
     &Controls::clockHeading,
     {0, 88, 105, 25},
     "Tempo restante",
     0xffff00,
     kTransparent,
     {kSans, 9.75, false, false},
     0},
    {"totalHeading",
     &Controls::totalHeading,
     {496, 224, 156, 33},
     "Risposte totali",
     0x0000ff,
     kTransparent,
     {kSans, 18, false, false},
     kBorder | kAutoSize},
    {"wrongHeading",
     &Controls::wrongHeading,
     {256, 224, 168, 33},
     "Risposte errate",
     0xff0000,
     kTransparent,
     {kSans, 18, false, false},
     kBorder | kAutoSize},
    {"totalCount",
     &Controls::totalCount,
     {554, 272, 37, 59},
     "0",
     0x0000ff,
     kTransparent,
     {kSerif, 36, true, false},
     kBorder | kCentred | kAutoSize},
    {"wrongCount",
     &Controls::wrongCount,
     {322, 272, 36, 59},
     "0",
     0xff0000,
     kTransparent,
     {kSerif, 36, true, false},
     kBorder | kCentred | kAutoSize},
    {"stopwatch", &Controls::stopwatch, {32, 112, 32, 32}, "", kNone, kNone, {}, 0},
    {"secondFactor",
     &Controls::secondFactor,
     {277, 0, 23, 79},
     "",
     0x0000ff,
     0xffff00,
     {kSans, 48, true, false},
     kBorder | kCentred | kAutoSize},
    {"equalsSign",
     &Controls::equalsSign,
     {392, 0, 41, 65},
     "=",
     0xffff00,
     kTransparent,
     {kSans, 48, true, false},
     kCentred},
    {"timesSign",
     &Controls::timesSign,
     {160, 0, 41, 65},
     "X",
     0xffff00,
     kTransparent,
     {kSans, 48, false, false},
     kCentred},
    {"firstFactor",
     &Controls::firstFactor,
     {56, 0, 23, 79},
     "",
     0x0000ff,
     0xffff00,
     {kSans, 48, true, false},
     kBorder | kCentred | kAutoSize},
    {"rightCount",
     &Controls::rightCount,
     {72, 272, 37, 59},
     "0",
     kSystem,
     kTransparent,
     {kSerif, 36, true, false},
     kBorder | kCentred | kAutoSize},
    {"message",
     &Controls::message,
     {112, 136, 441, 41},
     "",
     0xff0000,
     kTransparent,
     {kSans, 24, true, true},
     kCentred},
    {"rightHeading",
     &Controls::rightHeading,
     {16, 224, 171, 33},
     "Risposte esatte",
     0x00c000,
     kTransparent,
     {kSans, 18, false, false},
     kBorder | kCentred | kAutoSize},
};

// Every text drawn on the gradient, with a text to show where it starts empty.
struct Text {
    // Also the first part of the test's row name, as in "clock on shade 3".
    const char* name;
    QLabel* Controls::*label;
    // Null keeps the text the label already has, such as the "X" of timesSign.
    const char* shown = nullptr;
};
// Seventeen labels, each tried on black and on fifteen shades: 17 × 16 = 272 rows in
// textsStandOut().
const Text kTexts[] = {
    {"rightCount", &Controls::rightCount, "38"},
    {"wrongCount", &Controls::wrongCount, "8"},
    {"totalCount", &Controls::totalCount, "46"},
    {"message", &Controls::message, "Esatto! Ugo sei forte!"},
    {"rightHeading", &Controls::rightHeading},
    {"wrongHeading", &Controls::wrongHeading},
    {"totalHeading", &Controls::totalHeading},
    {"clockHeading", &Controls::clockHeading},
    {"clock", &Controls::clock, "00:04:59"},
    {"timesSign", &Controls::timesSign},
    {"equalsSign", &Controls::equalsSign},
    {"challenger", &Controls::challenger},
    {"playerName", &Controls::playerName, "Ugo"},
    {"recordIntro", &Controls::recordIntro},
    {"recordHolder", &Controls::recordHolder, "Ada"},
    {"withPoints", &Controls::withPoints},
    {"recordScore", &Controls::recordScore, "12"},
};

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The window's pictures drawn ahead, as the game draws them while its dialogs wait.
        Artwork::drawAhead([] { return Tavola::fixedArtwork(1.0); });
        Artwork::drawAhead([] { return declaredButtonPictures(1.0); });
        Artwork::settle();
        const int drawnWhenAsked = Artwork::drawnWhenAsked();
        window = std::make_unique<Tavola>(world.game);
        window->resize(792, 554 + window->menuBar()->sizeHint().height());
        window->ensurePolished();     // as just before it is first shown
        window->layout()->activate(); // the surface takes its size below the menu bar
        // Its pointers, stopwatch and buttons' pictures were all ready.
        QCOMPARE(Artwork::drawnWhenAsked(), drawnWhenAsked);
    }

    // One test row per control, named after it, so a failure tells which control is wrong.
    void controls_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kRows)); ++i)
            QTest::newRow(kRows[i].name) << i;
    }
    // One function serves buttons, the line edit and labels: it finds out which kind it has and
    // then picks the matching text, palette role and extra checks. A failing check returns at
    // once, so a control reports its first difference only.
    void controls() {
        QFETCH(int, row);
        const Row& expected = kRows[row];
        QWidget* widget = controlOf(window->controls(), expected.control);
        QVERIFY(widget);
        QCOMPARE(widget->objectName(), QString::fromLatin1(expected.name));
        // Places in the table are relative to the surface, so the comparison of positions means
        // something only if the surface is the direct parent.
        QCOMPARE(widget->parentWidget(), window->surface());

        // The place is exact even for labels that size themselves. For the size, answerBox must be
        // 185 by 80, whereas the 131 by 37 of withPoints is not compared, since the width of a
        // text varies with the font rendering.
        QCOMPARE(widget->pos(), expected.pixels.topLeft());
        if (expected.flags & kAutoSize) // sized to its text, as whenever its text changes
            QCOMPARE(widget->size(), widget->sizeHint());
        else
            QCOMPARE(widget->size(), expected.pixels.size());

        // Exactly one of the three is set, because the variant allows just these three classes.
        // The choices below rely on it when they use label or the line edit as the last case
        // without another test.
        auto* button = qobject_cast<QPushButton*>(widget);
        auto* box = qobject_cast<QLineEdit*>(widget);
        auto* label = qobject_cast<QLabel*>(widget);
        // True for stopwatch alone. Its empty text is still compared, but colours, frame and
        // alignment are not.
        const bool picture = expected.foreground == kNone;
        QCOMPARE(button ? button->text()
                 : box  ? box->text()
                        : label->text(),
                 QString::fromUtf8(expected.text));

        // A fresh widget of the same class tells what kSystem means, since a style may give each
        // class its own palette. The palette is copied, so it outlives the temporary widget.
        const QPalette standard = button  ? QPushButton().palette()
                                  : label ? QLabel().palette()
                                          : QLineEdit().palette();
        // Each class draws its text with a different palette role; asking a button for WindowText
        // would give a colour it doesn't draw with.
        const auto textRole = button  ? QPalette::ButtonText
                              : label ? QPalette::WindowText
                                      : QPalette::Text;
        const auto backRole = button ? QPalette::Button : label ? QPalette::Window : QPalette::Base;
        // The Active group is named because nextButton starts disabled, and the current group
        // would then give its greyed colours.
        const QColor text = widget->palette().color(QPalette::Active, textRole);
        const QColor back = widget->palette().color(QPalette::Active, backRole);
        if (expected.foreground == kSystem)
            QCOMPARE(text, standard.color(QPalette::Active, textRole));
        else if (!picture)
            QCOMPARE(text, QColor(expected.foreground));
        // With autoFillBackground off, a label leaves the gradient behind it visible; the colour
        // in its palette then has no effect and isn't compared.
        if (expected.background == kTransparent) {
            QVERIFY(!widget->autoFillBackground());
        } else if (expected.background == kSystem) {
            // Used by hiddenButton, which keeps the platform's face.
            QCOMPARE(back, standard.color(QPalette::Active, backRole));
        } else if (!picture) {
            QCOMPARE(back, QColor(expected.background));
            // A palette colour alone doesn't fill a label, so secondFactor and firstFactor need
            // the flag as well. Buttons and line edits paint their own background.
            if (label)
                QVERIFY(widget->autoFillBackground());
        }

        // Skips hiddenButton and stopwatch, whose rows name no font.
        if (expected.font.family) {
            QCOMPARE(widget->font().family(), QString::fromLatin1(expected.font.family));
            // pointSizeF() keeps fractions such as 8.25 and 13.5, which pointSize() would round
            // away.
            QCOMPARE(widget->font().pointSizeF(), expected.font.points);
            QCOMPARE(widget->font().weight(), expected.font.bold ? QFont::Bold : QFont::Normal);
            QCOMPARE(widget->font().italic(), expected.font.italic);
        }

        // Frame, alignment and text format are properties of labels with text.
        if (label && !picture) {
            QCOMPARE(label->frameShape() == QFrame::Box, bool(expected.flags & kBorder));
            // Only the horizontal bit is looked at; the vertical alignment is left open.
            QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), bool(expected.flags & kCentred));
            // With QLabel's automatic format, a text containing tags would be drawn as rich text
            // instead of as written.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
    }

    // Checks how the keyboard travels from exit to next, answer and the hidden button, and the
    // starting state of the controls it passes.
    void keyboardOrderAndButtons() {
        const Controls& controls = window->controls();
        QPushButton* exit = controls.exitButton;
        QPushButton* next = controls.nextButton;
        QLineEdit* answer = controls.answerBox;
        QPushButton* hidden = controls.hiddenButton;
        // The focus chain also holds widgets that take no focus, so these comparisons ask for
        // direct neighbours: even a label in between would fail them.
        QCOMPARE(exit->nextInFocusChain(), next);
        QCOMPARE(next->nextInFocusChain(), answer);
        QCOMPARE(answer->nextInFocusChain(), hidden);
        // Holds here because the tests before this one leave the button alone;
        // buttonFacesAreFlat() enables it for a moment and puts it back.
        QVERIFY(!next->isEnabled());
        QCOMPARE(answer->maxLength(), 4);
        // The mask drops the vertical bits, which would otherwise make the comparison fail.
        QCOMPARE(answer->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        // The hidden button lies wholly inside the next-question button and beneath it.
        QVERIFY(next->geometry().contains(hidden->geometry()));
        // Siblings are painted in the order of this list, so the earlier child lies beneath the
        // later one. Raising or creating the two in another order would bring the hidden button
        // into view.
        const QObjectList order = window->surface()->children();
        QVERIFY(order.indexOf(hidden) < order.indexOf(next));
        // Being covered stops the mouse but not the Tab key, so the hidden button stays reachable
        // from the keyboard.
        QVERIFY(hidden->focusPolicy() & Qt::TabFocus);
    }

    // The comparisons are exact, double and trailing spaces included, so tidying one of these
    // texts in the window breaks the test.
    void toolTipsAndAccessibility() {
        const Controls& controls = window->controls();
        const std::pair<QWidget*, const char*> tips[] = {
            {controls.answerBox, "Inserisci il risultato e  premi il tasto  Invio"},
            {controls.nextButton, "Go"},
            {controls.exitButton, "Ti prego resta ancora, forse riuscirai a farmi uscire "},
            {controls.stopwatch, "Clicca sotto di me per impostare il Timer"},
            {controls.rightCount, "Questo è il tuo punteggio. Forza con il  record"},
        };
        // fromUtf8 is needed for the accented letter in the tip of rightCount.
        for (const auto& [control, tip] : tips)
            QCOMPARE(control->toolTip(), QString::fromUtf8(tip));
        QCOMPARE(controls.answerBox->accessibleName(), QStringLiteral("Risposta"));
        // Labels keep their text as the name a screen reader says.
        QVERIFY(controls.rightCount->accessibleName().isEmpty());
        // The label's own name is just a number such as "0", so the description repeats the
        // heading that explains it on screen, here the text of rightHeading.
        QCOMPARE(controls.rightCount->accessibleDescription(), QStringLiteral("Risposte esatte"));
        QCOMPARE(controls.clock->accessibleDescription(), QStringLiteral("Tempo restante"));
        // The hidden button says what it is instead of its caption, which nobody sees.
        QPushButton* hidden = controls.hiddenButton;
        QCOMPARE(hidden->accessibleName(), QStringLiteral("Pulsante senza funzione"));
        // Only this part of the description is fixed; the words around it may change.
        QVERIFY(hidden->accessibleDescription().contains(QStringLiteral("Non fa niente")));
    }

    // A screen reader's review of the window reads the record line as it is written: the
    // record's files end their lines, which makes its labels a line taller than their text, so
    // a reader is given where the text shows, all four at one height.
    void recordLineReadsAsOneLine() {
        Tavola shown(world.game); // a reader is given the place of what is on screen
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        const Controls& controls = shown.controls();
        QLabel* line[] = {controls.recordIntro, controls.recordHolder, controls.withPoints,
                          controls.recordScore};
        controls.recordScore->setText(QStringLiteral("12\r\n"));
        controls.recordHolder->setText(QStringLiteral("Sara\r\n"));
        for (QLabel* label : {controls.recordScore, controls.recordHolder})
            label->resize(label->sizeHint());
        QVERIFY(controls.recordScore->height() > controls.withPoints->height());
        const QRect intro = QAccessible::queryAccessibleInterface(line[0])->rect();
        int left = -1;
        for (QLabel* label : line) {
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
            QCOMPARE(read->text(QAccessible::Name), label->text());
            QCOMPARE(read->role(), QAccessible::StaticText);
            const QRect place = read->rect();
            QCOMPARE(place.topLeft(), label->mapToGlobal(QPoint(0, 0)));
            QVERIFY2(std::abs(place.center().y() - intro.center().y()) <= 5,
                     qPrintable(label->objectName()));
            QVERIFY(place.left() > left);
            left = place.left();
        }
    }

    // Every text drawn on the gradient keeps its colour and stands out by a halo from every
    // shade behind it, and from black: the halo contrasts with the glyphs by 3:1 at least for
    // large text (18 points, or 14 bold) and 4.5:1 for the rest, and the background touches
    // a glyph only where it contrasts as much by itself.
    void textsStandOut_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("shade"); // -1: black, after a wrong answer
        // Black comes first as -1, then shades 0 to 14.
        for (int which = 0; which < int(std::size(kTexts)); ++which) {
            for (int shade = -1; shade < 15; ++shade) {
                if (shade < 0)
                    QTest::addRow("%s on black", kTexts[which].name) << which << shade;
                else
                    QTest::addRow("%s on shade %d", kTexts[which].name, shade) << which << shade;
            }
        }
    }
    // Takes two pictures of the same area, without and with the label, and compares them pixel by
    // pixel: a pixel in the ink's colour that wasn't so before belongs to a glyph, and its
    // neighbours must be covered or contrast enough.
    void textsStandOut() {
        QFETCH(int, which);
        QFETCH(int, shade);
        const Text& text = kTexts[which];
        QLabel* label = window->controls().*text.label;
        if (text.shown) {
            label->setText(QString::fromUtf8(text.shown));
            // A label listed in autoSized is fitted to the new text, so that "38" isn't cut off at
            // the width of "0".
            if (window->controls().autoSized.contains(label))
                label->resize(label->sizeHint());
        }
        // A plain QLabel draws no halo.
        QVERIFY(qobject_cast<OutlinedLabel*>(label));
        Surface* surface = window->surface();
        if (shade < 0)
            surface->setBackground(Qt::black);
        else
            surface->paintGradient(shade);
        // Around the label, so that a halo cut off at its edge shows too.
        const QRect around = label->geometry().adjusted(-3, -3, 3, 3) & surface->rect();
        // The area was clipped to the surface: timesSign starts at y = 0, so its area starts there
        // too, not at -3, and is 68 pixels high instead of 71. The label is shown again at once,
        // as the second picture and later rows need it visible.
        label->hide();
        const QImage bare = surface->grab(around).toImage();
        label->show();
        const QImage shown = surface->grab(around).toImage();
        // Equal sizes mean one image pixel per layout pixel. On a display scaled by two the
        // picture would be twice as large and the coordinates below would miss the glyphs.
        QCOMPARE(shown.size(), around.size());

        const QFont font = label->font();
        // At 13.5 points playerName is bold but still below 14, so it needs 4.5; rightHeading has
        // 18 points and needs 3.
        const bool large = font.pointSizeF() >= 18 || (font.bold() && font.pointSizeF() >= 14);
        const double needed = large ? 3.0 : 4.5;
        const QColor ink = label->palette().color(QPalette::WindowText);
        const QColor halo = haloFor(ink);
        // Checks the choice of halo colour first; the loop then checks that this colour is really
        // drawn where it is needed.
        QVERIFY(contrastRatio(halo, ink) >= needed);
        // A border is drawn in the text's colour, without a halo: only the text is looked at.
        QRect looked(QPoint(0, 0), around.size());
        // Two pixels inside the frame, moved from the label's coordinates to the picture's. The
        // shift is usually (3, 3), but clock lies at x = 0, where the area is clipped, and gets
        // (0, 3).
        if (label->frameShape() == QFrame::Box)
            looked = label->contentsRect()
                         .adjusted(2, 2, -2, -2)
                         .translated(label->pos() - around.topLeft());
        // Count glyph and halo pixels, so that the test can't pass on a picture in which it found
        // nothing to check.
        int inked = 0, ringed = 0;
        for (int y = looked.top(); y <= looked.bottom(); ++y) {
            for (int x = looked.left(); x <= looked.right(); ++x) {
                // Exact equality: the blended pixels on smoothed edges match neither colour and
                // are not counted.
                ringed += shown.pixelColor(x, y) == halo;
                // A glyph's own pixel; where the background is the ink's colour (black counts
                // on black), the halo alone draws the glyph.
                if (shown.pixelColor(x, y) != ink || bare.pixelColor(x, y) == ink)
                    continue;
                ++inked;
                // Only the four direct neighbours are looked at, not the diagonal ones.
                for (const QPoint step :
                     {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint near = QPoint(x, y) + step;
                    if (!shown.rect().contains(near))
                        continue;
                    const QColor behind = bare.pixelColor(near);
                    // A neighbour that differs from the bare picture is covered by the halo or by
                    // part of the glyph. One that is unchanged passes only if the background
                    // itself contrasts enough with the ink.
                    QVERIFY2(shown.pixelColor(near) != behind ||
                                 contrastRatio(behind, ink) >= needed,
                             qPrintable(QStringLiteral("bare background at %1,%2")
                                            .arg(near.x())
                                            .arg(near.y())));
                }
            }
        }
        QVERIFY(ringed > 20);
        // Black ink on black leaves no glyph pixel to count, which is the one exception.
        QVERIFY(inked > 5 || (shade < 0 && ink == QColor(Qt::black)));
    }

    // A name with a tab in it (a hand-edited record file) draws one text: the halo lies around
    // the glyphs themselves, tabs expanded as the text's are.
    void haloFollowsTabs() {
        QLabel* label = window->controls().recordHolder;
        label->setText(QStringLiteral("Ugo\tBea\tLia"));
        label->resize(label->sizeHint());
        window->surface()->paintGradient(7);
        const QImage shown = label->grab().toImage();
        const QColor ink = label->palette().color(QPalette::WindowText);
        const QColor halo = haloFor(ink);
        const auto inkNear = [&](int x, int y) {
            constexpr int reach = OutlinedLabel::kHaloWidth + 1;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const QPoint near(x + dx, y + dy);
                    if (shown.rect().contains(near) && shown.pixelColor(near) == ink)
                        return true;
                }
            }
            return false;
        };
        int ringed = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixelColor(x, y) != halo)
                    continue;
                ++ringed;
                QVERIFY2(inkNear(x, y),
                         qPrintable(QStringLiteral("halo alone at %1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(ringed > 20);
    }

    // Each button's face is flat in its own colour, enabled, pressed or disabled: only the
    // pictures change.
    void buttonFacesAreFlat_data() {
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QColor>("face");
        // Two buttons in three states make six rows. The pressed state is tried only while
        // enabled.
        for (const auto& [next, face] :
             {std::pair{true, QColor(0x00c0c0)}, std::pair{false, QColor(0xc000c0)}}) {
            const char* name = next ? "nextButton" : "exitButton";
            QTest::addRow("%s normal", name) << next << true << false << face;
            QTest::addRow("%s pressed", name) << next << true << true << face;
            QTest::addRow("%s disabled", name) << next << false << false << face;
        }
    }
    // Puts a button in the wanted state, takes its picture and samples the face near the edges.
    void buttonFacesAreFlat() {
        QFETCH(bool, next);
        QFETCH(bool, enabled);
        QFETCH(bool, down);
        QFETCH(QColor, face);
        QPushButton* button = next ? window->controls().nextButton : window->controls().exitButton;
        // The window is shared and nextButton normally disabled, so the state is saved here and
        // restored before the first comparison: a failing one returns at once and would leave the
        // button changed for later tests.
        const bool wasEnabled = button->isEnabled();
        button->setEnabled(enabled);
        button->setDown(down);
        const QImage image = button->grab().toImage();
        button->setDown(false);
        button->setEnabled(wasEnabled);
        // For nextButton, 121 by 73, the points are (6, 6), (114, 6), (6, 36) and (114, 66).
        const int w = image.width(), h = image.height();
        for (const QPoint at :
             {QPoint(6, 6), QPoint(w - 7, 6), QPoint(6, h / 2), QPoint(w - 7, h - 7)})
            QCOMPARE(image.pixelColor(at), face);
    }

    // The icon pointer, a square within a square, over the next-question button and the two
    // message lines; the window's own pointer elsewhere.
    void pointers() {
        const Controls& controls = window->controls();
        const QCursor icon = controls.nextButton->cursor();
        QCOMPARE(icon.shape(), Qt::BitmapCursor);
        QCOMPARE(icon.hotSpot(), QPoint(16, 16));
        const QImage picture = icon.pixmap().toImage();
        // The middle is worked out from the picture's size, so the drawing may change size as long
        // as its centre stays black.
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::black));
        for (QWidget* message : {controls.message, controls.spareMessage}) {
            const QCursor same = message->cursor();
            QCOMPARE(same.shape(), Qt::BitmapCursor);
            // Images compare by their pixels, so two cursors built separately with the same
            // drawing pass.
            QCOMPARE(same.pixmap().toImage(), picture);
        }
        QVERIFY(window->surface()->cursor().pixmap().toImage() != picture);
        // Without this attribute a widget has no cursor of its own and shows its parent's, here
        // the surface's. The list names its type because the pointers are of different classes.
        for (QWidget* other : std::initializer_list<QWidget*>{controls.exitButton,
                                                              controls.rightCount, controls.clock})
            QVERIFY(!other->testAttribute(Qt::WA_SetCursor));
    }

    // The artwork is drawn for the screen's own scale, as crisp at 125 % … 200 % as at 100 %:
    // never a 100 % picture scaled up.
    void picturesForTheScreen_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<qreal>("ratio");
        for (const char* picture : {":/assets/cronometro.svg", ":/assets/faccina.svg"})
            for (const qreal ratio : {1.25, 1.5, 1.75, 2.0})
                QTest::addRow("%s at %d %%", picture, int(ratio * 100))
                    << QString::fromLatin1(picture) << ratio;
    }
    void picturesForTheScreen() {
        QFETCH(QString, picture);
        QFETCH(qreal, ratio);
        const QSize size(32, 32);
        const QPixmap drawn = Artwork::picture({picture, size, ratio});
        QCOMPARE(drawn.devicePixelRatio(), ratio);
        QCOMPARE(drawn.size(), size * ratio);
        // Drawn ahead or when asked, it is what Qt's SVG icon engine draws.
        const auto pixels = [](const QPixmap& pixmap) {
            return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        };
        QCOMPARE(pixels(drawn), pixels(QIcon(picture).pixmap(size, ratio)));
        Artwork::drawAhead([&] { return std::vector<ArtworkPicture>{{picture, size, ratio}}; });
        const int drawnWhenAsked = Artwork::drawnWhenAsked();
        const QPixmap ahead = Artwork::picture({picture, size, ratio});
        QCOMPARE(Artwork::drawnWhenAsked(), drawnWhenAsked);
        QCOMPARE(ahead.devicePixelRatio(), ratio);
        QCOMPARE(pixels(ahead), pixels(drawn));
        const QImage scaledUp =
            Artwork::picture({picture, size, 1.0})
                .toImage()
                .scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(drawn.toImage().convertToFormat(QImage::Format_ARGB32) != scaledUp);
    }

    void windowAndMenus() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Giochiamo con la quinzetta del 5"));
        // The icon comes once the window is first active, drawn off the way to its showing.
        QVERIFY(window->windowIcon().isNull());
        const int drawnWhenAsked = Artwork::drawnWhenAsked();
        QApplication::setActiveWindow(window.get());
        QVERIFY(!window->windowIcon().isNull());
        // The icon was ready at each size the desktop is given, and the buttons' pictures in
        // every state.
        for (const int side : {16, 32, 64, 128})
            QCOMPARE(window->windowIcon().pixmap(QSize(side, side)).size(), QSize(side, side));
        QCOMPARE(Artwork::drawnWhenAsked(), drawnWhenAsked);
        for (const bool enabled : {true, false})
            for (const bool down : {false, true}) {
                for (QPushButton* button :
                     {window->controls().nextButton, window->controls().exitButton}) {
                    const bool wasEnabled = button->isEnabled();
                    button->setEnabled(enabled);
                    button->setDown(down);
                    button->grab();
                    button->setDown(false);
                    button->setEnabled(wasEnabled);
                }
            }
        QCOMPARE(Artwork::drawnWhenAsked(), drawnWhenAsked);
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
    // Declared before the window so that it is destroyed after it: the window is built on
    // world.game.
    quinzetta::testing::FakeWorld world;
    std::unique_ptr<Tavola> window;
};

// Widgets need an application object, which this macro creates before it runs the tests.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
