#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The in-memory image of an INI file such as merki.ini. Text is Windows-1252 with CR LF on
// disk; a file that starts with a byte order mark (UTF-16 little or big endian, as Windows'
// profile functions keep such files, or UTF-8) is read in that encoding and written back in it,
// mark included, so that no character is lost either way. Section and key names compare without regard to
// case. Everything the program does not understand (comment lines, lines without "=", text before the first
// section, duplicate sections and keys) is kept and written back unchanged, so a flush never drops data; only
// blank lines and the kind of line end are not kept (each section is written as "[name]", its
// lines, one empty line, all ending CR LF). A file that this class wrote and read back
// serialises to the same bytes. Lookups use the first of duplicate sections and keys.
class IniImage final
{
public:
    enum class LoadResult { Loaded, Missing, Unreadable };
    enum class Sync { ToDisk, NoSync };

    IniImage() = default;
    explicit IniImage(const QString &path);

    QString path() const;
    void setPath(const QString &path);

    // Reads the file at path(). Missing file: empty image. Unreadable file (I/O error, too
    // large): empty image, and flush() refuses to write over it until load() succeeds.
    LoadResult load();
    // Replaces the image with the given file text; the image then counts as changed.
    void parse(const QByteArray &bytes);
    QByteArray serialize() const;

    // Replaces the file atomically (temporary file in the same folder, then rename). On failure
    // the image keeps its changes and the next flush tries again. An unchanged image whose file
    // exists is not written again.
    // error, when given, says why a write failed (in German).
    bool flush(Sync sync = Sync::ToDisk, QString *error = nullptr);
    bool isDirty() const;
    // The file had a byte order mark: its text is Unicode, not Windows-1252.
    bool isUnicode() const;

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Values as stored in the image (blanks around them removed, quotes kept).
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // Values as the profile functions of the direct start-up reads return them: one pair of
    // enclosing quotes (" or ') removed.
    QString profileValue(const QString &section, const QString &key, const QString &fallback = {}) const;
    int intValue(const QString &section, const QString &key, int fallback) const;
    // A whole number read the way the direct start-up reads do: profileValue(), then decimal.
    int profileIntValue(const QString &section, const QString &key, int fallback) const;
    // The value as value() gives it, or nothing when the key is missing (one lookup for both).
    std::optional<QString> valueIfPresent(const QString &section, const QString &key) const;

    // A new key goes to the end of its section, a new section to the end of the file; an
    // existing key keeps its place and spelling. Line breaks in names and values become blanks.
    void setValue(const QString &section, const QString &key, const QString &value);
    void setInt(const QString &section, const QString &key, int value);
    // Removal takes every copy (duplicate keys of the section, duplicate sections), so that an
    // older copy cannot come back in place of the removed one.
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Files larger than this are not read: they cannot be a real merki.ini, and holding them
    // would cost several times their size in memory.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

private:
    // One line of the file: a key line ("key=value"), or anything else kept as it was
    // (comments, lines without "=", garbage). Lines read from the file point into the bytes of
    // the file (m_buffer); lines the program wrote own their bytes. Neither holds its line end.
    struct Line
    {
        QByteArray owned; // the line's bytes when it does not point into m_buffer
        qsizetype start = -1; // offset in m_buffer, -1 for an owned line
        qsizetype length = 0;
        qsizetype keyStart = 0; // the trimmed key and value inside the line
        qsizetype keyLength = 0; // 0: no key line
        qsizetype valueStart = 0;
        qsizetype valueLength = 0;
        uint keyHash = 0; // of the lower-cased key, to find keys without comparing text
    };
    // A section of the file; the lines before the first section form a section without header.
    struct Section
    {
        Line header;
        QString name;
        QVector<Line> lines;
    };

    QByteArrayView bytesOf(const Line &line) const;
    // The encoding of the file. The image holds the text of Unicode files as UTF-8.
    enum class Encoding { Windows1252, Utf8, Utf16Le, Utf16Be };

    static void splitKeyLine(QByteArrayView raw, Line &line);
    static Line ownedLine(const QByteArray &bytes);
    Line keyLine(const QString &key, const QString &value) const;
    void hashKey(QByteArrayView raw, Line &line) const;
    bool isUtf8() const;
    QString decode(QByteArrayView bytes) const;
    QByteArray encode(const QString &text) const;
    void decodeFile(const QByteArray &bytes);
    QByteArray encodeFile(const QByteArray &text) const;
    bool keyEquals(const Line &line, QStringView lowerKey) const;
    qsizetype findKey(const Section &section, const QString &key) const;
    QString keyOf(const Line &line) const;
    QString valueOf(const Line &line) const;
    void indexSections();
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const Line *findLine(const QString &section, const QString &key) const;

    QString m_path;
    QByteArray m_buffer; // the bytes the image was parsed from (UTF-16 text as UTF-8)
    Encoding m_encoding = Encoding::Windows1252;
    QVector<Section> m_sections = QVector<Section>(1); // [0]: the lines before the first section
    QHash<QString, int> m_sectionIndex; // lower-cased name -> first section of that name
    bool m_dirty = false;
    QString m_unreadablePath; // the file load() could not read: never written
};
