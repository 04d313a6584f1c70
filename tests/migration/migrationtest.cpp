/*
 * Checks the migration of data files that still use old names, with data tables for the two text
 * functions and temporary folders for the whole run. isOldDataFile decides from merki.ini's bytes
 * whether anything is old. renameOldNames rewrites key and section names and must give the same
 * text when run twice. AlteDatenImportieren rewrites the trash files that FindePapierkorbDateien
 * lists before merki.ini, and reports its outcome in a MigrationResult. The failure case builds an
 * unreadable entry and a dangling link, then checks that the run reports the failed file and that
 * merki.ini keeps its old text for the next start.
 */
#include "core/migration.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::crlf;
using TestSupport::readFile;
using TestSupport::writeFile;

// Tests the migration of data of earlier versions: what counts as old, what is renamed, and the
// order and safety of the rewrite.
class MigrationTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detection_data();
    void detection();
    void renaming_data();
    void renaming();
    void migratesTrashFirstAndMerkiIniLast();
    void currentDataIsNotTouched();
    void failureStopsAndLeavesMerkiIniOld();
};

// The rows show what counts as old: an old key such as Label1_Caption, in any letter case and with
// blanks around '=', counts only as a key in a section named Notiz followed by digits. It does not
// count in a value, in a ';' comment, before the first section, or in sections such as
// Grundeinstellungen or Notiz1.JvAlarms1_Alarms.
void MigrationTest::detection_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("old");
    QTest::newRow("old key in a note") << QByteArray("[Notiz1]\r\nLabel1_Caption=Einkauf\r\n") << true;
    QTest::newRow("any letter case") << QByteArray("[notiz12]\nLABEL1_CAPTION = x\n") << true;
    // The key here is the current name and the old one appears only in the value, so the file is
    // current.
    QTest::newRow("current file, mark in a value")
        << QByteArray("[Notiz1]\r\nLbNotizTitel_Caption=Label1_Caption lernen\r\n") << false;
    QTest::newRow("mark in lower case in a title") << QByteArray("[Notiz1]\nLbNotizTitel_Caption=label1_caption\n") << false;
    QTest::newRow("old key outside a note section")
        << QByteArray("[Grundeinstellungen]\nLabel1_Caption=x\n[Notiz1.JvAlarms1_Alarms]\nLabel1_Caption=x\n") << false;
    QTest::newRow("key before any section") << QByteArray("Label1_Caption=x\n[Notiz1]\n") << false;
    QTest::newRow("comment") << QByteArray("[Notiz1]\n;Label1_Caption=x\n") << false;
}

void MigrationTest::detection()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, old);
    // isOldDataFile works on the raw bytes of the file.
    QCOMPARE(isOldDataFile(text), old);
}

// The old names map this way: Label1 to LbNotizTitel, Label2 to LbBearbeitenModus, Label3 to
// LbAlarmZeitAnzeige, ButtonsSichtbar1 and 2 to MnButtonsSichtbar and MnButtonsSichtbar2, and
// Erinnerung1 and 2 to MnErinnerung and MnErinnerung2. They match in any letter case, as the
// label3 and ERINNERUNG2 keys show.
void MigrationTest::renaming_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("every old name")
        << crlf("[Notiz1]\nLabel1_Caption=Einkauf\nLabel2_Visible=FALSE\nlabel3_Caption=12:00\n"
                "ButtonsSichtbar1_Checked=TRUE\nButtonsSichtbar2_Checked=FALSE\nErinnerung1_Checked=TRUE\n"
                "ERINNERUNG2_Checked=FALSE\n")
        << crlf("[Notiz1]\nLbNotizTitel_Caption=Einkauf\nLbBearbeitenModus_Visible=FALSE\nLbAlarmZeitAnzeige_Caption=12:00\n"
                "MnButtonsSichtbar_Checked=TRUE\nMnButtonsSichtbar2_Checked=FALSE\nMnErinnerung_Checked=TRUE\n"
                "MnErinnerung2_Checked=FALSE\n");
    // Only key and section names change: a title or a sound path that contains old names stays as
    // written.
    QTest::newRow("values stay, titles and sound paths included")
        << QByteArray("[Notiz1]\nLabel1_Caption=Label2 und Erinnerung1\nAlarmSound=C:\\Label3\\Erinnerung2.wav\n")
        << QByteArray("[Notiz1]\nLbNotizTitel_Caption=Label2 und Erinnerung1\nAlarmSound=C:\\Label3\\Erinnerung2.wav\n");
    // Label10_Caption keeps its name though it starts with Label1, and MnErinnerung2 already holds
    // a new name and is left alone.
    QTest::newRow("current names are not renamed again")
        << QByteArray("[Notiz1]\nMnErinnerung2_Checked=TRUE\nLbNotizTitel_Caption=x\nLabel10_Caption=y\n")
        << QByteArray("[Notiz1]\nMnErinnerung2_Checked=TRUE\nLbNotizTitel_Caption=x\nLabel10_Caption=y\n");
    // Section names are renamed part by part around '.', the blanks around key and value are kept,
    // and bytes that are not valid UTF-8 come back unchanged.
    QTest::newRow("section names by their parts, blanks and bytes kept")
        << QByteArray("[Notiz1.Erinnerung1]\n  Label1_Caption  = \xe4 \n[Notiz1.JvAlarms1_Alarms]\nItem0_Time=1\n\xff\x00")
        << QByteArray("[Notiz1.MnErinnerung]\n  LbNotizTitel_Caption  = \xe4 \n[Notiz1.JvAlarms1_Alarms]\nItem0_Time=1\n\xff\x00");
    // Font sections split their parts with backslashes, and only the old prefix is replaced:
    // label1_font becomes LbNotizTitel_font with its own suffix case, and the Style part stays.
    QTest::newRow("title font sections")
        << crlf("[Notiz1]\nLabel1_Caption=Einkauf\n[Notiz1\\Label1_Font]\nColor=clRed\nSize=14\n"
                "[notiz1\\label1_font\\Style]\nfsBold=1\n")
        << crlf("[Notiz1]\nLbNotizTitel_Caption=Einkauf\n[Notiz1\\LbNotizTitel_Font]\nColor=clRed\nSize=14\n"
                "[notiz1\\LbNotizTitel_font\\Style]\nfsBold=1\n");
}

void MigrationTest::renaming()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QCOMPARE(renameOldNames(before), after);
    // Renaming an already renamed text must change nothing, so a second run over migrated data is
    // harmless.
    QCOMPARE(renameOldNames(after), after);
}

void MigrationTest::migratesTrashFirstAndMerkiIniLast()
{
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    const QByteArray old = crlf("[Notiz1]\nLabel1_Caption=Einkauf\n");
    const QByteArray migrated = crlf("[Notiz1]\nLbNotizTitel_Caption=Einkauf\n");
    // Papierkorb is the trash folder below the data folder.
    const QString trash = data + QStringLiteral("Papierkorb/");
    for (const QString &name : { QStringLiteral("merki.ini"), QStringLiteral("Papierkorb/Notiz1.ini"),
             QStringLiteral("Papierkorb/alt/Notiz2.INI"), QStringLiteral("Papierkorb/Papierkorb.ini") })
        QVERIFY(writeFile(data + name, old));
    // An .rtf file with an old name inside is no INI file and must keep its content.
    QVERIFY(writeFile(trash + QStringLiteral("Notiz1.rtf"), "Label1_Caption"));

    // Only .ini files below the trash are listed, at any depth and with the extension in any case,
    // and Papierkorb.ini itself is left out.
    QCOMPARE(FindePapierkorbDateien(trash),
        (QStringList { trash + QStringLiteral("Notiz1.ini"), trash + QStringLiteral("alt/Notiz2.INI") }));
    const MigrationResult result = AlteDatenImportieren(data);
    QCOMPARE(result.outcome, MigrationResult::Outcome::Migrated);
    QCOMPARE(readFile(data + QStringLiteral("merki.ini")), migrated);
    QCOMPARE(readFile(trash + QStringLiteral("Notiz1.ini")), migrated);
    QCOMPARE(readFile(trash + QStringLiteral("alt/Notiz2.INI")), migrated);
    // Papierkorb.ini is not listed, so it keeps its old text.
    QCOMPARE(readFile(trash + QStringLiteral("Papierkorb.ini")), old);
    QCOMPARE(readFile(trash + QStringLiteral("Notiz1.rtf")), QByteArray("Label1_Caption"));
    // Done once: the next start finds nothing to do.
    QCOMPARE(AlteDatenImportieren(data).outcome, MigrationResult::Outcome::NothingToDo);
}

// merki.ini decides: since it is current, even a trash file with an old key is left alone.
void MigrationTest::currentDataIsNotTouched()
{
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    const QByteArray current = crlf("[Notiz1]\nLbNotizTitel_Caption=Label1_Caption lernen\n");
    const QByteArray trashFile = crlf("[Notiz1]\nLabel1_Caption=alt\n");
    QVERIFY(writeFile(data + QStringLiteral("merki.ini"), current));
    QVERIFY(writeFile(data + QStringLiteral("Papierkorb/Notiz1.ini"), trashFile));
    QCOMPARE(AlteDatenImportieren(data).outcome, MigrationResult::Outcome::NothingToDo);
    QCOMPARE(readFile(data + QStringLiteral("merki.ini")), current);
    QCOMPARE(readFile(data + QStringLiteral("Papierkorb/Notiz1.ini")), trashFile);
    // A data folder that does not exist is also nothing to do.
    QCOMPARE(AlteDatenImportieren(dir.filePath(QStringLiteral("empty/"))).outcome, MigrationResult::Outcome::NothingToDo);
}

void MigrationTest::failureStopsAndLeavesMerkiIniOld()
{
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    const QByteArray old = crlf("[Notiz1]\nLabel1_Caption=Einkauf\n");
    QVERIFY(writeFile(data + QStringLiteral("merki.ini"), old));
    // A trash entry that cannot be read: a folder under a name the mask lists.
    QVERIFY(QDir().mkpath(data + QStringLiteral("Papierkorb/Notiz1.ini")));
    // MigrateData reports false both for a path that is a folder and for a missing file.
    QVERIFY(!MigrateData(data + QStringLiteral("Papierkorb/Notiz1.ini")));
    QVERIFY(!MigrateData(data + QStringLiteral("missing.ini")));
    // The folder is removed again so that the full run below meets only the dangling link.
    QVERIFY(QDir(data + QStringLiteral("Papierkorb")).rmdir(QStringLiteral("Notiz1.ini")));

    // A trash entry that vanished: a link to nothing.
    QVERIFY(writeFile(data + QStringLiteral("Papierkorb/Notiz2.ini"), old));
    // QFile::link takes the target first: Papierkorb/Notiz3.ini points to a file in a folder that
    // does not exist.
    QVERIFY(QFile::link(data + QStringLiteral("nowhere/Notiz3.ini"), data + QStringLiteral("Papierkorb/Notiz3.ini")));
    const MigrationResult result = AlteDatenImportieren(data);
    QCOMPARE(result.outcome, MigrationResult::Outcome::Failed);
    QCOMPARE(result.failedFile, data + QStringLiteral("Papierkorb/Notiz3.ini"));
    // merki.ini comes last: it still carries the mark, so the next start tries again.
    QCOMPARE(readFile(data + QStringLiteral("merki.ini")), old);
    // The error text shown to the user is not empty.
    QVERIFY(!defaultMigrationErrorText().isEmpty());
}

QTEST_GUILESS_MAIN(MigrationTest)
#include "migrationtest.moc"
