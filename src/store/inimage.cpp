#include "store/inimage.h"

#include "rtf/cp1252.h"
#include "store/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The bounds of raw[from, to) without the blanks at either end.
void trimRange(QByteArrayView raw, qsizetype &from, qsizetype &to)
{
    while (from < to && isBlank(raw[from]))
        ++from;
    while (to > from && isBlank(raw[to - 1]))
        --to;
}

bool isBlankLine(QByteArrayView raw)
{
    for (char c : raw) {
        if (!isBlank(c))
            return false;
    }
    return true;
}

// The byte order marks of the encodings other than Windows-1252 that a file may have. Windows'
// profile functions read and write UTF-16 files with a mark; an editor may put a UTF-8 mark
// before the first section header.
constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView Utf16LeMark("\xFF\xFE");
constexpr QByteArrayView Utf16BeMark("\xFE\xFF");

// Line breaks inside a value or name would split it into lines of their own (and could forge
// a section header), so they become blanks.
QString singleLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

char16_t asciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : char16_t(c);
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// FNV-1a over the UTF-16 units of a lower-cased name.
constexpr uint HashSeed = 2166136261u;
uint hashStep(uint h, char16_t c)
{
    return (h ^ c) * 16777619u;
}

uint nameHash(QStringView lower)
{
    uint h = HashSeed;
    for (QChar c : lower)
        h = hashStep(h, c.unicode());
    return h;
}

QString decodeText(QByteArrayView bytes, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes) : decodeCp1252(bytes);
}

QByteArray encodeText(const QString &text, bool utf8)
{
    return utf8 ? text.toUtf8() : encodeCp1252(text);
}

// The same hash for a name in the file's bytes, without building a string for ASCII names.
uint nameHash(QByteArrayView bytes, bool utf8)
{
    if (!isAscii(bytes))
        return nameHash(decodeText(bytes, utf8).toLower());
    uint h = HashSeed;
    for (char c : bytes)
        h = hashStep(h, asciiLower(static_cast<unsigned char>(c)));
    return h;
}

// A decimal whole number, or fallback for a missing key (empty text) or any other text.
int decimalOr(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : fallback;
}

} // namespace

IniImage::IniImage(const QString &path)
    : m_path(path)
{ }

QString IniImage::path() const
{
    return m_path;
}

void IniImage::setPath(const QString &path)
{
    m_path = path;
}

IniImage::LoadResult IniImage::load()
{
    // Only a regular file is read, never more than the limit: a FIFO or a link to a device in
    // its place must not hold up the start.
    const BoundedRead read = readRegularFile(m_path, MaxFileSize);
    const LoadResult result = read.status == BoundedRead::Status::Read ? LoadResult::Loaded
        : read.status == BoundedRead::Status::Missing                  ? LoadResult::Missing
                                                                       : LoadResult::Unreadable;
    const QByteArray bytes = read.bytes;
    parse(bytes);
    m_dirty = false;
    // What cannot be read must not be replaced by the empty image.
    m_unreadablePath = result == LoadResult::Unreadable ? m_path : QString();
    return result;
}

QByteArrayView IniImage::bytesOf(const Line &line) const
{
    if (line.start < 0)
        return line.owned;
    return QByteArrayView(m_buffer.constData() + line.start, line.length);
}

void IniImage::splitKeyLine(QByteArrayView raw, Line &line)
{
    qsizetype from = 0;
    qsizetype to = raw.size();
    trimRange(raw, from, to);
    if (from == to || raw[from] == ';')
        return;
    const qsizetype eq = raw.indexOf('=', from);
    if (eq < 0)
        return;
    qsizetype keyEnd = eq;
    trimRange(raw, from, keyEnd);
    if (from == keyEnd)
        return;
    qsizetype valueFrom = eq + 1;
    trimRange(raw, valueFrom, to);
    line.keyStart = from;
    line.keyLength = keyEnd - from;
    line.valueStart = valueFrom;
    line.valueLength = to - valueFrom;
}

void IniImage::hashKey(QByteArrayView raw, Line &line) const
{
    if (line.keyLength > 0)
        line.keyHash = nameHash(raw.sliced(line.keyStart, line.keyLength), isUtf8());
}

bool IniImage::isUtf8() const
{
    return m_encoding != Encoding::Windows1252;
}

QString IniImage::decode(QByteArrayView bytes) const
{
    return decodeText(bytes, isUtf8());
}

QByteArray IniImage::encode(const QString &text) const
{
    return encodeText(text, isUtf8());
}

IniImage::Line IniImage::ownedLine(const QByteArray &bytes)
{
    Line line;
    line.owned = bytes;
    line.length = bytes.size();
    return line;
}

IniImage::Line IniImage::keyLine(const QString &key, const QString &value) const
{
    Line line = ownedLine(encode(QString(singleLine(key) + QLatin1Char('=') + singleLine(value))));
    splitKeyLine(line.owned, line);
    hashKey(line.owned, line);
    return line;
}

QString IniImage::keyOf(const Line &line) const
{
    return decode(bytesOf(line).sliced(line.keyStart, line.keyLength));
}

bool IniImage::keyEquals(const Line &line, QStringView lowerKey) const
{
    const QByteArrayView key = bytesOf(line).sliced(line.keyStart, line.keyLength);
    if (!isAscii(key))
        return decode(key).toLower() == lowerKey;
    if (key.size() != lowerKey.size())
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (asciiLower(static_cast<unsigned char>(key[i])) != lowerKey[i].unicode())
            return false;
    }
    return true;
}

// The first line with the key; sections are short, and the hash spares comparing text.
qsizetype IniImage::findKey(const Section &section, const QString &key) const
{
    const QString lower = key.toLower();
    const uint hash = nameHash(QStringView(lower));
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        const Line &line = section.lines[i];
        if (line.keyLength > 0 && line.keyHash == hash && keyEquals(line, lower))
            return i;
    }
    return -1;
}

QString IniImage::valueOf(const Line &line) const
{
    return decode(bytesOf(line).sliced(line.valueStart, line.valueLength));
}

void IniImage::indexSections()
{
    m_sectionIndex.clear();
    m_sectionIndex.reserve(m_sections.size());
    for (qsizetype i = m_sections.size() - 1; i >= 1; --i)
        m_sectionIndex.insert(m_sections[i].name.toLower(), int(i));
}

void IniImage::decodeFile(const QByteArray &bytes)
{
    // The mark is looked for at the start of the first line with content: blank lines before
    // it are not written back, so the answer stays the same for a file this class wrote.
    qsizetype start = 0;
    while (start < bytes.size() && (isBlank(bytes[start]) || bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    while (start > 0 && bytes[start - 1] != '\r' && bytes[start - 1] != '\n')
        --start;
    const QByteArrayView text = QByteArrayView(bytes).sliced(start);
    // Text in UTF-16 is held as UTF-8, so that lines keep pointing into the buffer and every
    // search for a line end or "=" works on bytes as for the other encodings.
    const auto fromUtf16 = [&text](QStringDecoder::Encoding encoding) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        return QString(decoder(text.sliced(Utf16LeMark.size()))).toUtf8();
    };
    if (text.startsWith(Utf16LeMark)) {
        m_encoding = Encoding::Utf16Le;
        m_buffer = fromUtf16(QStringDecoder::Utf16LE);
    } else if (text.startsWith(Utf16BeMark)) {
        m_encoding = Encoding::Utf16Be;
        m_buffer = fromUtf16(QStringDecoder::Utf16BE);
    } else if (text.startsWith(Utf8Mark)) {
        m_encoding = Encoding::Utf8;
        m_buffer = text.sliced(Utf8Mark.size()).toByteArray();
    } else {
        m_encoding = Encoding::Windows1252;
        m_buffer = bytes;
    }
}

void IniImage::parse(const QByteArray &bytes)
{
    m_sections.clear();
    m_sections.resize(1);
    decodeFile(bytes);
    const char *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    // The next LF and the next CR at or after pos; each is searched again only once passed, so
    // that a file with only one kind of line end is not scanned to its end for every line.
    const auto next = [&](char c, qsizetype from) {
        const void *found = std::memchr(data + from, c, size_t(size - from));
        return found ? static_cast<const char *>(found) - data : size;
    };
    qsizetype nextLf = -1;
    qsizetype nextCr = -1;
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype start = pos;
        if (nextLf < pos)
            nextLf = next('\n', pos);
        if (nextCr < pos)
            nextCr = next('\r', pos);
        // A lone CR ends a line too (files from old Macs, or damaged ones).
        const qsizetype end = std::min(nextLf, nextCr);
        pos = end;
        if (pos < size && data[pos] == '\r')
            ++pos;
        if (pos < size && data[pos] == '\n' && (pos == end || data[end] == '\r'))
            ++pos;

        const QByteArrayView raw(data + start, end - start);
        if (isBlankLine(raw))
            continue;
        Line line;
        line.start = start;
        line.length = raw.size();
        qsizetype from = 0;
        qsizetype to = raw.size();
        trimRange(raw, from, to);
        if (from < to && raw[from] == '[') {
            const qsizetype close = raw.indexOf(']', from + 1);
            if (close > 0 && close < to) {
                qsizetype nameFrom = from + 1;
                qsizetype nameTo = close;
                trimRange(raw, nameFrom, nameTo);
                Section section;
                section.header = line;
                section.name = decode(raw.sliced(nameFrom, nameTo - nameFrom));
                m_sections.append(std::move(section));
                continue;
            }
        }
        splitKeyLine(raw, line);
        hashKey(raw, line);
        m_sections.last().lines.append(std::move(line));
    }
    indexSections();
    m_dirty = true;
}

QByteArray IniImage::serialize() const
{
    qsizetype total = 0;
    for (const Section &section : m_sections) {
        total += section.header.length + 4;
        for (const Line &line : section.lines)
            total += line.length + 2;
    }
    QByteArray out;
    out.reserve(total);
    const QByteArrayView crlf("\r\n");
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const Section &section = m_sections[i];
        if (i > 0)
            out.append(bytesOf(section.header)).append(crlf);
        for (const Line &line : section.lines)
            out.append(bytesOf(line)).append(crlf);
        if (i > 0)
            out.append(crlf);
    }
    return encodeFile(out);
}

QByteArray IniImage::encodeFile(const QByteArray &text) const
{
    // Written back in the encoding it was read in, with its byte order mark.
    const auto toUtf16 = [&text](QByteArrayView mark, QStringEncoder::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::Stateless);
        return mark.toByteArray() + QByteArray(encoder(QString::fromUtf8(text)));
    };
    switch (m_encoding) {
    case Encoding::Utf8:
        return Utf8Mark.toByteArray() + text;
    case Encoding::Utf16Le:
        return toUtf16(Utf16LeMark, QStringEncoder::Utf16LE);
    case Encoding::Utf16Be:
        return toUtf16(Utf16BeMark, QStringEncoder::Utf16BE);
    case Encoding::Windows1252:
        break;
    }
    return text;
}

bool IniImage::flush(Sync sync, QString *error)
{
    if (m_path.isEmpty() || m_path == m_unreadablePath) {
        if (error)
            *error = QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wird nicht "
                                    "überschrieben.")
                         .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    if (!m_dirty && QFileInfo::exists(m_path))
        return true;
    if (!writeFileAtomically(m_path, serialize(), sync == Sync::ToDisk, error))
        return false;
    m_dirty = false;
    return true;
}

bool IniImage::isDirty() const
{
    return m_dirty;
}

bool IniImage::isUnicode() const
{
    return isUtf8();
}

const IniImage::Section *IniImage::findSection(const QString &name) const
{
    const auto it = m_sectionIndex.constFind(name.toLower());
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[*it];
}

IniImage::Section *IniImage::findSection(const QString &name)
{
    const auto it = m_sectionIndex.constFind(name.toLower());
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[*it];
}

const IniImage::Line *IniImage::findLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    const qsizetype i = findKey(*s, key);
    return i < 0 ? nullptr : &s->lines[i];
}

bool IniImage::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniImage::hasKey(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

QStringList IniImage::sections() const
{
    QStringList names;
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (m_sectionIndex.value(m_sections[i].name.toLower()) == i)
            names.append(m_sections[i].name);
    }
    return names;
}

QStringList IniImage::keys(const QString &section) const
{
    QStringList names;
    const Section *s = findSection(section);
    if (!s)
        return names;
    QSet<QString> seen;
    for (const Line &line : s->lines) {
        if (line.keyLength == 0)
            continue;
        const QString key = keyOf(line);
        if (!seen.contains(key.toLower())) {
            seen.insert(key.toLower());
            names.append(key);
        }
    }
    return names;
}

QString IniImage::value(const QString &section, const QString &key, const QString &fallback) const
{
    const Line *line = findLine(section, key);
    return line ? valueOf(*line) : fallback;
}

std::optional<QString> IniImage::valueIfPresent(const QString &section, const QString &key) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return std::nullopt;
    return valueOf(*line);
}

QString IniImage::profileValue(const QString &section, const QString &key, const QString &fallback) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return fallback;
    const QString text = valueOf(*line);
    if (text.size() >= 2) {
        const QChar first = text.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && text.back() == first)
            return text.mid(1, text.size() - 2);
    }
    return text;
}

int IniImage::intValue(const QString &section, const QString &key, int fallback) const
{
    return decimalOr(value(section, key), fallback);
}

int IniImage::profileIntValue(const QString &section, const QString &key, int fallback) const
{
    return decimalOr(profileValue(section, key), fallback);
}

void IniImage::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        Section fresh;
        fresh.name = singleLine(section);
        fresh.header = ownedLine(encode(QString(QLatin1Char('[') + fresh.name + QLatin1Char(']'))));
        m_sections.append(std::move(fresh));
        m_sectionIndex.insert(section.toLower(), int(m_sections.size() - 1));
        s = &m_sections.last();
        m_dirty = true;
    }
    const qsizetype i = findKey(*s, key);
    if (i < 0) {
        s->lines.append(keyLine(key, value));
        m_dirty = true;
        return;
    }
    Line &line = s->lines[i];
    // The key keeps the spelling it has in the file.
    Line changed = keyLine(keyOf(line), value);
    if (bytesOf(changed) == bytesOf(line))
        return;
    line = std::move(changed);
    m_dirty = true;
}

void IniImage::setInt(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniImage::removeKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s || findKey(*s, key) < 0)
        return;
    // Every copy of the key goes, so that an older duplicate does not come back to life.
    const QString lower = key.toLower();
    const uint hash = nameHash(QStringView(lower));
    s->lines.removeIf([&](const Line &line) {
        return line.keyLength > 0 && line.keyHash == hash && keyEquals(line, lower);
    });
    m_dirty = true;
}

void IniImage::removeSection(const QString &section)
{
    const QString lower = section.toLower();
    if (!m_sectionIndex.contains(lower))
        return;
    // Duplicates go too: a deleted record must not be replaced by an older copy of it.
    m_sections.removeIf(
        [&](const Section &s) { return &s != &m_sections.front() && s.name.toLower() == lower; });
    indexSections();
    m_dirty = true;
}
