#include "rtf/rtf.h"

#include "rtf/rtfdocumentbuilder.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"

#include <QTextCursor>
#include <QTextDocument>

namespace Rtf {
namespace {

// Collects the text only: paragraphs, table cells and line breaks as "\n", nothing for
// pictures. Where the document has a paragraph of its own that the body has not (before a
// table at the start or right after another table, after a table at the end), so has the text.
class PlainTextSink final : public RtfSink
{
public:
    explicit PlainTextSink(qsizetype expected) { m_text.reserve(expected); }

    void text(const QString &run, const CharState &, const QString &) override
    {
        m_text += run;
        m_open = true;
    }
    void lineBreak(const CharState &, const QString &) override
    {
        m_text += u'\n';
        m_open = true;
    }
    void paragraphEnd(const ParaState &para, const CharState &) override
    {
        if (para.inTable) {
            endLine();
            m_cellOpen = true;
            return;
        }
        if (m_cellOpen || m_cells > 0)
            rowDone();
        m_columns = 0;
        m_afterTable = false;
        endLine();
        m_rowStart = m_text.size();
    }
    void cellEnd(const ParaState &, const CharState &) override
    {
        endLine();
        m_cellOpen = false;
        ++m_cells;
    }
    void rowEnd(const QVector<int> &, const ParaState &, const CharState &) override
    {
        if (m_open || m_cellOpen) {
            endLine();
            m_cellOpen = false;
            ++m_cells;
        }
        if (m_cells > 0)
            rowDone();
    }
    void picture(const Picture &, const CharState &, const QString &) override { pictureShown(); }
    // A text box's text is paragraphs of their own; a box without text is shown as a picture.
    void textBoxBegin(const ParaState &, const CharState &) override
    {
        endParagraphOrRow();
        m_boxStart = m_text.size();
    }
    void textBoxEnd(const Picture &, bool whole, const ParaState &, const CharState &) override
    {
        const bool empty = !m_open && m_text.size() == m_boxStart;
        endParagraphOrRow();
        if (whole && empty)
            pictureShown();
    }
    // An object's result text came as text; the object shows a picture besides or instead.
    void objectEnd(const Picture &, bool, const CharState &, const QString &) override { pictureShown(); }
    bool wantsFormats() const override { return false; }
    void finish(const ParaState &para, const CharState &) override
    {
        if (para.inTable && m_open) {
            endLine();
            ++m_cells;
        }
        if (m_cellOpen || m_cells > 0)
            rowDone();
        if (m_open || m_afterTable)
            m_text += u'\n';
    }

    // A body that is one empty paragraph is an empty note.
    QString take() { return m_text == QLatin1String("\n") && !m_pictures ? QString() : std::move(m_text); }

private:
    void pictureShown()
    {
        m_open = true;
        m_pictures = true;
    }
    void endLine()
    {
        m_text += u'\n';
        m_open = false;
    }
    void endParagraphOrRow()
    {
        if (m_cellOpen || m_cells > 0)
            rowDone();
        if (m_open)
            endLine();
        m_columns = 0;
        m_afterTable = false;
        m_rowStart = m_text.size();
    }
    // The same choice as the document builder's: a row of another number of cells begins a
    // new table.
    void rowDone()
    {
        const int columns = qBound(1, m_cells, kMaxTableColumns);
        if (columns != m_columns && (m_rowStart == 0 || m_columns != 0))
            m_text.insert(m_rowStart, u'\n');
        m_columns = columns;
        m_cells = 0;
        m_cellOpen = false;
        m_afterTable = true;
        m_rowStart = m_text.size();
    }

    QString m_text;
    bool m_open = false;
    bool m_pictures = false; // a paragraph of nothing but a picture is no empty note
    qsizetype m_boxStart = 0;
    bool m_cellOpen = false; // a paragraph of a cell has ended, the cell has not
    int m_cells = 0; // cells of the row being read
    int m_columns = 0; // of the table being read, 0 outside tables
    bool m_afterTable = false; // nothing has come after the last row
    qsizetype m_rowStart = 0;
};

} // namespace

// A document of page size 0 × 0 is not laid out at all; setting the size back lays it out anew.
LayoutPause::LayoutPause(QTextDocument *document)
    : m_document(document)
    , m_pageSize(document->pageSize())
{
    m_document->setPageSize(QSizeF(0, 0));
}

LayoutPause::~LayoutPause()
{
    m_document->setPageSize(m_pageSize);
}

ReadResult read(const QByteArray &rtf, QTextDocument *document)
{
    return read(rtf, document, Limits());
}

ReadResult read(const QByteArray &rtf, QTextDocument *document, const Limits &limits)
{
    ReadResult result;
    if (!document)
        return result;
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    const LayoutPause pause(document);
    document->clear();
    {
        RtfDocumentBuilder builder(document);
        RtfReader reader(rtf, builder, limits);
        builder.setReader(&reader);
        QTextCursor batch(document);
        batch.beginEditBlock();
        reader.run();
        batch.endEditBlock();
        result.exceededLimits = reader.exceededLimits();
    }
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    return result;
}

QString plainText(const QByteArray &rtf)
{
    return plainText(rtf, Limits());
}

QString plainText(const QByteArray &rtf, const Limits &limits)
{
    PlainTextSink sink(rtf.size() / 2);
    RtfReader reader(rtf, sink, limits);
    reader.run();
    return sink.take();
}

QByteArray write(const QTextDocument *document)
{
    if (!document)
        return {};
    return RtfWriter(document).write();
}

} // namespace Rtf
