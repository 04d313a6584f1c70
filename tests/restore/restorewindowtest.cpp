/*
 * Drives the restore tool's RestoreWindow and resolveRestoreDataFolder against a scratch data
 * folder that init builds anew for every test: a current merki.ini, two numbered backups and a
 * backups.ini index with CRLF line ends, Windows-style paths and varied key spellings.
 * RecordingWindow overrides showMessage, so each message box is recorded in a list instead of
 * blocking the run. The tests check where the data folder is found, the window's fixed texts and
 * columns, which backups are listed or reported missing, and how a restore replaces merki.ini
 * while keeping the replaced file as a private copy in Backup.
 */
#include "restore/restorewindow.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLockFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>

using TestSupport::crlf;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// The live merki.ini of every test, with a notes count of 3; Older and Newer are the backups with
// counts 1 and 2.
const QByteArray Current = "[Grundeinstellungen]\r\nNotizen=3\r\n[Notiz1]\r\nLbNotizTitel_Caption=heute\r\n";
const QByteArray Older = "[Grundeinstellungen]\r\nNotizen=1\r\n";
// Section and key in lower case and spaces around "=", so the count is expected to be read
// whatever the spelling and spacing.
const QByteArray Newer = "[grundeinstellungen]\r\nnotizen = 2\r\n";

// The window with its messages recorded instead of shown.
class RecordingWindow final : public RestoreWindow
{
public:
    using RestoreWindow::RestoreWindow;
    // One entry per showMessage call, in call order; tests clear it before a step whose messages
    // they check.
    QList<QPair<QMessageBox::Icon, QString>> messages;

protected:
    // Recording instead of showing keeps a modal box from stopping the test.
    void showMessage(QMessageBox::Icon icon, const QString &text) override { messages.append({ icon, text }); }
};

// Texts of column c for every top-level row, top to bottom; an empty list gives an empty
// QStringList.
QStringList column(const QTreeWidget *list, int c)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(c));
    return texts;
}

} // namespace

// Tests the restore tool: where it looks, what it lists and how it restores.
class RestoreWindowTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void dataFolder_data();
    void dataFolder();
    void windowShowsTheTextsAndColumns();
    void listsUsableBackupsAndReportsMissingOnes();
    void offersTheCopiesKeptBeforeRestores();
    void restore_data();
    void restore();

private:
    // Paths of files in the Backup folder under m_data.
    QString backup(const QString &name) const { return m_data + QStringLiteral("Backup/") + name; }

    // Held by pointer so that init can replace it: the previous QTemporaryDir is destroyed and, by
    // Qt's default, its folder removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
};

void RestoreWindowTest::init()
{
    // init runs before every test function and every data row, so each starts with fresh files.
    m_dir = std::make_unique<QTemporaryDir>();
    // m_data ends in "/", so file names are appended directly.
    m_data = m_dir->path() + QStringLiteral("/data/");
    QVERIFY(writeFile(m_data + QStringLiteral("merki.ini"), Current));
    // Only backups 001 and 002 exist; the index's entry 000 names a file that is absent.
    QVERIFY(writeFile(backup(QStringLiteral("merki_sicherung_nr_001_2026-12-01.ini")), Older));
    QVERIFY(writeFile(backup(QStringLiteral("merki_sicherung_nr_002_2026-12-02.ini")), Newer));
    // As another computer wrote it: Windows paths, other spellings of the keys, a first entry
    // whose copy was never made, an entry that names a file outside.
    QVERIFY(writeFile(backup(QStringLiteral("backups.ini")),
        crlf("[common]\nNr=3\n"
             "[000]\nSicherungszeitpunkt=30.11.2026 08:00:00\nDateiname=C:\\Daten\\Backup\\merki_sicherung_nr_000_2026-11-30.ini\n"
             "[001]\nSicherungszeitpunkt=01.12.2026 08:00:00\nDateiname=C:\\Daten\\Backup\\merki_sicherung_nr_001_2026-12-01.ini\n"
             "[002]\nSICHERUNGSZEITPUNKT=\"02.12.2026\"\nDATEINAME=D:\\alt\\merki_sicherung_nr_002_2026-12-02.ini\n"
             "[003]\nSicherungszeitpunkt=03.12.2026\nDateiname=..\n")));
}

void RestoreWindowTest::dataFolder_data()
{
    // usb: whether usb.dat exists in the program folder; registered: the folder stored in the
    // settings, "%1" standing for the scratch path.
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("registered");
    QTest::addColumn<QString>("expected"); // relative to the scratch folder, "~" for the program's

    // Neither usb.dat nor a stored folder: the program's folder under appDataLocation.
    QTest::newRow("default folder") << false << QString() << QStringLiteral("appdata/MerkflitzerNG/");
    // A stored folder without a final "/" gets one.
    QTest::newRow("registered folder without the last slash") << false << QStringLiteral("%1/notizen") << QStringLiteral("notizen/");
    // usb.dat makes the data folder "Daten/" beside the program, even though a folder is stored in
    // the settings.
    QTest::newRow("usb.dat wins over the registry") << true << QStringLiteral("%1/notizen/") << QStringLiteral("~Daten/");
}

void RestoreWindowTest::dataFolder()
{
    QFETCH(bool, usb);
    QFETCH(QString, registered);
    QFETCH(QString, expected);
    // root ends in "/" so the expected paths can be appended.
    const QString root = m_dir->path() + u'/';
    RestoreEnvironment env;
    env.programFolder = root + QStringLiteral("program");
    env.appDataLocation = root + QStringLiteral("appdata");
    // An organisation name of its own keeps these settings apart from the program's.
    env.settingsOrganisation = QStringLiteral("MerkiRestoreTest");
    // clear() below removes what an earlier row stored, so "default folder" sees no value.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, env.settingsOrganisation, env.settingsApplication);
    settings.clear();
    if (!registered.isEmpty())
        settings.setValue(QStringLiteral("Verzeichnis"), registered.arg(m_dir->path()));
    // sync writes the value out before the resolver reads the settings.
    settings.sync();
    if (usb)
        QVERIFY(writeFile(env.programFolder + QStringLiteral("/usb.dat"), ""));

    // For example "~Daten/" becomes "program/Daten/".
    expected.replace(u'~', QStringLiteral("program/"));
    QCOMPARE(resolveRestoreDataFolder(env), root + expected);
    QVERIFY(!QFileInfo::exists(root + expected)); // the tool creates no folder
}

void RestoreWindowTest::windowShowsTheTextsAndColumns()
{
    RestoreWindow window(m_data);
    QCOMPARE(window.windowTitle(), QStringLiteral("Merkflitzer Datenwiederherstellung Version 1.0.1"));
    const QLabel *text = window.findChild<QLabel *>();
    QVERIFY(text->text().startsWith(QStringLiteral("In der folgenden Liste sehen Sie die letzten Datensicherungen")));
    QVERIFY(text->text().endsWith(QStringLiteral("anschließend auf \"Wiederherstellen\".")));
    // Plain text, so the label's quotes and umlaut are shown as written and never taken as markup.
    QCOMPARE(text->textFormat(), Qt::PlainText);

    const QTreeWidget *list = window.list();
    const QTreeWidgetItem *header = list->headerItem();
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers.append(header->text(c));
    QCOMPARE(headers, (QStringList { QStringLiteral("Nr"), QStringLiteral("Sicherungszeitpunkt"),
                          QStringLiteral("Anzahl enthaltene Notizen"), QStringLiteral("DateiName") }));
    // The number and the file path stay in the row as hidden columns; the path test reads column
    // 3.
    QVERIFY(list->isColumnHidden(0));
    QVERIFY(!list->isColumnHidden(1));
    QVERIFY(!list->isColumnHidden(2));
    QVERIFY(list->isColumnHidden(3));
    // Widths in pixels of the two visible columns.
    QCOMPARE(list->columnWidth(1), 150);
    QCOMPARE(list->columnWidth(2), 200);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);

    const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
    // Exactly two buttons, in the order findChildren returns them.
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("&Wiederherstellen"));
    QCOMPARE(buttons.at(1)->text(), QStringLiteral("&Beenden"));
    window.show();
    // Geometry is only final once the window is shown; the restore button must stand left of the
    // quit button.
    QVERIFY(buttons.at(0)->geometry().left() < buttons.at(1)->geometry().left());
    // Equal minimum and maximum size: the window cannot be resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
}

void RestoreWindowTest::listsUsableBackupsAndReportsMissingOnes()
{
    RecordingWindow window(m_data);
    // Lists from the backups.ini written in init.
    window.listBackups();
    const QTreeWidget *list = window.list();
    // Entry 000 has no file and entry 003 names ".."; only 001 and 002 are listed, in index order.
    QCOMPARE(column(list, 0), (QStringList { QStringLiteral("001"), QStringLiteral("002") }));
    // The quotes around 002's time are dropped; the key was spelled in capitals.
    QCOMPARE(column(list, 1), (QStringList { QStringLiteral("01.12.2026 08:00:00"), QStringLiteral("02.12.2026") }));
    // Each count is read from the backup file itself, Notizen of Older and of Newer.
    QCOMPARE(column(list, 2), (QStringList { QStringLiteral("1"), QStringLiteral("2") }));
    // Entry 002 names a path on another drive, yet the file in this Backup folder is used: only
    // the name part of Dateiname counts.
    QCOMPARE(column(list, 3),
        (QStringList { backup(QStringLiteral("merki_sicherung_nr_001_2026-12-01.ini")),
            backup(QStringLiteral("merki_sicherung_nr_002_2026-12-02.ini")) }));
    // The copies that were never made are listed in the window, without a message box for each;
    // the entry naming ".." is no file name.
    QVERIFY(window.messages.isEmpty());
    // The missing list appears only when something is missing.
    QVERIFY(!window.missingList()->isHidden());
    QCOMPARE(window.missingList()->count(), 1);
    QCOMPARE(window.missingList()->item(0)->text(),
        backup(QStringLiteral("merki_sicherung_nr_000_2026-11-30.ini")));

    // A copy of a merki.ini that the profile functions kept in UTF-16 has its count too.
    QByteArray utf16("\xFF\xFE");
    // UTF-16LE after the FF FE byte order mark: each byte of the ASCII text Newer followed by a
    // zero byte.
    for (const char c : Newer)
        utf16.append(c).append('\0');
    QVERIFY(writeFile(backup(QStringLiteral("merki_sicherung_nr_002_2026-12-02.ini")), utf16));
    window.listBackups();
    // value(1) gives an empty string if the row is missing, so the comparison fails instead of
    // crashing.
    QCOMPARE(column(list, 2).value(1), QStringLiteral("2"));

    // A backup without the notes count shows 0; no index at all lists nothing and says nothing.
    QVERIFY(writeFile(backup(QStringLiteral("merki_sicherung_nr_001_2026-12-01.ini")), "[Notiz1]\r\n"));
    // Messages are cleared so that each following check sees only what this listing reports.
    window.messages.clear();
    window.listBackups();
    QCOMPARE(column(list, 2).value(0), QStringLiteral("0"));
    // Without the index there is nothing to list, and the missing list is hidden again.
    QVERIFY(QFile::remove(backup(QStringLiteral("backups.ini"))));
    window.messages.clear();
    window.listBackups();
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(window.messages.isEmpty());
    QVERIFY(window.missingList()->isHidden());

    // An index that is a pipe lists nothing, at once.
    QCOMPARE(::mkfifo(QFile::encodeName(backup(QStringLiteral("backups.ini"))).constData(), 0600), 0);
    window.listBackups();
    QCOMPARE(list->topLevelItemCount(), 0);
}

// A restore keeps the file it replaces; that copy is listed like a backup, so the restore can
// be undone in the tool itself.
void RestoreWindowTest::offersTheCopiesKeptBeforeRestores()
{
    // Four kept copies: two of one day, the second with suffix "_2", one of an earlier day and one
    // whose name holds no date.
    QVERIFY(writeFile(backup(QStringLiteral("merki_vor_wiederherstellung_2026-12-13_2.ini")), Newer));
    QVERIFY(writeFile(backup(QStringLiteral("merki_vor_wiederherstellung_2026-12-13.ini")), Current));
    QVERIFY(writeFile(backup(QStringLiteral("merki_vor_wiederherstellung_2026-12-01.ini")), Older));
    QVERIFY(writeFile(backup(QStringLiteral("merki_vor_wiederherstellung_irgendwann.ini")), Older));
    // A lock file inside the scratch folder, held by nobody in this test.
    const QString lockPath = m_dir->filePath(QStringLiteral("MerkflitzerNG.lock"));
    RecordingWindow window(m_data);
    // setLockPath makes the window check this lock file for a running merkos.
    window.setLockPath(lockPath);
    window.show();
    window.listBackups();
    const QTreeWidget *list = window.list();
    // The kept copies follow the numbered backups, ordered by date and suffix; "_2" shows as "(2)"
    // and the copy without a date is not listed.
    QCOMPARE(column(list, 1),
        (QStringList { QStringLiteral("01.12.2026 08:00:00"), QStringLiteral("02.12.2026"),
            QStringLiteral("vor der Wiederherstellung vom 01.12.2026"),
            QStringLiteral("vor der Wiederherstellung vom 13.12.2026"),
            QStringLiteral("vor der Wiederherstellung vom 13.12.2026 (2)") }));
    // Counts read from each copy: Older 1, Current 3, Newer 2.
    QCOMPARE(column(list, 2),
        (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3"),
            QStringLiteral("2") }));
    // mid(2) skips the two numbered backups.
    QCOMPARE(column(list, 3).mid(2),
        (QStringList { backup(QStringLiteral("merki_vor_wiederherstellung_2026-12-01.ini")),
            backup(QStringLiteral("merki_vor_wiederherstellung_2026-12-13.ini")),
            backup(QStringLiteral("merki_vor_wiederherstellung_2026-12-13_2.ini")) }));
    // Every text of the list can be read whole.
    for (int c : { 1, 2 })
        QVERIFY(list->columnWidth(c) >= static_cast<const QAbstractItemView *>(list)->sizeHintForColumn(c));

    // Restoring a backup and then the copy it kept brings back the file as it was.
    window.list()->topLevelItem(0)->setSelected(true);
    // Row 0 is backup 001, Older; the slot is called directly, without the button.
    window.Wiederherstellen();
    QCOMPARE(readFile(m_data + QStringLiteral("merki.ini")), Older);
    // A new window lists the folder as it is now, including the copy of Current that this restore
    // kept.
    RecordingWindow again(m_data);
    again.setLockPath(lockPath);
    again.listBackups();
    // The new copy is named for today. On the day that two fixture copies above are named for, it
    // becomes the third of that day, "(3)"; on any other day it is the only one and has no suffix.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QStringList times = column(again.list(), 1);
    const int undo = today == u"13.12.2026"
        ? times.indexOf(QStringLiteral("vor der Wiederherstellung vom 13.12.2026 (3)"))
        : times.indexOf(QStringLiteral("vor der Wiederherstellung vom ") + today);
    // On failure the message lists all times, joined by "|".
    QVERIFY2(undo >= 0, qPrintable(times.join(u'|')));
    again.list()->topLevelItem(undo)->setSelected(true);
    again.Wiederherstellen();
    // Restoring that copy gives back Current byte for byte.
    QCOMPARE(readFile(m_data + QStringLiteral("merki.ini")), Current);
}

void RestoreWindowTest::restore_data()
{
    // situation picks what restore() changes between listing and clicking.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("row"); // -1: nothing selected
    QTest::addColumn<int>("icon"); // of the message; -1: none
    QTest::addColumn<QByteArray>("merkiIni"); // afterwards
    QTest::addColumn<QStringList>("safetyCopies"); // contents of the kept copies of merki.ini

    const int info = QMessageBox::Information;
    // Row 0 restores Older; Current is kept as the one copy.
    QTest::newRow("older backup") << QString() << 0 << info << Older << QStringList { QString::fromLatin1(Current) };
    // Nothing selected: no message and no file changed.
    QTest::newRow("nothing selected") << QString() << -1 << -1 << Current << QStringList();
    // With no merki.ini the restore still succeeds, and there is nothing to keep.
    QTest::newRow("no merki.ini yet") << QStringLiteral("no merki.ini") << 1 << info << Newer << QStringList();
    // The copy the test names for today keeps its content; the new copy of Current gets another
    // name that sorts after it.
    QTest::newRow("second restore of the day keeps both")
        << QStringLiteral("restored before") << 1 << info << Newer
        << QStringList { QStringLiteral("before"), QString::fromLatin1(Current) };
    // A held merkos lock gives a warning and changes nothing.
    QTest::newRow("merkos runs") << QStringLiteral("merkos runs") << 0 << int(QMessageBox::Warning) << Current
                                 << QStringList();
    // A run in another session or on another computer shows only in the data folder.
    QTest::newRow("merkos holds the data folder") << QStringLiteral("merkos holds the folder") << 0
                                                  << int(QMessageBox::Warning) << Current << QStringList();
    // The selected backup is removed after listing, so the restore itself finds it gone.
    QTest::newRow("backup vanished") << QStringLiteral("backup vanished") << 0 << int(QMessageBox::Critical)
                                     << Current << QStringList();
    // An empty merkiIni means the file's content is not compared afterwards.
    QTest::newRow("merki.ini cannot be kept") << QStringLiteral("merki.ini unreadable") << 0
                                              << int(QMessageBox::Critical) << QByteArray() << QStringList();
    QTest::newRow("merki.ini is a pipe") << QStringLiteral("merki.ini a pipe") << 0 << int(QMessageBox::Critical)
                                         << QByteArray() << QStringList();
    // merki.ini becomes a link whose target lies in a folder that does not exist.
    QTest::newRow("merki.ini cannot be written") << QStringLiteral("merki.ini unwritable") << 0
                                                 << int(QMessageBox::Critical) << QByteArray() << QStringList();
}

void RestoreWindowTest::restore()
{
    QFETCH(QString, situation);
    QFETCH(int, row);
    QFETCH(int, icon);
    QFETCH(QByteArray, merkiIni);
    QFETCH(QStringList, safetyCopies);

    const QString merki = m_data + QStringLiteral("merki.ini");
    const QString lockPath = m_dir->filePath(QStringLiteral("MerkflitzerNG.lock"));
    // Both lock objects exist in every row; only the matching situation takes a lock, and they are
    // released when the test ends.
    QLockFile merkos(lockPath);
    QLockFile folderClaim(m_data + QStringLiteral("merkos.lock"));
    RecordingWindow window(m_data);
    window.setLockPath(lockPath);
    window.show();
    // Listing comes before the changes below, so the list shows the original files and the changes
    // meet the restore itself.
    window.listBackups();
    if (situation == u"no merki.ini") {
        QVERIFY(QFile::remove(merki));
    } else if (situation == u"restored before") {
        // The name the tool would give today's copy, with the date in ISO form.
        QVERIFY(writeFile(backup(QStringLiteral("merki_vor_wiederherstellung_%1.ini").arg(QDate::currentDate().toString(Qt::ISODate))), "before"));
    } else if (situation == u"merkos runs") {
        QVERIFY(merkos.tryLock(0));
    } else if (situation == u"merkos holds the folder") {
        QVERIFY(folderClaim.tryLock(0));
    } else if (situation == u"backup vanished") {
        QVERIFY(QFile::remove(backup(QStringLiteral("merki_sicherung_nr_001_2026-12-01.ini"))));
    } else if (situation == u"merki.ini unreadable") {
        QVERIFY(QFile::remove(merki));
        QVERIFY(QDir().mkpath(merki)); // a folder in its place cannot be read
    } else if (situation == u"merki.ini a pipe") {
        // Opening a pipe for reading would wait for a writer for ever.
        QVERIFY(QFile::remove(merki));
        // A FIFO in place of merki.ini, readable and writable only by its owner.
        QCOMPARE(::mkfifo(QFile::encodeName(merki).constData(), 0600), 0);
    } else if (situation == u"merki.ini unwritable") {
        QVERIFY(QFile::remove(merki));
        // The link itself exists, but writing through it cannot create its target.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone/merki.ini")), merki));
    }

    if (row >= 0)
        window.list()->topLevelItem(row)->setSelected(true);
    // The click goes through the button's signal, found by its object name.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("BtWiederherstellen")), Qt::LeftButton);

    if (icon < 0) {
        QVERIFY(window.messages.isEmpty());
    } else {
        QCOMPARE(window.messages.size(), 1);
        QCOMPARE(int(window.messages.at(0).first), icon);
        // Only the success message has a fixed text to compare.
        if (icon == QMessageBox::Information)
            QCOMPARE(window.messages.at(0).second,
                QStringLiteral("Die Datensicherung wurde zurückgespielt. Das Programm wird nun beendet."));
    }
    // Only a successful restore ends the tool.
    QCOMPARE(window.isVisible(), icon != QMessageBox::Information);
    // Rows whose merki.ini is a folder, a pipe or a dangling link have no content to compare.
    if (!merkiIni.isEmpty())
        QCOMPARE(readFile(merki), merkiIni);
    // What the tool writes is private, as merkos keeps its files.
    const auto isPrivate = [](const QString &path) {
        // Private means no read or write right for group or others.
        return (QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup
                   | QFileDevice::ReadOther | QFileDevice::WriteOther)) == 0;
    };
    if (icon == QMessageBox::Information)
        QVERIFY(isPrivate(merki));
    QStringList kept;
    const QDir folder(m_data + QStringLiteral("Backup"));
    // Names sorted, so the contents line up with the order in safetyCopies.
    for (const QString &name : folder.entryList({ QStringLiteral("merki_vor_wiederherstellung_*") }, QDir::Files, QDir::Name)) {
        kept.append(QString::fromLatin1(readFile(folder.filePath(name))));
        if (kept.last() != u"before") // the test wrote that one
            QVERIFY(isPrivate(folder.filePath(name)));
    }
    QCOMPARE(kept, safetyCopies);
    // Whatever the outcome, no temporary or hidden file is left in Backup.
    QVERIFY(folder.entryList({ QStringLiteral("*.tmp*"), QStringLiteral(".*") }, QDir::Files | QDir::Hidden).isEmpty());
}

// A full application, as the test builds widgets.
QTEST_MAIN(RestoreWindowTest)
#include "restorewindowtest.moc"
