/*
 * A rich-text editor for a note body that keeps its pictures as resources of its own document,
 * under unique generated names, with the original JPEG bytes stored beside the decoded image when
 * there are any. Pictures enter from files, the clipboard or a scratch document filled by the RTF
 * reader; copying goes the other way, building RTF from a scratch document that receives the
 * selection's pictures under the same names. Paragraph moves, bullets, indents, font steps and
 * background clearing each run as one edit block, so one undo reverts them. Every content change
 * schedules a link scan 100 ms later; its results in m_links are both underlined on screen and
 * looked up by linkAt when the mouse hovers or clicks.
 */
#include "noteeditor.h"

#include "rtf/cp1252.h"
#include "rtf/rtf.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {

// Picture files larger than this are refused before they are read; the RTF reader drops
// pictures beyond its own bounds, so a larger one would not come back at the next start.
constexpr qint64 MaxPictureFileBytes = 32 << 20;
// Import files larger than this are refused.
constexpr qint64 MaxImportFileBytes = 64 << 20;
// Clipboard RTF larger than this is pasted as plain text instead.
constexpr qsizetype MaxClipboardRtfBytes = 64 << 20;

// Tries the three RTF types in this order and returns the first that is non-empty and within the
// size bound; an oversized one is skipped, so a later type may still serve. An empty result makes
// the callers fall back to HTML or plain text.
QByteArray clipboardRtf(const QMimeData *data)
{
    for (const char *format : { "text/rtf", "application/rtf", "text/richtext" }) {
        const QString name = QString::fromLatin1(format);
        if (data->hasFormat(name)) {
            QByteArray bytes = data->data(name);
            if (!bytes.isEmpty() && bytes.size() <= MaxClipboardRtfBytes)
                return bytes;
        }
    }
    return {};
}

// The UUID keeps every name unique among the body's resources; the suffix is later read back by
// adoptPictures to keep "jpg" names apart from the rest.
QString newPictureName(const char *suffix)
{
    return QStringLiteral("notizbild:%1.%2")
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), QLatin1String(suffix));
}

// The document position of one picture character, with the image format that names its resource.
struct PictureSpan
{
    int position;
    QTextImageFormat format;
};

// Walks blocks and fragments in document order, so the spans come out by ascending position, which
// removePictures relies on.
QList<PictureSpan> picturesOf(const QTextDocument &document)
{
    QList<PictureSpan> spans;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            // One picture is one character; a fragment may hold several of the same picture.
            for (int i = 0; i < fragment.length(); ++i)
                spans.append({ fragment.position() + i, fragment.charFormat().toImageFormat() });
        }
    }
    return spans;
}

// Copies the picture called name, with its original bytes when it has them, from one
// document's resources to another's under newName.
void copyPicture(const QTextDocument &from, const QString &name, QTextDocument *to, const QString &newName)
{
    // The decoded image always goes across; the original bytes live under a separate resource type
    // and derived name and are copied only when the source holds them.
    to->addResource(
        QTextDocument::ImageResource, QUrl(newName), from.resource(QTextDocument::ImageResource, QUrl(name)));
    const QVariant original
        = from.resource(Rtf::kOriginalPictureResource, QUrl(Rtf::originalPictureName(name)));
    if (original.isValid())
        to->addResource(Rtf::kOriginalPictureResource, QUrl(Rtf::originalPictureName(newName)), original);
}

// Gives the pictures of a scratch document to target under fresh names, so that the RTF
// writer of target finds them among its own resources.
void adoptPictures(QTextDocument &scratch, QTextDocument *target)
{
    // Each span is taken by value so its format can be renamed; changing a character format does
    // not shift positions, so the remaining spans stay valid.
    QTextCursor cursor(&scratch);
    for (PictureSpan span : picturesOf(scratch)) {
        const QString oldName = span.format.name();
        // A picture whose name has no resource in the scratch document keeps its name and is not
        // copied.
        if (!scratch.resource(QTextDocument::ImageResource, QUrl(oldName)).isValid())
            continue;
        // A name ending in ".jpg" stays "jpg"; every other picture gets a "png" name.
        const QString name = newPictureName(oldName.endsWith(QLatin1String(".jpg")) ? "jpg" : "png");
        copyPicture(scratch, oldName, target, name);
        span.format.setName(name);
        cursor.setPosition(span.position);
        cursor.setPosition(span.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
}

// Removes from the last picture to the first so that earlier positions do not shift: with pictures
// at 3 and 7, deleting 3 first would move the other to 6.
void removePictures(QTextDocument &document)
{
    const QList<PictureSpan> spans = picturesOf(document);
    QTextCursor cursor(&document);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

// block.length() counts the paragraph separator, so one less selects only the text: a block at 10
// of length 6 selects 10 to 15, five characters, and the separator with its block format stays.
void selectBlockText(QTextCursor &cursor, const QTextBlock &block)
{
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
}

// With an empty fragment the selection is only deleted, which leaves an empty paragraph empty.
void replaceSelection(QTextCursor &cursor, const QTextDocumentFragment &fragment)
{
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    if (!fragment.isEmpty())
        cursor.insertFragment(fragment);
}

// Calls f for each block from the one holding the selection start to the one holding its end, both
// included; without a selection start and end coincide, so only the caret's block is visited.
template<typename F> void forEachSelectedBlock(const QTextCursor &selection, F &&f)
{
    if (selection.isNull())
        return; // the editor is replacing its whole content
    QTextDocument *document = selection.document();
    const QTextBlock last = document->findBlock(selection.selectionEnd());
    for (QTextBlock block = document->findBlock(selection.selectionStart()); block.isValid();
         block = block.next()) {
        f(block);
        if (block == last)
            break;
    }
}

} // namespace

// The left viewport margin is the selection bar; presses there fall outside the viewport and are
// handled in event(). Mouse tracking lets mouseMoveEvent run with no button held, for the hand
// cursor over links.
NoteEditor::NoteEditor(QWidget *parent)
    : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(false);
    setAutoFormatting(QTextEdit::AutoNone);
    viewport()->setMouseTracking(true);
    setViewportMargins(SelectionBarWidth, 0, 0, 0);
    connect(document(), &QTextDocument::contentsChanged, this, &NoteEditor::scheduleLinkScan);
}

// Assumes 96 pixels per inch: 12 points give 12 × 96 / 72 = 16 pixels.
qreal NoteEditor::pointsToPixels(qreal points)
{
    return points * 96.0 / 72.0;
}

// Chooses the decoder by file suffix: any suffix other than jpg, jpeg, gif or bmp gives Ignored
// rather than Failed. The pixel count is multiplied in qint64 so width × height cannot overflow
// int. Only JPEG keeps its file bytes; GIF and BMP pictures get a "png" name.
NoteEditor::PictureResult NoteEditor::insertPictureFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char *format = nullptr;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = "JPEG";
    else if (suffix == QLatin1String("gif"))
        format = "GIF";
    else if (suffix == QLatin1String("bmp"))
        format = "BMP";
    else
        return PictureResult::Ignored;
    QFile file(path);
    if (file.size() > MaxPictureFileBytes || !file.open(QIODevice::ReadOnly))
        return PictureResult::Failed;
    const QByteArray bytes = file.readAll();
    QImage image;
    if (!image.loadFromData(bytes, format)
        || qint64(image.width()) * image.height() > Rtf::Limits().maxPicturePixels)
        return PictureResult::Failed;
    insertImage(image, qstrcmp(format, "JPEG") == 0 ? bytes : QByteArray());
    return PictureResult::Inserted;
}

// Unlike insertPictureFile, the format is detected from the content, any suffix is accepted, and
// no original bytes are kept.
bool NoteEditor::insertImageFile(const QString &path)
{
    QFile file(path);
    if (file.size() > MaxPictureFileBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const QImage image = QImage::fromData(file.readAll());
    if (image.isNull() || qint64(image.width()) * image.height() > Rtf::Limits().maxPicturePixels)
        return false;
    insertImage(image);
    return true;
}

// A null image inserts nothing. The format's width and height are the image's pixel size.
void NoteEditor::insertImage(const QImage &image, const QByteArray &originalJpeg)
{
    if (image.isNull())
        return;
    const QString name = newPictureName(originalJpeg.isEmpty() ? "png" : "jpg");
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    if (!originalJpeg.isEmpty())
        document()->addResource(
            Rtf::kOriginalPictureResource, QUrl(Rtf::originalPictureName(name)), originalJpeg);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    textCursor().insertImage(format);
}

// Replaces the whole body: a ".txt" file, in any letter case, goes through decodeUtf8OrCp1252,
// every other file goes to the RTF reader.
bool NoteEditor::importFile(const QString &path)
{
    QFile file(path);
    if (file.size() > MaxImportFileBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // The reader takes anything that does not begin with "{\rtf" as plain text itself.
    if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        setPlainText(decodeUtf8OrCp1252(bytes));
    else
        Rtf::read(bytes, document());
    // Loading clears the modified mark, but the imported text is not in the body file yet.
    document()->setModified(true);
    return true;
}

QString NoteEditor::fileLink(const QString &path)
{
    // An absolute path here begins with "/", which supplies the third slash of "file:///".
    QString link = path.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") + path
                                                     : QStringLiteral("file:///") + path;
    link.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return link;
}

// Both paragraphs' text is captured as fragments before any edit, and both replacements run in one
// edit block, so a single undo restores them. Returns false when the block is missing or is the
// last one.
bool NoteEditor::swapWithNext(int blockNumber)
{
    const QTextBlock upper = document()->findBlockByNumber(blockNumber);
    if (!upper.isValid() || !upper.next().isValid())
        return false;
    QTextCursor cursor(document());
    selectBlockText(cursor, upper);
    const QTextDocumentFragment upperText = cursor.selection();
    selectBlockText(cursor, upper.next());
    const QTextDocumentFragment lowerText = cursor.selection();
    cursor.beginEditBlock();
    // The lower paragraph first, so that the upper one's position stays valid.
    selectBlockText(cursor, document()->findBlockByNumber(blockNumber + 1));
    replaceSelection(cursor, upperText);
    selectBlockText(cursor, document()->findBlockByNumber(blockNumber));
    replaceSelection(cursor, lowerText);
    cursor.endEditBlock();
    return true;
}

// The first block cannot move up. After the swap the moved paragraph is block line - 1, and the
// caret goes to its start.
bool NoteEditor::moveLineUp()
{
    const int line = textCursor().blockNumber();
    if (line == 0 || !swapWithNext(line - 1))
        return false;
    QTextCursor caret(document()->findBlockByNumber(line - 1));
    setTextCursor(caret);
    return true;
}

// Returns false on the last block, because swapWithNext finds no following block.
bool NoteEditor::moveLineDown()
{
    const int line = textCursor().blockNumber();
    if (!swapWithNext(line))
        return false;
    QTextCursor caret(document()->findBlockByNumber(line + 1));
    setTextCursor(caret);
    return true;
}

// Gives both bindings that keyPressEvent accepts, in the platform's own spelling, separated by a
// comma.
QString NoteEditor::lineMoveKeysText(Qt::Key arrow)
{
    return QKeySequence(Qt::CTRL | Qt::ALT | arrow).toString(QKeySequence::NativeText) + QStringLiteral(", ")
        + QKeySequence(Qt::ALT | Qt::SHIFT | arrow).toString(QKeySequence::NativeText);
}

// Turning on applies to every block the cursor touches: the merged block format sets a left margin
// of twice BulletIndentPt in pixels, and the list's own indent is 0, so the margin alone places
// the text. A list already at the caret is restyled instead of creating a second one. Turning off
// strips list membership and every indent from each selected block. Either way it is one undo
// step.
void NoteEditor::setBullets(bool on)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    if (on) {
        // The bullet stands one indent in, the text of every line of the paragraph one more.
        QTextBlockFormat indent;
        indent.setLeftMargin(pointsToPixels(2 * BulletIndentPt));
        indent.setTextIndent(0);
        indent.setIndent(0);
        cursor.mergeBlockFormat(indent);
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(0);
        if (QTextList *existing = cursor.currentList())
            existing->setFormat(list);
        else
            cursor.createList(list);
    } else {
        forEachSelectedBlock(cursor, [](const QTextBlock &block) {
            if (QTextList *list = block.textList())
                list->remove(block);
            QTextCursor at(block);
            QTextBlockFormat format = block.blockFormat();
            // The copied format still names the list object; clearing the index keeps
            // setBlockFormat from attaching the block to the list again.
            format.setObjectIndex(-1);
            format.setLeftMargin(0);
            format.setTextIndent(0);
            format.setIndent(0);
            at.setBlockFormat(format);
        });
    }
    cursor.endEditBlock();
}

// Looks only at the caret's block, not at the whole selection.
bool NoteEditor::isBulleted() const
{
    return textCursor().currentList() != nullptr;
}

// Blocks are collected first and changed afterwards, so the visit never runs over blocks being
// edited; bulleted blocks keep their indent.
void NoteEditor::clearIndentWithoutBullets()
{
    const QTextCursor selection = textCursor();
    QList<QTextBlock> indented;
    forEachSelectedBlock(selection, [&indented](const QTextBlock &block) {
        const QTextBlockFormat format = block.blockFormat();
        if (!block.textList()
            && (format.leftMargin() != 0 || format.textIndent() != 0 || format.indent() != 0))
            indented.append(block);
    });
    if (indented.isEmpty())
        return; // nothing to do: leave the undo history alone
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const QTextBlock &block : std::as_const(indented)) {
        cursor.setPosition(block.position());
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(0);
        format.setTextIndent(0);
        format.setIndent(0);
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

// Takes the size in effect at the caret: the character format's size, or the document default when
// that is unset (0 or below). Fractional sizes and sizes not in the list give false. With sizes
// {8, 10, 12}, 10 and step +1 give 12, 12 and step +1 give false, and 11 gives false.
bool NoteEditor::stepFontSize(const QVector<int> &sizes, int step)
{
    qreal points = currentCharFormat().fontPointSize();
    if (points <= 0)
        points = document()->defaultFont().pointSizeF();
    if (points != qRound(points))
        return false;
    const int index = sizes.indexOf(qRound(points));
    const int next = index + step;
    if (index < 0 || next < 0 || next >= sizes.size())
        return false;
    QTextCharFormat format;
    format.setFontPointSize(sizes.at(next));
    mergeCurrentCharFormat(format);
    return true;
}

// Takes from picked only the attributes the user changed from what the dialog offered and applies
// them to original: offered 12 pt Arial and picked 14 pt Arial give original at 14 pt, with its
// own family.
QFont NoteEditor::dialogChoice(const QFont &original, const QFont &offered, const QFont &picked)
{
    QFont font = original;
    if (picked.family() != offered.family())
        font.setFamily(picked.family());
    if (picked.pointSizeF() != offered.pointSizeF())
        font.setPointSizeF(picked.pointSizeF());
    if (picked.bold() != offered.bold())
        font.setBold(picked.bold());
    if (picked.italic() != offered.italic())
        font.setItalic(picked.italic());
    if (picked.underline() != offered.underline())
        font.setUnderline(picked.underline());
    if (picked.strikeOut() != offered.strikeOut())
        font.setStrikeOut(picked.strikeOut());
    return font;
}

// Holds only the properties that differ, so merging it into a mixed selection leaves the rest of
// each fragment's format alone; an invalid chosen colour is ignored.
QTextCharFormat NoteEditor::fontChange(
    const QFont &shown, const QColor &shownColor, const QFont &chosen, const QColor &chosenColor)
{
    QTextCharFormat change;
    if (chosen.bold() != shown.bold())
        change.setFontWeight(chosen.bold() ? QFont::Bold : QFont::Normal);
    if (chosen.italic() != shown.italic())
        change.setFontItalic(chosen.italic());
    if (chosen.underline() != shown.underline())
        change.setFontUnderline(chosen.underline());
    if (chosen.strikeOut() != shown.strikeOut())
        change.setFontStrikeOut(chosen.strikeOut());
    if (chosen.family() != shown.family())
        change.setFontFamilies({ chosen.family() });
    if (chosen.pointSizeF() != shown.pointSizeF())
        change.setFontPointSize(chosen.pointSizeF());
    if (chosenColor.isValid() && chosenColor != shownColor)
        change.setForeground(chosenColor);
    return change;
}

// Without a selection only the format for the next typed text loses its background.
void NoteEditor::clearCharBackground()
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) {
        QTextCharFormat format = currentCharFormat();
        format.clearBackground();
        setCurrentCharFormat(format);
        return;
    }
    // Each piece is clipped to the selection: a fragment spanning 5 to 15 under a selection of 8
    // to 20 gives the piece 8 to 15.
    const int start = selection.selectionStart(), end = selection.selectionEnd();
    struct Piece
    {
        int from, to;
        QTextCharFormat format;
    };
    QList<Piece> pieces;
    forEachSelectedBlock(selection, [&](const QTextBlock &block) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (from < to && fragment.charFormat().hasProperty(QTextFormat::BackgroundBrush)) {
                QTextCharFormat format = fragment.charFormat();
                format.clearBackground();
                pieces.append({ from, to, format });
            }
        }
    });
    // setCharFormat replaces the whole format, so each piece gets its own copy lacking only the
    // background; the pieces are applied after the walk, in one edit block.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const Piece &piece : std::as_const(pieces)) {
        cursor.setPosition(piece.from);
        cursor.setPosition(piece.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(piece.format);
    }
    cursor.endEditBlock();
}

// Stops early once the undo stack is empty.
void NoteEditor::undoSteps(int steps)
{
    for (int i = 0; i < steps && document()->isUndoAvailable(); ++i)
        undo();
}

// The list order is the order the forms are offered in; RTF or HTML yields both rich forms. Null
// data gives an empty list.
QList<NoteEditor::PasteForm> NoteEditor::pasteForms(const QMimeData *data)
{
    QList<PasteForm> forms;
    if (!data)
        return forms;
    if (data->hasHtml() || !clipboardRtf(data).isEmpty())
        forms << PasteForm::RichText << PasteForm::RichTextWithoutPictures;
    if (data->hasText())
        forms << PasteForm::PlainText;
    if (data->hasImage())
        forms << PasteForm::Picture;
    return forms;
}

QString NoteEditor::pasteFormCaption(PasteForm form)
{
    switch (form) {
    case PasteForm::RichText:
        return QStringLiteral("Rich Text Format (RTF)");
    case PasteForm::RichTextWithoutPictures:
        return QStringLiteral("Rich Text Format ohne Objekte");
    case PasteForm::PlainText:
        return QStringLiteral("Unformatierter Text");
    case PasteForm::Picture:
        return QStringLiteral("Bild");
    }
    return {};
}

// Null data does nothing.
void NoteEditor::pasteAs(const QMimeData *data, PasteForm form)
{
    if (!data)
        return;
    switch (form) {
    case PasteForm::RichText:
        insertRichText(data, true);
        break;
    case PasteForm::RichTextWithoutPictures:
        insertRichText(data, false);
        break;
    case PasteForm::PlainText:
        insertPlainText(data->text());
        break;
    case PasteForm::Picture:
        insertImage(qvariant_cast<QImage>(data->imageData()));
        break;
    }
}

// The content is read into a scratch document first so its pictures can be renamed into this body
// or dropped before insertion. RTF is preferred over HTML, and HTML over plain text.
void NoteEditor::insertRichText(const QMimeData *data, bool withPictures)
{
    QTextDocument scratch;
    const QByteArray rtf = clipboardRtf(data);
    if (!rtf.isEmpty())
        Rtf::read(rtf, &scratch);
    else if (data->hasHtml())
        scratch.setHtml(data->html());
    else
        scratch.setPlainText(data->text());
    if (withPictures)
        adoptPictures(scratch, document());
    else
        removePictures(scratch);
    textCursor().insertFragment(QTextDocumentFragment(&scratch));
}

// The returned object goes to the caller. RTF is added under "text/rtf" beside the formats Qt
// produced.
QMimeData *NoteEditor::createMimeDataFromSelection() const
{
    // Qt's own mime data lists a fixed set of formats, so its forms are copied into a plain one.
    const std::unique_ptr<QMimeData> own(QTextEdit::createMimeDataFromSelection());
    auto *data = new QMimeData;
    for (const QString &format : own->formats())
        data->setData(format, own->data(format));
    // RTF carries the pictures themselves; the HTML form only names resources of this body.
    QTextDocument selection;
    QTextCursor(&selection).insertFragment(textCursor().selection());
    // The pictures keep their names, so Rtf::write finds them among the scratch document's own
    // resources.
    for (const PictureSpan &span : picturesOf(selection))
        copyPicture(*document(), span.format.name(), &selection, span.format.name());
    data->setData(QStringLiteral("text/rtf"), Rtf::write(&selection));
    return data;
}

// Accepts pictures and RTF on top of whatever QTextEdit itself accepts.
bool NoteEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasImage() || !clipboardRtf(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
}

// RTF wins. A picture is inserted directly only when no text or HTML comes with it; otherwise
// QTextEdit handles the data.
void NoteEditor::insertFromMimeData(const QMimeData *source)
{
    if (!clipboardRtf(source).isEmpty())
        insertRichText(source, true);
    else if (source->hasImage() && !source->hasText() && !source->hasHtml())
        insertImage(qvariant_cast<QImage>(source->imageData()));
    else
        QTextEdit::insertFromMimeData(source);
}

// Returns (start, length) pairs. The positions match document positions because the plain text has
// one character per document position, and U+FFFC, the character that stands for a picture, ends a
// link.
QList<QPair<int, int>> NoteEditor::findLinks(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?:(?:https?|ftp|file|news|nntp|telnet|gopher|wais|prospero)://|mailto:|www\.)[^\s<>"\x{FFFC}]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QString trailing = QStringLiteral(".,;:!?)]}'");
    QList<QPair<int, int>> links;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        int length = match.capturedLength();
        while (length > 0 && trailing.contains(text.at(match.capturedStart() + length - 1)))
            --length;
        links.append({ int(match.capturedStart()), length });
    }
    return links;
}

// A burst of edits yields one scan, 100 ms after the first of them; scanLinks clears the flag.
void NoteEditor::scheduleLinkScan()
{
    if (m_linkScanPending)
        return;
    m_linkScanPending = true;
    QTimer::singleShot(100, this, &NoteEditor::scanLinks);
}

// Rescans the whole text each time and replaces every mark; extra selections enter neither the
// document nor its undo history.
void NoteEditor::scanLinks()
{
    m_linkScanPending = false;
    m_links = findLinks(document()->toPlainText());
    // Links are marked on screen only: the body file keeps the text as it was written.
    QList<QTextEdit::ExtraSelection> marks;
    for (const auto &link : std::as_const(m_links)) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(link.first);
        mark.cursor.setPosition(link.first + link.second, QTextCursor::KeepAnchor);
        mark.format.setFontUnderline(true);
        mark.format.setForeground(QColor(0, 0, 200));
        marks.append(mark);
    }
    setExtraSelections(marks);
}

QString NoteEditor::linkAt(const QPoint &viewportPos) const
{
    const QTextCursor at = cursorForPosition(viewportPos);
    // cursorForPosition gives the nearest place; only a point over the text itself counts.
    const QRect caret = cursorRect(at);
    // A point more than one line height from the caret's vertical centre lies beyond the text:
    // caret height 16 with centre 8 and a point at y 40 gives 32 > 16, so there is no link.
    if (qAbs(caret.center().y() - viewportPos.y()) > caret.height())
        return {};
    const int position = at.position();
    const QString text = document()->toPlainText();
    for (const auto &link : m_links) {
        if (position >= link.first && position < link.first + link.second)
            return text.mid(link.first, link.second);
    }
    return {};
}

// Uses x 0 so the layout line at that height is chosen; it is a wrapped line, not the whole
// paragraph.
void NoteEditor::selectLineAt(int viewportY)
{
    QTextCursor line = cursorForPosition(QPoint(0, viewportY));
    line.movePosition(QTextCursor::StartOfLine);
    line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    // The end of the paragraph goes with its last line, so that deleting removes the line.
    if (line.atBlockEnd())
        line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    setTextCursor(line);
}

bool NoteEditor::event(QEvent *event)
{
    // Mouse events outside the viewport come from the selection bar.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Presses left of the viewport's x lie in the margin set in the constructor; the y is
        // turned into viewport coordinates.
        if (mouse->button() == Qt::LeftButton && mouse->position().x() < viewport()->x()) {
            selectLineAt(qRound(mouse->position().y()) - viewport()->y());
            return true;
        }
    }
    // Ignoring the override when m_ownsShortcut claims the keys lets that shortcut fire instead of
    // the editor taking the key press.
    if (event->type() == QEvent::ShortcutOverride && m_ownsShortcut) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_ownsShortcut(QKeySequence(key->keyCombination()))) {
            event->ignore();
            return true;
        }
    }
    return QTextEdit::event(event);
}

// Read-only editors and every other key go to QTextEdit unchanged.
void NoteEditor::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl+Alt+arrow (Shift does not matter), or Alt+Shift+arrow where the desktop switches
    // workspaces with Ctrl+Alt+arrow.
    const bool lineMoveKeys = (mods & Qt::AltModifier) && (mods & (Qt::ControlModifier | Qt::ShiftModifier));
    const bool lineMove
        = !isReadOnly() && lineMoveKeys && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down);
    if (!lineMove) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // The caret stays at the start of the moved line, so that pressing again moves it further.
    if (event->key() == Qt::Key_Up)
        moveLineUp();
    else
        moveLineDown();
    event->accept();
}

void NoteEditor::mousePressEvent(QMouseEvent *event)
{
    // Kept for the release handler, which counts a press and release within 3 pixels as a click.
    m_pressPos = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

void NoteEditor::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    // While a button is held the cursor is left alone, so a drag selection keeps its shape.
    if (event->buttons() != Qt::NoButton)
        return;
    if (linkAt(event->position().toPoint()).isEmpty())
        viewport()->setCursor(isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
    else
        viewport()->setCursor(Qt::PointingHandCursor);
}

// QTextEdit runs first so the selection is current; only a left click that moved at most 3 pixels
// and selected nothing opens a link.
void NoteEditor::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || (pos - m_pressPos).manhattanLength() > 3
        || textCursor().hasSelection())
        return;
    const QString link = linkAt(pos);
    if (!link.isEmpty())
        Q_EMIT linkClicked(link);
}

void NoteEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    // Emitted after QTextEdit has handled the double click.
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}
