#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Writing a note's body to a file of the user's choice.
namespace NoteExport {

enum class Form {
    Rtf,
    Paragraphs, // plain text, one line per paragraph
    DisplayedLines, // plain text, the lines as the note shows them, wrapped where it wraps them
};

// The default file name: the title without the characters " * / : < > ? \ | (nothing else changes).
QString defaultFileName(const QString &title);

// The form of the export dialog's choice: the filter "RTF-Dateien" writes RTF, or the plain
// paragraphs when the name ends in ".txt" (in any case); the filter "Text-Dateien" writes the
// displayed lines.
Form formFor(bool rtfFilter, const QString &fileName);

// The bytes of the file. Plain text is UTF-8 without a byte order mark, every line ending with
// CR LF; pictures and other embedded objects give no text. For DisplayedLines the document
// is laid out at its current text width (the note's body width).
QByteArray bytes(const QTextDocument &document, Form form);

// Replaces the file atomically; an empty text on success, else the German message.
QString write(const QTextDocument &document, Form form, const QString &path);

} // namespace NoteExport
