#include "store/inimage.h"

#include "store/atomicfile.h"
#include "store/cp1252.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray Crlf = QByteArrayLiteral("\r\n");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The bounds of raw[from, to) without the blanks at either end.
void trimRange(const QByteArray &raw, qsizetype &from, qsizetype &to)
{
    while (from < to && isBlank(raw[from]))
        ++from;
    while (to > from && isBlank(raw[to - 1]))
        --to;
}

bool isBlankLine(const QByteArray &raw)
{
    for (char c : raw) {
        if (!isBlank(c))
            return false;
    }
    return true;
}

// An editor may have put a UTF-8 byte order mark before the first section header.
qsizetype byteOrderMarkLength(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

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

// Strict decimal integer, as the readers of the Integer and Flag forms expect.
bool parseInt(const QString &text, int &out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

} // namespace

IniImage::IniImage(const QString &path)
    : m_path(path)
{
}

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
    QFile file(m_path);
    const QFileInfo info(m_path);
    if (!info.exists()) {
        parse({});
        m_dirty = false;
        m_unreadablePath.clear();
        return LoadResult::Missing;
    }
    QByteArray bytes;
    bool ok = info.isFile() && info.size() <= MaxFileSize && file.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = file.read(MaxFileSize + 1);
        ok = file.error() == QFileDevice::NoError && bytes.size() <= MaxFileSize;
    }
    if (!ok) {
        parse({});
        m_dirty = false;
        m_unreadablePath = m_path;
        return LoadResult::Unreadable;
    }
    parse(bytes);
    m_dirty = false;
    m_unreadablePath.clear();
    return LoadResult::Loaded;
}

IniImage::Line IniImage::parseLine(const QByteArray &raw)
{
    Line line;
    line.raw = raw;
    qsizetype from = 0;
    qsizetype to = raw.size();
    trimRange(raw, from, to);
    if (from == to || raw[from] == ';')
        return line;
    const qsizetype eq = raw.indexOf('=', from);
    if (eq < 0)
        return line;
    qsizetype keyEnd = eq;
    trimRange(raw, from, keyEnd);
    if (from == keyEnd)
        return line;
    line.key = decodeCp1252(QByteArrayView(raw.constData() + from, keyEnd - from));
    qsizetype valueFrom = eq + 1;
    trimRange(raw, valueFrom, to);
    line.valueStart = valueFrom;
    line.valueLength = to - valueFrom;
    return line;
}

IniImage::Line IniImage::makeKeyLine(const QString &key, const QString &value)
{
    return parseLine(encodeCp1252(QString(singleLine(key) + QLatin1Char('=') + singleLine(value))));
}

void IniImage::indexSection(Section &section)
{
    section.keyIndex.clear();
    section.keyIndex.reserve(section.lines.size());
    // Backwards, so that the first of duplicate keys is the one that counts.
    for (int i = section.lines.size() - 1; i >= 0; --i) {
        const QString &key = section.lines[i].key;
        if (!key.isEmpty())
            section.keyIndex[key.toLower()] = i;
    }
}

void IniImage::indexSections()
{
    m_sectionIndex.clear();
    for (int i = m_sections.size() - 1; i >= 1; --i)
        m_sectionIndex.insert(m_sections[i].name.toLower(), i);
}

void IniImage::parse(const QByteArray &bytes)
{
    m_sections.clear();
    m_sections.resize(1);
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    const qsizetype bom = byteOrderMarkLength(bytes);
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArray raw(data + pos, end - pos);
        const bool firstLine = pos == 0;
        // CR LF, LF and a lone CR all end a line.
        pos = end;
        if (pos < size && data[pos] == '\r') {
            ++pos;
            if (pos < size && data[pos] == '\n')
                ++pos;
        } else if (pos < size) {
            ++pos;
        }

        if (isBlankLine(raw))
            continue;
        qsizetype from = firstLine ? bom : 0;
        qsizetype to = raw.size();
        trimRange(raw, from, to);
        if (from < to && raw[from] == '[') {
            const qsizetype close = raw.indexOf(']', from + 1);
            if (close > 0 && close < to) {
                qsizetype nameFrom = from + 1;
                qsizetype nameTo = close;
                trimRange(raw, nameFrom, nameTo);
                Section section;
                section.rawHeader = raw;
                section.name = decodeCp1252(QByteArrayView(raw.constData() + nameFrom, nameTo - nameFrom));
                m_sections.append(std::move(section));
                continue;
            }
        }
        m_sections.last().lines.append(parseLine(raw));
    }
    for (Section &section : m_sections)
        indexSection(section);
    indexSections();
    m_dirty = true;
}

QByteArray IniImage::serialize() const
{
    qsizetype total = 0;
    for (const Section &section : m_sections) {
        total += section.rawHeader.size() + 4;
        for (const Line &line : section.lines)
            total += line.raw.size() + 2;
    }
    QByteArray out;
    out.reserve(total);
    for (int i = 0; i < m_sections.size(); ++i) {
        const Section &section = m_sections[i];
        if (i > 0)
            out += section.rawHeader + Crlf;
        for (const Line &line : section.lines) {
            out += line.raw;
            out += Crlf;
        }
        if (i > 0)
            out += Crlf;
    }
    return out;
}

bool IniImage::flush(Sync sync)
{
    if (m_path.isEmpty() || m_path == m_unreadablePath)
        return false;
    if (!m_dirty && QFileInfo::exists(m_path))
        return true;
    if (!writeFileAtomically(m_path, serialize(), sync == Sync::ToDisk))
        return false;
    m_dirty = false;
    return true;
}

bool IniImage::isDirty() const
{
    return m_dirty;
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
    const auto it = s->keyIndex.constFind(key.toLower());
    return it == s->keyIndex.constEnd() ? nullptr : &s->lines[*it];
}

QString IniImage::lineValue(const Line &line)
{
    return decodeCp1252(QByteArrayView(line.raw.constData() + line.valueStart, line.valueLength));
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
    for (int i = 1; i < m_sections.size(); ++i) {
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
    for (int i = 0; i < s->lines.size(); ++i) {
        const QString &key = s->lines[i].key;
        if (!key.isEmpty() && s->keyIndex.value(key.toLower()) == i)
            names.append(key);
    }
    return names;
}

QString IniImage::value(const QString &section, const QString &key, const QString &fallback) const
{
    const Line *line = findLine(section, key);
    return line ? lineValue(*line) : fallback;
}

QString IniImage::profileValue(const QString &section, const QString &key, const QString &fallback) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return fallback;
    const QString text = lineValue(*line);
    if (text.size() >= 2) {
        const QChar first = text.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && text.back() == first)
            return text.mid(1, text.size() - 2);
    }
    return text;
}

int IniImage::intValue(const QString &section, const QString &key, int fallback) const
{
    int v = fallback;
    const Line *line = findLine(section, key);
    if (line && parseInt(lineValue(*line), v))
        return v;
    return fallback;
}

void IniImage::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        Section fresh;
        fresh.name = singleLine(section);
        fresh.rawHeader = encodeCp1252(QString(QLatin1Char('[') + fresh.name + QLatin1Char(']')));
        m_sections.append(std::move(fresh));
        m_sectionIndex.insert(section.toLower(), m_sections.size() - 1);
        s = &m_sections.last();
        m_dirty = true;
    }
    const auto it = s->keyIndex.constFind(key.toLower());
    if (it == s->keyIndex.constEnd()) {
        s->lines.append(makeKeyLine(key, value));
        s->keyIndex.insert(key.toLower(), s->lines.size() - 1);
        m_dirty = true;
        return;
    }
    Line &line = s->lines[*it];
    // The key keeps the spelling it has in the file.
    Line changed = makeKeyLine(line.key, value);
    if (changed.raw == line.raw)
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
    if (!s || !s->keyIndex.contains(key.toLower()))
        return;
    // Every copy of the key goes, so that an older duplicate does not come back to life.
    const QString lower = key.toLower();
    s->lines.removeIf([&lower](const Line &line) {
        return !line.key.isEmpty() && line.key.compare(lower, Qt::CaseInsensitive) == 0;
    });
    indexSection(*s);
    m_dirty = true;
}

void IniImage::removeSection(const QString &section)
{
    const QString lower = section.toLower();
    if (!m_sectionIndex.contains(lower))
        return;
    // Duplicates go too: a deleted record must not be replaced by an older copy of it.
    for (int i = m_sections.size() - 1; i >= 1; --i) {
        if (m_sections[i].name.toLower() == lower)
            m_sections.removeAt(i);
    }
    indexSections();
    m_dirty = true;
}
