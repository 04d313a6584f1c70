/*
 * Drives the settings dialog that TStart::ZeigeGrundeinstellungen opens, using scripted answers,
 * and checks what it leaves in memory and in merki.ini. Each test starts from the data folder
 * written by init and starts the main form. It then queues a callback with onNext before calling
 * ZeigeGrundeinstellungen, relying on that call not returning until the modal dialog has closed.
 * Results are read from main.settings() and from the ini reloaded from disk.
 */
#include "core/tstart.h"
#include "note/tnotiz.h"
#include "settings/colorbutton.h"
#include "settings/tdruckbereich.h"
#include "settings/tgrundeinstellungen.h"
#include "store/inimage.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

QString dataFolder()
{
    // The trailing slash lets file names be appended directly.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/MerkflitzerNG/");
}

QString onDisk(const QString &section, const QString &key)
{
    // A fresh IniImage is loaded on every call, so the value reflects what was written to the file
    // rather than any state held by the program.
    IniImage image(dataFolder() + QStringLiteral("merki.ini"));
    image.load();
    return image.value(section, key);
}

// Runs answer on the next modal dialog of type D as soon as it is open.
template <typename D>
void onNext(const std::function<void(D *)> &answer)
{
    // The timer has no parent and deletes itself once it finds a matching dialog. It fires every
    // 20 ms, and if no dialog of type D ever appears it keeps polling.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            // It stops before answer runs because answer may open nested modal dialogs, and the
            // timer would otherwise fire again inside their event loops and answer the same dialog
            // twice.
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(20);
}

void startUp(TStart &main)
{
    main.startUp();
    // Retries for up to 3000 ms until the main form is hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
}

} // namespace

// The settings dialog run by the main form: the save and what it changes in the running program.
class ZeigeGrundeinstellungenTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Wiping the folder keeps files from one test out of the next.
        QDir(dataFolder()).removeRecursively();
        // The single Notiz1 section yields exactly one note at startup. There is no Notizfarbe
        // key, so later tests can tell whether a save wrote one.
        QVERIFY(TestSupport::writeFile(dataFolder() + QStringLiteral("merki.ini"),
            TestSupport::crlf("[Grundeinstellungen]\nTitelabfrage=0\nAutostart=0\n\n[Notiz1]\nlbNotizTitel_Caption=eins\n")));
    }

    void saveChangesTheRunningProgram()
    {
        TStart main;
        startUp(main);
        QCOMPARE(main.noteWindows().size(), 1);
        TNotiz *open = main.noteWindows().constFirst();
        bool second = false;
        // References to locals are safe because ZeigeGrundeinstellungen returns only after this
        // callback has run.
        onNext<Tgrundeinstellungen>([&main, &second](Tgrundeinstellungen *dialog) {
            // One dialog at a time: a second request opens none.
            main.ZeigeGrundeinstellungen();
            // This stays false if the second request put another modal widget in front.
            second = QApplication::activeModalWidget() == dialog;
            dialog->JvColorButton1->setColor(255);
            dialog->ComboBox3->setCurrentText(QStringLiteral("Z"));
            dialog->CbTransparent->setChecked(true);
            dialog->CbBeendenFrage->setChecked(false);
            dialog->findChild<QPushButton *>(QStringLiteral("BtSpeichern"))->click();
        });
        main.ZeigeGrundeinstellungen();
        QVERIFY(second);
        QVERIFY(!main.dialogOpen());
        QCOMPARE(main.settings().notizfarbe, ColorRef(255));
        // The combo text "Z" becomes Ctrl+Alt+Z in memory but is stored on disk as just "Z".
        QCOMPARE(main.settings().hotkey, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
        QCOMPARE(onDisk(QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizfarbe")), QStringLiteral("255"));
        QCOMPARE(onDisk(QStringLiteral("Grundeinstellungen"), QStringLiteral("Hotkey")), QStringLiteral("Z"));
        QCOMPARE(onDisk(QStringLiteral("Grundeinstellungen"), QStringLiteral("ConfirmExit")), QStringLiteral("0"));
        // Transparency reaches the note that is open.
        QVERIFY(open->windowOpacity() < 1.0);
        // A new note takes the new colour.
        main.NeueNotizErstellen();
        QCOMPARE(main.noteWindows().size(), 2);
        QCOMPARE(main.noteWindows().constLast()->noteColor(), ColorRef(255));
        QVERIFY(!main.exiting());
    }

    void printOptionsSurviveACancel()
    {
        TStart main;
        startUp(main);
        onNext<Tgrundeinstellungen>([](Tgrundeinstellungen *dialog) {
            // The print-area dialog opens from inside the settings dialog, so its watcher is
            // queued before BtDruckbereichClick.
            onNext<Tdruckbereich>([dialog](Tdruckbereich *options) {
                options->findChild<QSpinBox *>(QStringLiteral("EdLinks"))->setValue(5);
                options->findChild<QPushButton *>(QStringLiteral("BtSpeichern"))->click();
                // The reject is posted to the event loop instead of being called here, so it runs
                // once the print dialog has closed.
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            });
            dialog->JvColorButton1->setColor(255);
            dialog->BtDruckbereichClick();
        });
        main.ZeigeGrundeinstellungen();
        QCOMPARE(main.settings().druckLinks, 5);
        QCOMPARE(onDisk(QStringLiteral("Druckbereich"), QStringLiteral("Links")), QStringLiteral("5"));
        // The cancelled dialog saved nothing else.
        QCOMPARE(main.settings().notizfarbe, ColorRef(65535));
        QVERIFY(onDisk(QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizfarbe")).isEmpty());
    }

    void restartFlagEndsTheProgram()
    {
        TStart main;
        startUp(main);
        QString message;
        onNext<Tgrundeinstellungen>([&message](Tgrundeinstellungen *dialog) {
            dialog->cbTitelleistenButtons->click();
            // The message box appears during the save click, so its watcher must be queued first.
            onNext<QMessageBox>([&message](QMessageBox *box) {
                message = box->text();
                box->accept();
            });
            dialog->findChild<QPushButton *>(QStringLiteral("BtSpeichern"))->click();
        });
        main.ZeigeGrundeinstellungen();
        QVERIFY(message.startsWith(QStringLiteral("Damit die Änderung übernommen wird")));
        // Accepting the message ends the program without asking for a restart.
        QVERIFY(main.exiting());
        QVERIFY(!main.restartWanted());
        QCOMPARE(onDisk(QStringLiteral("Grundeinstellungen"), QStringLiteral("TitelLeistenButtonsAnzeigen")),
            QStringLiteral("0"));
    }
};

// QTEST_MAIN creates the QApplication that activeModalWidget and the polling timers need.
QTEST_MAIN(ZeigeGrundeinstellungenTest)
#include "zeigegrundeinstellungentest.moc"
