/*
 * Tests the crash report end to end: it starts the real program binary with a crash switch, then
 * reads back what CrashReport left in the data folder's Absturzberichte folder. crash runs the
 * program and requires a crash exit. reportOfACrash checks, for each crash kind, the cause line,
 * the fields in their fixed order, the backtrace and the attached merki.ini. The other tests cover
 * the "ungemeldet" marker behind unreportedCrash and markCrashReported, a marker naming a bad
 * target or being a FIFO, the single tray message on the next start, and removeOldReports keeping
 * the newest reports by number.
 */
#include "platform/crashreport.h"
#include "core/trayicon.h"
#include "core/tstart.h"
#include "merkosprocess.h"
#include "testsupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

// The crash report: the real program crashes on purpose (a switch only test builds know) and
// leaves a report with the cause, the fields in their order, a backtrace and a copy of
// merki.ini; the next start names it once.
class CrashReportTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportOfACrash_data();
    void reportOfACrash();
    void nextStartNamesTheReportOnce();
    void markerNamesOnlyAReportOfItsFolder();
    void fifoAsMarkerHoldsNothingUp();
    void onlyTheNewestReportsAreKept();

private:
    // Runs the real program until it crashes the way kind says; the test fails otherwise.
    static void crash(const QByteArray &kind);
};

void CrashReportTest::crash(const QByteArray &kind)
{
    QProcess merkos;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The value selects how the program crashes; the offscreen platform lets it run without a
    // display.
    env.insert(QStringLiteral("MERKOS_TEST_CRASH_ON_PURPOSE"), QString::fromLatin1(kind));
    merkos.setProcessEnvironment(env);
    // No core file: the test only wants the report.
    merkos.setChildProcessModifier([] {
        const rlimit none = { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &none);
    });
    merkos.start(QStringLiteral(MERKOS_BIN_DIR "/merkos"), {});
    QVERIFY(merkos.waitForStarted());
    // A hang fails after thirty seconds instead of blocking the test run.
    QVERIFY(merkos.waitForFinished(30000));
    // A normal exit would mean no crash happened and no report was written.
    QCOMPARE(merkos.exitStatus(), QProcess::CrashExit);
}

void CrashReportTest::reportOfACrash_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("segmentation fault") << QByteArray("segv") << "Ursache: SIGSEGV";
    QTest::newRow("abort") << QByteArray("abort") << "Ursache: SIGABRT";
    QTest::newRow("uncaught exception")
        << QByteArray("exception") << "Ursache: nicht abgefangene Ausnahme: Absturztest";
    QTest::newRow("division by zero") << QByteArray("fpe") << "Ursache: SIGFPE";
    QTest::newRow("bus error") << QByteArray("bus") << "Ursache: SIGBUS";
}

void CrashReportTest::reportOfACrash()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, cause);
    const QString data = MerkosProcess::dataFolder();
    // Clears earlier reports and markers, so the report found below belongs to this crash.
    QDir(data).removeRecursively();
    // Two Notiz sections make the expected note count 2, and AutoUpdate=0 gives the expected
    // "Auto-Update: False".
    const QByteArray ini
        = "[Grundeinstellungen]\r\nAutoUpdate=0\r\n[Notiz1]\r\nTitel=Einkauf\r\n[Notiz3]\r\nTitel=Zweite\r\n";
    QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"), ini));
    crash(kind);
    // A failure inside crash only returns from crash, so the test has to stop here itself.
    if (QTest::currentTestFailed())
        return;

    const QString report = CrashReport::unreportedCrash(data);
    QVERIFY(!report.isEmpty());
    QVERIFY(report.startsWith(data + QStringLiteral("Absturzberichte/")));
    // Named until the user was told.
    QCOMPARE(CrashReport::unreportedCrash(data), report);
    CrashReport::markCrashReported(data);
    QVERIFY(CrashReport::unreportedCrash(data).isEmpty());

    const QString text = QString::fromUtf8(TestSupport::readFile(report));
    QVERIFY2(text.contains(cause), qPrintable(text.left(400)));
    const QStringList fields = { QStringLiteral("\nAnzahl Notizen: 2\n"),
        QStringLiteral("Datenpfad: ") + data + QLatin1Char('\n'), QStringLiteral("USB-Mode: False\n"),
        QStringLiteral("Auto-Update: False\n"), QStringLiteral("Anzahl Timer: ") };
    // Each field is searched from the end of the previous match, so the fields must appear in this
    // order.
    qsizetype at = 0;
    for (const QString &field : fields) {
        const qsizetype found = text.indexOf(field, at);
        QVERIFY2(found >= 0, qPrintable(field));
        at = found + field.size();
    }
    const qsizetype backtrace = text.indexOf(QStringLiteral("\nBacktrace:\n"), at);
    // The backtrace must come after all the fields.
    QVERIFY(backtrace > at);
    QVERIFY(text.indexOf(QStringLiteral("merkos"), backtrace) > backtrace); // frames of the program
    const qsizetype attachment = text.indexOf(QStringLiteral("\nAnhang: merki.ini\n"), backtrace);
    QVERIFY(attachment > backtrace);
    QVERIFY(text.mid(attachment).contains(QStringLiteral("Titel=Einkauf")));
}

void CrashReportTest::nextStartNamesTheReportOnce()
{
    const QString data = MerkosProcess::dataFolder();
    crash("abort");
    if (QTest::currentTestFailed())
        return;
    // Two starts in a row: the first must tell the user about the crash, and the second must not,
    // because the first marked it reported.
    for (const bool first : { true, false }) {
        TStart main;
        main.startUp();
        QSignalSpy told(main.trayIcon(), &TrayIcon::messageShown);
        // Waits up to three seconds for the main window to be hidden; the short wait after it lets
        // pending tray messages arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
        QTest::qWait(100);
        QStringList texts;
        for (const QList<QVariant> &message : told)
            texts << message.at(1).toString();
        const QStringList aboutCrash = texts.filter(QStringLiteral("unerwartet beendet"));
        QCOMPARE(aboutCrash.size(), first ? 1 : 0);
        if (first) {
            QVERIFY2(
                aboutCrash.constFirst().contains(data + QStringLiteral("Absturzberichte/Absturzbericht_")),
                qPrintable(aboutCrash.constFirst()));
        }
        // Ends this instance before the loop starts the next one.
        main.endSession();
    }
}

void CrashReportTest::markerNamesOnlyAReportOfItsFolder()
{
    const QString data = QDir::tempPath() + QStringLiteral("/marker/");
    const QString folder = CrashReport::reportFolder(data);
    // The marker names a path leading out of the report folder; even with a merki.ini written in
    // the data folder, nothing may be named.
    QVERIFY(TestSupport::writeFile(folder + QStringLiteral("ungemeldet"), "../../merki.ini"));
    QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"), "x"));
    QVERIFY(CrashReport::unreportedCrash(data).isEmpty());
    // A marker naming a missing report yields nothing and is removed, as the check after it
    // requires.
    QVERIFY(TestSupport::writeFile(folder + QStringLiteral("ungemeldet"), "fehlt.txt"));
    QVERIFY(CrashReport::unreportedCrash(data).isEmpty());
    QVERIFY(!QFile::exists(folder + QStringLiteral("ungemeldet")));
}

void CrashReportTest::fifoAsMarkerHoldsNothingUp()
{
    // Opened the usual way, a FIFO waits for a writer (at the start) or a reader (when the
    // crash handler leaves its marker) for ever.
    const QString data = MerkosProcess::dataFolder();
    QDir(data).removeRecursively();
    const QString folder = CrashReport::reportFolder(data);
    QVERIFY(QDir().mkpath(folder));
    const QString marker = folder + QStringLiteral("ungemeldet");
    // A result of 0 means the FIFO was created, sitting where the crash handler puts its marker.
    QCOMPARE(::mkfifo(QFile::encodeName(marker).constData(), 0600), 0);
    crash("abort");
    if (QTest::currentTestFailed())
        return;
    // Despite the FIFO, the crash still produced exactly one report.
    QCOMPARE(QDir(folder).entryList({ QStringLiteral("Absturzbericht_*.txt") }).size(), 1);
    QVERIFY(CrashReport::unreportedCrash(data).isEmpty());
    CrashReport::markCrashReported(data);
    QVERIFY(QFileInfo(marker).exists()); // not the program's file: left alone
    QDir(data).removeRecursively();
}

void CrashReportTest::onlyTheNewestReportsAreKept()
{
    const QString data = QDir::tempPath() + QStringLiteral("/rotation/");
    const QString folder = CrashReport::reportFolder(data);
    QDir(folder).removeRecursively();
    // Times of different lengths: the order is by number, not by text.
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("Absturzbericht_%1_42.txt").arg(qint64(999999990) + i * 3);
    for (const QString &name : names)
        QVERIFY(TestSupport::writeFile(folder + name, "Bericht"));
    // This name carries no number and must stay untouched.
    QVERIFY(TestSupport::writeFile(folder + QStringLiteral("Absturzbericht_Notizen.txt"), "eigene Datei"));
    CrashReport::removeOldReports(data);
    QStringList kept = QDir(folder).entryList(QDir::Files);
    kept.sort();
    // The two smallest numbers go, and the newest ten are kept.
    QStringList expected = names.mid(2);
    expected << QStringLiteral("Absturzbericht_Notizen.txt");
    expected.sort();
    QCOMPARE(kept, expected);
    QDir(data).removeRecursively();
}

QTEST_MAIN(CrashReportTest)
#include "crashreporttest.moc"
