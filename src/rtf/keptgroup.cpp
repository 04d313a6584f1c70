/*
 * Finds the control words of a kept RTF group that name font or colour table entries, and turns
 * the group's fonts and colours into lines of text and back. One scanner, forEachEntryWord,
 * reports each such word with the byte span of its number. tableNumbers gathers the numbers from
 * it, and renumber splices new numbers into those spans.
 */
#include "rtf/keptgroup.h"

#include <functional>
#include <optional>
#include <string_view>

namespace Rtf::KeptGroup {
namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<Table> tableOf(std::string_view name)
{
    if (name == "f")
        return Table::Font;
    if (name == "cf" || name == "cb" || name == "highlight" || name == "chcbpat")
        return Table::Color;
    return std::nullopt;
}

// Calls found for each word that names a table entry, with where its number begins and ends.
// Escaped characters and the data of "\\binN" are passed over, as the reader does.
void forEachEntryWord(
    const QByteArray &group, const std::function<void(Table, qsizetype, qsizetype, int)> &found)
{
    const char *data = group.constData();
    const qsizetype size = group.size();
    qsizetype i = 0;
    while (i < size) {
        if (data[i] != '\\') {
            ++i;
            continue;
        }
        ++i;
        if (i >= size)
            break;
        if (!isLetter(data[i])) {
            // A non-letter after a backslash is a control symbol: \'xx passes over the quote and
            // its two hex digits, any other over one character, so an escaped brace or backslash
            // never starts a word.
            i += data[i] == '\'' ? 3 : 1;
            continue;
        }
        const qsizetype nameStart = i;
        while (i < size && isLetter(data[i]))
            ++i;
        const std::string_view name(data + nameStart, size_t(i - nameStart));
        const qsizetype numberStart = i;
        // A minus belongs to the number only when a digit follows it; numberStart still points at
        // it, so renumbering replaces the sign too.
        if (i + 1 < size && data[i] == '-' && isDigit(data[i + 1]))
            ++i;
        qint64 value = 0;
        while (i < size && isDigit(data[i])) {
            // Capped at 2^40 so a long run of digits cannot overflow; the value is clamped to the
            // int range afterwards.
            value = qMin<qint64>(value * 10 + (data[i] - '0'), qint64(1) << 40);
            ++i;
        }
        const qsizetype numberEnd = i;
        // A word without a number, such as a lone \f, names no entry; a \bin without a number
        // skips no data.
        if (numberEnd == numberStart)
            continue;
        const bool negative = data[numberStart] == '-';
        if (const std::optional<Table> table = tableOf(name)) {
            found(*table, numberStart, numberEnd,
                int(qBound(qint64(-2147483647), negative ? -value : value, qint64(2147483647))));
        } else if (name == "bin" && !negative) {
            // One space after the number ends the word. For \bin3 abc the scan resumes after abc,
            // and never past the group's end.
            if (i < size && data[i] == ' ')
                ++i;
            i = qMin<qint64>(i + value, size);
        }
    }
}

} // namespace

QStringList encodeFonts(const QList<Font> &fonts)
{
    QStringList lines;
    lines.reserve(fonts.size());
    for (const Font &font : fonts)
        lines << QString::number(font.number) + u'\t' + QString::number(font.codePage) + u'\t' + font.name;
    return lines;
}

QList<Font> decodeFonts(const QStringList &encoded)
{
    QList<Font> fonts;
    for (const QString &line : encoded) {
        const qsizetype first = line.indexOf(u'\t');
        const qsizetype second = first < 0 ? -1 : line.indexOf(u'\t', first + 1);
        // Lines with fewer than two tabs, or whose number or code page is not an integer, are
        // dropped; the name is the rest of the line and may hold tabs.
        if (second < 0)
            continue;
        bool numberOk = false;
        bool codePageOk = false;
        Font font;
        font.number = QStringView(line).left(first).toInt(&numberOk);
        font.codePage = QStringView(line).mid(first + 1, second - first - 1).toInt(&codePageOk);
        font.name = line.mid(second + 1);
        if (numberOk && codePageOk)
            fonts << font;
    }
    return fonts;
}

QList<int> tableNumbers(const QByteArray &group, Table table)
{
    QList<int> numbers;
    forEachEntryWord(group, [&](Table found, qsizetype, qsizetype, int number) {
        // Each number is kept once, and at most 256 are collected.
        if (found == table && !numbers.contains(number) && numbers.size() < 256)
            numbers << number;
    });
    return numbers;
}

QByteArray renumber(const QByteArray &group, const QHash<int, int> &fonts, const QHash<int, int> &colors)
{
    QByteArray out;
    out.reserve(group.size() + 16);
    qsizetype copied = 0;
    forEachEntryWord(group, [&](Table table, qsizetype start, qsizetype end, int number) {
        const QHash<int, int> &numbers = table == Table::Font ? fonts : colors;
        const auto it = numbers.constFind(number);
        if (it == numbers.cend())
            return;
        // Copies the bytes since the last replaced number, then the new number; for \f2\cf1 x with
        // fonts {2: 0} and no colours the result is \f0\cf1 x.
        out.append(group.constData() + copied, start - copied);
        out.append(QByteArray::number(*it));
        copied = end;
    });
    out.append(group.constData() + copied, group.size() - copied);
    return out;
}

QStringList encodeColors(const QList<QPair<int, QString>> &colors)
{
    QStringList lines;
    for (const auto &[number, color] : colors)
        lines << QString::number(number) + u'\t' + color;
    return lines;
}

QList<QPair<int, QString>> decodeColors(const QStringList &encoded)
{
    QList<QPair<int, QString>> colors;
    for (const QString &line : encoded) {
        const qsizetype tab = line.indexOf(u'\t');
        bool ok = false;
        const int number = tab < 0 ? 0 : QStringView(line).left(tab).toInt(&ok);
        // Lines without a tab, or without an integer before it, are dropped; the colour text may
        // be empty.
        if (ok)
            colors.append({ number, line.mid(tab + 1) });
    }
    return colors;
}

} // namespace Rtf::KeptGroup
