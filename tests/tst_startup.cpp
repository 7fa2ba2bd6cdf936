// SPDX-License-Identifier: MIT
// Start-up with scripted dialogs, and what the window does when minimized or closed.
#include "fakes.h"
#include "game/texts.h"
#include "runtime/qtdialogs.h"
#include "startup/program.h"
#include "window/launcher.h"
#include "window/picturebutton.h"
#include "window/surface.h"
#include "window/tavola.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace quinzetta;
using quinzetta::testing::FakeWorld;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void greetsByName_data() {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("typed") << true << "Nicolò";
        QTest::newRow("cancelled") << false << "";
        QTest::newRow("markup") << true << "<b>Ugo</b>";
        QTest::newRow("image markup") << true << "<img src=x>";
        QTest::newRow("emoji") << true << QString::fromUtf8("Zoë 🦊");
    }
    void greetsByName() {
        QFETCH(bool, typed);
        QFETCH(QString, name);
        FakeWorld world;
        if (typed)
            world.dialogs.texts = {name};
        Tavola window(world.game);
        world.game.start();

        QCOMPARE(world.dialogs.asked, QStringList{QStringLiteral("Come ti chiami?")});
        QCOMPARE(world.dialogs.messages.size(), size_t(1));
        QCOMPARE(world.dialogs.messages[0].text,
                 u' ' + name + QStringLiteral(" vediamo se sei un vero campione  "));
        QVERIFY(!world.dialogs.messages[0].question);
        QVERIFY(world.dialogs.messages[0].caption.isEmpty());
        QCOMPARE(world.game.state().playerName, name);
        auto* player = window.controls().playerName;
        QCOMPARE(player->text(), name);
        QCOMPARE(player->textFormat(), Qt::PlainText);
        QCOMPARE(world.game.state().rightCount, std::int16_t(0));
        // The clock is set and running once start-up is done.
        QCOMPARE(window.controls().clock->text(), QStringLiteral("00:05:00"));
        QVERIFY(world.game.clockTicking());
        QCOMPARE(world.game.state().secondsBudget, std::int16_t(900));
        QCOMPARE(world.ending.ended, 0);
    }

    // The un-maximized window shows the whole design: the client area, below the menu bar.
    void restoredWindowHasTheDesignClientArea() {
        FakeWorld world;
        Tavola window(world.game);
        world.game.start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.surface()->size(), QSize(792, 554));
        QCOMPARE(window.surface()->y(), window.menuBar()->height());
    }

    // Every dialog is wide enough for its caption; the typed line takes at most 255
    // characters. Each returns at once and answers once it is closed, with the event loop
    // running meanwhile; Escape answers OK, No and the empty text.
    void dialogsShowTheirCaptionWhole() {
        QtDialogs dialogs;
        QList<int> widths;
        int maxLength = -1;
        const QString caption = QStringLiteral("Data 22/12/26 e ancora un po' di titolo");
        const auto closeOpenDialog = [&] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            QWidget* dialog = QApplication::activeModalWidget();
            QCOMPARE(dialog->windowModality(), Qt::ApplicationModal); // no window yet
            widths << dialog->width();
            if (auto* line = dialog->findChild<QLineEdit*>())
                maxLength = line->maxLength();
            QTest::keyClick(dialog, Qt::Key_Escape);
        };
        QStringList answers;
        dialogs.inform(QStringLiteral("Ciao"), caption, [&] { answers << QStringLiteral("OK"); });
        QVERIFY(answers.isEmpty());
        closeOpenDialog();
        dialogs.askYesNo(QStringLiteral("Ancora?"), caption, [&](bool yes) {
            answers << (yes ? QStringLiteral("Sì") : QStringLiteral("No"));
        });
        closeOpenDialog();
        dialogs.askText(QStringLiteral("Come ti chiami?"),
                        [&](const QString& text) { answers << u'[' + text + u']'; });
        closeOpenDialog();
        QCOMPARE(answers,
                 (QStringList{QStringLiteral("OK"), QStringLiteral("No"), QStringLiteral("[]")}));
        QCOMPARE(widths.size(), 3);
        QFont bold = QApplication::font();
        bold.setBold(true);
        QVERIFY(widths[0] > QFontMetrics(bold).horizontalAdvance(caption) + 100);
        QVERIFY(widths[2] > QFontMetrics(bold).horizontalAdvance(texts::kProgramTitle) + 100);
        QCOMPARE(maxLength, 255);
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); // each went once answered
    }

    void nameLabelGrowsWithTheName() {
        FakeWorld world;
        world.dialogs.texts = {QStringLiteral("Massimiliano")};
        Tavola window(world.game);
        world.game.start();
        auto* player = window.controls().playerName;
        QCOMPARE(player->pos(), QPoint(8, 432));
        QVERIFY(player->width() > player->fontMetrics().horizontalAdvance(player->text()));
    }

    void showsTheStoredRecord() {
        FakeWorld world;
        QFile score(world.folder.filePath(kScoreFileName));
        QVERIFY(score.open(QIODevice::WriteOnly));
        score.write("12\r\n");
        score.close();
        Tavola window(world.game);
        world.game.start();
        QCOMPARE(window.controls().recordScore->text(), QStringLiteral("12\r\n"));
        QCOMPARE(window.controls().recordHolder->text(), QString());
    }

    void minimizingChangesTheCaptionForGood() {
        FakeWorld world;
        Tavola window(world.game);
        world.game.start();
        window.show();
        QCOMPARE(window.windowTitle(), texts::kWindowCaption);
        window.setWindowState(Qt::WindowMinimized);
        QCOMPARE(window.windowTitle(), texts::kMinimizedCaption);
        window.setWindowState(Qt::WindowNoState);
        window.setWindowState(Qt::WindowMaximized);
        QCOMPARE(window.windowTitle(), texts::kMinimizedCaption);
    }

    void closeBoxEndsTheProgram() {
        FakeWorld world;
        Tavola window(world.game);
        world.game.start();
        window.show();
        window.close();
        QCOMPARE(world.ending.ended, 1);
        QCOMPARE(world.dialogs.messages.size(), size_t(1)); // the greeting only
    }

    void qtsOwnTextsAreItalian() {
        if (!useItalianQtTexts())
            QSKIP("Qt's translations are not installed");
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("&Incolla"));
    }

    // The window is built while the greeting is read, never before: nothing of it (its
    // faces, its artwork) delays the name dialog or the greeting's appearing, and once the
    // greeting is answered the window, polished already, only has to be shown. Greetings
    // answered at once (a quick script) build it then.
    void launcherBuildsTheWindowWhileTheGreetingIsRead_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("greeting read") << true;
        QTest::newRow("answered at once") << false;
    }
    void launcherBuildsTheWindowWhileTheGreetingIsRead() {
        QFETCH(bool, held);
        FakeWorld world;
        world.dialogs.texts = {QStringLiteral("Ugo")};
        world.dialogs.holding = held;
        Launcher launcher(world.game);
        bool builtAtTheGreeting = true;
        world.dialogs.onMessage = [&] { builtAtTheGreeting = launcher.window() != nullptr; };
        launcher.start();
        if (held) {
            QVERIFY(!launcher.window()); // the name dialog is open
            QVERIFY(world.dialogs.answerOldest());
            QVERIFY(launcher.window()); // the greeting is open
            QVERIFY(!launcher.window()->isVisible());
            QVERIFY(launcher.window()->testAttribute(Qt::WA_WState_Polished));
            QVERIFY(world.dialogs.answerOldest());
        }
        QVERIFY(!builtAtTheGreeting); // not yet when the greeting opened
        QVERIFY(launcher.window()->isVisible());
        QVERIFY(launcher.window()->windowState() & Qt::WindowMaximized);
        QCOMPARE(launcher.window()->controls().playerName->text(), QStringLiteral("Ugo"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
