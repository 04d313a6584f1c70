#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QTextFormat>

class QTextDocument;

// Reading and writing note bodies in the RTF dialect of the Windows rich-text control.
// Input is untrusted (files, the network): the reader never crashes, hangs or grows without
// bound; cut-off input gives what was read so far; input without "{\rtf" is plain text.
namespace Rtf {

// Bounds on what one body may make the reader do. Anything beyond them is dropped, the rest
// of the body is still read, and the result says so (ReadResult::exceededLimits).
struct Limits final
{
    int maxGroupDepth = 200; // deeper groups are skipped as a whole
    qsizetype maxPictureBytes = qsizetype(256) << 20; // decoded bytes of one picture
    // Pictures are kept byte for byte whatever their size; what is shown of them is decoded at
    // the size they are shown at, at most this many pixels (width × height) for one picture
    // and maxTotalPixels for all of them. Beyond that a picture is shown as a placeholder.
    qint64 maxPicturePixels = 25'000'000;
    qint64 maxTotalPixels = 60'000'000;
    // A picture whose header declares more pixels than this is never decoded (decoders read the
    // whole picture even to show it smaller): it is shown as a placeholder and kept as it is.
    qint64 maxDecodedPixels = 40'000'000;
    // Reading stops after this many; they bound the time a body takes (the document of
    // 100,000 paragraphs or as many runs of one format each takes well under a second).
    qint64 maxControlWords = 4'000'000;
    qint64 maxParagraphs = 100'000; // paragraphs, table cells and table rows
    qint64 maxFormatRuns = 100'000; // runs of text of one format (not for plainText)
    // The editor lays out a long body a screenful at a time, but a paragraph and a table each
    // at once; the limits below keep each of them well under a second.
    qint64 maxParagraphCharacters = 30'000; // the rest of a longer paragraph is dropped
    qint64 maxParagraphRuns = 2'000; // the rest of the paragraph keeps the last format
    qint64 maxTableCells = 5'000; // reading stops after this many
    qint64 maxCharacters = 8'000'000; // reading stops after this many
    int maxPictures = 1000; // further pictures are dropped
};

struct ReadResult final
{
    // Part of the body was dropped because of the limits. The document then shows less than
    // the file holds: show it read-only and never write it back over the file.
    bool exceededLimits = false;
};

// Keeps a document from being laid out while it lives: an editor's document is otherwise laid
// out whole at the end of every edit, which takes seconds for a long body. Afterwards its
// layout starts afresh, a screenful at a time, the rest in steps while the program goes on.
class LayoutPause final
{
public:
    explicit LayoutPause(QTextDocument *document);
    ~LayoutPause();
    LayoutPause(const LayoutPause &) = delete;
    LayoutPause &operator=(const LayoutPause &) = delete;

private:
    QTextDocument *m_document;
    QSizeF m_pageSize;
};

// Replaces the content of document with the body (within a LayoutPause).
ReadResult read(const QByteArray &rtf, QTextDocument *document);
ReadResult read(const QByteArray &rtf, QTextDocument *document, const Limits &limits);

// The body's text without building a document (for searching many notes quickly).
// Paragraphs and line breaks end with "\n"; pictures, bullets, list numbers and hidden text
// give no text; a body of one empty paragraph gives an empty string (one of nothing but a
// picture, object or text box gives "\n"). An object's result text is text.
QString plainText(const QByteArray &rtf);
QString plainText(const QByteArray &rtf, const Limits &limits);

// What the editor cannot show as it is stays in the document for writing back unchanged:
// - an embedded object ("\\object"), and a picture Qt cannot read or whose format the writer
//   does not write (metafiles, bitmaps), is an image character whose format holds the whole
//   group under KeptGroupProperty; the image is the object's result picture or a placeholder.
//   The group is written back while the character is in the document.
// - a text box ("\\shp" with "\\shptxt", "\\dptxbx") shows its text as paragraphs of their own,
//   whose block formats hold the box's number under TextBoxProperty; the first of them holds
//   the group and the text as read. The group is written back in place of the paragraphs
//   while they follow one another with that text; once edited, they are written as shown.
//   The paragraph the box interrupted has JoinsTextBoxProperty: it goes on after the box.
// - an object whose result (what readers show that cannot show the object) has text shows that
//   text, its paragraphs as line breaks, followed by its result picture if it has one. Each of
//   these characters has the object's number under ObjectProperty; the first holds the group
//   and the text as read. The group is written back in place of the characters while they
//   follow one another with that text; once edited, they are written as shown.
// A group written back (objects, text boxes, not pictures) keeps the fonts and colours it was
// read with under KeptFontsProperty and KeptColorsProperty and the "\ucN" around it under
// KeptUcProperty, so that it reads the same in the written body.
enum Property {
    KeptGroupProperty = QTextFormat::UserProperty + 0x5200, // QByteArray
    TextBoxProperty, // int, from 1
    TextBoxGroupProperty, // QByteArray
    TextBoxTextProperty, // QString, paragraphs joined by "\n"
    JoinsTextBoxProperty, // int
    KeptFontsProperty, // QStringList, see KeptGroup::encodeFonts
    KeptUcProperty, // int, when not 1
    ObjectProperty, // int, from 1
    ObjectGroupProperty, // QByteArray
    ObjectTextProperty, // QString, the characters' text
    KeptColorsProperty, // QStringList, see KeptGroup::encodeColors
};

// The document as the rich-text control writes it. Tables are written as rows and cells. Blocks of a
// QTextList are written as the control's bullets (disc, circle, square) or numbering; list blocks without
// indents of their own get the indents of the note's list command (first line 10 pt in, the rest 10 pt more).
// Links are character formats with an anchor href. A picture is written from its original
// bytes (see below, or an image resource that holds PNG or JPEG bytes) or else as PNG.
QByteArray write(const QTextDocument *document);

// Names of the image resources the reader adds: "rtfpict:N.png" or "rtfpict:N.jpg" (a
// QImage). The original bytes of a PNG or JPEG picture are kept as a QByteArray resource of
// type QTextDocument::UserResource under originalPictureName(), so that writing keeps them
// unchanged. Resources are keyed by name only, hence the second name.
inline constexpr int kOriginalPictureResource = 100;
inline QString originalPictureName(const QString &imageName)
{
    return QStringLiteral("original-") + imageName;
}

} // namespace Rtf
