#pragma once

#include "store/inimage.h"
#include "store/noterecord.h"

#include <QBitArray>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// Every note of the data folder, with or without a window. For the whole run it owns the image
// of merki.ini, the table of note numbers in use, the body files "NotizN.rtf" and typed access to
// the keys that commands write one by one. Windows are views of it: what they change goes into
// the image here, and nothing reaches the disk but through flush() and writeBody().
//
// Reads of the per-note keys follow the direct start-up reads: one pair of enclosing quotes is
// removed and a value of the wrong form gives the default. Writes use the explicit forms
// ("1"/"0", decimal colours, decimals with "."). Nothing here needs a window.
class DataFolderLock;

class NoteStore final : public QObject
{
    Q_OBJECT

public:
    // dataFolder ends with "/"; merki.ini and the body files live in it.
    explicit NoteStore(const QString &dataFolder = {}, QObject *parent = nullptr);

    QString dataFolder() const { return m_dataFolder; }
    void setDataFolder(const QString &dataFolder);

    // ---- merki.ini
    // Loads the image from the data folder (see IniImage::load for a missing or unreadable file).
    IniImage::LoadResult load();
    IniImage &image() { return m_image; }
    const IniImage &image() const { return m_image; }
    // Writes the image to disk. A failure keeps every change in the image for the next flush,
    // returns false and emits flushFailed(), so that the program can tell the user.
    bool flush();
    // False while merki.ini exists but could not be read: then nothing in the data folder is
    // written (neither the image nor a body), and readOnlyReason() says why in German.
    bool isWritable() const { return m_readOnlyReason.isEmpty(); }
    QString readOnlyReason() const { return m_readOnlyReason; }
    // From now on nothing is written, for the reason given (in German).
    void refuseWrites(const QString &reason);
    // Before each write the store asks the folder's lock whether the folder is still this
    // program's (a computer that slept long may have lost it to another: nothing is written
    // any more) or whether the lock cannot be made for the moment (the folder is gone or full:
    // this write fails, the next one tries again); null for none.
    void setFolderLock(DataFolderLock *lock) { m_folderLock = lock; }
    // Why the last failed write failed, in German; empty once every failed file was written.
    QString lastWriteError() const { return m_lastWriteError; }

    // ---- Note numbers (1 … MaxNoteNumber)
    // The lowest number not in use, without a record in the image and without a body file on
    // disk, 0 when all are taken. A record counts also before the loader has marked its number
    // (a command run while the notes are being loaded must not take an unloaded note's number).
    int NextFreeNoteNumber() const;
    // NextFreeNoteNumber(), marked as used at once; 0 when all are taken.
    int reserveNumber();
    void markNumberUsed(int number, bool used = true);
    bool isNumberUsed(int number) const;
    int usedNumberCount() const;
    void clearUsedNumbers();

    // ---- Sections
    // Numbers of every note whose record is in the image, ascending.
    QList<int> numbers() const;
    bool hasNote(int number) const;
    // Every section of the image that belongs to the note, in file order: its record "NotizN",
    // the title font sections "NotizN\..." and the alarm section "NotizN.JvAlarms1_Alarms".
    // Moving or deleting a note moves or deletes them together.
    QStringList sectionsOf(int number) const;

    // ---- Body file
    enum class BodyStatus {
        Read,
        Missing, // no file: the note's body is empty
        Unreadable // there, but too large or not readable: it may hold the text, keep it
    };
    struct Body
    {
        BodyStatus status = BodyStatus::Missing;
        QByteArray rtf;
    };
    QString bodyPath(int number) const; // data folder + "NotizN.rtf"
    bool hasBody(int number) const;
    Body readBody(int number) const;
    // Replaces the body file atomically; false when it could not be written (the old file is
    // then untouched).
    bool writeBody(int number, const QByteArray &rtf);
    // The body's text without formatting; empty when the file is missing or unreadable.
    QString plainText(int number) const;

    // Files larger than this are not read as a body (and so never replaced by an empty one).
    static constexpr qint64 MaxBodyFileBytes = 256 << 20;

    // ---- Keys of the note's record written one by one
    ColorRef color(int number) const; // -1: the window's design colour
    void setColor(int number, ColorRef color);
    bool isVisible(int number) const; // "Sichtbar", default on
    void setVisible(int number, bool visible);
    bool isMinimised(int number) const;
    void setMinimised(int number, bool minimised);
    int normalSize(int number) const; // the height to restore to after minimising
    void setNormalSize(int number, int height);
    bool isAlwaysOnTop(int number) const;
    void setAlwaysOnTop(int number, bool onTop);
    bool hasCreated(int number) const;
    QDateTime created(int number) const; // invalid when missing or unreadable
    void setCreated(int number, const QDateTime &created);
    // A record without "Erstelldatum" gets the creation time of its body file, or now when that
    // file is missing.
    void fillMissingCreated(int number);
    QString title(int number) const;

    // ---- The alarm (the note's alarm component, "JvAlarms1")
    // The identifiers the records store for the alarm kinds, by ordinal ("tkOneShot" …
    // "tkCustom", 13 of them; the network note carries the ordinal). Empty outside the list.
    static QString alarmKindIdentifier(int ordinal);
    // The ordinal an identifier names, in any letter case, blanks around it ignored; -1 for none.
    static int alarmKindOrdinal(const QString &identifier);
    struct AlarmItem
    {
        QString kind = QStringLiteral("tkOneShot");
        double time = 0; // days since 30 December 1899, local time
        double customRepeat = 1;
        QString customUnit = QStringLiteral("Minuten");
        int customValue = 1;
    };
    bool isAlarmActive(int number) const;
    // Item 0 is the alarm, item 1 the snooze item; an item exists when its time key does.
    bool hasAlarmItem(int number, int index) const;
    AlarmItem alarmItem(int number, int index) const; // missing keys give the defaults
    void setAlarmItem(int number, int index, const AlarmItem &item);
    void removeAlarmItem(int number, int index);

    // ---- Every note, with or without a window
    struct NoteInfo
    {
        int number = 0;
        QString title;
        bool visible = true;
        bool minimised = false;
        ColorRef color = -1;
        bool alarmActive = false;
        double alarmTime = 0; // item 0
    };
    NoteInfo info(int number) const;
    QList<NoteInfo> notes() const;

Q_SIGNALS:
    // Every failed write of merki.ini.
    void flushFailed(const QString &path);
    // The first failed write of a file (merki.ini or a body) since it was last written: the user
    // is told once, with the reason in German. Everything stays in memory for the next write.
    void writeFailed(const QString &path, const QString &reason);

private:
    void setFlag(int number, const QString &key, bool on);
    bool bodyEntryExists(int number) const;
    void reportWrite(const QString &path, bool written, const QString &reason);
    bool mayWrite(const QString &path);

    QString m_dataFolder;
    DataFolderLock *m_folderLock = nullptr;
    IniImage m_image;
    QBitArray m_used { MaxNoteNumber + 1 };
    QString m_readOnlyReason;
    QString m_lastWriteError;
    QSet<QString> m_failedPaths;
};
