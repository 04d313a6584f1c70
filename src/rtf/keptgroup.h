#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A group of the original body that is written back byte for byte (an object, a text box)
// still depends on the body around it: its words name fonts and colours of the body's tables,
// and the font around it decides the code page of its bytes. The reader notes those entries;
// the writer puts them into its own tables and renumbers the group's words to match.
namespace Rtf::KeptGroup {

struct Font final
{
    int number = 0; // in the font table the group was read with
    int codePage = 1252;
    QString name;
};

// The fonts in the order kept with the group: the font around it first, then every font its
// "\fN" words name. Stored in a format property as lines of "number<TAB>code page<TAB>name".
QStringList encodeFonts(const QList<Font> &fonts);
QList<Font> decodeFonts(const QStringList &encoded);

// The words of a group that name an entry of the body's tables: "\\fN" the font table,
// "\\cfN", "\\cbN", "\\highlightN" and "\\chcbpatN" the colour table.
enum class Table { Font, Color };

// The entries of one table that the group names, each once, in order of appearance.
QList<int> tableNumbers(const QByteArray &group, Table table);

// The group with every such word renumbered through the maps (numbers missing from them stay).
QByteArray renumber(const QByteArray &group, const QHash<int, int> &fonts, const QHash<int, int> &colors);

// The colours: lines of "number<TAB>#rrggbb", the colour empty for the automatic colour.
QStringList encodeColors(const QList<QPair<int, QString>> &colors);
QList<QPair<int, QString>> decodeColors(const QStringList &encoded);

} // namespace Rtf::KeptGroup
