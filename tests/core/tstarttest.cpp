#include "core/titlepattern.h"
#include "core/trueckfragedialog.h"
#include "core/tstart.h"
#include "note/tnotiz.h"
#include "platform/autostart.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using TestSupport::crlf;

// Start-up, note loading, note creation and exit of the main form, against a scratch data
// folder in the test's own home.
class TStartTest final : public QObject
{
    Q_OBJECT

private:
    QString dataFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/MerkflitzerNG/");
    }
    QString iniPath() const { return dataFolder() + QStringLiteral("merki.ini"); }

    void writeIni(const QByteArray &text)
    {
        QVERIFY(TestSupport::writeFile(iniPath(), crlf(text)));
    }

    static QString iniValue(const QString &path, const QString &section, const QString &key)
    {
        IniImage image(path);
        image.load();
        return image.value(section, key);
    }

    // Runs start-up and waits until the start window has gone away.
    static void startUp(TStart &main)
    {
        main.StartUp();
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
    }

    // Runs answer on the next modal dialog as soon as it is open.
    static void onNextModal(const std::function<void(QDialog *)> &answer)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                poll->deleteLater();
                poll->stop();
                answer(dialog);
            }
        });
        poll->start(20);
    }

private Q_SLOTS:
    void init()
    {
        QDir(dataFolder()).removeRecursively();
    }

    void loaderShowsVisibleNotesAndReservesAllNumbers()
    {
        writeIni("[Grundeinstellungen]\nNotizen=3\n\n"
                 "[Notiz1]\nlbNotizTitel_Caption=eins\n\n"
                 "[Notiz5]\nSichtbar=0\nlbNotizTitel_Caption=fünf\n\n"
                 "[Notiz9]\nlbNotizTitel_Caption=neun\n\n"
                 "[Notiz401]\nSichtbar=1\n\n[Notiz0]\nx=1\n\n");
        QByteArray before = TestSupport::readFile(iniPath());
        TStart main;
        startUp(main);

        QList<int> shown;
        for (TNotiz *note : main.noteWindows())
            shown << note->number();
        QCOMPARE(shown, (QList<int>{1, 9}));
        QVERIFY(main.isNumberUsed(1) && main.isNumberUsed(5) && main.isNumberUsed(9));
        QCOMPARE(main.usedNumberCount(), 3);
        QCOMPARE(main.NextFreeNoteNumber(), 2);
        // Records without a creation date get one at the first start.
        QVERIFY(!main.IniStorage().value(QStringLiteral("Notiz1"), QStringLiteral("Erstelldatum")).isEmpty());
        // Sections outside 1 … 400 are never loaded and never changed.
        QCOMPARE(main.IniStorage().value(QStringLiteral("Notiz0"), QStringLiteral("x")), QStringLiteral("1"));
        QVERIFY(!main.IniStorage().hasKey(QStringLiteral("Notiz401"), QStringLiteral("Erstelldatum")));
        Q_UNUSED(before);
    }

    void damagedFilesNeverStopTheStartAndAreKept()
    {
        QByteArray garbage;
        for (int i = 0; i < 4096; ++i) {
            const char byte = char((i * 7919) % 256);
            if (byte != '\n' && byte != '\r') // line ends are the one thing a rewrite may change
                garbage += byte;
        }
        const QByteArray ini = "\x00\xff\xfe binary before any section\r\n" + garbage + "\r\n"
            + "[Notiz1]\r\nohne Gleichheitszeichen\r\nwidth=abc\r\nheight=999999999999\r\n"
              "Color=-\r\n\r\n[Notiz1]\r\nlbNotizTitel_Caption=zweite Kopie\r\n\r\n"
            + "[Notiz2]\r\nlang=" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n\r\n";
        QVERIFY(TestSupport::writeFile(iniPath(), ini));
        QVERIFY(TestSupport::writeFile(dataFolder() + QStringLiteral("Notiz1.rtf"), "kein RTF \x01\x02"));
        QVERIFY(TestSupport::writeFile(dataFolder() + QStringLiteral("Notiz2.rtf"),
                                       "{\\rtf1\\ansi abgeschnit"));
        {
            TStart main;
            startUp(main);
            QCOMPARE(main.noteWindows().size(), 2);
            main.EndSession();
        }
        const QByteArray after = TestSupport::readFile(iniPath());
        // Everything the program did not understand is still there, byte for byte.
        QVERIFY(after.contains(garbage));
        QVERIFY(after.contains("ohne Gleichheitszeichen\r\n"));
        QVERIFY(after.contains("lbNotizTitel_Caption=zweite Kopie\r\n"));
        QVERIFY(after.contains("lang=" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n"));
        // Bodies are only written by saving a note: the damaged ones stay as they are.
        QCOMPARE(TestSupport::readFile(dataFolder() + QStringLiteral("Notiz1.rtf")), QByteArray("kein RTF \x01\x02"));
    }

    void exitStoresTheNoteCount()
    {
        writeIni("[Grundeinstellungen]\nConfirmExit=0\n\n"
                 "[Notiz2]\n\n[Notiz3]\nSichtbar=0\n\n[Notiz7]\n\n[Unbekannt]\nBleibt=ja\n\n");
        {
            TStart main;
            startUp(main);
            main.MerkflitzerBeenden();
        }
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen")),
                 QStringLiteral("3"));
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Unbekannt"), QStringLiteral("Bleibt")),
                 QStringLiteral("ja"));
        QVERIFY(QDir(dataFolder() + QStringLiteral("Papierkorb")).exists());
    }

    void exitQuestionNoRemovesAutostartAndStopsAsking()
    {
        writeIni("[Notiz1]\nSichtbar=0\n\n");
        {
            TStart main;
            startUp(main);
            QVERIFY(Autostart().exists()); // written at every start while the setting is on
            TRueckfrageDialog &question = main.RueckfrageDialog();
            onNextModal([&question](QDialog *) {
                question.CbNichtMehrFragen()->setChecked(true);
                question.BtNein()->click();
            });
            main.MerkflitzerBeenden();
            main.MerkflitzerBeenden(); // a second exit command while the first runs does nothing
        }
        QVERIFY(!Autostart().exists());
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Grundeinstellungen"), QStringLiteral("ConfirmExit")),
                 QStringLiteral("0"));
        // The setting itself stays on, so the next start registers the entry again.
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Grundeinstellungen"), QStringLiteral("Autostart")),
                 QString());
    }

    void newNoteTakesTheLowestFreeNumber()
    {
        writeIni("[Grundeinstellungen]\nTitelabfrage=0\nTitelFuerNeueNotiz=Notiz %n\n\n"
                 "[Notiz1]\n\n[Notiz2]\n\n[Notiz4]\n\n[Notiz5]\n\n");
        TStart main;
        startUp(main);
        main.NeueNotizErstellen();
        QVERIFY(main.isNumberUsed(3));
        QCOMPARE(main.noteWindows().size(), 5);
        // The record reaches the disk at once.
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Notiz3"), QStringLiteral("lbNotizTitel_Caption")),
                 QStringLiteral("Notiz 3"));
        QCOMPARE(iniValue(iniPath(), QStringLiteral("Notiz3"), QStringLiteral("Color")),
                 QStringLiteral("65535"));
        QVERIFY(!iniValue(iniPath(), QStringLiteral("Notiz3"), QStringLiteral("Erstelldatum")).isEmpty());
    }

    void cancelledTitlePromptCreatesNothing()
    {
        writeIni("[Notiz1]\n\n");
        TStart main;
        startUp(main);
        onNextModal([](QDialog *prompt) { prompt->reject(); });
        main.NeueNotizErstellen();
        QCOMPARE(main.noteWindows().size(), 1);
        QVERIFY(!main.isNumberUsed(2));
    }

    void fullNumberTableRefusesANewNote()
    {
        QByteArray ini = "[Grundeinstellungen]\nTitelabfrage=0\n\n";
        for (int n = 1; n <= MaxNoteNumber; ++n)
            ini += "[Notiz" + QByteArray::number(n) + "]\nSichtbar=0\n\n";
        writeIni(ini);
        TStart main;
        startUp(main);
        const QByteArray before = TestSupport::readFile(iniPath());
        onNextModal([](QDialog *refusal) { refusal->accept(); }); // the German refusal
        main.NeueNotizErstellen();
        QVERIFY(main.noteWindows().isEmpty());
        QCOMPARE(TestSupport::readFile(iniPath()), before);
    }

    void creationWaitsForTheLoader()
    {
        writeIni("[Grundeinstellungen]\nTitelabfrage=0\n\n[Notiz1]\n\n[Notiz2]\n\n");
        TStart main;
        // A request that arrives while the loader runs (hotkey, network) must not take
        // number 2 before the loader has seen it.
        QTimer::singleShot(0, &main, &TStart::NeueNotizErstellen);
        startUp(main);
        QTRY_VERIFY(main.isNumberUsed(3));
        QCOMPARE(main.noteWindows().size(), 3);
    }

    void titlePattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected"); // regular expression
        QTest::newRow("plain") << "Neue Notiz" << "^Neue Notiz$";
        QTest::newRow("number") << "Notiz %N" << "^Notiz 7$";
        QTest::newRow("date") << "Notiz %n vom %d" << R"(^Notiz 7 vom \d\d\.\d\d\.\d{4}$)";
        QTest::newRow("date and time first") << "%Dt" << R"(^\d\d\.\d\d\.\d{4}( \d\d:\d\d:\d\d)?$)";
        QTest::newRow("date then time") << "%d%T" << R"(^\d\d\.\d\d\.\d{4}\d\d:\d\d:\d\d$)";
    }

    void titlePattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString title = expandTitlePattern(pattern, 7);
        QLocale::setDefault(QLocale::c());
        QVERIFY2(QRegularExpression(expected).match(title).hasMatch(), qPrintable(title));
    }
};

QTEST_MAIN(TStartTest)
#include "tstarttest.moc"
