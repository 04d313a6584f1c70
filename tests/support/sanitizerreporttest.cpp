/*
 * Runs sanitizerprobe in child mode under run-isolated, one data row per kind of fault. The
 * probe's parent process always ends with 0, so only run-isolated's exit code and stderr can show
 * whether a report was caught.
 */
#include <QProcess>
#include <QTest>

// A sanitizer report of any process of a test fails the test, also when the test never looks at
// how that process ended (tests/run-isolated collects the reports).
class SanitizerReportTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportOfAChildFailsTheTest_data();
    void reportOfAChildFailsTheTest();
};

void SanitizerReportTest::reportOfAChildFailsTheTest_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("report");
    // Each row pairs the probe's argument with a line its sanitizer report contains; an empty
    // report means none is expected.
    QTest::newRow("address") << "heap" << QByteArray("AddressSanitizer: heap-buffer-overflow");
    QTest::newRow("undefined behaviour")
        << "overflow" << QByteArray("runtime error: signed integer overflow");
    QTest::newRow("none") << "clean" << QByteArray();
}

void SanitizerReportTest::reportOfAChildFailsTheTest()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, report);
    QProcess isolated;
    isolated.start(QStringLiteral(MERKOS_RUN_ISOLATED),
        { QStringLiteral(MERKOS_BIN_DIR "/sanitizerprobe"), QStringLiteral("child"), fault });
    // Allows 60 s for the isolated run, sanitizer start-up included.
    QVERIFY(isolated.waitForFinished(60000));
    // stderr is read first so that every failed check below can print it.
    const QByteArray errors = isolated.readAllStandardError();
    QCOMPARE(isolated.exitStatus(), QProcess::NormalExit);
    if (report.isEmpty()) {
        QCOMPARE(isolated.exitCode(), 0);
        QVERIFY2(!errors.contains("sanitizer report"), errors.constData());
    } else {
        // Exit code 1 comes from run-isolated, although the probe itself returned 0.
        QCOMPARE(isolated.exitCode(), 1);
        QVERIFY2(errors.contains("run-isolated: a sanitizer report of process"), errors.constData());
        QVERIFY2(errors.contains(report), errors.constData());
    }
}

QTEST_GUILESS_MAIN(SanitizerReportTest)
#include "sanitizerreporttest.moc"
