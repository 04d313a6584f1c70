#include "core/traystandin.h"
#include "core/mainmenu.h"
#include "core/mainwindow.h"
#include "core/trayicon.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// The main window that stands in for the tray icon on desktops without a notification area:
// its buttons are the tray menu's items, and it comes and goes with the tray.
class TrayStandInTest final : public QObject
{
    Q_OBJECT

private:
    static QToolButton *buttonFor(QWidget *window, QAction *action)
    {
        const QList<QToolButton *> buttons = window->findChildren<QToolButton *>();
        for (QToolButton *button : buttons) {
            if (button->defaultAction() == action)
                return button;
        }
        return nullptr;
    }

private Q_SLOTS:
    void buttonsAreTheMenuItems()
    {
        MainMenu menu;
        menu.MnErzeugeTestNotizen->setVisible(false);
        MainWindow window(&menu, false);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Merkflitzer NG"));
        for (QAction *item : menu.actions()) {
            QToolButton *button = buttonFor(&window, item);
            QVERIFY2(button, qPrintable(item->text()));
            QCOMPARE(button->text(), item->iconText()); // "..." belongs to menus
            QCOMPARE(button->isVisible(), item->isVisible());
        }
        QToolButton *newNote = buttonFor(&window, menu.MnNeueNotiz);
        QVERIFY(newNote->hasFocus() || window.focusWidget() == newNote);
        QSignalSpy created(menu.MnNeueNotiz, &QAction::triggered);
        QTest::mouseClick(newNote, Qt::LeftButton);
        QCOMPARE(created.size(), 1);

        // Captions, enabled state and visibility follow the menu.
        menu.setNotesHiddenByCommand(true);
        QCOMPARE(
            buttonFor(&window, menu.NbAlleNotizenAusblenden)->text(), MainMenu::AusgeblendeteZeigenCaption);
        menu.MnErzeugeTestNotizen->setVisible(true);
        QVERIFY(buttonFor(&window, menu.MnErzeugeTestNotizen)->isVisible());
        menu.MnInfo->setEnabled(false);
        QVERIFY(!buttonFor(&window, menu.MnInfo)->isEnabled());

        // Closing only minimises: the program runs on, and this is its handle.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(window.isMinimized());
        window.bringForward();
        QVERIFY(!window.isMinimized());
    }

    void windowComesAndGoesWithTheTray()
    {
        MainMenu menu;
        TrayIcon tray(&menu, false);
        bool available = false;
        TrayStandIn standIn(&menu, &tray, false, [&available] { return available; });
        // Nothing is shown before the start has finished.
        QVERIFY(!standIn.window());
        QVERIFY(tray.desktopNotifications());
        standIn.start(QStringLiteral("Hinweis"));
        QVERIFY(standIn.window());
        QVERIFY(standIn.window()->isVisible());
        QCOMPARE(standIn.window()->findChild<QLabel *>(QStringLiteral("LbHinweis"))->text(),
            QStringLiteral("Hinweis"));

        // What the tray would have said shows in the window as well.
        tray.notify(QStringLiteral("Titel"), QStringLiteral("Meldung"));
        QVERIFY(standIn.window()
                    ->findChild<QLabel *>(QStringLiteral("LbMeldung"))
                    ->text()
                    .contains(QStringLiteral("Meldung")));

        standIn.window()->showMinimized();
        QVERIFY(standIn.bringForward());
        QVERIFY(!standIn.window()->isMinimized());

        available = true;
        standIn.recheck();
        QVERIFY(!standIn.window());
        QVERIFY(!tray.desktopNotifications());
        QVERIFY(!standIn.bringForward());

        // A tray that goes away again leaves the program within reach.
        available = false;
        standIn.recheck();
        QVERIFY(standIn.window());
        QVERIFY(tray.desktopNotifications());
    }
};

QTEST_MAIN(TrayStandInTest)
#include "traystandintest.moc"
