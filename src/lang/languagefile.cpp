/*
 * Reads a language file into a two-level table of lower-cased section and key names, then lays its
 * texts over the program's own. load caps the file size and hands the bytes to parse, which keeps
 * the first value of each key. value looks names up without regard to case and falls back to a
 * given text. strings and startText read the [Strings] and [Start] sections through it. Until load
 * or parse has filled the table, every lookup returns its fallback.
 */
#include "lang/languagefile.h"

#include "platform/programfiles.h"
#include "rtf/cp1252.h"
#include "store/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString FileName = QStringLiteral("language.ini");
const QString StringsSection = QStringLiteral("Strings");
const QString StartSection = QStringLiteral("Start");

// The [Strings] keys and where their texts live, in the order they are read.
struct StringKey
{
    const char *key;
    QString LanguageTexts::*text;
};
// strings() walks this table through member pointers, so a LanguageTexts field is replaced only
// once it has a row here.
const StringKey StringKeys[] = {
    { "TitelEingabeAufforderung", &LanguageTexts::TitelEingabeAufforderung },
    { "NotizTitelErstEingabe", &LanguageTexts::NotizTitelErstEingabe },
    { "NeustartFrageTitel", &LanguageTexts::NeustartFrageTitel },
    { "NeustartFrage", &LanguageTexts::NeustartFrage },
    { "LadeNotizText", &LanguageTexts::LadeNotizText },
    { "Migrationsfehler", &LanguageTexts::Migrationsfehler },
    { "UpdateFehler", &LanguageTexts::UpdateFehler },
};

} // namespace

LanguageFile::LanguageFile() = default;

LanguageFile::LanguageFile(const Limits &limits)
    : m_limits(limits)
{ }

QString LanguageFile::installedDataFolder()
{
    return ProgramFiles::installedDataFolder();
}

QString LanguageFile::locate(const QString &programFolder, const QString &installedDataFolder)
{
    return ProgramFiles::locate(FileName, programFolder, installedDataFolder);
}

bool LanguageFile::load(const QString &path)
{
    m_sections.clear();
    QFile file;
    // The size check rejects a file that is already too large; reading one byte past the limit
    // below catches a file that grew after the check.
    if (path.isEmpty() || !openRegularFile(file, path) || file.size() > m_limits.maxFileBytes)
        return false;
    const QByteArray bytes = file.read(m_limits.maxFileBytes + 1);
    if (bytes.size() > m_limits.maxFileBytes)
        return false;
    parse(bytes);
    return true;
}

void LanguageFile::parse(const QByteArray &bytes)
{
    m_sections.clear();
    // parse can be called directly, so the byte limit is applied here as well; a UTF-8 byte order
    // mark is dropped before decoding.
    QByteArrayView view(bytes.constData(), qMin<qsizetype>(bytes.size(), m_limits.maxFileBytes));
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    const QString text = decodeUtf8OrCp1252(view);

    QHash<QString, QString> *section = nullptr;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        // trimmed also removes the "\r" of Windows line ends, so CRLF files parse like LF ones.
        const QStringView line = QStringView(text).mid(start, end - start).trimmed();
        start = end + 1;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without "]" takes the rest of the line as its name: "[Strings" opens the
            // section "strings".
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString().toLower();
            section = &m_sections[name];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first header, lines without "=" and lines starting with "=" are
        // skipped.
        if (!section || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString().toLower();
        // Two headers of the same section share one table, so a repeated key stays ignored across
        // both.
        if (section->contains(key))
            continue;
        QStringView value = line.mid(eq + 1).trimmed();
        // Only one enclosing pair of quotes goes: a value of two quotes becomes empty, and inner
        // quotes stay.
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.mid(1, value.size() - 2);
        section->insert(key, value.left(m_limits.maxValueChars).toString());
    }
}

QString LanguageFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const auto s = m_sections.constFind(section.toLower());
    if (s == m_sections.constEnd())
        return fallback;
    const auto v = s->constFind(key.toLower());
    return v == s->constEnd() ? fallback : *v;
}

LanguageTexts LanguageFile::strings(const LanguageTexts &current) const
{
    LanguageTexts texts = current;
    for (const StringKey &entry : StringKeys)
        texts.*entry.text = value(StringsSection, QLatin1String(entry.key), current.*entry.text);
    // The pattern matches a backslash followed by n or N, the two characters written in the file.
    static const QRegularExpression lineBreak(QStringLiteral("\\\\[nN]"));
    texts.Migrationsfehler.replace(lineBreak, QStringLiteral("\n"));
    return texts;
}

QString LanguageFile::startText(const QString &componentName, const QString &current) const
{
    return value(StartSection, componentName, current);
}
