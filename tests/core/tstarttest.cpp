/*
 * Drives TStart through start-up, note loading, note creation, tray clicks and exit against a
 * scratch data folder, wiped with the autostart entry before each test. Each test writes merki.ini
 * by hand with CRLF line ends, runs startUp, then checks the note windows, the note store, the
 * in-memory IniStorage and the file as it reached the disk. Dialogs opened by start-up, creation
 * or exit are answered by polling timers set up before the call, because those calls block while
 * the dialog is open. Several tests break the folder with dangling links, folders in place of
 * files, read-only rights or a full disk, and check that nothing is lost.
 */
#include "core/tstart.h"
#include "core/mainmenu.h"
#include "core/mainwindow.h"
#include "core/migration.h"
#include "core/trayicon.h"
#include "core/traystandin.h"
#include "core/trueckfragedialog.h"
#include "note/noteeditor.h"
#include "note/tnotiz.h"
#include "platform/autostart.h"
#include "rtf/rtf.h"
#include "store/datafolderlock.h"
#include "store/titlepattern.h"
#include "store/valueforms.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>

#include <unistd.h>

using TestSupport::crlf;

// Needed for the StoredProperties column in newNoteTakesTheDefaultsOfTheSettings_data.
Q_DECLARE_METATYPE(StoredProperties)

namespace {

// Calls back when the first note window is shown.
class FirstNoteShown final : public QObject
{
public:
    // The filter goes on the whole application because the note windows are created inside
    // startUp, after this watcher exists.
    explicit FirstNoteShown(std::function<void()> call)
        : m_call(std::move(call))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // std::exchange empties m_call before calling it, so the call runs at most once even if it
        // causes further Show events; an empty function never fires.
        if (m_call && event->type() == QEvent::Show && qobject_cast<TNotiz *>(watched))
            std::exchange(m_call, nullptr)();
        // Returning false lets the Show event reach the note as usual.
        return false;
    }

private:
    std::function<void()> m_call;
};

} // namespace

// Start-up, note loading, note creation and exit of the main form, against a scratch data
// folder in the test's own home.
class TStartTest final : public QObject
{
    Q_OBJECT

private:
    // Ends with a slash so that file names can be appended directly.
    QString dataFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/MerkflitzerNG/");
    }
    QString iniPath() const { return dataFolder() + QStringLiteral("merki.ini"); }

    // The text is turned into CRLF lines before writing; a failed write is recorded by QVERIFY,
    // which returns only from this helper.
    void writeIni(const QByteArray &text) { QVERIFY(TestSupport::writeFile(iniPath(), crlf(text))); }

    // Reads the file afresh, so it shows what reached the disk, unlike main.IniStorage(), which is
    // the program's image in memory.
    static QString iniValue(const QString &path, const QString &section, const QString &key)
    {
        IniImage image(path);
        image.load();
        return image.value(section, key);
    }

    // Runs start-up and waits until the start window has gone away.
    static void startUp(TStart &main)
    {
        main.startUp();
        // startWindowShowsTheLoad shows the start window stays about a second, so three seconds
        // leaves room.
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
    }

    // Runs answer on the next modal dialog as soon as it is open.
    static void onNextModal(const std::function<void(QDialog *)> &answer)
    {
        // Has no parent and deletes itself once it has found a dialog.
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                poll->deleteLater();
                // Stopping at once keeps a second timeout from calling answer again while answer
                // runs, which may open further event loops.
                poll->stop();
                answer(dialog);
            }
        });
        poll->start(20);
    }

    // The exit the user asked for, and what it keeps when a file cannot be written: never a
    // refusal that leaves only "Änderungen verwerfen", always a place that is named.
    static QString exitAndReadTheNotice(TStart &main)
    {
        QString told;
        // Every modal is accepted, but only a message box's text is recorded.
        onNextModal([&told](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                told = box->text();
            dialog->accept();
        });
        main.MerkflitzerBeenden();
        return told;
    }

private Q_SLOTS:
    void init()
    {
        // Runs before every test function, so each starts with no data folder and no autostart
        // entry.
        QDir(dataFolder()).removeRecursively();
        Autostart().remove();
    }

    void loaderShowsVisibleNotesAndReservesAllNumbers()
    {
        // Notiz5 and Notiz7 are hidden, so only 1 and 9 get windows; all four numbers 1, 5, 7 and
        // 9 count as used, leaving 2 as the lowest free one. Notiz0 and Notiz401 lie outside 1 to
        // 400.
        writeIni("[Grundeinstellungen]\nNotizen=3\n\n"
                 "[Notiz1]\nlbNotizTitel_Caption=eins\n\n"
                 "[Notiz5]\nSichtbar=0\nlbNotizTitel_Caption=fünf\n\n"
                 "[Notiz7]\nSichtbar=\"0\"\n\n" // quoted by hand: the start-up read drops the quotes
                 "[Notiz9]\nlbNotizTitel_Caption=neun\n\n"
                 "[Notiz401]\nSichtbar=1\n\n[Notiz0]\nx=1\n\n");
        QByteArray before = TestSupport::readFile(iniPath());
        TStart main;
        startUp(main);

        QList<int> shown;
        for (TNotiz *note : main.noteWindows())
            shown << note->number();
        // Windows come in ascending note order.
        QCOMPARE(shown, (QList<int> { 1, 9 }));
        QVERIFY(main.noteStore().isNumberUsed(1) && main.noteStore().isNumberUsed(5)
            && main.noteStore().isNumberUsed(7) && main.noteStore().isNumberUsed(9));
        QCOMPARE(main.noteStore().usedNumberCount(), 4);
        QCOMPARE(main.noteStore().NextFreeNoteNumber(), 2);
        // Records without a creation date get one at the first start.
        QVERIFY(!main.IniStorage().value(QStringLiteral("Notiz1"), QStringLiteral("Erstelldatum")).isEmpty());
        // Sections outside 1 … 400 are never loaded and never changed.
        QCOMPARE(main.IniStorage().value(QStringLiteral("Notiz0"), QStringLiteral("x")), QStringLiteral("1"));
        QVERIFY(!main.IniStorage().hasKey(QStringLiteral("Notiz401"), QStringLiteral("Erstelldatum")));
        Q_UNUSED(before);
    }

    void startWindowShowsTheLoad()
    {
        // More sections than the stored count: the bar stays full and the load goes on.
        writeIni("[Grundeinstellungen]\nNotizen=2\n\n[Notiz2]\n\n[Notiz4]\nSichtbar=0\n\n[Notiz6]\n\n");
        // Notizen=2 while three records exist (2, 4 hidden, 6): two windows, and the label counts
        // three records while the bar stops at its maximum of two.
        TStart main;
        // Without waiting, so the start window is still up when the checks run.
        main.startUp();
        QVERIFY(main.isVisible());
        QCOMPARE(main.windowTitle(), QStringLiteral("Merkflitzer NG"));
        QStringList labels;
        for (const QLabel *label : main.findChildren<QLabel *>())
            labels << label->text();
        for (const char *text : { "Tandro-Soft", "   Merkflitzer", "NG", "Next Generation",
                 "Programm wird geladen...", "Lade Notiz 3" })
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
        QVERIFY(
            labels.filter(QRegularExpression(QStringLiteral(R"(^Version \d+\.\d+\.\d+\.\d+$)"))).size() == 1);
        auto *bar = main.findChild<QProgressBar *>();
        QCOMPARE(bar->width(), 361);
        QCOMPARE(bar->maximum(), 2);
        QCOMPARE(bar->value(), 2);
        QCOMPARE(main.noteWindows().size(), 2);
        // The tray icon appears only once the start window has gone.
        QVERIFY(!main.trayIcon()->isVisible());
        // One second later the start window gives way to the tray icon.
        QTest::qWait(400);
        QVERIFY(main.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 2000);
        QVERIFY(main.trayIcon()->isVisible());
    }

    void onlyTheFirstStartSaysWhereTheProgramIs_data()
    {
        QTest::addColumn<bool>("iniExists");
        QTest::newRow("first start") << false;
        QTest::newRow("later start") << true;
    }

    void onlyTheFirstStartSaysWhereTheProgramIs()
    {
        // With no merki.ini the start counts as the first one.
        QFETCH(bool, iniExists);
        if (iniExists)
            writeIni("[Grundeinstellungen]\nNotizen=0\n\n");
        TStart main;
        main.startUp();
        // The spy starts after startUp returns, so the hint must come once the start window is
        // going.
        QSignalSpy informed(main.trayIcon(), &TrayIcon::messageShown);
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
        // Gives any late message time to arrive before the count.
        QTest::qWait(100);
        // Only the hint counts: the machine may hold the network port, which is told as well.
        QStringList hints;
        for (const QList<QVariant> &message : informed)
            hints << message.at(1).toString();
        hints = hints.filter(QStringLiteral("Infobereich"));
        // First start: exactly one hint, naming the hotkey; later start: none.
        if (!iniExists) {
            QCOMPARE(hints.size(), 1);
            const QString text = hints.constFirst();
            QVERIFY2(text.contains(QStringLiteral("Strg+Alt+K")), qPrintable(text));
        } else {
            QCOMPARE(hints.size(), 0);
        }
    }

    void withoutATrayTheMainWindowStandsIn()
    {
        // A first start on a desktop without a notification area.
        TStart main(StartOptions { {}, [] { return false; } });
        main.startUp();
        QSignalSpy told(main.trayIcon(), &TrayIcon::messageShown);
        QTRY_VERIFY_WITH_TIMEOUT(
            main.trayStandIn()->window() && main.trayStandIn()->window()->isVisible(), 3000);
        // The start window itself has gone.
        QVERIFY(!main.isVisible());
        MainWindow *window = main.trayStandIn()->window();
        const QString hint = window->findChild<QLabel *>(QStringLiteral("LbHinweis"))->text();
        QVERIFY2(hint.contains(QStringLiteral("Strg+Alt+K")), qPrintable(hint));
        // The tray's first-start hint would name a notification area that is not there.
        QTest::qWait(100);
        for (const QList<QVariant> &message : std::as_const(told))
            QVERIFY2(!message.at(1).toString().contains(QStringLiteral("Infobereich")),
                qPrintable(message.at(1).toString()));

        // A further start brings the window forward, without the double-start window.
        int modals = 0;
        // Counts and rejects every modal dialog, so a double-start window would show up as a count
        // above zero.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&modals] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++modals;
                dialog->reject();
            }
        });
        watch.start(20);
        window->showMinimized();
        // A further start command, as a second launch would send; it must restore the minimised
        // window at once.
        main.runCommand(InstanceCommand::Start);
        QVERIFY(!window->isMinimized());
        QTest::qWait(100);
        watch.stop();
        QCOMPARE(modals, 0);

        // Its buttons are the tray menu's commands (the new note asks for its title first).
        const int before = int(main.noteWindows().size());
        // The title prompt is on by default here, so it is accepted to let the note be created.
        onNextModal([](QDialog *dialog) { dialog->accept(); });
        main.mainMenu()->MnNeueNotiz->trigger();
        QCOMPARE(int(main.noteWindows().size()), before + 1);
        main.endSession();
    }

    void takenNetworkPortIsToldWithItsNumber()
    {
        // Port 0 lets the system pick a free port, which this server then holds so the program
        // finds it taken.
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::Any, 0));
        const QByteArray port = QByteArray::number(holder.serverPort());
        // The held port is written as the program's network port.
        writeIni("[Grundeinstellungen]\nNetzwerkport=" + port + "\n\n");
        TStart main;
        main.startUp();
        QSignalSpy told(main.trayIcon(), &TrayIcon::messageShown);
        QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 3000);
        const QString text = told.constFirst().at(1).toString();
        QVERIFY2(text.contains(QString::fromLatin1(port)) && text.contains(QStringLiteral("Port")),
            qPrintable(text));
    }

    void damagedFilesNeverStopTheStartAndAreKept()
    {
        QByteArray garbage;
        for (int i = 0; i < 4096; ++i) {
            const char byte = char((i * 7919) % 256);
            if (byte != '\n' && byte != '\r') // line ends are the one thing a rewrite may change
                garbage += byte;
        }
        // Holds bytes before any section, a line without "=", a non-numeric width, an oversized
        // height, a second [Notiz1] and a 10 MiB value; the two bodies are not RTF or are cut
        // short.
        const QByteArray ini = "\x00\xff\xfe binary before any section\r\n" + garbage + "\r\n"
            + "[Notiz1]\r\nohne Gleichheitszeichen\r\nwidth=abc\r\nheight=999999999999\r\n"
              "Color=-\r\n\r\n[Notiz1]\r\nlbNotizTitel_Caption=zweite Kopie\r\n\r\n"
            + "[Notiz2]\r\nlang=" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n\r\n";
        QVERIFY(TestSupport::writeFile(iniPath(), ini));
        QVERIFY(TestSupport::writeFile(dataFolder() + QStringLiteral("Notiz1.rtf"), "kein RTF \x01\x02"));
        QVERIFY(
            TestSupport::writeFile(dataFolder() + QStringLiteral("Notiz2.rtf"), "{\\rtf1\\ansi abgeschnit"));
        {
            TStart main;
            startUp(main);
            // The duplicate [Notiz1] still gives one window, so 1 and 2 make two.
            QCOMPARE(main.noteWindows().size(), 2);
            // Ending the session lets the program write merki.ini before it is read back below.
            main.endSession();
        }
        const QByteArray after = TestSupport::readFile(iniPath());
        // Everything the program did not understand is still there, byte for byte.
        QVERIFY(after.contains(garbage));
        QVERIFY(after.contains("ohne Gleichheitszeichen\r\n"));
        QVERIFY(after.contains("lbNotizTitel_Caption=zweite Kopie\r\n"));
        QVERIFY(after.contains("lang=" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n"));
        // Bodies are only written by saving a note: the damaged ones stay as they are.
        QCOMPARE(TestSupport::readFile(dataFolder() + QStringLiteral("Notiz1.rtf")),
            QByteArray("kein RTF \x01\x02"));
    }

    void exitStoresTheNoteCount()
    {
        // Notiz3 is hidden, yet the stored count below is 3, so hidden records count;
        // ConfirmExit=0 lets the exit go without a question.
        writeIni("[Grundeinstellungen]\nConfirmExit=0\n\n"
                 "[Notiz2]\n\n[Notiz3]\nSichtbar=0\n\n[Notiz7]\n\n[Unbekannt]\nBleibt=ja\n\n");
        {
            TStart main;
            startUp(main);
            main.MerkflitzerBeenden();
        }
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen")),
            QStringLiteral("3"));
        QCOMPARE(
            iniValue(iniPath(), QStringLiteral("Unbekannt"), QStringLiteral("Bleibt")), QStringLiteral("ja"));
        // The trash folder exists after the exit even though no note was deleted.
        QVERIFY(QDir(dataFolder() + QStringLiteral("Papierkorb")).exists());
    }

    void exitQuestionNoRemovesAutostartAndStopsAsking()
    {
        // No ConfirmExit key, so the exit question is asked.
        writeIni("[Notiz1]\nSichtbar=0\n\n");
        {
            TStart main;
            startUp(main);
            QVERIFY(Autostart().exists()); // written at every start while the setting is on
            TRueckfrageDialog &question = main.RueckfrageDialog();
            bool stillAsking = false;
            // The modal seen here is the exit question, still open while the second exit command
            // runs.
            onNextModal([&](QDialog *) {
                // A second exit command while the question is open does nothing.
                main.MerkflitzerBeenden();
                stillAsking = question.isVisible() && Autostart().exists();
                question.CbNichtMehrFragen()->setChecked(true);
                question.BtNein()->click();
            });
            // Blocks until the callback has answered "nein" with the tick set.
            main.MerkflitzerBeenden();
            QVERIFY(stillAsking);
        }
        QVERIFY(!Autostart().exists());
        // The tick is stored as ConfirmExit=0.
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Grundeinstellungen"), QStringLiteral("ConfirmExit")),
            QStringLiteral("0"));
        // The setting itself stays on, so the next start registers the entry again.
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Grundeinstellungen"), QStringLiteral("Autostart")),
            QString());
    }

    void startUpBacksUpThenMigratesAndReadsTheLanguageFile()
    {
        QTemporaryDir program;
        // The language file sits in the program folder given as the first start option; the single
        // byte \xe4 must come out as ä, so it is read in a one-byte encoding, not UTF-8. The
        // quotes around "Loading " keep its trailing space, and the label below appends the note
        // number.
        QVERIFY(TestSupport::writeFile(program.filePath(QStringLiteral("language.ini")),
            crlf("[Start]\nMnBeenden=Quit\nNbAlleNotizenAusblenden=Hide all\nLbLadeProgramm=<b>L\xe4"
                 "dt</b>\n"
                 "[Strings]\nLadeNotizText=\"Loading \"\n")));
        const QByteArray old
            = crlf("[Grundeinstellungen]\nNotizen=1\n\n[Notiz1]\nLabel1_Caption=Einkauf\n\n");
        // The old key Label1_Caption must be renamed to LbNotizTitel_Caption in the image and in
        // the trash file, while the dated backup under Backup/ keeps these very bytes.
        writeIni(old);
        QVERIFY(TestSupport::writeFile(
            dataFolder() + QStringLiteral("Papierkorb/Notiz2.ini"), crlf("[Notiz2]\nLabel1_Caption=weg\n")));
        TStart main(StartOptions { program.path() + QLatin1Char('/') });
        main.startUp();

        QStringList labels;
        for (const QLabel *label : main.findChildren<QLabel *>())
            labels << label->text();
        QVERIFY2(labels.contains(QStringLiteral("<b>Lädt</b>")), qPrintable(labels.join(u'|')));
        QVERIFY(labels.contains(QStringLiteral("Loading 1")));
        QCOMPARE(main.mainMenu()->MnBeenden->text(), QStringLiteral("Quit"));
        QCOMPARE(main.mainMenu()->NbAlleNotizenAusblenden->text(), QStringLiteral("Hide all"));
        // Hiding all switches the caption to the fixed "show hidden" text; hiding again must bring
        // back the translated "Hide all", not the built-in one.
        main.AlleNotizenAusblenden();
        QCOMPARE(main.mainMenu()->NbAlleNotizenAusblenden->text(), MainMenu::AusgeblendeteZeigenCaption);
        main.AlleNotizenAusblenden();
        QCOMPARE(main.mainMenu()->NbAlleNotizenAusblenden->text(), QStringLiteral("Hide all"));

        // The backup holds the file as it was; the image and the loaded note see the new names.
        QCOMPARE(TestSupport::readFile(dataFolder() + QStringLiteral("Backup/merki_sicherung_nr_001_")
                     + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".ini")),
            old);
        QCOMPARE(main.IniStorage().value(QStringLiteral("Notiz1"), QStringLiteral("LbNotizTitel_Caption")),
            QStringLiteral("Einkauf"));
        QVERIFY(!main.IniStorage().hasKey(QStringLiteral("Notiz1"), QStringLiteral("Label1_Caption")));
        QCOMPARE(main.noteWindows().size(), 1);
        QVERIFY(TestSupport::readFile(dataFolder() + QStringLiteral("Papierkorb/Notiz2.ini"))
                    .contains("LbNotizTitel_Caption=weg"));
    }

    void failedMigrationSaysSoAndEnds()
    {
        const QByteArray old = crlf("[Notiz1]\nLabel1_Caption=Einkauf\n\n");
        writeIni(old);
        // A trash entry that vanished: a link to nothing.
        QVERIFY(QDir().mkpath(dataFolder() + QStringLiteral("Papierkorb")));
        // The trash entry becomes a link to a file that does not exist, which makes the migration
        // fail.
        QVERIFY(QFile::link(dataFolder() + QStringLiteral("nowhere.ini"),
            dataFolder() + QStringLiteral("Papierkorb/Notiz2.ini")));
        QString caption;
        QString text;
        onNextModal([&](QDialog *dialog) {
            caption = dialog->windowTitle();
            text = static_cast<QMessageBox *>(dialog)->text();
            dialog->accept();
        });
        // The answer is set up before the object that opens the message exists.
        TStart main;
        main.startUp();
        QVERIFY(main.exiting());
        QCOMPARE(caption, QStringLiteral("Datenupgrade"));
        // Start-up ends without loading any note, and merki.ini stays byte for byte as it was.
        QCOMPARE(text, defaultMigrationErrorText());
        QVERIFY(main.noteWindows().isEmpty());
        QCOMPARE(TestSupport::readFile(iniPath()), old);
    }

    void usbModeLeavesAutostartAloneAndAsksNothing()
    {
        QTemporaryDir stick;
        // An empty usb.dat in the program folder starts the stick mode, whose data lies under
        // Daten/ next to it.
        QVERIFY(TestSupport::writeFile(stick.filePath(QStringLiteral("usb.dat")), {}));
        QVERIFY(TestSupport::writeFile(stick.filePath(QStringLiteral("Daten/merki.ini")),
            crlf("[Notiz1]\nlbNotizTitel_Caption=Stick\n\n")));
        {
            TStart main(StartOptions { stick.path() + QLatin1Char('/') });
            startUp(main);
            QCOMPARE(main.noteWindows().size(), 1);
            QCOMPARE(main.windowTitle(), QStringLiteral("Merkflitzer NG - USB Stick-Mode"));
            QCOMPARE(main.trayIcon()->toolTip(), QStringLiteral("Merkflitzer NG - USB Stick-Mode"));
            // In stick mode no autostart entry is written at start.
            QVERIFY(!Autostart().exists());
            bool asked = false;
            QTimer watch; // lives only as long as this test
            connect(&watch, &QTimer::timeout, &watch, [&asked] {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    asked = true;
                    dialog->reject();
                }
            });
            watch.start(20);
            // The exit question is not asked in stick mode, even without ConfirmExit=0.
            main.MerkflitzerBeenden();
            QVERIFY(main.exiting());
            QVERIFY(!asked);
        }
        QVERIFY(!Autostart().exists());
        // The exit still writes the note count into the stick's own merki.ini.
        QCOMPARE(iniValue(stick.filePath(QStringLiteral("Daten/merki.ini")),
                     QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen")),
            QStringLiteral("1"));
    }

    void newNoteTakesTheLowestFreeNumber()
    {
        // Titelabfrage=0 skips the title prompt; %n in the title pattern becomes the note number.
        // With 1, 2, 4 and 5 taken the new note gets 3 and the title "Notiz 3".
        writeIni("[Grundeinstellungen]\nTitelabfrage=0\nTitelFuerNeueNotiz=Notiz %n\n\n"
                 "[Notiz1]\n\n[Notiz2]\n\n[Notiz4]\n\n[Notiz5]\n\n");
        TStart main;
        startUp(main);
        main.NeueNotizErstellen();
        QVERIFY(main.noteStore().isNumberUsed(3));
        QCOMPARE(main.noteWindows().size(), 5);
        // The record reaches the disk at once.
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Notiz3"), QStringLiteral("lbNotizTitel_Caption")),
            QStringLiteral("Notiz 3"));
        // Color is 65535 because no Notizfarbe is set.
        QCOMPARE(
            iniValue(iniPath(), QStringLiteral("Notiz3"), QStringLiteral("Color")), QStringLiteral("65535"));
        QVERIFY(!iniValue(iniPath(), QStringLiteral("Notiz3"), QStringLiteral("Erstelldatum")).isEmpty());
    }

    void cancelledTitlePromptCreatesNothing()
    {
        writeIni("[Notiz1]\n\n");
        TStart main;
        startUp(main);
        int freeWhileAsking = 0;
        QString caption, prompt;
        // The prompt is the title question, which opens while the new number is already held.
        onNextModal([&](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            caption = dialog->windowTitle();
            prompt = input ? input->labelText() : QString();
            // Whatever else runs meanwhile (a received note, the test notes) must not take
            // the number the prompt is about.
            freeWhileAsking = main.noteStore().NextFreeNoteNumber();
            // Rejecting is the cancel; no note may be created afterwards.
            dialog->reject();
        });
        main.NeueNotizErstellen();
        QCOMPARE(caption, QStringLiteral("Notiz-Titel"));
        QCOMPARE(prompt, QStringLiteral("Geben Sie der neuen Notiz einen aussagekräftigen Titel!"));
        // While the prompt was open number 2 was held, so the next free one was 3; after the
        // cancel 2 is free again.
        QCOMPARE(freeWhileAsking, 3);
        QCOMPARE(main.noteWindows().size(), 1);
        QVERIFY(!main.noteStore().isNumberUsed(2));
        QCOMPARE(main.noteStore().NextFreeNoteNumber(), 2);
    }

    void newNoteTakesTheDefaultsOfTheSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<StoredProperties>("look");
        QTest::addColumn<ColorRef>("noteColor");
        QTest::addColumn<QString>("bodyFont");
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<ColorRef>("bodyColor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("translucent");

        StoredProperties standard;
        standard.startColor = 33023;
        standard.titleColor = 33023;
        standard.endColor = 65535;
        standard.titleTransparent = true;
        standard.style = GradientStyle::CornerBottomRight;
        standard.titleFont.color = 0;
        standard.titleFont.name = QStringLiteral("Arial");
        standard.mnButtonsSichtbarChecked = true;
        standard.mnButtonsSichtbar2Checked = true;
        // No settings at all give the program's built-in defaults.
        QTest::newRow("defaults") << QByteArray() << standard << ColorRef(65535) << "Arial" << 10
                                  << ColorRef(0) << QSize(400, 400) << false;

        StoredProperties chosen = standard;
        chosen.startColor = 255;
        chosen.titleColor = 255;
        chosen.endColor = 16711680;
        chosen.titleTransparent = false;
        chosen.style = GradientStyle::CornerTopLeft; // Farbverlauf 0 keeps the first style
        chosen.titleFont.color = 32768;
        chosen.titleFont.name = QStringLiteral("Courier New");
        chosen.mnButtonsSichtbarChecked = false;
        chosen.mnButtonsSichtbar2Checked = false;
        // Notizfarbe sets the note colour, Titelfarbe the start and title colours, Titelfarbe2 the
        // end colour, Stschrift* the body font, Standardnotizbreite and Standardnotizhoehe the
        // size, Standardbuttons and Bearbeitenbuttons the two button rows, and Transparenz=1 a
        // window opacity below 1.
        QTest::newRow("chosen") << QByteArray("Notizfarbe=12632256\nTitelfarbe=255\nTitelfarbe2=16711680\n"
                                              "Titelschrift=32768\nStdTitelSchriftart=Courier New\n"
                                              "Stschriftname=Times New Roman\nStschriftgroesse=14\n"
                                              "stschriftfarbe=128\nStandardnotizbreite=300\n"
                                              "Standardnotizhoehe=220\nStandardbuttons=0\n"
                                              "Bearbeitenbuttons=0\nTransparenz=1\nFarbverlauf=0\n")
                                << chosen << ColorRef(12632256) << "Times New Roman" << 14 << ColorRef(128)
                                << QSize(300, 220) << true;
    }

    void newNoteTakesTheDefaultsOfTheSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(StoredProperties, look);
        // Every row turns the title prompt off, so the title must be "Neue Notiz".
        writeIni("[Grundeinstellungen]\nTitelabfrage=0\n" + settings + "\n");
        TStart main;
        startUp(main);
        main.NeueNotizErstellen();
        QCOMPARE(main.noteWindows().size(), 1);
        TNotiz *note = main.noteWindows().first();
        QCOMPARE(note->title(), QStringLiteral("Neue Notiz"));
        QVERIFY(note->isEditMode());
        QTEST(note->noteColor(), "noteColor");
        QTEST(note->size(), "size");
        QTEST(note->windowOpacity() < 1.0, "translucent");
        // A new note is centred on the primary screen's free area; a tolerance of 1 pixel allows
        // for rounding of odd sizes.
        const QRect screenArea = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(note->geometry().center().x() - screenArea.center().x()) <= 1);
        QVERIFY(qAbs(note->geometry().center().y() - screenArea.center().y()) <= 1);

        const StoredProperties p = note->storedProperties();
        QCOMPARE(p.startColor, look.startColor);
        QCOMPARE(p.titleColor, look.titleColor);
        QCOMPARE(p.endColor, look.endColor);
        QCOMPARE(p.titleTransparent, look.titleTransparent);
        QCOMPARE(int(p.style), int(look.style));
        QCOMPARE(p.titleFont.color, look.titleFont.color);
        QCOMPARE(p.titleFont.name, look.titleFont.name);
        QCOMPARE(p.mnButtonsSichtbarChecked, look.mnButtonsSichtbarChecked);
        QCOMPARE(p.mnButtonsSichtbar2Checked, look.mnButtonsSichtbar2Checked);
        QCOMPARE(note->findChild<QToolBar *>(QStringLiteral("BearbeitenButtons"))->isVisible(),
            look.mnButtonsSichtbar2Checked);

        // Typing goes in with the body defaults.
        const QTextCharFormat typing = note->body()->currentCharFormat();
        // The first family is compared, since fontFamilies() is a list.
        QTEST(typing.fontFamilies().toStringList().value(0), "bodyFont");
        QTEST(qRound(typing.fontPointSize()), "bodySize");
        QTEST(colorRefFromQColor(typing.foreground().color()), "bodyColor");
    }

    void trayClickActions_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("shownAfter"); // note windows shown after one click
        QTest::addColumn<bool>("hidesAll");
        // Notiz1 and Notiz2 are visible and Notiz3 hidden, so forwarding leaves two notes shown
        // and a new note makes three. Values 7 and 9 stand for no known action and change nothing.
        QTest::newRow("click 0: forward") << QByteArray("KlickaufNotiz=0") << false << 2 << false;
        QTest::newRow("click 1: hide all") << QByteArray("KlickaufNotiz=1") << false << 0 << true;
        QTest::newRow("click 7: nothing") << QByteArray("KlickaufNotiz=7") << false << 2 << false;
        QTest::newRow("double 0: new note") << QByteArray("DoppelKlickaufNotiz=0") << true << 3 << false;
        QTest::newRow("double 1: hide all") << QByteArray("DoppelKlickaufNotiz=1") << true << 0 << true;
        QTest::newRow("double 9: nothing") << QByteArray("DoppelKlickaufNotiz=9") << true << 2 << false;
    }

    void trayClickActions()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, doubleClick);
        QFETCH(bool, hidesAll);
        // The title prompt is off so that the new-note click does not block.
        writeIni("[Grundeinstellungen]\nTitelabfrage=0\n" + settings
            + "\n\n[Notiz1]\n\n[Notiz2]\n\n[Notiz3]\nSichtbar=0\n\n");
        TStart main;
        startUp(main);
        const auto click = [&] { doubleClick ? main.DoppelKlickAufTrayIcon() : main.KlickAufTrayIcon(); };
        const auto shown = [&main] {
            int count = 0;
            for (TNotiz *note : main.noteWindows())
                count += note->isVisible() ? 1 : 0;
            return count;
        };
        // Calls the click handlers directly, without a real tray click.
        click();
        QTEST(shown(), "shownAfter");
        QCOMPARE(main.mainMenu()->NbAlleNotizenAusblenden->text(),
            hidesAll ? QStringLiteral("Ausgeblendete Notizen anzeigen")
                     : QStringLiteral("Alle Notizen ausblenden"));
        // Only the hiding rows go on to check the second click.
        if (!hidesAll)
            return;
        // Hiding all leaves the records alone; the next click shows exactly those notes again.
        for (const QString &section : { QStringLiteral("Notiz1"), QStringLiteral("Notiz2") })
            QCOMPARE(main.IniStorage().value(section, QStringLiteral("Sichtbar"), QStringLiteral("1")),
                QStringLiteral("1"));
        // The second click shows the hidden-by-command notes again; Notiz3 was hidden by its
        // record and gets no window, so the count stays at two.
        click();
        QCOMPARE(shown(), 2);
        QCOMPARE(main.noteWindows().size(), 2);
        QCOMPARE(main.mainMenu()->NbAlleNotizenAusblenden->text(), QStringLiteral("Alle Notizen ausblenden"));
    }

    void testNotesAreWrittenAndHidden()
    {
        // Animation=0 turns off the animation; Notiz2 already takes its number.
        writeIni("[Grundeinstellungen]\nAnimation=0\n\n[Notiz2]\n\n");
        TStart main;
        startUp(main);
        // Forty test notes take the free numbers 1 and 3 to 41, so with Notiz2 the store holds 41
        // used numbers.
        main.ErzeugeTestNotizen();
        // The test notes are hidden and get no windows, so only Notiz2 stays one.
        QTRY_COMPARE(main.noteWindows().size(), 1);
        QCOMPARE(main.noteStore().usedNumberCount(), 41);
        IniImage onDisk(iniPath());
        onDisk.load();
        // Checks the first, a middle one after the taken 2, and the last number.
        for (const int n : { 1, 3, 41 }) {
            const QString section = QStringLiteral("Notiz%1").arg(n);
            QCOMPARE(onDisk.value(section, QStringLiteral("lbNotizTitel_Caption")), section);
            QCOMPARE(onDisk.value(section, QStringLiteral("Sichtbar")), QStringLiteral("0"));
            QCOMPARE(onDisk.value(section, QStringLiteral("Color")), QStringLiteral("65535"));
            QTextDocument body;
            Rtf::read(TestSupport::readFile(main.noteStore().bodyPath(n)), &body);
            const QString text = body.toPlainText().trimmed();
            // Each body holds 1000 characters, none of them a W.
            QCOMPARE(text.size(), 1000);
            QVERIFY(!text.contains(QLatin1Char('W')));
        }
        // Creation stops after forty notes.
        QVERIFY(!onDisk.hasSection(QStringLiteral("Notiz42")));
    }

    void endedWhileStarting_data()
    {
        QTest::addColumn<bool>("afterFirstNote");
        QTest::newRow("start window") << false;
        QTest::newRow("loading the notes") << true;
    }

    void endedWhileStarting()
    {
        // A logout or a signal while the notes load: the start ends where it is, and the
        // stored count of notes is not replaced by a partial one.
        QFETCH(bool, afterFirstNote);
        // Notizen=3 must still read 3 afterwards, though fewer notes were loaded.
        writeIni("[Grundeinstellungen]\nNotizen=3\n\n[Notiz1]\n\n[Notiz2]\n\n[Notiz3]\n\n");
        {
            TStart main;
            // Queued rather than called, so the end arrives from the event loop like a logout
            // would.
            const auto end = [&main] { QTimer::singleShot(0, &main, &TStart::endSession); };
            // Set to end at the first note shown; otherwise it gets an empty function and never
            // fires.
            FirstNoteShown watcher(afterFirstNote ? std::function<void()>(end) : std::function<void()>());
            // Queued before startUp, so it runs while the start window is up and before any note
            // is loaded.
            if (!afterFirstNote)
                end();
            main.startUp();
            // startUp returns with the end already under way, so it handles events while it runs.
            QVERIFY(main.exiting());
            QCOMPARE(main.noteWindows().size(), afterFirstNote ? 1 : 0);
            // Longer than the start window's second, so a tray icon shown late would be seen.
            QTest::qWait(1300);
            QVERIFY(!main.trayIcon()->isVisible());
        }
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen")),
            QStringLiteral("3"));
    }

    void fullNumberTableRefusesANewNote()
    {
        QByteArray ini = "[Grundeinstellungen]\nTitelabfrage=0\n\n";
        // Every number from 1 to MaxNoteNumber gets a hidden record, so none is free.
        for (int n = 1; n <= MaxNoteNumber; ++n)
            ini += "[Notiz" + QByteArray::number(n) + "]\nSichtbar=0\n\n";
        writeIni(ini);
        TStart main;
        startUp(main);
        // Read after start-up, which may have added creation dates, so only the refusal's own
        // writes would differ.
        const QByteArray before = TestSupport::readFile(iniPath());
        QString refusal;
        onNextModal([&refusal](QDialog *box) {
            refusal = qobject_cast<QMessageBox *>(box) ? static_cast<QMessageBox *>(box)->text() : QString();
            box->accept();
        });
        main.NeueNotizErstellen();
        QVERIFY2(refusal.contains(QStringLiteral("alle 400 Notizplätze sind belegt")), qPrintable(refusal));
        QVERIFY(main.noteWindows().isEmpty());
        // The refusal leaves merki.ini byte for byte as it was.
        QCOMPARE(TestSupport::readFile(iniPath()), before);
    }

    void bodyWithoutRecordKeepsItsNumber_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::newRow("merki.ini missing") << QStringLiteral("missing");
        QTest::newRow("merki.ini damaged") << QStringLiteral("damaged");
        QTest::newRow("merki.ini a folder") << QStringLiteral("folder");
    }

    void bodyWithoutRecordKeepsItsNumber()
    {
        QFETCH(QString, ini);
        // Three rows: merki.ini missing (only the folder made), full of garbage without sections,
        // or a folder in its place.
        if (ini == QLatin1String("damaged"))
            QVERIFY(TestSupport::writeFile(iniPath(), "\x00\x17garbage without sections\r\n"));
        else if (ini == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(iniPath()));
        else
            QVERIFY(QDir().mkpath(dataFolder()));
        const QString body = dataFolder() + QStringLiteral("Notiz1.rtf");
        // Notiz1.rtf exists without a [Notiz1] record; its number must not be handed out again.
        QVERIFY(TestSupport::writeFile(body, "{\\rtf1 Einkaufsliste\\par}"));
        const bool unreadable = ini == QLatin1String("folder");
        // Only the folder case warns at start, and that warning must be answered before startUp
        // returns.
        if (unreadable) // the warning at the start
            onNextModal([](QDialog *dialog) { dialog->accept(); });
        TStart main;
        startUp(main);
        // Listed after start-up so only the refused creation and the end of session could change
        // it.
        const QStringList before = QDir(dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The title prompt, or the message why no note can be created.
        QString refusal;
        // Accepts either the title prompt (the title prompt is on) or the message box, recording
        // only the latter's text.
        onNextModal([&refusal](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                refusal = box->text();
            dialog->accept();
        });
        main.NeueNotizErstellen();
        // The body file is never overwritten by the new note, in any row.
        QCOMPARE(TestSupport::readFile(body), QByteArray("{\\rtf1 Einkaufsliste\\par}"));
        if (unreadable) {
            QVERIFY2(refusal.contains(QStringLiteral("Es kann keine neue Notiz erstellt werden"))
                    && refusal.contains(QStringLiteral("merki.ini")),
                qPrintable(refusal));
            QVERIFY(main.noteWindows().isEmpty());
            main.endSession();
            // With merki.ini a folder, nothing is created or removed in the data folder, even at
            // the end of the session.
            QCOMPARE(QDir(dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
            QVERIFY(QFileInfo(iniPath()).isDir());
        } else {
            QCOMPARE(main.noteWindows().size(), 1);
            // Number 1 belongs to the orphan body, so the new note gets 2.
            QCOMPARE(main.noteWindows().constFirst()->number(), 2);
        }
    }

    void failedWritesAreToldOnceInTheTray()
    {
        writeIni("[Grundeinstellungen]\nTitelabfrage=0\nConfirmExit=0\n\n[Notiz1]\n\n");
        TStart main;
        startUp(main);
        // The tray must be on show before its messages can be counted.
        QTRY_VERIFY(main.trayIcon()->isVisible());
        QSignalSpy told(main.trayIcon(), &TrayIcon::messageShown);
        // merki.ini becomes a dangling link (the folder it pointed to is gone).
        QVERIFY(QFile::remove(iniPath()));
        // The link points into a folder that does not exist, so every write of merki.ini fails.
        QVERIFY(QFile::link(dataFolder() + QStringLiteral("weg/merki.ini"), iniPath()));
        // No title prompt; the new note is Notiz2 since Notiz1 exists.
        main.NeueNotizErstellen();
        TNotiz *note = main.noteWindows().constLast();
        note->body()->insertPlainText(QStringLiteral("Bleibt"));
        // Two failing saves in a row must give one message, not one each.
        main.saveNotesInEditMode();
        main.saveNotesInEditMode();
        QTRY_COMPARE(told.size(), 1);
        // A short wait to catch a second message that comes late.
        QTest::qWait(50);
        QCOMPARE(told.size(), 1);
        const QString text = told.first().at(1).toString();
        QVERIFY2(text.contains(QStringLiteral("merki.ini")) && text.contains(QStringLiteral("fehlt")),
            qPrintable(text));
        // Everything is still in memory and goes out with the next write that works.
        QVERIFY(QFile::remove(iniPath()));
        main.saveNotesInEditMode();
        // Both the record kept in memory and the typed body reach the disk on this save.
        QCOMPARE(
            iniValue(iniPath(), QStringLiteral("Notiz2"), QStringLiteral("Color")), QStringLiteral("65535"));
        QVERIFY(TestSupport::readFile(note->rtfPath()).contains("Bleibt"));
    }

    void saveMessageNamesTheReason()
    {
        writeIni("[Grundeinstellungen]\nTitelabfrage=0\nConfirmExit=0\n\n");
        TStart main;
        startUp(main);
        main.NeueNotizErstellen();
        TNotiz *note = main.noteWindows().constLast();
        note->body()->insertPlainText(QStringLiteral("Text"));
        // A folder where the note's RTF file belongs makes the save fail.
        QVERIFY(QDir().mkpath(note->rtfPath()));
        QString message;
        onNextModal([&message](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                message = box->text();
            dialog->accept();
        });
        // The failing save returns false and keeps the note in edit mode, so the text is not lost.
        QVERIFY(!note->NotizSpeichern());
        QVERIFY2(message.contains(QStringLiteral("An Stelle der Datei")), qPrintable(message));
        QVERIFY(note->isEditMode());
    }

    void unwritableTextIsKeptAtExit_data()
    {
        QTest::addColumn<bool>("hidden"); // "Alle Notizen ausblenden" keeps the window, in edit mode
        QTest::newRow("note on screen") << false;
        QTest::newRow("hidden note") << true;
    }

    void unwritableTextIsKeptAtExit()
    {
        // A data folder on a stick that was pulled out, say: the text of a note in edit mode
        // cannot be written. The exit keeps it beside the backups and says where.
        QFETCH(bool, hidden);
        // ConfirmExit=0 so the only modal at exit is the notice about the kept text.
        writeIni("[Grundeinstellungen]\nConfirmExit=0\nTitelabfrage=0\n\n[Notiz1]\n\n");
        TStart main;
        startUp(main);
        main.NeueNotizErstellen();
        TNotiz *note = main.noteWindows().constLast();
        note->body()->insertPlainText(QStringLiteral("Wichtig"));
        // The hidden row checks that a window hidden by command is still saved.
        if (hidden) {
            main.AlleNotizenAusblenden();
            QVERIFY(!note->isVisible());
        }
        // The RTF path cannot be written, so the text must go to Backup/ under the note's object
        // name with "_ungesichert_" in it.
        QVERIFY(QDir().mkpath(note->rtfPath())); // a folder where the file belongs
        const QString told = exitAndReadTheNotice(main);
        QVERIFY(main.exiting());
        const QString backup = dataFolder() + QStringLiteral("Backup/");
        const QStringList kept
            = QDir(backup).entryList({ note->objectName() + QStringLiteral("_ungesichert_*.rtf") });
        QCOMPARE(kept.size(), 1);
        QVERIFY(TestSupport::readFile(backup + kept[0]).contains("Wichtig"));
        // The notice names the cleaned-up folder in native separators and the kept file's name.
        QVERIFY2(told.contains(QDir::toNativeSeparators(QDir::cleanPath(backup))) && told.contains(kept[0]),
            qPrintable(told));
    }

    void exitKeepsAnUnwrittenMerkiIni()
    {
        writeIni("[Grundeinstellungen]\nConfirmExit=0\nTitelabfrage=0\n\n");
        TStart main;
        startUp(main);
        main.NeueNotizErstellen();
        // The note's number is taken before the exit, which may close its window.
        const QPointer<TNotiz> note = main.noteWindows().constLast();
        const int number = note->number();
        note->body()->insertPlainText(QStringLiteral("Neu"));
        // merki.ini becomes a dangling link: the new note's record cannot reach the disk.
        QVERIFY(QFile::remove(iniPath()));
        // The link points into a missing folder, so the new note's record cannot reach merki.ini.
        QVERIFY(QFile::link(dataFolder() + QStringLiteral("weg/merki.ini"), iniPath()));
        const QString told = exitAndReadTheNotice(main);
        QVERIFY(main.exiting());
        const QString backup = dataFolder() + QStringLiteral("Backup/");
        // The unwritten merki.ini is kept as merki_ungesichert_*.ini beside the backups.
        const QStringList kept = QDir(backup).entryList({ QStringLiteral("merki_ungesichert_*.ini") });
        QCOMPARE(kept.size(), 1);
        QVERIFY2(told.contains(kept[0]), qPrintable(told));
        // The kept copy holds the new note's record.
        QVERIFY(!iniValue(backup + kept[0], noteSection(number), QStringLiteral("Color")).isEmpty());
        // The body path is still writable, so the typed text reaches the note's own file.
        QVERIFY(TestSupport::readFile(note->rtfPath()).contains("Neu"));
    }

    void leftoverTemporaryFilesAreKeptInBackup()
    {
        writeIni("[Notiz1]\n\n");
        const QString leftover = dataFolder() + QStringLiteral("Notiz1.rtf.tmp-AbC123");
        // A temporary file left beside the notes, whose name already exists in Backup/ with other
        // content.
        QVERIFY(TestSupport::writeFile(leftover, "{\\rtf1 neuester Text}"));
        QVERIFY(
            TestSupport::writeFile(dataFolder() + QStringLiteral("Backup/Notiz1.rtf.tmp-AbC123"), "older"));
        TStart main;
        QSignalSpy *told = nullptr;
        main.startUp();
        // The spy starts after startUp returns, so messages from after the start window are
        // caught.
        told = new QSignalSpy(main.trayIcon(), &TrayIcon::messageShown);
        QTRY_VERIFY(!main.isVisible());
        // Only this message counts: the machine may hold the network port, which is told as well.
        const auto aboutLeftovers = [told] {
            int count = 0;
            for (const QList<QVariant> &message : *told)
                count += message.at(1).toString().contains(QStringLiteral("Backup")) ? 1 : 0;
            return count;
        };
        // Exactly one message mentions Backup.
        QTRY_COMPARE(aboutLeftovers(), 1);
        delete told;
        // The leftover is moved away, not left or deleted.
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(TestSupport::readFile(dataFolder() + QStringLiteral("Backup/Notiz1.rtf.tmp-AbC123")),
            QByteArray("older"));
        // The name already taken in Backup/ is kept; the moved file gets "-2" appended.
        QCOMPARE(TestSupport::readFile(dataFolder() + QStringLiteral("Backup/Notiz1.rtf.tmp-AbC123-2")),
            QByteArray("{\\rtf1 neuester Text}"));
        QCOMPARE(main.noteWindows().size(), 1);
    }

    void dataFolderIsPrivate()
    {
        QVERIFY(QDir().mkpath(dataFolder()));
        // In Qt's permission flags 0x7755 gives owner and current user everything and group and
        // others read and execute.
        QVERIFY(QFile::setPermissions(dataFolder(), QFileDevice::Permissions(0x7755)));
        TStart main;
        startUp(main);
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // After start-up group and others have no rights left on the folder.
        QCOMPARE(QFileInfo(dataFolder()).permissions() & others, QFile::Permissions());
    }

    void ownersWriteProtectionStays()
    {
        // The owner made the data folder read-only: it stays so, and the program writes nothing
        // there and says why.
        writeIni("[Grundeinstellungen]\nAutostart=0\n\n[Notiz1]\nlbNotizTitel_Caption=eins\n\n");
        const QByteArray before = TestSupport::readFile(iniPath());
        // Read and execute for the owner, without write.
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
        // Group rights are added so that the check below sees them go while the owner's write
        // protection stays.
        QVERIFY(QFile::setPermissions(dataFolder(), readOnly | QFile::ReadGroup | QFile::ExeGroup));
        // Restores owner write at the end so that init() of the next test can remove the folder.
        const auto writable = qScopeGuard([this] {
            QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        QStringList told;
        {
            TStart main;
            main.startUp();
            connect(main.trayIcon(), &TrayIcon::messageShown, this,
                [&told](const QString &, const QString &text) { told << text; });
            QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
            // A tray message says the folder is write-protected.
            QTRY_VERIFY(!told.filter(QStringLiteral("schreibgeschützt")).isEmpty());
            QVERIFY(!main.noteStore().isWritable());
            QCOMPARE(main.noteWindows().size(), 1);
            // The mask 0x7077 leaves out Qt's current-user bits, so only owner, group and others
            // are compared: group rights removed, owner write not added back.
            QCOMPARE(QFileInfo(dataFolder()).permissions() & QFile::Permissions(0x7077), readOnly);
            // A change that would need writing, yet flush() must fail and the file stay as it was.
            main.noteWindows().constFirst()->setNoteColor(7);
            QVERIFY(!main.noteStore().flush());
        }
        QCOMPARE(TestSupport::readFile(iniPath()), before);
        QCOMPARE(QFileInfo(dataFolder()).permissions() & QFile::Permissions(0x7077), readOnly);
    }

    void startOnAFullDiskTakesTheLockOnceItCan()
    {
        // Mounting a file system of its own needs root, so other users skip.
        if (::geteuid() != 0)
            QSKIP("a small file system of its own can only be mounted by root here");
        QVERIFY(QDir().mkpath(dataFolder()));
        // A 256 KiB tmpfs over the data folder makes a disk that can be filled quickly.
        if (QProcess::execute(QStringLiteral("mount"),
                { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("size=256k"), QStringLiteral("tmpfs"), dataFolder() })
            != 0)
            QSKIP("tmpfs cannot be mounted here");
        // A lazy unmount still succeeds if files on it are still open.
        const auto unmount = qScopeGuard([this] {
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), dataFolder() });
        });
        // Written before filling, so the notes load.
        writeIni("[Grundeinstellungen]\nAutostart=0\n\n[Notiz1]\nlbNotizTitel_Caption=eins\n\n");
        // Fill the disk to the last byte.
        const QString filler = dataFolder() + QStringLiteral("fueller");
        {
            QFile file(filler);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // Whole blocks until one fails, then single bytes until none fits; flush() makes each
            // write reach the file system so a full disk shows as a failure here.
            while (file.write(block) == block.size() && file.flush()) { }
            QByteArray byte("x");
            while (file.write(byte) == 1 && file.flush()) { }
        }
        // With the disk full the lock file cannot get content, and the program runs without the
        // lock.
        const QString lock = dataFolder() + QStringLiteral("merkos.lock");
        QStringList told;
        {
            TStart main;
            main.startUp();
            connect(main.trayIcon(), &TrayIcon::messageShown, this,
                [&told](const QString &title, const QString &) { told << title; });
            QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
            // Running, and saying that it cannot keep a second program off the folder.
            QCOMPARE(main.noteWindows().size(), 1);
            QTRY_VERIFY(told.contains(QStringLiteral("Datenordner nicht geschützt")));
            // The lock file stays empty while the disk is full.
            QVERIFY(!QFileInfo(lock).size());

            // Freeing the space must let the program take the lock by itself within twenty
            // seconds.
            QVERIFY(QFile::remove(filler));
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(lock).size() > 0, 20000);
            // The message before it may still be on screen for its time.
            QTRY_VERIFY_WITH_TIMEOUT(told.contains(QStringLiteral("Datenordner geschützt")), 20000);
            // A second program on the folder is kept off now.
            DataFolderLock second(dataFolder());
            // Once held, the lock keeps a second user of the folder off.
            QCOMPARE(second.lock(), DataFolderLock::Result::HeldElsewhere);
        }
        // The lock file is removed when the program ends.
        QVERIFY(!QFileInfo::exists(lock));
    }

    void creationWaitsForTheLoader()
    {
        // Titelabfrage=0 so the queued creation does not wait on a prompt.
        writeIni("[Grundeinstellungen]\nTitelabfrage=0\n\n[Notiz1]\n\n[Notiz2]\n\n");
        TStart main;
        // A request that arrives while the loader runs (hotkey, network) must not take
        // number 2 before the loader has seen it.
        QTimer::singleShot(0, &main, &TStart::NeueNotizErstellen);
        // The creation request is queued before startUp and runs while the loader works; it must
        // wait and take 3, not 2 before the loader has seen Notiz2.
        startUp(main);
        QTRY_VERIFY(main.noteStore().isNumberUsed(3));
        QCOMPARE(main.noteWindows().size(), 3);
    }

    void titlePattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected"); // regular expression
        // Without a % code the pattern is the title as it stands.
        QTest::newRow("plain") << "Neue Notiz"
                               << "^Neue Notiz$";
        // Upper-case %N and lower-case %n both give the number, here 7.
        QTest::newRow("number") << "Notiz %N"
                                << "^Notiz 7$";
        QTest::newRow("date") << "Notiz %n vom %d"
                              << R"(^Notiz 7 vom \d\d\.\d\d\.\d{4}$)";
        // The time after the date is optional in this row's expression.
        QTest::newRow("date and time first") << "%Dt"
                                             << R"(^\d\d\.\d\d\.\d{4}( \d\d:\d\d:\d\d)?$)";
        QTest::newRow("date then time") << "%d%T"
                                        << R"(^\d\d\.\d\d\.\d{4}\d\d:\d\d:\d\d$)";
    }

    void titlePattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // The German locale gives the date its dd.MM.yyyy form; the default is reset to C at once
        // so later tests are not affected.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString title = expandTitlePattern(pattern, 7);
        QLocale::setDefault(QLocale::c());
        QVERIFY2(QRegularExpression(expected).match(title).hasMatch(), qPrintable(title));
    }
};

QTEST_MAIN(TStartTest)
#include "tstarttest.moc"
