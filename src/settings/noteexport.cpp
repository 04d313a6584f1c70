/*
 * Turns a note document into export bytes in one of three forms and writes them to a file in one
 * atomic step. The forms are RTF through Rtf::write, plain paragraphs, or the lines as the layout
 * breaks them on screen. The two text forms end every line in CR LF and are encoded as UTF-8.
 * formFor picks the form from the chosen filter and the file name.
 */
#include "settings/noteexport.h"

#include "rtf/rtf.h"
#include "store/atomicfile.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace NoteExport {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Characters that stand for something other than text in a line or paragraph.
QString withoutObjects(QString text)
{
    text.remove(QChar::ObjectReplacementCharacter);
    text.remove(QChar::LineSeparator);
    return text;
}

QString displayedLines(const QTextDocument &document)
{
    QString text;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The layout is built on demand; asking for a block's rectangle builds it that far.
        layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        const QString blockText = block.text();
        // A block with no layout, or with no lines yet, is written whole as one line.
        if (!lines || lines->lineCount() == 0) {
            text += withoutObjects(blockText) + CrLf;
            continue;
        }
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // Each laid-out line becomes its own CR LF line, so a paragraph wrapped over three
            // lines gives three lines in the file.
            text += withoutObjects(blockText.mid(line.textStart(), line.textLength())) + CrLf;
        }
    }
    return text;
}

QString paragraphs(const QTextDocument &document)
{
    // toPlainText separates blocks with "\n", which becomes CR LF; the appended CR LF closes the
    // last paragraph.
    QString text = withoutObjects(document.toPlainText());
    text.replace(QLatin1Char('\n'), CrLf);
    return text + CrLf;
}

} // namespace

QString defaultFileName(const QString &title)
{
    QString name = title;
    for (const QChar c : QStringLiteral("\"*/:<>?\\|"))
        name.remove(c);
    return name;
}

Form formFor(bool rtfFilter, const QString &fileName)
{
    if (!rtfFilter)
        return Form::DisplayedLines;
    // The extension matters only with the RTF filter: "Note.TXT" gives plain paragraphs, while
    // "Note.rtf" or any other name gives RTF.
    return fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? Form::Paragraphs : Form::Rtf;
}

QByteArray bytes(const QTextDocument &document, Form form)
{
    switch (form) {
    case Form::Rtf:
        return Rtf::write(&document);
    case Form::Paragraphs:
        return paragraphs(document).toUtf8();
    case Form::DisplayedLines:
        return displayedLines(document).toUtf8();
    }
    return {};
}

QString write(const QTextDocument &document, Form form, const QString &path)
{
    QString why;
    // An empty return means success; otherwise the message carries the reason writeFileAtomically
    // reported.
    if (writeFileAtomically(path, bytes(document, form), true, &why))
        return {};
    return QStringLiteral("Die Notiz konnte nicht in die Datei %1 exportiert werden.\n\n%2")
        .arg(QDir::toNativeSeparators(path), why);
}

} // namespace NoteExport
