#pragma once

#include "rtf/rtfreader.h"

#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

class QTextDocument;
class QTextList;
class QTextTable;

namespace Rtf {

// Builds a QTextDocument from what the reader reports: one block per paragraph, character
// formats, lists, links and pictures as image resources.
class RtfDocumentBuilder final : public RtfSink
{
public:
    explicit RtfDocumentBuilder(QTextDocument *document);
    void setReader(const RtfReader *reader) { m_reader = reader; }

    void text(const QString &run, const CharState &chars, const QString &link) override;
    void lineBreak(const CharState &chars, const QString &link) override;
    void paragraphEnd(const ParaState &para, const CharState &chars) override;
    void cellEnd(const ParaState &para, const CharState &chars) override;
    void rowEnd(const QVector<int> &cellEdges, const ParaState &para, const CharState &chars) override;
    void picture(const Picture &picture, const CharState &chars, const QString &link) override;
    void textBoxBegin(const ParaState &outerPara, const CharState &chars) override;
    void textBoxEnd(const Picture &box, bool whole, const ParaState &para, const CharState &chars) override;
    void objectBegin() override;
    void objectEnd(
        const Picture &object, bool resultPicture, const CharState &chars, const QString &link) override;
    void finish(const ParaState &para, const CharState &chars) override;

private:
    // Content waits until its paragraph ends: the block is then inserted once, with its
    // formats, instead of being formatted afterwards.
    struct Pending
    {
        QString text;
        QTextCharFormat format;
        bool image = false;
    };

    // A paragraph of a table cell, kept until its row is complete.
    struct CellParagraph
    {
        QTextBlockFormat format;
        QTextCharFormat chars;
        std::vector<Pending> items;
    };
    using Cell = std::vector<CellParagraph>;

    void endParagraph(const ParaState &para, const CharState &chars);
    QTextBlockFormat blockFormat(const ParaState &para) const;
    void insertItems(QTextCursor &cursor, const std::vector<Pending> &items);
    void endCellParagraph(const ParaState &para, const CharState &chars);
    void finishRow(const QVector<int> &cellEdges);
    void finishTable();
    void endTable();
    bool rowPending() const { return !m_cells.empty() || !m_cell.empty(); }
    void addToList(const ParaState &para);
    const QTextCharFormat &charFormat(const CharState &chars, const QString &link);
    QTextCharFormat makeFormat(const CharState &chars, const QString &link) const;

    QTextDocument *m_document;
    QTextCursor m_cursor;
    const RtfReader *m_reader = nullptr;
    std::vector<Pending> m_pending;
    bool m_firstParagraph = true;
    int m_pictureCount = 0;

    // A table is inserted once it is complete: adding rows one by one costs time in
    // proportion to the rows already there.
    Cell m_cell; // the cell being read
    std::vector<Cell> m_cells; // the cells of the row being read
    std::vector<std::vector<Cell>> m_rows; // the rows of the table being read
    QVector<int> m_cellEdges; // of its first row
    bool m_reuseBlock = false; // the cursor stands in the empty block after a table

    // Items of m_pending from this one on are an object's result text; text is not added to
    // items before it.
    size_t m_objectFirst = 0;
    int m_objectCount = 0;

    int m_boxCount = 0;
    bool m_inBox = false;
    int m_boxFirstBlock = -1; // block number of the first paragraph of the box being read

    QTextList *m_list = nullptr;
    // Consecutive paragraphs of one kind of list form one list, whatever their indents or
    // list numbers: that is what the writer can say again.
    ListKind m_listKind = ListKind::None;
    bool m_previousInList = false;

    bool m_formatValid = false;
    int m_formatTableEntries = 0;
    CharState m_formatChars;
    QString m_formatLink;
    QTextCharFormat m_format;
};

} // namespace Rtf
