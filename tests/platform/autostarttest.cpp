/*
 * Checks the autostart entry in two ways. First, desktopEntry(path) is read as text for its
 * header, its name line and an Exec line that quotes and escapes the program path. Second,
 * Autostart objects write, overwrite and remove the real file under XDG_CONFIG_HOME.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The XDG autostart entry: its Exec line and its life on disk.
class AutostartTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void execLineQuotesThePath_data();
    void execLineQuotesThePath();
    void writeReplaceAndRemove();
};

void AutostartTest::execLineQuotesThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("execLine");

    // Expected values are raw strings. A double quote, a dollar or a backtick gets two backslashes
    // in front of it. A backslash becomes four. A percent sign is doubled. A newline comes out as
    // backslash and n, so the entry keeps one line.
    QTest::newRow("plain") << "/usr/bin/merkos"
                           << R"(Exec="/usr/bin/merkos")";
    QTest::newRow("blank") << "/opt/Merk NG/merkos"
                           << R"(Exec="/opt/Merk NG/merkos")";
    QTest::newRow("quote and dollar") << R"(/a"b$c/merkos)"
                                      << R"(Exec="/a\\"b\\$c/merkos")";
    QTest::newRow("backtick") << "/a`b/merkos"
                              << R"(Exec="/a\\`b/merkos")";
    QTest::newRow("backslash") << R"(/a\b/merkos)"
                               << R"(Exec="/a\\\\b/merkos")";
    QTest::newRow("percent") << "/100%/merkos"
                             << R"(Exec="/100%%/merkos")";
    QTest::newRow("newline") << "/a\nb/merkos"
                             << R"(Exec="/a\nb/merkos")";
}

void AutostartTest::execLineQuotesThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, execLine);
    // The entry is split on newlines, so a raw newline taken from the path would break the Exec
    // line apart and fail the match. On failure, every line is printed joined by bars.
    const QStringList lines = QString::fromUtf8(Autostart::desktopEntry(path)).split(u'\n');
    QVERIFY2(lines.contains(execLine), qPrintable(lines.join(u'|')));
    QVERIFY(lines.contains(QStringLiteral("Name=Merkflitzer NG")));
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
}

void AutostartTest::writeReplaceAndRemove()
{
    // The isolated test home sets XDG_CONFIG_HOME; the default must follow it.
    const QString expected
        = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/merkflitzer-ng.desktop");
    // Both objects point at the same file, so the second write must replace the first entry and
    // not add a file beside it.
    const Autostart first(QStringLiteral("/opt/eins/merkos"));
    QCOMPARE(first.fileName(), expected);
    QVERIFY(!first.exists());
    QVERIFY(first.write());
    QVERIFY(first.exists());

    const Autostart second(QStringLiteral("/opt/zwei/merkos"));
    QVERIFY(second.write());
    QFile file(expected);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), Autostart::desktopEntry(QStringLiteral("/opt/zwei/merkos")));
    QCOMPARE(QDir(QFileInfo(expected).path()).entryList(QDir::Files).size(), 1);

    QVERIFY(second.remove());
    QVERIFY(!second.exists());
    // Removing an entry that is already gone still reports success.
    QVERIFY(second.remove());
}

QTEST_GUILESS_MAIN(AutostartTest)
#include "autostarttest.moc"
