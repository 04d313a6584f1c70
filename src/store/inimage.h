#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The in-memory image of an INI file such as merki.ini. Text is Windows-1252 with CR LF on
// disk. Section and key names compare without regard to case. Everything the program does not
// understand (comment lines, lines without "=", text before the first section, duplicate
// sections and keys) is kept and written back unchanged, so a flush never drops data.
// A file that this class wrote and read back serialises to the same bytes.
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
    void parse(const QByteArray &bytes);
    QByteArray serialize() const;

    // Replaces the file atomically (temporary file in the same folder, then rename). On failure
    // the image keeps its changes and the next flush tries again.
    bool flush(Sync sync = Sync::ToDisk);
    bool isDirty() const;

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

    void setValue(const QString &section, const QString &key, const QString &value);
    void setInt(const QString &section, const QString &key, int value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

private:
    // implementation detail: see inimage.cpp
};
