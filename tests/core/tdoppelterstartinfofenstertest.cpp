/*
 * Tests the window shown on a second start, built from a program folder and a function it calls
 * when a new note is wanted. The tests drive it by clicks, keys and close, then read back its
 * checkbox and count the calls to that function. "/nirgends/" is a folder not expected to exist,
 * and the empty function stands where no note is made.
 */
#include "core/tdoppelterstartinfofenster.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The double-start window: its texts, every way of closing it, and the missing short guide.
class TdoppelterStartInfoFensterTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts();
    void closingStoresTheChoice_data();
    void closingStoresTheChoice();
    void missingGuideIsReported();
};

void TdoppelterStartInfoFensterTest::texts()
{
    TdoppelterStartInfoFenster window(QStringLiteral("/nirgends/"), {});
    QCOMPARE(window.windowTitle(), QStringLiteral("Merkflitzer NG - Information"));
    QCOMPARE(window.BtKurzanleitung()->text(), QStringLiteral("Kurzanleitung anzeigen"));
    // As the default button the guide button answers Enter.
    QVERIFY(window.BtKurzanleitung()->isDefault());
    QCOMPARE(window.BtNeueNotiz()->text(), QStringLiteral("eine &neue Notiz erstellen"));
    QCOMPARE(window.BtSchliessen()->text(), QStringLiteral("dieses Fenster schließen"));
    QCOMPARE(window.CbNichtMehrZeigen()->text(), QStringLiteral("&Dieses Fenster nicht mehr zeigen"));
    QVERIFY(!window.CbNichtMehrZeigen()->isChecked());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TdoppelterStartInfoFensterTest::closingStoresTheChoice_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("ticked");
    // Numbered 0 to 3 in this order; the switch in the test uses the same numbers.
    enum Way { Schliessen, Escape, CloseBox, NeueNotiz };
    const char *names[] = { "schliessen", "Esc", "close box", "neue Notiz" };
    // Four ways times two tick states give eight rows.
    for (const int way : { Schliessen, Escape, CloseBox, NeueNotiz }) {
        for (const bool ticked : { false, true })
            QTest::addRow("%s, %s", names[way], ticked ? "ticked" : "unticked") << way << ticked;
    }
}

void TdoppelterStartInfoFensterTest::closingStoresTheChoice()
{
    QFETCH(int, way);
    QFETCH(bool, ticked);
    int created = 0;
    bool openWhenCreated = true;
    TdoppelterStartInfoFenster *window = nullptr;
    // The callback reads window, so window is declared before it is assigned; the callback records
    // whether the window was still visible when it ran.
    window = new TdoppelterStartInfoFenster(QStringLiteral("/nirgends/"), [&] {
        ++created;
        openWhenCreated = window->isVisible();
    });
    window->CbNichtMehrZeigen()->setChecked(ticked);
    // Queued so it runs inside exec's event loop, once the modal window is up.
    QTimer::singleShot(0, window, [&] {
        switch (way) {
        case 0:
            QTest::mouseClick(window->BtSchliessen(), Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(window, Qt::Key_Escape);
            break;
        case 2:
            window->close();
            break;
        default:
            QTest::mouseClick(window->BtNeueNotiz(), Qt::LeftButton);
        }
    });
    // exec blocks until one of the four ways closes the window.
    window->exec();
    QVERIFY(!window->isVisible());
    // Every way of closing gives the choice back; the caller keeps it.
    QCOMPARE(window->nichtMehrZeigen(), ticked);
    // No note is made before exec returns; the callback comes later.
    QCOMPARE(created, 0);
    QTest::qWait(20);
    // After the short wait only the new-note button has led to one call.
    QCOMPARE(created, way == 3 ? 1 : 0);
    // When the callback ran, the window was already hidden.
    QVERIFY(!openWhenCreated || created == 0);
    delete window;
}

void TdoppelterStartInfoFensterTest::missingGuideIsReported()
{
    QTemporaryDir folder;
    // The empty temporary folder holds no Kurzanleitung.pdf.
    TdoppelterStartInfoFenster window(folder.path() + u'/', {});
    window.show();
    QString message;
    // The message box is modal, so the click below blocks until this timer finds and accepts it.
    QTimer::singleShot(0, &window, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box) {
            message = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(window.BtKurzanleitung(), Qt::LeftButton);
    // The text has two spaces before "vorhanden", and the comparison needs both.
    QCOMPARE(message, QStringLiteral("Fehler: Datei \"Kurzanleitung.pdf\" nicht  vorhanden."));
    // The error leaves the window open.
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TdoppelterStartInfoFensterTest)
#include "tdoppelterstartinfofenstertest.moc"
