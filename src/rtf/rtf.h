#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Reading and writing note bodies in the RTF dialect of the Windows rich-text control.
// Input is untrusted (files, the network): the reader never crashes, hangs or grows without
// bound; cut-off input gives what was read so far; input without "{\rtf" is plain text.
namespace Rtf {

// Replaces the content of document with the body.
void read(const QByteArray &rtf, QTextDocument *document);

// The body's text without building a document (for searching many notes quickly).
// Paragraphs end with "\n".
QString plainText(const QByteArray &rtf);

// The document as the rich-text control writes it.
QByteArray write(const QTextDocument *document);

} // namespace Rtf
