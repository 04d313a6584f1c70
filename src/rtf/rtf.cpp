#include "rtf/rtf.h"

#include "rtf/rtfdocumentbuilder.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"

#include <QTextCursor>
#include <QTextDocument>

namespace Rtf {
namespace {

// Collects the text only: paragraphs and line breaks as "\n", nothing for pictures.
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
    void paragraphEnd(const ParaState &, const CharState &) override
    {
        m_text += u'\n';
        m_open = false;
    }
    void picture(const Picture &, const CharState &, const QString &) override { }
    bool wantsFormats() const override { return false; }
    void finish(const ParaState &, const CharState &) override
    {
        if (m_open)
            m_text += u'\n';
    }

    // A body that is one empty paragraph is an empty note.
    QString take() { return m_text == QLatin1String("\n") ? QString() : std::move(m_text); }

private:
    QString m_text;
    bool m_open = false;
};

} // namespace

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
