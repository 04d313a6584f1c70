#pragma once

#include "rtf/rtfreader.h"

#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

class QTextDocument;
class QTextList;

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
    void picture(const Picture &picture, const CharState &chars, const QString &link) override;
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

    void endParagraph(const ParaState &para, const CharState &chars);
    void addToList(const ParaState &para);
    const QTextCharFormat &charFormat(const CharState &chars, const QString &link);
    QTextCharFormat makeFormat(const CharState &chars, const QString &link) const;

    QTextDocument *m_document;
    QTextCursor m_cursor;
    const RtfReader *m_reader = nullptr;
    std::vector<Pending> m_pending;
    bool m_firstParagraph = true;
    int m_pictureCount = 0;

    QTextList *m_list = nullptr;
    // Consecutive paragraphs of one kind of list form one list, whatever their indents or
    // list numbers: that is what the writer can say again.
    ListKind m_listKind = ListKind::None;
    bool m_previousInList = false;

    bool m_formatValid = false;
    CharState m_formatChars;
    QString m_formatLink;
    QTextCharFormat m_format;
};

} // namespace Rtf
