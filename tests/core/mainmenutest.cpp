/*
 * Checks the tray menu: its ten captions in order, the two items that are shown only when a marker
 * file lies in the folder given to applyProgramFolder, and the hide-all caption switching with the
 * hidden-by-command state.
 */
#include "core/mainmenu.h"

#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

// The tray menu: items in order and the items that marker files switch on.
class MainMenuTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsInOrder();
    void markerFilesShowTheirItems_data();
    void markerFilesShowTheirItems();
    void hideAllCaptionFollowsTheState();
};

void MainMenuTest::itemsInOrder()
{
    MainMenu menu;
    QStringList captions;
    for (const QAction *action : menu.actions())
        captions << action->text();
    // The list includes both marker items, so actions() must list them even when no marker file
    // makes them visible.
    QCOMPARE(captions,
        (QStringList { "Neue Notiz", "Grundeinstellungen...", "Papierkorb anzeigen",
            "Alle Notizen ausblenden", "Notiz-Übersicht", "Info über das Programm...", "Hilfe...", "Beenden",
            "Erzeuge Testnotizen", "Quick-Erinnerung erstellen..." }));
    QVERIFY(menu.MnNeueNotiz->isEnabled());
    QVERIFY(menu.MnBeenden->isEnabled());
}

void MainMenuTest::markerFilesShowTheirItems_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("testNotes");
    QTest::addColumn<bool>("quickReminder");
    // With no marker both items stay hidden; each marker file shows only its own item.
    QTest::newRow("none") << QString() << false << false;
    QTest::newRow("developer") << "entwickler.vrm" << true << false;
    QTest::newRow("special functions") << "spezialfunktionen.dat" << false << true;
}

void MainMenuTest::markerFilesShowTheirItems()
{
    QFETCH(QString, marker);
    QFETCH(bool, testNotes);
    QFETCH(bool, quickReminder);
    QTemporaryDir folder;
    if (!marker.isEmpty())
        QVERIFY(TestSupport::writeFile(folder.filePath(marker), {}));
    MainMenu menu;
    // The folder is passed ending in a slash, in the same form as the program folder the other
    // tests give TStart.
    menu.applyProgramFolder(folder.path() + u'/');
    QCOMPARE(menu.MnErzeugeTestNotizen->isVisible(), testNotes);
    QCOMPARE(menu.MnQuickErinnerungErstellen->isVisible(), quickReminder);
}

void MainMenuTest::hideAllCaptionFollowsTheState()
{
    MainMenu menu;
    // The first caption stands for the state where notes are not hidden, the second for the state
    // where they are.
    menu.setHideAllCaptions(QStringLiteral("Hide all"), QStringLiteral("Show hidden"));
    QVERIFY(!menu.notesHiddenByCommand());
    QCOMPARE(menu.NbAlleNotizenAusblenden->text(), QStringLiteral("Hide all"));
    menu.setNotesHiddenByCommand(true);
    QCOMPARE(menu.NbAlleNotizenAusblenden->text(), QStringLiteral("Show hidden"));
    QVERIFY(menu.notesHiddenByCommand());
}

QTEST_MAIN(MainMenuTest)
#include "mainmenutest.moc"
