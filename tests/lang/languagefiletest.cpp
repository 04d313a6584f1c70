/*
 * Tests LanguageFile, which gives the program's texts from an INI-style language file or falls
 * back to built-in German texts. Each test builds a fresh LanguageFile, gives it raw bytes through
 * parse() or a path through load(), and then reads the result back through strings() or through
 * startText(key, fallback). The strings slot is data-driven: each row holds file bytes, a key name
 * and the expected value. The other slots cover a failed load, the [Start] section, where the file
 * is looked for, and the size limit.
 */
#include "lang/languagefile.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using TestSupport::writeFile;

// Tests reading the language file: where it is found, its keys, its two encodings and its limits.
class LanguageFileTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInTextsWithoutAFile();
    void strings_data();
    void strings();
    void startSectionNamesComponents();
    void locatesBesideTheProgramFirst();
    void tooLargeFileIsIgnored();
};

// A failed load leaves the built-in texts in place: Migrationsfehler's is empty, and startText
// gives back its fallback.
void LanguageFileTest::builtInTextsWithoutAFile()
{
    LanguageFile file;
    QVERIFY(!file.load(QStringLiteral("/nonexistent/language.ini")));
    const LanguageTexts texts = file.strings();
    QCOMPARE(texts.TitelEingabeAufforderung, QStringLiteral("Geben Sie der neuen Notiz einen aussagekräftigen Titel!"));
    QCOMPARE(texts.NotizTitelErstEingabe, QStringLiteral("Notiz-Titel"));
    QCOMPARE(texts.NeustartFrageTitel, QStringLiteral("Merkflitzer NG neu starten?"));
    QCOMPARE(texts.NeustartFrage, QStringLiteral("Soll Merkflitzer beim nächsten Windows-Start automatisch starten?"));
    QCOMPARE(texts.LadeNotizText, QStringLiteral("Lade Notiz "));
    QCOMPARE(texts.Migrationsfehler, QString());
    QVERIFY(texts.UpdateFehler.startsWith(QStringLiteral("Fehler beim Update. Bitte stellen Sie sicher")));
    QCOMPARE(file.startText(QStringLiteral("MnBeenden"), QStringLiteral("Beenden")), QStringLiteral("Beenden"));
}

void LanguageFileTest::strings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("each key: TitelEingabeAufforderung")
        << QByteArray("[Strings]\r\nTitelEingabeAufforderung=Give it a title") << "TitelEingabeAufforderung" << "Give it a title";
    QTest::newRow("each key: NotizTitelErstEingabe") << QByteArray("[Strings]\nNotizTitelErstEingabe=Title") << "NotizTitelErstEingabe" << "Title";
    QTest::newRow("each key: NeustartFrageTitel") << QByteArray("[Strings]\nNeustartFrageTitel=Restart?") << "NeustartFrageTitel" << "Restart?";
    QTest::newRow("each key: NeustartFrage") << QByteArray("[Strings]\nNeustartFrage=Start with the session?") << "NeustartFrage" << "Start with the session?";
    // Quotes keep the trailing blank that plain values lose, as the case row shows.
    QTest::newRow("quoted value keeps its blank") << QByteArray("[Strings]\nLadeNotizText=\"Loading note \"") << "LadeNotizText" << "Loading note ";
    QTest::newRow("each key: UpdateFehler") << QByteArray("[Strings]\nUpdateFehler=Update failed") << "UpdateFehler" << "Update failed";
    // Both escapes become line breaks: "failed.\nPlease\Nretry" gives three lines.
    QTest::newRow("backslash-n and backslash-N break Migrationsfehler")
        << QByteArray("[Strings]\nMigrationsfehler=Upgrade failed.\\nPlease\\Nretry") << "Migrationsfehler" << "Upgrade failed.\nPlease\nretry";
    // Section and key names match in any case, and the blanks around an unquoted value are
    // dropped: " Titel " gives "Titel".
    QTest::newRow("names without regard to case") << QByteArray("[STRINGS]\nnotiztitelersteingabe = Titel ") << "NotizTitelErstEingabe" << "Titel";
    QTest::newRow("first of duplicate keys") << QByteArray("[Strings]\nNotizTitelErstEingabe=A\nNotizTitelErstEingabe=B") << "NotizTitelErstEingabe" << "A";
    QTest::newRow("key of another section has no effect") << QByteArray("[Start]\nNotizTitelErstEingabe=A") << "NotizTitelErstEingabe" << "Notiz-Titel";
    QTest::newRow("UTF-8") << QByteArray("[Strings]\nNotizTitelErstEingabe=Überschrift \xe2\x82\xac") << "NotizTitelErstEingabe" << "Überschrift €";
    QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xef\xbb\xbf[Strings]\nNotizTitelErstEingabe=\xc3\x9c") << "NotizTitelErstEingabe" << "Ü";
    // Bytes that are not valid UTF-8 are read as Windows-1252, where 0xdc is Ü and 0x80 is €.
    QTest::newRow("Windows-1252") << QByteArray("[Strings]\nNotizTitelErstEingabe=\xdc""berschrift \x80") << "NotizTitelErstEingabe" << "Überschrift €";
    // With the default limits, a 3000-character value is cut to its first 2047 characters.
    QTest::newRow("value cut at 2047 characters")
        << QByteArray("[Strings]\nNotizTitelErstEingabe=" + QByteArray(3000, 'x')) << "NotizTitelErstEingabe" << QString(2047, u'x');
    // The explicit length of 40 keeps the leading NUL byte inside the literal. Lines without a key
    // and a header missing its closing bracket still let the key that follows be read.
    QTest::newRow("garbage before a section") << QByteArray("\x00\xff=\n=x\n[Strings\nNotizTitelErstEingabe=ok", 40)
                                              << "NotizTitelErstEingabe" << "ok";
}

void LanguageFileTest::strings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    LanguageFile language;
    language.parse(file);
    const LanguageTexts texts = language.strings();
    // The hash maps each row's key name onto its LanguageTexts field, so one slot checks every
    // field.
    const QHash<QString, QString> byKey {
        { QStringLiteral("TitelEingabeAufforderung"), texts.TitelEingabeAufforderung },
        { QStringLiteral("NotizTitelErstEingabe"), texts.NotizTitelErstEingabe },
        { QStringLiteral("NeustartFrageTitel"), texts.NeustartFrageTitel },
        { QStringLiteral("NeustartFrage"), texts.NeustartFrage },
        { QStringLiteral("LadeNotizText"), texts.LadeNotizText },
        { QStringLiteral("Migrationsfehler"), texts.Migrationsfehler },
        { QStringLiteral("UpdateFehler"), texts.UpdateFehler },
    };
    QCOMPARE(byKey.value(key), expected);
}

void LanguageFileTest::startSectionNamesComponents()
{
    LanguageFile language;
    // MnNeueNotiz stands only under [Strings], so it must not count as a start text.
    language.parse("[Start]\r\nMnBeenden=Quit\r\nLbLadeFortschritt=\r\n[Strings]\r\nMnNeueNotiz=New\r\n");
    QCOMPARE(language.startText(QStringLiteral("MnBeenden"), QStringLiteral("Beenden")), QStringLiteral("Quit"));
    QCOMPARE(language.startText(QStringLiteral("mnbeenden"), QStringLiteral("Beenden")), QStringLiteral("Quit"));
    // An empty value is returned as empty, not replaced by the fallback.
    QCOMPARE(language.startText(QStringLiteral("LbLadeFortschritt"), QStringLiteral("x")), QString());
    // The key is looked up in [Start] only, so the fallback is returned.
    QCOMPARE(language.startText(QStringLiteral("MnNeueNotiz"), QStringLiteral("Neue Notiz")), QStringLiteral("Neue Notiz"));
}

void LanguageFileTest::locatesBesideTheProgramFirst()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin"));
    const QString installed = dir.filePath(QStringLiteral("share/merkos/"));
    // With no file in either place, locate returns an empty string.
    QCOMPARE(LanguageFile::locate(program, installed), QString());
    QVERIFY(writeFile(installed + QStringLiteral("language.ini"), "[Start]\nMnBeenden=Installed"));
    QCOMPARE(LanguageFile::locate(program, installed), installed + QStringLiteral("language.ini"));
    // The file beside the program wins over the installed one once both exist.
    QVERIFY(writeFile(program + QStringLiteral("/language.ini"), "[Start]\nMnBeenden=Portable"));
    const QString found = LanguageFile::locate(program, installed);
    QCOMPARE(found, program + QStringLiteral("/language.ini"));
    LanguageFile language;
    QVERIFY(language.load(found));
    QCOMPARE(language.startText(QStringLiteral("MnBeenden"), {}), QStringLiteral("Portable"));
}

void LanguageFileTest::tooLargeFileIsIgnored()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("language.ini"));
    QVERIFY(writeFile(path, "[Start]\nMnBeenden=Quit\n;" + QByteArray(200, 'x')));
    // The file has 224 bytes, more than the first limit of 100. The load fails and nothing from
    // the file is used, while the default limits read the same file.
    LanguageFile small({ 100, 2047 });
    QVERIFY(!small.load(path));
    QCOMPARE(small.startText(QStringLiteral("MnBeenden"), QStringLiteral("Beenden")), QStringLiteral("Beenden"));
    LanguageFile normal;
    QVERIFY(normal.load(path));
    QCOMPARE(normal.startText(QStringLiteral("MnBeenden"), QStringLiteral("Beenden")), QStringLiteral("Quit"));
}

QTEST_GUILESS_MAIN(LanguageFileTest)
#include "languagefiletest.moc"
