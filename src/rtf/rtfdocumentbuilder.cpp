/*
 * Turns the reader's callbacks into a QTextDocument. Text runs, line breaks and pictures wait in
 * m_pending until their paragraph ends; endParagraph then inserts a block, or reuses the first
 * block or the one after a table, and gives it its formats, its list and its items. Paragraphs of
 * table cells go instead into m_cell, m_cells and m_rows, and finishTable inserts a table whole
 * once a row of another cell count, a paragraph outside the table, a text box or the end arrives.
 * Objects and text boxes mark the items or blocks they produced and store the kept group on the
 * first of them. Without setReader, formats get no font family and no colours.
 */
#include "rtf/rtfdocumentbuilder.h"

#include "rtf/rtfpicture.h"

#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace Rtf {
namespace {

// Twips to the document's pixels (96 per inch).
qreal pixels(int twips)
{
    // 1440 twips per inch over 96 pixels per inch is 15: 720 twips (half an inch) gives 48 pixels.
    return twips / 15.0;
}

// Any kind not listed here, bullets included, becomes a disc list.
QTextListFormat::Style listStyle(ListKind kind)
{
    switch (kind) {
    case ListKind::Decimal:
        return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

// Any value other than 1, 2 or 3 is left alignment.
Qt::Alignment alignment(int align)
{
    switch (align) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    case 3:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

// What a kept group was read with, for writing it back (pictures have none).
void keepContext(QTextFormat &format, const Picture &kept)
{
    // Only values that differ from the defaults become properties: empty lists and a uc of 1 leave
    // none.
    if (!kept.keptFonts.isEmpty())
        format.setProperty(KeptFontsProperty, kept.keptFonts);
    if (!kept.keptColors.isEmpty())
        format.setProperty(KeptColorsProperty, kept.keptColors);
    if (kept.keptUc != 1)
        format.setProperty(KeptUcProperty, kept.keptUc);
}

} // namespace

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument *document)
    : m_document(document)
    , m_cursor(document)
{ }

// Returns the cached format while chars, link and the reader's tableEntries() stay the same;
// fontName and color resolve indices through the reader, so a change in its table entries forces a
// rebuild. The reference stays valid only until the next call that rebuilds.
const QTextCharFormat &RtfDocumentBuilder::charFormat(const CharState &chars, const QString &link)
{
    const int tableEntries = m_reader ? m_reader->tableEntries() : 0;
    if (!m_formatValid || chars != m_formatChars || link != m_formatLink
        || tableEntries != m_formatTableEntries) {
        m_format = makeFormat(chars, link);
        m_formatTableEntries = tableEntries;
        m_formatChars = chars;
        m_formatLink = link;
        m_formatValid = true;
    }
    return m_format;
}

QTextCharFormat RtfDocumentBuilder::makeFormat(const CharState &chars, const QString &link) const
{
    QTextCharFormat f;
    if (!link.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(link);
    }
    // Such a format carries at most the link.
    if (chars.halfPoints == 0) // text that came without any formatting
        return f;
    const QString family = m_reader ? m_reader->fontName(chars.font) : QString();
    if (!family.isEmpty())
        f.setFontFamilies({ family });
    // Half points: 24 gives 12 pt.
    f.setFontPointSize(chars.halfPoints / 2.0);
    f.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(chars.italic);
    f.setFontUnderline(chars.underline);
    f.setFontStrikeOut(chars.strike);
    if (m_reader) {
        const QColor fg = m_reader->color(chars.foreground);
        if (fg.isValid())
            f.setForeground(fg);
        const QColor bg = m_reader->color(chars.background);
        if (bg.isValid())
            f.setBackground(bg);
    }
    // Positive is superscript, negative subscript.
    if (chars.verticalAlign != 0)
        f.setVerticalAlignment(
            chars.verticalAlign > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    return f;
}

void RtfDocumentBuilder::text(const QString &run, const CharState &chars, const QString &link)
{
    // Appends to the last item only when it is text at or after the object's start and its
    // formatting key equals the cached one, so an object's items stay separate from the text
    // before it and pictures are never extended.
    if (m_pending.size() > m_objectFirst && !m_pending.back().image && chars == m_formatChars
        && link == m_formatLink && (!m_reader || m_reader->tableEntries() == m_formatTableEntries))
        m_pending.back().text += run; // a run split only by a change that came to nothing
    else
        m_pending.push_back({ run, charFormat(chars, link) });
}

void RtfDocumentBuilder::lineBreak(const CharState &chars, const QString &link)
{
    // U+2028 breaks the line within the same block, so it is no paragraph.
    text(QString(QChar::LineSeparator), chars, link);
}

void RtfDocumentBuilder::picture(const Picture &picture, const CharState &chars, const QString &link)
{
    // Names are numbered from 1 for each builder; the extension is the picture's format ("png" or
    // "jpg").
    const QUrl name(QStringLiteral("rtfpict:%1.%2").arg(++m_pictureCount).arg(QLatin1String(picture.format)));
    m_document->addResource(QTextDocument::ImageResource, name, picture.image);
    // Only PNG and JPEG pictures carry original bytes; they get the second name so the writer can
    // find them.
    if (!picture.original.isEmpty()) {
        m_document->addResource(
            kOriginalPictureResource, QUrl(originalPictureName(name.toString())), picture.original);
    }
    QTextImageFormat f;
    f.merge(charFormat(chars, link));
    f.setName(name.toString());
    // The group and its context are stored only for pictures kept as a whole group.
    if (!picture.keptGroup.isEmpty()) {
        f.setProperty(KeptGroupProperty, picture.keptGroup);
        keepContext(f, picture);
    }
    f.setWidth(pixels(picture.widthTwips));
    f.setHeight(pixels(picture.heightTwips));
    // An image item has empty text; insertItems uses its format as an image format.
    m_pending.push_back({ QString(), f, true });
}

// A text box's text becomes paragraphs of their own, marked with the box's number; the
// paragraph it interrupts is marked as going on after the box.
void RtfDocumentBuilder::textBoxBegin(const ParaState &outerPara, const CharState &chars)
{
    // A table being collected is inserted first. The paragraph the box interrupts is ended and
    // marked only if it has content; with nothing pending no block gets JoinsTextBoxProperty.
    endTable();
    ++m_boxCount;
    if (!m_pending.empty()) {
        endParagraph(outerPara, chars);
        QTextBlockFormat f = m_cursor.blockFormat();
        f.setProperty(JoinsTextBoxProperty, m_boxCount);
        m_cursor.setBlockFormat(f);
    }
    m_inBox = true;
    // Reset so that endParagraph records the box's first block.
    m_boxFirstBlock = -1;
}

void RtfDocumentBuilder::objectBegin()
{
    // Items pushed from here on belong to the object until objectEnd; endParagraph and
    // endCellParagraph reset this to 0.
    m_objectFirst = m_pending.size();
}

// An object shows its result text, marked with the object's number, and then its result
// picture; an object without result text shows the picture alone, which holds the group.
void RtfDocumentBuilder::objectEnd(
    const Picture &object, bool resultPicture, const CharState &chars, const QString &link)
{
    // The index is clamped to the pending items. With no items since objectBegin the object has no
    // result text and its picture alone holds the whole group.
    const size_t first = std::min(m_objectFirst, m_pending.size());
    if (first == m_pending.size()) {
        picture(object, chars, link);
        m_objectFirst = m_pending.size();
        return;
    }
    // The result picture is shown after the text without the group, which the text's first item
    // holds.
    if (resultPicture) {
        Picture shown = object;
        shown.keptGroup.clear();
        picture(shown, chars, link);
    }
    ++m_objectCount;
    // Pictures count as U+FFFC in the recorded text, so the text compares with what the characters
    // read back as.
    QString text;
    for (size_t i = first; i < m_pending.size(); ++i) {
        Pending &item = m_pending[i];
        text += item.image ? QString(QChar::ObjectReplacementCharacter) : item.text;
        item.format.setProperty(ObjectProperty, m_objectCount);
    }
    QTextCharFormat &head = m_pending[first].format;
    head.setProperty(ObjectGroupProperty, object.keptGroup);
    head.setProperty(ObjectTextProperty, text);
    keepContext(head, object);
    // Moved past the object so later text is not merged into its items.
    m_objectFirst = m_pending.size();
}

void RtfDocumentBuilder::textBoxEnd(
    const Picture &box, bool whole, const ParaState &para, const CharState &chars)
{
    const QByteArray &group = box.keptGroup;
    if (!m_pending.empty())
        endParagraph(para, chars);
    m_inBox = false;
    // No paragraph was inserted inside the box, so it had no text.
    if (m_boxFirstBlock < 0) {
        // A box without text is kept like an object.
        if (whole && !group.isEmpty()) {
            Picture placeholder;
            placeholderPicture(RawPicture(), &placeholder);
            placeholder.keptGroup = group;
            placeholder.keptFonts = box.keptFonts;
            placeholder.keptColors = box.keptColors;
            placeholder.keptUc = box.keptUc;
            picture(placeholder, chars, {});
        }
        return;
    }
    if (group.isEmpty())
        return;
    // Every block from the box's first one to the document's end is taken as the box's text, one
    // line per block.
    QStringList lines;
    for (QTextBlock b = m_document->findBlockByNumber(m_boxFirstBlock); b.isValid(); b = b.next())
        lines << b.text();
    QTextCursor first(m_document->findBlockByNumber(m_boxFirstBlock));
    QTextBlockFormat f = first.blockFormat();
    f.setProperty(TextBoxGroupProperty, group);
    f.setProperty(TextBoxTextProperty, lines.join(u'\n'));
    keepContext(f, box);
    first.setBlockFormat(f);
}

void RtfDocumentBuilder::paragraphEnd(const ParaState &para, const CharState &chars)
{
    // Inside a text box, table paragraphs become ordinary paragraphs.
    if (para.inTable && !m_inBox) {
        endCellParagraph(para, chars);
        return;
    }
    // A paragraph outside a table ends the table being collected, which is inserted before this
    // block.
    endTable();
    endParagraph(para, chars);
}

void RtfDocumentBuilder::cellEnd(const ParaState &para, const CharState &chars)
{
    // Inside a text box a cell end only ends the paragraph.
    if (m_inBox) {
        endParagraph(para, chars);
        return;
    }
    endCellParagraph(para, chars);
    m_cells.push_back(std::move(m_cell));
    m_cell.clear();
}

// Text after the last cell of a row is a cell of its own.
void RtfDocumentBuilder::rowEnd(const QVector<int> &cellEdges, const ParaState &para, const CharState &chars)
{
    // Inside a text box rows are ignored, their cells having become paragraphs.
    if (m_inBox)
        return;
    if (!m_pending.empty() || !m_cell.empty())
        cellEnd(para, chars);
    if (!m_cells.empty())
        finishRow(cellEdges);
}

void RtfDocumentBuilder::finish(const ParaState &para, const CharState &chars)
{
    // Pending text inside a table becomes a cell paragraph so that endTable places it in the last
    // row.
    if (para.inTable && !m_pending.empty() && !m_inBox)
        endCellParagraph(para, chars);
    endTable();
    if (!m_pending.empty())
        endParagraph(para, chars);
}

void RtfDocumentBuilder::endCellParagraph(const ParaState &para, const CharState &chars)
{
    // The cell paragraph takes over the pending items; objects cannot span it, hence the reset
    // below.
    m_cell.push_back({ blockFormat(para), charFormat(chars, {}), std::move(m_pending) });
    m_pending.clear();
    m_objectFirst = 0;
}

void RtfDocumentBuilder::endTable()
{
    // A row still open is closed without cell edges, so its table gets no column widths unless an
    // earlier row gave them.
    if (rowPending())
        finishRow({});
    finishTable();
}

// A row belongs to the table before it when it has as many cells, else it begins a table.
void RtfDocumentBuilder::finishRow(const QVector<int> &cellEdges)
{
    if (!m_cell.empty()) {
        m_cells.push_back(std::move(m_cell));
        m_cell.clear();
    }
    // Cells beyond kMaxTableColumns are folded into the one before: with two too many, the last
    // cell's paragraphs move into the second-last, then that one's into the one before it.
    while (int(m_cells.size()) > kMaxTableColumns) {
        Cell &last = m_cells[m_cells.size() - 2];
        for (CellParagraph &p : m_cells.back())
            last.push_back(std::move(p));
        m_cells.pop_back();
    }
    if (m_cells.empty())
        return;
    // A row of another cell count ends the current table and begins the next.
    if (!m_rows.empty() && m_rows.front().size() != m_cells.size())
        finishTable();
    if (m_rows.empty())
        m_cellEdges = cellEdges;
    m_rows.push_back(std::move(m_cells));
    m_cells.clear();
}

void RtfDocumentBuilder::finishTable()
{
    if (m_rows.empty())
        return;
    // Every row has this many cells, since finishRow starts a new table on any other count.
    const int columns = int(m_rows.front().size());
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    // The edges are right edges in twips from the row's left; each width is the difference from
    // the previous edge, at least 1 pixel, and an edge lower than an earlier one does not move
    // left back. Edges 1440 and 2880 give two columns of 96 pixels.
    if (m_cellEdges.size() == columns) {
        QVector<QTextLength> widths;
        int left = 0;
        for (int edge : std::as_const(m_cellEdges)) {
            widths << QTextLength(QTextLength::FixedLength, qMax(1.0, pixels(edge - left)));
            left = qMax(left, edge);
        }
        format.setColumnWidthConstraints(widths);
    }
    // The block before the table must no longer be reused, or later paragraphs would land before
    // the table.
    m_firstParagraph = false;
    QTextTable *table = m_cursor.insertTable(int(m_rows.size()), columns, format);
    for (int row = 0; row < int(m_rows.size()); ++row) {
        for (int column = 0; column < columns; ++column) {
            // Each new cell holds one empty block: the first paragraph takes it, later ones insert
            // blocks.
            QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
            bool first = true;
            for (const CellParagraph &paragraph : m_rows[size_t(row)][size_t(column)]) {
                if (first) {
                    cursor.setBlockFormat(paragraph.format);
                    cursor.setBlockCharFormat(paragraph.chars);
                    first = false;
                } else {
                    cursor.insertBlock(paragraph.format, paragraph.chars);
                }
                insertItems(cursor, paragraph.items);
            }
        }
    }
    m_rows.clear();
    // The cursor moves to the block Qt places after the table; the next paragraph reuses it
    // instead of leaving it empty, and a list after the table starts anew.
    m_cursor = table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_reuseBlock = true;
    m_previousInList = false;
}

void RtfDocumentBuilder::insertItems(QTextCursor &cursor, const std::vector<Pending> &items)
{
    for (const Pending &item : items) {
        if (item.image)
            cursor.insertImage(item.format.toImageFormat());
        else
            cursor.insertText(item.text, item.format);
    }
}

QTextBlockFormat RtfDocumentBuilder::blockFormat(const ParaState &para) const
{
    // Alignment is always set; indents and spacing of zero leave their properties unset.
    QTextBlockFormat f;
    f.setAlignment(alignment(para.align));
    if (para.firstIndent != 0)
        f.setTextIndent(pixels(para.firstIndent));
    if (para.leftIndent != 0)
        f.setLeftMargin(pixels(para.leftIndent));
    if (para.rightIndent != 0)
        f.setRightMargin(pixels(para.rightIndent));
    if (para.spaceBefore != 0)
        f.setTopMargin(pixels(para.spaceBefore));
    if (para.spaceAfter != 0)
        f.setBottomMargin(pixels(para.spaceAfter));
    return f;
}

void RtfDocumentBuilder::endParagraph(const ParaState &para, const CharState &chars)
{
    QTextBlockFormat f = blockFormat(para);
    if (m_inBox)
        f.setProperty(TextBoxProperty, m_boxCount);
    const QTextCharFormat blockChars = charFormat(chars, {});
    // The document's first block and the block after a table exist already and are reformatted;
    // any other paragraph inserts a block.
    if (m_firstParagraph || m_reuseBlock) {
        m_cursor.setBlockFormat(f);
        m_cursor.setBlockCharFormat(blockChars);
        m_firstParagraph = false;
        m_reuseBlock = false;
    } else {
        m_cursor.insertBlock(f, blockChars);
    }
    if (m_inBox && m_boxFirstBlock < 0)
        m_boxFirstBlock = m_cursor.blockNumber();
    // The block joins a list before its items go in, and the items then go in after the block
    // format is set.
    addToList(para);
    insertItems(m_cursor, m_pending);
    m_pending.clear();
    m_objectFirst = 0;
}

void RtfDocumentBuilder::addToList(const ParaState &para)
{
    // A paragraph outside a list breaks the run, so the next list paragraph creates a new list.
    if (para.list == ListKind::None) {
        m_previousInList = false;
        return;
    }
    // Continues the list only when the previous paragraph was in it and is of the same kind;
    // otherwise createList makes a new list.
    if (m_previousInList && m_list && para.list == m_listKind) {
        m_list->add(m_cursor.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(listStyle(para.list));
        // Indent 0 leaves the indentation to the blocks' own margins.
        lf.setIndent(0);
        m_list = m_cursor.createList(lf);
        m_listKind = para.list;
    }
    m_previousInList = true;
}

} // namespace Rtf
