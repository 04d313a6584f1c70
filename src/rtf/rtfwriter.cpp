/*
 * Turns a QTextDocument into an RTF byte stream. write() first sets the default character
 * formatting, finds text boxes whose text is unchanged and adds a Symbol font when bullets are
 * shown. It then walks the blocks: a table is written row by row, a kept text box is written once,
 * and other blocks are written paragraph by paragraph into m_body. Fonts and colours are added to
 * their tables while the body is written, so the header is built last and put in front of it.
 * State carries between steps: m_state is the formatting last stated, m_needDelimiter marks a
 * control word still owed a space, and m_previousProperties and m_previousList decide when a
 * paragraph restates itself with \pard.
 */
#include "rtf/rtfwriter.h"

#include "rtf/codepages.h"
#include "rtf/keptgroup.h"
#include "rtf/rtf.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace Rtf {
namespace {

// The indents of the note's bullet command: the first line 10 pt in, the rest 10 pt further.
constexpr int kListFirstIndent = -200;
constexpr int kListLeftIndent = 400;
// Hex digits per line of picture data: 128 digits, that is 64 bytes, then a line break.
constexpr int kHexLine = 128;

int twips(qreal pixels)
{
    return int(qBound<qreal>(-31680, std::round(pixels * 15), 31680));
}

// Disc, circle and square lists are bullets; every other style is written as a numbered list.
bool isBullet(const QTextList *list)
{
    const QTextListFormat::Style style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
}

// Maps a numbered style to its \pn numbering word; decimal and any style not listed fall back to
// \pndec.
const char *numberingWord(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
        return "\\pnlcltr";
    case QTextListFormat::ListUpperAlpha:
        return "\\pnucltr";
    case QTextListFormat::ListLowerRoman:
        return "\\pnlcrm";
    case QTextListFormat::ListUpperRoman:
        return "\\pnucrm";
    default:
        return "\\pndec";
    }
}

// Characters written as themselves: printable ASCII except the backslash and braces, which need
// escaping.
bool isPlainAscii(char16_t ch)
{
    return ch >= 0x20 && ch < 0x7F && ch != u'\\' && ch != u'{' && ch != u'}';
}

// Both checks look only at the leading signature bytes; the rest of the data is not examined.
bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xff\xd8\xff");
}

// Gets an image from a resource held as an image, a pixmap or encoded bytes; any other type, or
// bytes that do not decode, gives a null image.
QImage imageOf(const QVariant &resource)
{
    if (resource.userType() == QMetaType::QImage)
        return resource.value<QImage>();
    if (resource.userType() == QMetaType::QPixmap)
        return resource.value<QPixmap>().toImage();
    if (resource.userType() == QMetaType::QByteArray)
        return QImage::fromData(resource.toByteArray());
    return {};
}

// Reads the image size from the encoded header without decoding pixels; unreadable data gives an
// invalid size, which writePicture treats as empty and drops.
QSize pixelSize(const QByteArray &encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// Two lowercase digits per byte with CRLF after each 64 bytes but not after the last, so 130 bytes
// give lines of 128, 128 and 4 digits.
void appendHexLines(QByteArray &out, const QByteArray &bytes)
{
    static const char digits[] = "0123456789abcdef";
    const qsizetype perLine = kHexLine / 2;
    // The capacity counts two digits per byte and two characters per line break.
    out.reserve(out.size() + bytes.size() * 2 + bytes.size() / perLine * 2 + 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes.at(i));
        out.append(digits[b >> 4]);
        out.append(digits[b & 15]);
        if ((i + 1) % perLine == 0 && i + 1 < bytes.size())
            out.append("\r\n");
    }
}

} // namespace

RtfWriter::RtfWriter(const QTextDocument *document)
    : m_document(document)
{ }

QByteArray RtfWriter::write()
{
    const QFont font = m_document->defaultFont();
    m_defaults.font = fontIndex(font.family().isEmpty() ? QStringLiteral("Arial") : font.family());
    // The size falls back from points, to pixels at 0.75 pt each, to 10 pt; e.g. 16 px gives 12
    // pt, so halfPoints 24 after clamping to 2..3276.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF()
        : font.pixelSize() > 0                 ? font.pixelSize() * 0.75
                                               : 10.0;
    m_defaults.halfPoints = qBound(2, int(std::round(points * 2)), 3276);
    m_defaults.bold = font.weight() >= QFont::DemiBold;
    m_defaults.italic = font.italic();
    m_defaults.underline = font.underline();
    m_defaults.strike = font.strikeOut();
    // This runs before both block loops, because isWrittenAsText, used there, skips the blocks of
    // the boxes found here.
    findUnchangedTextBoxes();
    // The control's bullets use the symbol font, always the second font of the table.
    for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next()) {
        if (b.textList() && isBullet(b.textList()) && isWrittenAsText(b)) {
            m_fonts.append({ QStringLiteral("Symbol"), CodePages::kSymbol });
            m_bulletFont = int(m_fonts.size()) - 1;
            break;
        }
    }
    m_state.font = -1; // the first run states font and size in full
    m_state.halfPoints = -1;
    m_body.reserve(m_document->characterCount() * 2 + 256);
    // The loop advances by itself: a table hands back the block after its last cell, so table
    // blocks are not visited again here.
    for (QTextBlock b = m_document->begin(); b.isValid();) {
        if (const QTextTable *table = outermostTable(b)) {
            b = writeTable(table);
            continue;
        }
        // A box written back goes out once, at its first block, and its other blocks are skipped;
        // a box not found unchanged is written as ordinary paragraphs.
        const int box = b.blockFormat().intProperty(TextBoxProperty);
        if (box != 0 && m_textBoxes.contains(box)) {
            if (!m_textBoxesWritten.contains(box)) {
                writeKept(m_textBoxes.value(box), b.blockFormat());
                m_textBoxesWritten.insert(box);
            }
        } else if (isWrittenAsText(b)) {
            writeBlock(b);
        }
        b = b.next();
    }
    // The header comes first in the output, though built last, since it lists every font and
    // colour the body used.
    QByteArray out = header();
    out += m_body;
    out += "}\r\n";
    return out;
}

// A text box goes back into the file as it was read while its paragraphs still follow one
// another and hold the same text; once edited, its paragraphs are written as they are shown.
void RtfWriter::findUnchangedTextBoxes()
{
    // Per box id: the kept group and original text from its first block, the lines now shown, and
    // whether its blocks stopped being consecutive.
    struct Box
    {
        QByteArray group;
        QString original;
        QStringList lines;
        int lastBlock = -1;
        bool broken = false;
    };
    QHash<int, Box> boxes;
    for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        const int id = f.intProperty(TextBoxProperty);
        if (id == 0)
            continue;
        Box &box = boxes[id];
        // A gap between blocks of one id, e.g. blocks 4, 5 and then 8, marks the box broken.
        if (box.lastBlock >= 0 && box.lastBlock + 1 != b.blockNumber())
            box.broken = true;
        if (box.lastBlock < 0) {
            box.group = f.property(TextBoxGroupProperty).toByteArray();
            box.original = f.stringProperty(TextBoxTextProperty);
        }
        box.lastBlock = b.blockNumber();
        box.lines << b.text();
    }
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        // Shown lines are joined with '\n' to match the text stored when read; a box with no kept
        // group is never written back.
        if (!it->broken && !it->group.isEmpty() && it->lines.join(u'\n') == it->original)
            m_textBoxes.insert(it.key(), it->group);
    }
}

// Blocks of text boxes written back as they were read are not, nor is the empty paragraph in
// front of a table that begins the document.
bool RtfWriter::isWrittenAsText(const QTextBlock &block) const
{
    // Blocks outside any box carry id 0, which findUnchangedTextBoxes never adds.
    if (m_textBoxes.contains(block.blockFormat().intProperty(TextBoxProperty)))
        return false;
    // The first block is dropped only when empty (length 1 is its separator alone), outside a
    // table, and followed by a table.
    return !(block == m_document->begin() && block.length() <= 1 && !outermostTable(block)
        && outermostTable(block.next()));
}

// A kept group goes into a group of its own that sets the font it was read in, its "\\fN"
// words renumbered to the fonts of this table.
void RtfWriter::writeKept(const QByteArray &group, const QTextFormat &format)
{
    // Without fonts recorded, the group is written exactly as kept.
    const QList<KeptGroup::Font> fonts
        = KeptGroup::decodeFonts(format.property(KeptFontsProperty).toStringList());
    if (fonts.isEmpty()) {
        m_body += group;
        m_needDelimiter = false;
        return;
    }
    // Maps the group's own font numbers to this table's entries, keeping each code page; a colour
    // with an empty name maps to 0, the automatic colour.
    QHash<int, int> numbers;
    for (const KeptGroup::Font &font : fonts)
        numbers.insert(font.number, fontIndex(font.name, font.codePage));
    QHash<int, int> colors;
    for (const auto &[number, name] :
        KeptGroup::decodeColors(format.property(KeptColorsProperty).toStringList()))
        colors.insert(number, name.isEmpty() ? 0 : colorIndex(QColor(name)));
    m_body += '{';
    if (format.hasProperty(KeptUcProperty))
        m_body += "\\uc" + QByteArray::number(format.intProperty(KeptUcProperty));
    // The first recorded font becomes the font the group starts in.
    m_body += "\\f" + QByteArray::number(numbers.value(fonts.first().number)) + ' ';
    m_body += KeptGroup::renumber(group, numbers, colors);
    m_body += '}';
    // The group ends in its own brace, so the next text owes no space.
    m_needDelimiter = false;
}

// Fonts are written in m_fonts order, so each index is its \fN number; a font whose code page has
// a charset gets \fcharset, otherwise \cpg.
QByteArray RtfWriter::header() const
{
    QByteArray h = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        const int codePage = m_fonts.at(i).codePage;
        const int charset = CodePages::charsetOf(codePage);
        h += "{\\f" + QByteArray::number(i) + "\\fnil";
        h += charset >= 0 ? "\\fcharset" + QByteArray::number(charset)
                          : "\\cpg" + QByteArray::number(codePage);
        h += ' ';
        for (QChar c : m_fonts.at(i).name) {
            // A name is read in its font's code page: beyond ASCII, only 1252 fonts take bytes.
            const int b = codePage == 1252 || c.unicode() < 0x80 ? CodePages::encode1252(c.unicode()) : -1;
            // Characters that would end or break the entry are left out of the name.
            if (c == u'\\' || c == u'{' || c == u'}' || c == u';' || c.unicode() < 0x20)
                continue;
            if (b >= 0x80)
                h += "\\'" + QByteArray::number(b, 16);
            else if (b >= 0)
                h += char(b);
            else
                h += "\\u" + QByteArray::number(qint16(c.unicode())) + "?";
        }
        h += ";}";
    }
    h += "}\r\n";
    if (!m_colors.isEmpty()) {
        // The empty first entry is the automatic colour, which is why colorIndex numbers from 1.
        h += "{\\colortbl ;";
        for (const QColor &c : m_colors)
            h += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                + QByteArray::number(c.blue()) + ';';
        h += "}\r\n";
    }
    h += "\\viewkind4\\uc1";
    return h;
}

// Text fonts are all written with the Windows-1252 charset; the bullet font and the fonts of
// kept groups are entries of their own, so that text in a font that happens to be called
// "Symbol" is not re-encoded.
int RtfWriter::fontIndex(const QString &family)
{
    return fontIndex(family, 1252);
}

// Linear search on both name and code page; the same name in another code page gets an entry of
// its own.
int RtfWriter::fontIndex(const QString &family, int codePage)
{
    for (int i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts.at(i).name == family && m_fonts.at(i).codePage == codePage)
            return i;
    }
    m_fonts.append({ family, codePage });
    return int(m_fonts.size()) - 1;
}

// Colours match on RGB with alpha ignored; numbers start at 1 behind the empty first entry, so the
// first new colour gives 1.
int RtfWriter::colorIndex(const QColor &color)
{
    const QColor rgb = color.toRgb();
    for (int i = 0; i < m_colors.size(); ++i) {
        if (m_colors.at(i).rgb() == rgb.rgb())
            return i + 1;
    }
    m_colors.append(rgb);
    return int(m_colors.size());
}

// Starts from the document defaults and overrides only what the format sets; pixel sizes convert
// at 1.5 half-points per pixel, e.g. 16 px gives 24.
RtfWriter::Chars RtfWriter::charsOf(const QTextCharFormat &format)
{
    Chars c = m_defaults;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        c.font = fontIndex(families.first());
    if (format.hasProperty(QTextFormat::FontPointSize))
        c.halfPoints = qBound(2, int(std::round(format.fontPointSize() * 2)), 3276);
    else if (format.hasProperty(QTextFormat::FontPixelSize))
        c.halfPoints = qBound(2, int(std::round(format.intProperty(QTextFormat::FontPixelSize) * 1.5)), 3276);
    if (format.hasProperty(QTextFormat::FontWeight))
        c.bold = format.fontWeight() >= QFont::DemiBold;
    if (format.hasProperty(QTextFormat::FontItalic))
        c.italic = format.fontItalic();
    if (format.hasProperty(QTextFormat::FontUnderline) || format.hasProperty(QTextFormat::TextUnderlineStyle))
        c.underline = format.fontUnderline();
    if (format.hasProperty(QTextFormat::FontStrikeOut))
        c.strike = format.fontStrikeOut();
    const QBrush fg = format.foreground();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && fg.style() != Qt::NoBrush)
        c.foreground = colorIndex(fg.color());
    const QBrush bg = format.background();
    if (format.hasProperty(QTextFormat::BackgroundBrush) && bg.style() != Qt::NoBrush)
        c.background = colorIndex(bg.color());
    // Vertical alignment is always taken from the format, normal when it sets none.
    const auto valign = format.verticalAlignment();
    c.verticalAlign = valign == QTextCharFormat::AlignSuperScript ? 1
        : valign == QTextCharFormat::AlignSubScript               ? -1
                                                                  : 0;
    return c;
}

// Fragments share a few formats; each is looked at once.
RtfWriter::Chars RtfWriter::charsOfIndex(int index, const QTextCharFormat &format)
{
    // A negative index is not cached; otherwise the cache grows to fit and each index is converted
    // once.
    if (index < 0)
        return charsOf(format);
    if (size_t(index) >= m_charsByIndex.size())
        m_charsByIndex.resize(size_t(index) + 1);
    auto &cached = m_charsByIndex[size_t(index)];
    if (!cached)
        cached = charsOf(format);
    return *cached;
}

// Every control word sets m_needDelimiter, so the plain text written next gets a separating space.
void RtfWriter::word(const char *name)
{
    m_body += '\\';
    m_body += name;
    m_needDelimiter = true;
}

// The number goes straight after the name; the flag stays set, since following text would
// otherwise extend the number.
void RtfWriter::word(const char *name, int value)
{
    word(name);
    m_body += QByteArray::number(value);
}

// Writes words only for fields that differ from m_state, then takes wanted as the state; e.g. bold
// 24 to plain 24 writes only \b0. The -1 font and size set in write() make the first run state
// both.
void RtfWriter::writeCharsChange(const Chars &wanted)
{
    Chars &s = m_state;
    if (wanted.foreground != s.foreground)
        word("cf", wanted.foreground);
    if (wanted.background != s.background)
        word("highlight", wanted.background);
    if (wanted.bold != s.bold)
        wanted.bold ? word("b") : word("b0");
    if (wanted.italic != s.italic)
        wanted.italic ? word("i") : word("i0");
    if (wanted.underline != s.underline)
        wanted.underline ? word("ul") : word("ulnone");
    if (wanted.strike != s.strike)
        wanted.strike ? word("strike") : word("strike0");
    if (wanted.verticalAlign != s.verticalAlign)
        word(wanted.verticalAlign > 0 ? "super" : wanted.verticalAlign < 0 ? "sub" : "nosupersub");
    if (wanted.font != s.font)
        word("f", wanted.font);
    if (wanted.halfPoints != s.halfPoints)
        word("fs", wanted.halfPoints);
    s = wanted;
}

// Climbs from the block's frame to the root, keeping the last table met, so a nested table yields
// its outermost one; an invalid block gives null.
const QTextTable *RtfWriter::outermostTable(const QTextBlock &block) const
{
    if (!block.isValid())
        return nullptr;
    const QTextTable *table = nullptr;
    for (QTextFrame *frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame()) {
        if (const auto *t = qobject_cast<const QTextTable *>(frame))
            table = t;
    }
    return table;
}

// Rows of cells with the column widths of the table, or equal ones; a table inside a cell is
// written as paragraphs of that cell. Returns the block after the table.
QTextBlock RtfWriter::writeTable(const QTextTable *table)
{
    const int columns = table->columns();
    const QVector<QTextLength> widths = table->format().columnWidthConstraints();
    QByteArray edges;
    int edge = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength width = widths.value(c);
        // Fixed widths become twips, at least 1; other columns take an equal share of 9000, e.g.
        // three columns give edges 3000, 6000, 9000.
        edge += width.type() == QTextLength::FixedLength ? qMax(1, twips(width.rawValue())) : 9000 / columns;
        edges += "\\cellx" + QByteArray::number(edge);
    }
    for (int row = 0; row < table->rows(); ++row) {
        word("trowd");
        word("trgaph", 108);
        m_body += edges;
        m_body += "\r\n";
        m_needDelimiter = false;
        m_previousProperties = QByteArray("-"); // each row states its paragraphs' properties anew
        for (int column = 0; column < columns; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A position covered by a span reports the span's first row or column; it is written
            // as an empty cell so the row keeps its cell count.
            if (cell.row() != row || cell.column() != column) {
                word("pard");
                word("intbl");
                word("cell");
                m_previousProperties = QByteArray("-");
                continue;
            }
            const QTextBlock last = cell.lastCursorPosition().block();
            // Walks the cell's blocks up to its last, which gets \cell instead of \par; blocks of
            // a nested table are among them.
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                writeBlock(b, true, b == last);
                if (b == last)
                    break;
            }
        }
        word("row");
        m_body += "\r\n";
        m_needDelimiter = false;
    }
    // The block after the table, or an invalid block when the table ends the document, which stops
    // write()'s loop.
    QTextCursor after = table->lastCursorPosition();
    after.movePosition(QTextCursor::NextBlock);
    return after.block() != table->lastCursorPosition().block() ? after.block() : QTextBlock();
}

// Returns the property words as bytes so writeBlock can compare paragraphs; left alignment writes
// no word, and centre is checked before justify and right.
QByteArray RtfWriter::paragraphProperties(const QTextBlock &block, bool inTable) const
{
    const QTextBlockFormat f = block.blockFormat();
    QByteArray p = inTable ? "\\intbl" : "";
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        p += "\\qc";
    else if (a & Qt::AlignJustify)
        p += "\\qj";
    else if (a & Qt::AlignRight)
        p += "\\qr";
    int first = twips(f.textIndent());
    int left = twips(f.leftMargin());
    // List items without indents of their own get the bullet command's indents, so the marker
    // hangs in front of the text.
    if (block.textList() && first == 0 && left == 0) {
        first = kListFirstIndent;
        left = kListLeftIndent;
    }
    if (first != 0)
        p += "\\fi" + QByteArray::number(first);
    if (left != 0)
        p += "\\li" + QByteArray::number(left);
    if (const int right = twips(f.rightMargin()); right != 0)
        p += "\\ri" + QByteArray::number(right);
    // Negative space before or after is left out, while indents may be negative.
    if (const int before = twips(f.topMargin()); before > 0)
        p += "\\sb" + QByteArray::number(before);
    if (const int after = twips(f.bottomMargin()); after > 0)
        p += "\\sa" + QByteArray::number(after);
    return p;
}

// Each item gets a \pntext with the marker it shows; the \pn group defining the list goes only
// with a paragraph that restates its properties.
void RtfWriter::writeListMarker(const QTextBlock &block, bool first)
{
    const QTextList *list = block.textList();
    if (isBullet(list)) {
        m_body += "{\\pntext\\f" + QByteArray::number(m_bulletFont) + "\\'B7\\tab}";
        if (first) {
            m_body += "{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(m_bulletFont)
                + "\\pnindent0{\\pntxtb\\'B7}}";
        }
    } else {
        // The number is the list's item text with characters outside printable ASCII and the RTF
        // specials dropped, e.g. "iv." stays "iv.".
        QByteArray number;
        for (QChar c : list->itemText(block)) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\' && c != u'{' && c != u'}')
                number += char(c.unicode());
        }
        m_body += "{\\pntext\\f" + QByteArray::number(m_defaults.font) + ' ' + number + "\\tab}";
        if (first) {
            m_body += "{\\*\\pn\\pnlvlbody\\pnf" + QByteArray::number(m_defaults.font)
                + "\\pnindent0\\pnstart1" + numberingWord(list->format().style()) + "{\\pntxta.}}";
        }
    }
    m_needDelimiter = false;
}

void RtfWriter::writeBlock(const QTextBlock &block, bool inTable, bool lastOfCell)
{
    const QByteArray properties = paragraphProperties(block, inTable);
    const QTextList *list = block.textList();
    const bool first = block == m_document->begin();
    // \pard comes with the first block and whenever properties or list change; otherwise the
    // paragraph keeps the previous ones and only a list marker is repeated.
    if (first || properties != m_previousProperties || list != m_previousList) {
        word("pard");
        if (list)
            writeListMarker(block, true);
        if (!properties.isEmpty()) {
            m_body += properties;
            m_needDelimiter = true;
        }
    } else if (list) {
        writeListMarker(block, false);
    }
    m_previousProperties = properties;
    m_previousList = list;

    // An empty block has no fragments, so the block's own format is stated to give its \par the
    // right font and size.
    if (block.length() <= 1)
        writeCharsChange(charsOf(block.charFormat()));
    // Fragments are collected first so writeObject can look ahead over the run that shows one
    // object.
    std::vector<QTextFragment> fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().isValid())
            fragments.push_back(it.fragment());
    }
    for (size_t i = 0; i < fragments.size(); ++i) {
        const QTextFragment &fragment = fragments[i];
        const QTextCharFormat format = fragment.charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        // Any change of link closes the open field first; formats stated inside \fldrslt are
        // undone by closeLink restoring m_state.
        if (href != m_link) {
            closeLink();
            if (!href.isEmpty())
                openLink(href);
        }
        writeCharsChange(charsOfIndex(fragment.charFormatIndex(), format));
        // An object takes all its fragments; one less is added because the loop adds the last.
        if (const int shown = writeObject(fragments, i); shown > 0) {
            i += size_t(shown) - 1;
        } else if (format.isImageFormat()) {
            for (qsizetype i = 0; i < fragment.length(); ++i)
                writePicture(format.toImageFormat());
        } else {
            writeText(fragment.text());
        }
    }
    closeLink();
    // Where a text box interrupted the paragraph, the paragraph goes on after the box.
    if (!inTable && m_textBoxes.contains(block.blockFormat().intProperty(JoinsTextBoxProperty)))
        return;
    // The last paragraph of a cell ends with \cell, which also ends the paragraph.
    if (lastOfCell) {
        word("cell");
        return;
    }
    word("par");
    m_body += "\r\n";
    m_needDelimiter = false;
}

// An object whose result text is unchanged is written back in place of the fragments that
// show it; gives how many they are, 0 when the fragment at `at` does not begin such an object.
int RtfWriter::writeObject(const std::vector<QTextFragment> &fragments, size_t at)
{
    // The object is the run of fragments with the head's ObjectProperty id; when their joined text
    // differs from the stored text, 0 sends them back as ordinary text.
    const QTextCharFormat head = fragments[at].charFormat();
    const QByteArray group = head.property(ObjectGroupProperty).toByteArray();
    const int object = head.intProperty(ObjectProperty);
    if (group.isEmpty() || object == 0)
        return 0;
    QString text;
    size_t end = at;
    while (end < fragments.size() && fragments[end].charFormat().intProperty(ObjectProperty) == object)
        text += fragments[end++].text();
    if (text != head.stringProperty(ObjectTextProperty))
        return 0;
    writeKept(group, head);
    return int(end - at);
}

void RtfWriter::openLink(const QString &href)
{
    // Quotes in the target become %22 so the quoted HYPERLINK argument stays closed; the rest goes
    // through writeText's escaping.
    m_body += "{\\field{\\*\\fldinst{HYPERLINK \"";
    m_needDelimiter = false;
    QString target = href;
    target.replace(u'"', QLatin1String("%22"));
    writeText(target);
    m_body += "\" }}{\\fldrslt{";
    m_needDelimiter = false;
    // Formatting stated inside the result group ends with it, so closeLink restores this state.
    m_stateBeforeLink = m_state;
    m_link = href;
}

void RtfWriter::closeLink()
{
    if (m_link.isEmpty())
        return;
    m_body += "}}}";
    m_needDelimiter = false;
    m_state = m_stateBeforeLink;
    m_link.clear();
}

void RtfWriter::writeUnicode(char16_t ch)
{
    m_body += "\\u" + QByteArray::number(qint16(ch)) + '?';
    m_needDelimiter = false;
}

void RtfWriter::writeText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Plain ASCII goes in whole stretches.
        qsizetype end = i;
        while (end < text.size() && isPlainAscii(text[end].unicode()))
            ++end;
        if (end > i) {
            // A pending control word needs a space first, or "\b" followed by "old" would read as
            // one word.
            if (m_needDelimiter) {
                m_body += ' ';
                m_needDelimiter = false;
            }
            const qsizetype at = m_body.size();
            m_body.resize(at + (end - i));
            char *out = m_body.data() + at;
            for (qsizetype k = i; k < end; ++k)
                *out++ = char(text[k].unicode());
            // end - 1, because the loop's ++i moves on to end.
            i = end - 1;
            continue;
        }
        const char16_t ch = text[i].unicode();
        switch (ch) {
        case u'\\':
            m_body += "\\\\";
            m_needDelimiter = false;
            continue;
        case u'{':
            m_body += "\\{";
            m_needDelimiter = false;
            continue;
        case u'}':
            m_body += "\\}";
            m_needDelimiter = false;
            continue;
        case u'\t':
            word("tab");
            continue;
        // Line and paragraph separators inside a block become \line, so the text stays in one
        // paragraph.
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
        case u'\n':
        case u'\r':
        case u'\v':
            word("line");
            continue;
        case QChar::ObjectReplacementCharacter:
            continue; // an object without a picture
        default:
            break;
        }
        // Other control characters are dropped.
        if (ch < 0x20)
            continue;
        const int byte = CodePages::encode1252(ch);
        if (byte >= 0x80) {
            static const char digits[] = "0123456789abcdef";
            m_body += "\\'";
            m_body += digits[byte >> 4];
            m_body += digits[byte & 15];
            m_needDelimiter = false;
        } else {
            writeUnicode(ch);
        }
    }
}

void RtfWriter::writePicture(const QTextImageFormat &format)
{
    // Objects and pictures the editor cannot show go back as they came.
    const QByteArray kept = format.property(KeptGroupProperty).toByteArray();
    if (!kept.isEmpty()) {
        writeKept(kept, format);
        return;
    }
    const QUrl name(format.name());
    // Prefers the original file bytes stored for the picture, then a resource held as bytes; PNG
    // and JPEG are written unchanged, anything else is decoded and re-encoded as PNG.
    QByteArray bytes
        = m_document->resource(kOriginalPictureResource, QUrl(originalPictureName(format.name())))
              .toByteArray();
    const QVariant resource = m_document->resource(QTextDocument::ImageResource, name);
    if (bytes.isEmpty() && resource.userType() == QMetaType::QByteArray)
        bytes = resource.toByteArray();
    QSize pixels;
    if (isPng(bytes) || isJpeg(bytes)) {
        pixels = pixelSize(bytes);
    } else {
        const QImage image = imageOf(resource);
        // A picture that yields no image is left out of the output.
        if (image.isNull())
            return;
        pixels = image.size();
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    if (bytes.isEmpty() || pixels.isEmpty())
        return;
    // A missing side follows from the pixel aspect ratio, e.g. height 50 on a 200x100 picture
    // gives width 100; with neither set, the pixel size is used.
    qreal width = format.width();
    qreal height = format.height();
    if (width <= 0 && height <= 0) {
        width = pixels.width();
        height = pixels.height();
    } else if (width <= 0) {
        width = height * pixels.width() / pixels.height();
    } else if (height <= 0) {
        height = width * pixels.height() / pixels.width();
    }
    m_body += "{\\pict{\\*\\picprop}";
    // \picw and \pich carry the pixel size, \picwgoal and \pichgoal the shown size in twips, each
    // at least 1.
    m_body += isJpeg(bytes) ? "\\jpegblip" : "\\pngblip";
    m_body += "\\picw" + QByteArray::number(pixels.width()) + "\\pich" + QByteArray::number(pixels.height())
        + "\\picwgoal" + QByteArray::number(qMax(1, twips(width))) + "\\pichgoal"
        + QByteArray::number(qMax(1, twips(height))) + " \r\n";
    appendHexLines(m_body, bytes);
    m_body += "\r\n}";
    m_needDelimiter = false;
}

} // namespace Rtf
