#include "rtf/rtfdocumentbuilder.h"

#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace Rtf {
namespace {

// Twips to the document's pixels (96 per inch).
qreal pixels(int twips)
{
    return twips / 15.0;
}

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

} // namespace

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument *document)
    : m_document(document)
    , m_cursor(document)
{ }

const QTextCharFormat &RtfDocumentBuilder::charFormat(const CharState &chars, const QString &link)
{
    if (!m_formatValid || chars != m_formatChars || link != m_formatLink) {
        m_format = makeFormat(chars, link);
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
    if (chars.halfPoints == 0) // text that came without any formatting
        return f;
    const QString family = m_reader ? m_reader->fontName(chars.font) : QString();
    if (!family.isEmpty())
        f.setFontFamilies({ family });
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
    if (chars.verticalAlign != 0)
        f.setVerticalAlignment(
            chars.verticalAlign > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    return f;
}

void RtfDocumentBuilder::text(const QString &run, const CharState &chars, const QString &link)
{
    if (!m_pending.empty() && !m_pending.back().image && chars == m_formatChars && link == m_formatLink)
        m_pending.back().text += run; // a run split only by a change that came to nothing
    else
        m_pending.push_back({ run, charFormat(chars, link) });
}

void RtfDocumentBuilder::lineBreak(const CharState &chars, const QString &link)
{
    text(QString(QChar::LineSeparator), chars, link);
}

void RtfDocumentBuilder::picture(const Picture &picture, const CharState &chars, const QString &link)
{
    const QUrl name(QStringLiteral("rtfpict:%1.%2").arg(++m_pictureCount).arg(QLatin1String(picture.format)));
    m_document->addResource(QTextDocument::ImageResource, name, picture.image);
    if (!picture.original.isEmpty()) {
        m_document->addResource(
            kOriginalPictureResource, QUrl(originalPictureName(name.toString())), picture.original);
    }
    QTextImageFormat f;
    f.merge(charFormat(chars, link));
    f.setName(name.toString());
    f.setWidth(pixels(picture.widthTwips));
    f.setHeight(pixels(picture.heightTwips));
    m_pending.push_back({ QString(), f, true });
}

void RtfDocumentBuilder::paragraphEnd(const ParaState &para, const CharState &chars)
{
    endParagraph(para, chars);
}

void RtfDocumentBuilder::finish(const ParaState &para, const CharState &chars)
{
    if (!m_pending.empty())
        endParagraph(para, chars);
}

void RtfDocumentBuilder::endParagraph(const ParaState &para, const CharState &chars)
{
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
    const QTextCharFormat blockChars = charFormat(chars, {});
    if (m_firstParagraph) {
        m_cursor.setBlockFormat(f);
        m_cursor.setBlockCharFormat(blockChars);
        m_firstParagraph = false;
    } else {
        m_cursor.insertBlock(f, blockChars);
    }
    addToList(para);
    for (const Pending &item : m_pending) {
        if (item.image)
            m_cursor.insertImage(item.format.toImageFormat());
        else
            m_cursor.insertText(item.text, item.format);
    }
    m_pending.clear();
}

void RtfDocumentBuilder::addToList(const ParaState &para)
{
    if (para.list == ListKind::None) {
        m_previousInList = false;
        return;
    }
    if (m_previousInList && m_list && para.list == m_listKind) {
        m_list->add(m_cursor.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(listStyle(para.list));
        lf.setIndent(0);
        m_list = m_cursor.createList(lf);
        m_listKind = para.list;
    }
    m_previousInList = true;
}

} // namespace Rtf
