/*
 * Tests the note-body RTF code through its three entry points: Rtf::read fills a QTextDocument,
 * Rtf::write turns a document back into RTF, and Rtf::plainText gives the text alone. Most tests
 * read a fixture or inline RTF, compare the document's text with plainText, then write, read again
 * and compare once more, so the reader, the text function and the writer are held to one another.
 * The helpers reduce documents to comparable strings, down to contentSummary for whole round
 * trips. Further tests cover pictures, kept groups, tables, the Limits a read obeys, an external
 * converter and the rtfconv tool.
 */
#include "rtf/rtf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cctype>
#include <functional>
#include <vector>

namespace {

// The whole file, or an empty array when it cannot be opened, so a missing file and an empty one
// look alike to callers.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fixture(const QString &name)
{
    // MERKOS_TEST_DATA is a string literal joined to "/rtf/" at compile time; the warning names an
    // empty or missing fixture, which would otherwise fail only as a puzzling mismatch.
    const QByteArray bytes = readBytes(QStringLiteral(MERKOS_TEST_DATA "/rtf/") + name);
    if (bytes.isEmpty())
        qWarning("missing fixture %s", qPrintable(name));
    return bytes;
}

QString corpusDir()
{
    return QStringLiteral(MERKOS_TEST_DATA "/rtf/corpus");
}

// The document's text in the form of Rtf::plainText: every paragraph ending in "\n", line
// breaks as "\n", no object marks.
QString documentText(const QTextDocument &document)
{
    QString text;
    // Every block, the last included, adds its text and one "\n": a single paragraph "a" gives
    // "a\n", and an empty paragraph in between gives a blank line.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        text += b.text() + u'\n';
    // QTextDocument stores a line break inside a paragraph as U+2028; as "\n" it reads like the
    // line ends plainText gives.
    text.replace(QChar::LineSeparator, u'\n');
    text.remove(QChar::ObjectReplacementCharacter);
    // A fresh document has one block of length 1, its end alone; that case gives "" rather than
    // "\n", as the "font table only" row expects.
    if (document.blockCount() == 1 && document.begin().length() <= 1)
        text.clear();
    return text;
}

QTextCharFormat formatAt(const QTextDocument &document, const QString &needle)
{
    const QTextCursor found = document.find(needle, 0, QTextDocument::FindCaseSensitively);
    // Not found gives a default format, in which every property reads as unset.
    if (found.isNull())
        return {};
    // The cursor needs a non-const document but only reads. charFormat gives the format of the
    // character before the position, so one past the match start yields the first matched
    // character's own format.
    QTextCursor c(const_cast<QTextDocument *>(&document));
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QTextBlock blockWith(const QTextDocument &document, const QString &needle)
{
    const QTextCursor found = document.find(needle, 0, QTextDocument::FindCaseSensitively);
    // The block of the first match, or an invalid block that paragraphs() reports with the needle.
    return found.isNull() ? QTextBlock() : found.block();
}

QList<QTextImageFormat> images(const QTextDocument &document)
{
    QList<QTextImageFormat> result;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                // One fragment covers neighbouring characters of equal format, so two equal
                // pictures side by side form one fragment of length 2; an entry per character
                // counts both.
                for (int i = 0; i < it.fragment().length(); ++i)
                    result.append(it.fragment().charFormat().toImageFormat());
            }
        }
    }
    return result;
}

// A block's paragraph format in RTF's words, lengths in twips ("qc li400 fi-200 ri100 sb120
// sa240 disc"); empty for a plain paragraph.
QString blockSummary(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    QStringList words;
    // Only the horizontal part counts; left or no alignment adds no word.
    switch (int(f.alignment() & Qt::AlignHorizontal_Mask)) {
    case Qt::AlignHCenter:
        words << QStringLiteral("qc");
        break;
    case Qt::AlignRight:
        words << QStringLiteral("qr");
        break;
    case Qt::AlignJustify:
        words << QStringLiteral("qj");
        break;
    default:
        break;
    }
    // Lengths are in pixels; times 15 gives twips, as 96 pixels make 1440 twips. An indent read as
    // 26.667 pixels gives qRound(400.005) = 400, and a length that rounds to 0 adds no word.
    const auto length = [&](const char *word, qreal pixels) {
        if (const int twips = qRound(pixels * 15))
            words << QLatin1String(word) + QString::number(twips);
    };
    length("li", f.leftMargin());
    // A hanging first line has a negative indent, giving words such as "fi-200".
    length("fi", f.textIndent());
    length("ri", f.rightMargin());
    length("sb", f.topMargin());
    length("sa", f.bottomMargin());
    if (const QTextList *list = block.textList()) {
        static const QHash<int, QString> styles = {
            { QTextListFormat::ListDisc, QStringLiteral("disc") },
            { QTextListFormat::ListCircle, QStringLiteral("circle") },
            { QTextListFormat::ListSquare, QStringLiteral("square") },
            { QTextListFormat::ListDecimal, QStringLiteral("decimal") },
            { QTextListFormat::ListLowerAlpha, QStringLiteral("lower-alpha") },
            { QTextListFormat::ListUpperAlpha, QStringLiteral("upper-alpha") },
            { QTextListFormat::ListLowerRoman, QStringLiteral("lower-roman") },
            { QTextListFormat::ListUpperRoman, QStringLiteral("upper-roman") },
        };
        // A style missing from the table shows as "other-list" rather than as nothing.
        words << styles.value(list->format().style(), QStringLiteral("other-list"));
    }
    return words.join(u' ');
}

// The character format of a run as far as a note shows it.
QString charSummary(const QTextCharFormat &f)
{
    QStringList words;
    // QFont::Bold is 700, so weights from 700 up count as bold and 600 does not.
    if (f.fontWeight() >= QFont::Bold)
        words << QStringLiteral("b");
    if (f.fontItalic())
        words << QStringLiteral("i");
    if (f.fontUnderline())
        words << QStringLiteral("ul");
    if (f.fontStrikeOut())
        words << QStringLiteral("strike");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        words << QStringLiteral("super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        words << QStringLiteral("sub");
    // Only a size set on the run itself is listed; a run in the document's default font lists
    // none.
    if (f.hasProperty(QTextFormat::FontPointSize))
        words << QString::number(f.fontPointSize()) + QStringLiteral("pt");
    if (!f.fontFamilies().toStringList().isEmpty())
        words << f.fontFamilies().toStringList().first();
    // Only a brush actually set appears, as "#rrggbb", so an automatic colour leaves no word.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        words << QStringLiteral("fg") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        words << QStringLiteral("bg") + f.background().color().name();
    if (f.isAnchor())
        words << QStringLiteral("href=") + f.anchorHref();
    return words.join(u' ');
}

// All that a round trip must keep, one line per paragraph, run and picture: text, character
// formats, paragraph formats, list membership, links and pictures with their sizes.
QStringList contentSummary(const QTextDocument &document)
{
    QStringList lines;
    const QTextList *previousList = nullptr;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString paragraph = QStringLiteral("paragraph ") + blockSummary(b);
        // Neighbouring blocks of one QTextList are marked, so a round trip that splits one list in
        // two, or joins two, changes the summary.
        if (b.textList() && b.textList() == previousList)
            paragraph += QStringLiteral(" (same list)");
        previousList = b.textList();
        lines << paragraph;
        QString runFormat;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat image = f.toImageFormat();
                // The picture's own pixels come from the document's image resource under the
                // format's name; a missing resource gives a null image, listed as 0x0.
                const QSize pixels = document.resource(QTextDocument::ImageResource, QUrl(image.name()))
                                         .value<QImage>()
                                         .size();
                lines << QStringLiteral("picture %1x%2 shown %3x%4 %5")
                             .arg(pixels.width())
                             .arg(pixels.height())
                             .arg(image.width())
                             .arg(image.height())
                             .arg(charSummary(f));
                // After a picture the next text starts a new run line, even in the format of the
                // run before it.
                runFormat.clear();
                continue;
            }
            const QString format = charSummary(f);
            // Fragments with the same summary join one run line, so documents that differ only in
            // how their runs are cut into fragments summarise the same.
            if (format == runFormat && !lines.isEmpty() && lines.last().startsWith(QLatin1String("run ")))
                lines.last() += it.fragment().text();
            else
                lines << QStringLiteral("run [%1] ").arg(format) + it.fragment().text();
            runFormat = format;
        }
    }
    return lines;
}

// The body without its hidden text ("\v" up to "\v0", "\plain" or the end of its group), for
// converters that show hidden text. Control words stay, so that the rest reads the same.
QByteArray withoutHiddenText(const QByteArray &rtf)
{
    QByteArray out;
    // One hidden flag per open group; the first entry is for text outside any group. "{" pushes a
    // copy, so a nested group starts as hidden as its parent, and "}" pops, never below that first
    // entry. For example "{\v geheim}x" comes out as "{\v }x".
    std::vector<bool> hidden { false };
    for (qsizetype i = 0; i < rtf.size();) {
        const char c = rtf.at(i);
        qsizetype end = i + 1;
        bool text = true;
        if (c == '{') {
            hidden.push_back(hidden.back());
            text = false;
        } else if (c == '}') {
            if (hidden.size() > 1)
                hidden.pop_back();
            text = false;
        } else if (c == '\\' && end < rtf.size() && std::isalpha(uchar(rtf.at(end)))) {
            while (end < rtf.size() && std::isalpha(uchar(rtf.at(end))))
                ++end;
            const QByteArray name = rtf.mid(i + 1, end - i - 1);
            const qsizetype number = end;
            if (end < rtf.size() && rtf.at(end) == '-')
                ++end;
            while (end < rtf.size() && std::isdigit(uchar(rtf.at(end))))
                ++end;
            const QByteArray parameter = rtf.mid(number, end - number);
            if (end < rtf.size() && rtf.at(end) == ' ')
                ++end;
            // "\v" alone or with a number other than 0 starts hidden text, "\v0" ends it, and
            // "\plain" clears it for the rest of the group.
            if (name == "v")
                hidden.back() = parameter != "0";
            else if (name == "plain")
                hidden.back() = false;
            text = name == "u";
        } else if (c == '\\') {
            // A control symbol: "\'" with its two hex digits takes four bytes, any other two; qMin
            // keeps the end inside a body cut off in the middle.
            end = qMin(rtf.size(), end + (end < rtf.size() && rtf.at(end) == '\'' ? 3 : 1));
        }
        // Braces and control words are always copied; text only where the innermost group is not
        // hidden.
        if (!text || !hidden.back())
            out += rtf.mid(i, end - i);
        i = end;
    }
    return out;
}

QVariant property(const QTextCharFormat &f, const QString &name)
{
    // Names match the property column of charFormats_data; each getter gives a QVariant comparable
    // with that row's expected value.
    static const QHash<QString, std::function<QVariant(const QTextCharFormat &)>> getters = {
        { QStringLiteral("bold"),
            [](const QTextCharFormat &f) { return QVariant(f.fontWeight() >= QFont::Bold); } },
        { QStringLiteral("italic"), [](const QTextCharFormat &f) { return QVariant(f.fontItalic()); } },
        { QStringLiteral("underline"), [](const QTextCharFormat &f) { return QVariant(f.fontUnderline()); } },
        { QStringLiteral("strike"), [](const QTextCharFormat &f) { return QVariant(f.fontStrikeOut()); } },
        { QStringLiteral("points"), [](const QTextCharFormat &f) { return QVariant(f.fontPointSize()); } },
        { QStringLiteral("family"),
            [](const QTextCharFormat &f) { return QVariant(f.fontFamilies().toStringList().value(0)); } },
        { QStringLiteral("foreground"),
            [](const QTextCharFormat &f) {
                // An unset colour gives a null QString, equal to the QVariant(QString()) of rows
                // such as "automatic colour".
                return QVariant(
                    f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString());
            } },
        { QStringLiteral("background"),
            [](const QTextCharFormat &f) {
                return QVariant(
                    f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name() : QString());
            } },
        { QStringLiteral("href"), [](const QTextCharFormat &f) { return QVariant(f.anchorHref()); } },
    };
    return getters.value(name)(f);
}

} // namespace

// Reading and writing note bodies against small fixtures, the corpus of real files and
// hostile input.
class RtfTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void text_data();
    void text();
    void constructs_data();
    void constructs();
    void charFormats_data();
    void charFormats();
    void paragraphs_data();
    void paragraphs();
    void listMembership();
    void pictures_data();
    void pictures();
    void jpegKeptAsJpeg();
    void largePicturesKept_data();
    void largePicturesKept();
    void keptGroups_data();
    void keptGroups();
    void editedTextBox();
    void editedObjectResult();
    void removedObject();
    void tables();
    void tableWrittenAsRows();
    void roundTrip_data();
    void roundTrip();
    void corpus_data();
    void corpus();
    void againstLibreOffice();
    void writerHeaderAndLines();
    void writerText_data();
    void writerText();
    void writerBullets();
    void writerLinkAndFormats();
    void fontNames();
    void hostileInput_data();
    void hostileInput();
    void cutOffInput();
    void plainInputTakesDocumentFont();
    void limits();
    void editorLaysOutALongBodyInSteps();
    void converterTool();
};

void RtfTest::initTestCase()
{
    // Every fixture depends on this folder, so a wrong MERKOS_TEST_DATA fails once here instead of
    // as many mismatches.
    QVERIFY(QDir(QStringLiteral(MERKOS_TEST_DATA "/rtf")).exists());
}

void RtfTest::text_data()
{
    QTest::addColumn<QString>("file");
    // expected is what both plainText and the read document must give, each paragraph ending in
    // "\n".
    QTest::addColumn<QString>("expected");
    QTest::newRow("formatting")
        << "formatting.rtf"
        << "normal fett kursiv unter doppelt durch gross rot gelb cbrot patgelb schlicht\n";
    QTest::newRow("par and line")
        << "paragraphs.rtf"
        << "mitte\nrechts\nblock\neingezogen\nweiter\nZeile eins\nZeile zwei\nTab\tEnde\n";
    QTest::newRow("escapes and symbols")
        << "escapes.rtf"
        << QString::fromUtf8("{a} b\\c \u201Cd\u201D \u2018e\u2019 f\u2014g\u2013h\u2022i\u00A0j\n");
    // The emoji lies outside the basic plane, so it takes two UTF-16 units.
    QTest::newRow("unicode and uc") << "unicode.rtf" << QString::fromUtf8("€\U0001F600—xäyüz\n");
    QTest::newRow("charsets") << "codepages.rtf"
                              << QString::fromUtf8("Aü čš Жд αβ ğı ąž α• שלום سلام Đơ ไทย\n");
    QTest::newRow("ansicpg") << "ansicpg.rtf" << QString::fromUtf8("čš\n");
    QTest::newRow("bullets") << "bullets.rtf"
                             << "Vorher\nPunkt eins\nPunkt zwei\nEins\nZwei\nAlpha\nNachher\n";
    QTest::newRow("list table") << "listtable.rtf"
                                << "Erstens\nZweitens\nNummer\nKlammer\nOhne\n";
    QTest::newRow("links") << "links.rtf"
                           << "A quoted B https://example.org/a?b=1 C single D anker E 7\n";
    QTest::newRow("skipped destinations") << "destinations.rtf"
                                          << "sichtbar weiter\n";
    // The object's picture shows as U+FFFC, which neither text contains, hence the two spaces.
    QTest::newRow("object result") << "object.rtf"
                                   << "Objekt:  Ende\n";
    QTest::newRow("picture") << "picture-png.rtf"
                             << "Vor  nach\n";
    // NUL bytes after the closing brace add no text.
    QTest::newRow("trailing NUL") << "trailing-nul.rtf"
                                  << "WordPad\n";
    // A body that breaks off inside a paragraph still gives the text read so far as a last
    // paragraph.
    QTest::newRow("cut off") << "cutoff.rtf"
                             << "Erster Absatz\nZweiter halb\n";
    // Input that is not RTF is read as text, and its umlauts must survive that decoding.
    QTest::newRow("not RTF") << "plain.txt" << QString::fromUtf8("Kein RTF: Grüße\nZweite Zeile\n");
    // A document that begins with a table has an empty paragraph in front of it.
    QTest::newRow("table cells") << "table.rtf"
                                 << "\nA\nB\nNach\n";
    QTest::newRow("RichEdit 1.0") << "richedit10.rtf"
                                  << "Erste Zeile\nZweite Zeile\n";
    QTest::newRow("LibreOffice") << "libreoffice.rtf" << QString::fromUtf8("Libre Office „Grüße“\n\n");
}

void RtfTest::text()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    const QByteArray rtf = fixture(file);
    // plainText and read take separate paths; both must agree on the same text.
    QCOMPARE(Rtf::plainText(rtf), expected);
    QTextDocument document;
    Rtf::read(rtf, &document);
    QCOMPARE(documentText(document), expected);
}

// Constructs that other programs write, each with the text that other readers show.
void RtfTest::constructs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // \sect ends a paragraph as \par does.
    QTest::newRow("section breaks end paragraphs")
        << QByteArray("{\\rtf1\\ansi a\\sect b\\sect c\\par}") << "a\nb\nc\n";
    // \pc and \pca choose the code page in which the body's \' escapes are read.
    QTest::newRow("pc: code page 437")
        << QByteArray("{\\rtf1\\pc x\\'81\\'84\\'94\\'d5\\par}") << QString::fromUtf8("xüäö\u2552\n");
    QTest::newRow("pca: code page 850")
        << QByteArray("{\\rtf1\\pca x\\'d5\\'81\\par}") << QString::fromUtf8("xıü\n");
    // The font's \fcharset selects a double-byte code page: two escaped byte pairs, then a lead
    // byte and "A" written as raw bytes, each pair one character.
    QTest::newRow("Shift-JIS font") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 Mincho;}}"
                                                  "\\f0 \\'82\\'a0\\'8a\\'bf\x83"
                                                  "A\\par}")
                                    << QString::fromUtf8("あ漢ア\n");
    QTest::newRow("Hangul font") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset129 Gulim;}}"
                                               "\\f0 \\'b0\\'a1\\'b3\\'aa\\par}")
                                 << QString::fromUtf8("가나\n");
    QTest::newRow("GBK font") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset134 SimSun;}}"
                                            "\\f0 \\'d6\\'d0\\'ce\\'c4\\par}")
                              << QString::fromUtf8("中文\n");
    QTest::newRow("Big5 font") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset136 MingLiU;}}"
                                             "\\f0 \\'a4\\'a4\\'a4\\'e5\\par}")
                               << QString::fromUtf8("中文\n");
    QTest::newRow("Unicode with double-byte stand-in") << QByteArray(
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 Mincho;}}\\f0\\uc2 \\u28450\\'8a\\'bf!\\par}")
                                                       << QString::fromUtf8("漢!\n");
    // A \* inside a field result marks no destination there, so the result text still shows.
    QTest::newRow("field result beginning with a star") << QByteArray(
        "{\\rtf1 [{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt \\*\\cs12 Verbergen}}]\\par}")
                                                        << "[Verbergen]\n";
    QTest::newRow("star destination still skipped")
        << QByteArray("{\\rtf1 a{\\*\\unknown b}c\\par}") << "ac\n";
    // An EQ instruction with an empty result: the text keeps the base text "Base" and drops the
    // small text above it.
    QTest::newRow("EQ ruby keeps its base text") << QByteArray(
        "{\\rtf1 a{\\field{\\*\\fldinst EQ \\\\* jc2 \\\\o\\\\ad(\\\\s\\\\up 11(kan),Base)}"
        "{\\fldrslt }}b\\par}") << "aBaseb\n";
    // Without any \fldrslt the fraction of the EQ instruction shows as "1/2".
    QTest::newRow("EQ fraction without result")
        << QByteArray("{\\rtf1 x{\\field{\\*\\fldinst {EQ \\\\f(1,2)}}}y\\par}") << "x1/2y\n";
    // Where a result exists it is shown rather than anything from the instruction.
    QTest::newRow("EQ with its result")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst EQ \\\\o(a,b)}{\\fldrslt R}}\\par}") << "R\n";
    QTest::newRow("stray list name") << QByteArray("{\\rtf1 a{\\listname ;}b\\par}") << "ab\n";
    // Property names and values inside \shpgrp are skipped, not shown.
    QTest::newRow("shape group properties are no text")
        << QByteArray("{\\rtf1 x{\\shpgrp{\\*\\shpinst{\\sp{\\sn groupLeft}{\\sv 288}}}}y\\par}") << "xy\n";
    // Escaped CR and LF bytes each end a paragraph, but a CR directly followed by LF ends only
    // one, so no blank line comes between "baz" and "quux".
    QTest::newRow("CR and LF written as bytes")
        << QByteArray("{\\rtf1 foo\\'0dbar\\'0abaz\\'0d\\'0aquux\\par}") << "foo\nbar\nbaz\nquux\n";
    // \shp without a group of its own must not swallow the text after it.
    QTest::newRow("shape word opening no group")
        << QByteArray("{\\rtf1 before \\shp after\\par}") << "before after\n";
}

void RtfTest::constructs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(Rtf::plainText(rtf), expected);
    QTextDocument document;
    Rtf::read(rtf, &document);
    QCOMPARE(documentText(document), expected);
    // What is shown is also what is written.
    QTextDocument again;
    // What write makes of the document must read back as the same text.
    Rtf::read(Rtf::write(&document), &again);
    QCOMPARE(documentText(again), expected);
}

void RtfTest::charFormats_data()
{
    // Each row finds needle in file and reads one named property at the needle's first character.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    const QString f = QStringLiteral("formatting.rtf");
    QTest::newRow("plain text") << f << "normal"
                                << "bold" << QVariant(false);
    QTest::newRow("bold") << f << "fett"
                          << "bold" << QVariant(true);
    QTest::newRow("bold off") << f << "kursiv"
                              << "bold" << QVariant(false);
    QTest::newRow("italic") << f << "kursiv"
                            << "italic" << QVariant(true);
    QTest::newRow("underline") << f << "unter"
                               << "underline" << QVariant(true);
    QTest::newRow("double underline") << f << "doppelt"
                                      << "underline" << QVariant(true);
    QTest::newRow("ulnone") << f << "durch"
                            << "underline" << QVariant(false);
    QTest::newRow("strike") << f << "durch"
                            << "strike" << QVariant(true);
    QTest::newRow("size") << f << "gross"
                          << "points" << QVariant(16.0);
    QTest::newRow("size back") << f << "rot"
                               << "points" << QVariant(10.0);
    QTest::newRow("colour") << f << "rot"
                            << "foreground" << QVariant(QStringLiteral("#ff0000"));
    // An automatic colour leaves no foreground brush, so the getter gives a null string.
    QTest::newRow("automatic colour") << f << "gelb"
                                      << "foreground" << QVariant(QString());
    QTest::newRow("highlight") << f << "gelb"
                               << "background" << QVariant(QStringLiteral("#ffff00"));
    QTest::newRow("cb") << f << "cbrot"
                        << "background" << QVariant(QStringLiteral("#ff0000"));
    QTest::newRow("chcbpat") << f << "patgelb"
                             << "background" << QVariant(QStringLiteral("#ffff00"));
    QTest::newRow("plain resets bold") << f << "schlicht"
                                       << "bold" << QVariant(false);
    // After \plain the size is 12 points, not the 10 points set before.
    QTest::newRow("plain resets size") << f << "schlicht"
                                       << "points" << QVariant(12.0);
    QTest::newRow("font table") << f << "schlicht"
                                << "family" << QVariant(QStringLiteral("Arial"));
    QTest::newRow("charset font") << "codepages.rtf" << QString::fromUtf8("čš") << "family"
                                  << QVariant(QStringLiteral("Arial CE"));
    const QString l = QStringLiteral("links.rtf");
    QTest::newRow("quoted link") << l << "quoted"
                                 << "href" << QVariant(QStringLiteral("https://example.com/q"));
    // A link keeps the colour of its own text.
    QTest::newRow("link keeps its colour") << l << "quoted"
                                           << "foreground" << QVariant(QStringLiteral("#ff0000"));
    QTest::newRow("unquoted link") << l << "example.org"
                                   << "href" << QVariant(QStringLiteral("https://example.org/a?b=1"));
    // A single-quoted target keeps its backslash and space as written.
    QTest::newRow("single-quoted link") << l << "single"
                                        << "href" << QVariant(QStringLiteral("file:///C:\\x y.txt"));
    QTest::newRow("anchor link") << l << "anker"
                                 << "href" << QVariant(QStringLiteral("#marke"));
    // A field that is no hyperlink shows its result without an href.
    QTest::newRow("other field") << l << " 7"
                                 << "href" << QVariant(QString());
    // The link ends with its field.
    QTest::newRow("text after link") << l << " C "
                                     << "href" << QVariant(QString());
    const QString w = QStringLiteral("corpus/word-style-sample.rtf");
    QTest::newRow("Word bold") << w << "Word"
                               << "bold" << QVariant(true);
    QTest::newRow("Word size") << w << "Notiz"
                               << "points" << QVariant(14.0);
    QTest::newRow("Word theme font") << w << "Notiz"
                                     << "family" << QVariant(QStringLiteral("Calibri"));
    QTest::newRow("Word group ends bold") << w << "Ein Absatz"
                                          << "bold" << QVariant(false);
    QTest::newRow("Word italic") << w << "kursiv"
                                 << "italic" << QVariant(true);
    QTest::newRow("Word underline") << w << "unterstrichen"
                                    << "underline" << QVariant(true);
    QTest::newRow("Word colour") << w << "rot"
                                 << "foreground" << QVariant(QStringLiteral("#ff0000"));
    QTest::newRow("Word link") << w << "die Seite"
                               << "href" << QVariant(QStringLiteral("https://example.com/word"));
    QTest::newRow("Word link colour") << w << "die Seite"
                                      << "foreground" << QVariant(QStringLiteral("#0000ff"));
    const QString d = QStringLiteral("corpus/pandoc-style-sample.rtf");
    QTest::newRow("pandoc heading") << d << "bersicht"
                                    << "points" << QVariant(18.0);
    QTest::newRow("pandoc bold") << d << "fett"
                                 << "bold" << QVariant(true);
    QTest::newRow("pandoc group ends bold") << d << "Ein Absatz"
                                            << "bold" << QVariant(false);
    QTest::newRow("pandoc strike") << d << "durch"
                                   << "strike" << QVariant(true);
    QTest::newRow("pandoc code") << d << "code"
                                 << "family" << QVariant(QStringLiteral("Courier"));
    QTest::newRow("pandoc link") << d << "Verweis"
                                 << "href" << QVariant(QStringLiteral("https://pandoc.example/"));
}

void RtfTest::charFormats()
{
    QFETCH(QString, file);
    QFETCH(QString, needle);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    QTextDocument document;
    Rtf::read(fixture(file), &document);
    QVERIFY2(!document.find(needle, 0, QTextDocument::FindCaseSensitively).isNull(), qPrintable(needle));
    // ::property picks the helper above; unqualified, the name would find QObject::property, a
    // member of this class.
    QCOMPARE(::property(formatAt(document, needle), property), expected);
}

void RtfTest::paragraphs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("expected"); // see blockSummary()
    const QString p = QStringLiteral("paragraphs.rtf");
    QTest::newRow("centre") << p << "mitte"
                            << "qc";
    QTest::newRow("right") << p << "rechts"
                           << "qr";
    QTest::newRow("justify") << p << "block"
                             << "qj";
    // Twips as blockSummary writes them: a left indent of 400, a hanging first line of 200, a
    // right indent of 100, and spacing of 120 before and 240 after.
    QTest::newRow("indents and spacing") << p << "eingezogen"
                                         << "li400 fi-200 ri100 sb120 sa240";
    // Paragraph properties carry over to later paragraphs until \pard.
    QTest::newRow("kept until pard") << p << "weiter"
                                     << "li400 fi-200 ri100 sb120 sa240";
    // \pard clears them all, so the summary is empty.
    QTest::newRow("pard resets") << p << "Zeile eins"
                                 << "";
    const QString b = QStringLiteral("bullets.rtf");
    QTest::newRow("before list") << b << "Vorher"
                                 << "";
    QTest::newRow("bullet") << b << "Punkt eins"
                            << "li400 fi-200 disc";
    QTest::newRow("bullet continues") << b << "Punkt zwei"
                                      << "li400 fi-200 disc";
    QTest::newRow("numbered") << b << "Eins"
                              << "li720 fi-360 decimal";
    QTest::newRow("numbered continues") << b << "Zwei"
                                        << "li720 fi-360 decimal";
    QTest::newRow("letters") << b << "Alpha"
                             << "li720 fi-360 lower-alpha";
    QTest::newRow("after list") << b << "Nachher"
                                << "";
    const QString t = QStringLiteral("listtable.rtf");
    QTest::newRow("list table bullet") << t << "Zweitens"
                                       << "li720 fi-360 disc";
    QTest::newRow("list table number") << t << "Nummer"
                                       << "li720 fi-360 decimal";
    QTest::newRow("list table letter in brackets") << t << "Klammer"
                                                   << "li720 fi-360 lower-alpha";
    QTest::newRow("list table end") << t << "Ohne"
                                    << "";
    const QString w = QStringLiteral("corpus/word-style-sample.rtf");
    QTest::newRow("Word centred title") << w << "Notiz aus Word"
                                        << "qc sa160";
    QTest::newRow("Word bullet") << w << "Zweiter Punkt"
                                 << "li720 fi-360 sa160 disc";
    QTest::newRow("Word numbering") << w << "Nummer eins"
                                    << "li720 fi-360 sa160 decimal";
    QTest::newRow("Word after list") << w << "Siehe"
                                     << "sa160";
    const QString d = QStringLiteral("corpus/pandoc-style-sample.rtf");
    // Spacing set just before \par still applies to the paragraph that \par ends.
    QTest::newRow("spacing set just before par") << d << "Nummer zwei"
                                                 << "li360 fi-360 sa180";
    QTest::newRow("paragraph of its own") << d << "Verweis"
                                          << "sa180";
    QTest::newRow("left indent") << d << "Eingezogenes"
                                 << "li720 sa180";
}

void RtfTest::paragraphs()
{
    QFETCH(QString, file);
    QFETCH(QString, needle);
    QFETCH(QString, expected);
    QTextDocument document;
    Rtf::read(fixture(file), &document);
    const QTextBlock block = blockWith(document, needle);
    QVERIFY2(block.isValid(), qPrintable(needle));
    QCOMPARE(blockSummary(block), expected);
}

void RtfTest::listMembership()
{
    QTextDocument document;
    Rtf::read(fixture(QStringLiteral("bullets.rtf")), &document);
    const QTextList *bullets = blockWith(document, QStringLiteral("Punkt eins")).textList();
    QVERIFY(bullets);
    // Both bullet items belong to the very same QTextList object.
    QCOMPARE(blockWith(document, QStringLiteral("Punkt zwei")).textList(), bullets);
    const QTextList *numbers = blockWith(document, QStringLiteral("Zwei")).textList();
    QVERIFY(numbers && numbers != bullets);
    // itemText numbers within the list: the second item of a decimal list is "2.".
    QCOMPARE(numbers->itemText(blockWith(document, QStringLiteral("Zwei"))), QStringLiteral("2."));
}

void RtfTest::pictures_data()
{
    QTest::addColumn<QString>("file");
    // shown is the goal size turned into pixels at 15 twips each; pixels is the decoded image,
    // which may be much smaller.
    QTest::addColumn<QSizeF>("shown"); // pixels, from the goal size in twips
    QTest::addColumn<QSize>("pixels"); // of the image itself
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QColor>("topLeft");
    QTest::newRow("png") << "picture-png.rtf" << QSizeF(20, 10) << QSize(2, 1) << ".png" << QColor(Qt::red);
    QTest::newRow("dib") << "picture-dib.rtf" << QSizeF(40, 40) << QSize(2, 2) << ".png" << QColor(Qt::red);
    // A metafile carrying a bitmap shows as that 2x2 bitmap.
    QTest::newRow("wmf with DIB") << "picture-wmf.rtf" << QSizeF(2, 2) << QSize(2, 2) << ".png"
                                  << QColor(Qt::red);
    QTest::newRow("wbitmap") << "picture-wbitmap.rtf" << QSizeF(8, 2) << QSize(8, 2) << ".png"
                             << QColor(Qt::white);
    // A picture in an object's result counts like any other.
    QTest::newRow("object result") << "object.rtf" << QSizeF(20, 10) << QSize(2, 1) << ".png"
                                   << QColor(Qt::red);
}

void RtfTest::pictures()
{
    QFETCH(QString, file);
    QFETCH(QSizeF, shown);
    QFETCH(QSize, pixels);
    QFETCH(QString, suffix);
    QFETCH(QColor, topLeft);
    QTextDocument document;
    Rtf::read(fixture(file), &document);
    const QList<QTextImageFormat> found = images(document);
    QCOMPARE(found.size(), 1);
    QCOMPARE(QSizeF(found.first().width(), found.first().height()), shown);
    // The resource name ends in the form the picture is kept in; these rows keep PNG.
    QVERIFY(found.first().name().endsWith(suffix));
    const QImage image
        = document.resource(QTextDocument::ImageResource, QUrl(found.first().name())).value<QImage>();
    QCOMPARE(image.size(), pixels);
    // Only RGB is compared, so alpha plays no part.
    QCOMPARE(image.pixelColor(0, 0).rgb(), topLeft.rgb());

    // Written back as PNG, read back the same.
    QTextDocument again;
    Rtf::read(Rtf::write(&document), &again);
    const QList<QTextImageFormat> back = images(again);
    QCOMPARE(back.size(), 1);
    QCOMPARE(QSizeF(back.first().width(), back.first().height()), shown);
    const QImage backImage
        = again.resource(QTextDocument::ImageResource, QUrl(back.first().name())).value<QImage>();
    // Both images go to RGB32 first, so a change of pixel format alone is no difference.
    QCOMPARE(backImage.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
}

void RtfTest::jpegKeptAsJpeg()
{
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(Qt::blue);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(source.save(&buffer, "JPEG"));
    }
    // picw and pich give the 4x3 pixels, picwgoal and pichgoal the shown size in twips: 60/15 = 4
    // and 45/15 = 3.
    const QByteArray rtf
        = "{\\rtf1\\ansi{\\pict\\jpegblip\\picw4\\pich3\\picwgoal60\\pichgoal45 " + jpeg.toHex() + "}\\par}";
    QTextDocument document;
    Rtf::read(rtf, &document);
    QCOMPARE(images(document).size(), 1);
    // The ".jpg" name shows that the JPEG bytes were kept rather than turned into another form.
    QVERIFY(images(document).first().name().endsWith(QLatin1String(".jpg")));
    const QByteArray written = Rtf::write(&document);
    QVERIFY(written.contains("\\jpegblip"));
    QVERIFY(written.contains("\\picwgoal60\\pichgoal45"));
    QByteArray hex = written;
    // The hex is broken into CRLF lines; without the breaks the whole run can be found.
    hex.replace("\r\n", "");
    QVERIFY(hex.contains(jpeg.toHex()));
    // In lines of 128 hex digits, as the control writes them.
    int hexLines = 0;
    for (const QByteArray &line : written.split('\n')) {
        // A hex line has neither backslash nor brace; splitting at "\n" leaves its "\r", hence 128
        // digits plus one.
        if (!line.isEmpty() && !line.contains('\\') && !line.contains('}')) {
            QVERIFY2(line.size() <= 129 && line.endsWith('\r'), line.constData());
            ++hexLines;
        }
    }
    // Lines for all hex digits, rounded up: a 500-byte JPEG has 1000 digits, which fill 8 lines.
    QCOMPARE(hexLines, (jpeg.size() * 2 + 127) / 128);
}

QByteArray grayJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    // One even grey at quality 50 keeps the file small, however many pixels it has.
    image.fill(0x80);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 50);
    return jpeg;
}

// Photos as phones take them: every byte kept, however many pixels, and shown at the size
// the note shows them.
void RtfTest::largePicturesKept_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("count");
    // 8000 x 6000 is 48 million pixels; the second row puts three pictures of 24 million pixels
    // into one body.
    QTest::newRow("48 megapixels") << QSize(8000, 6000) << 1;
    QTest::newRow("three of 24 megapixels") << QSize(6000, 4000) << 3;
}

void RtfTest::largePicturesKept()
{
    QFETCH(QSize, size);
    QFETCH(int, count);
    const QByteArray jpeg = grayJpeg(size.width(), size.height());
    QVERIFY(!jpeg.isEmpty());
    // Goal sizes are the same for every row, so the shown size does not depend on the pixel count.
    QByteArray rtf = "{\\rtf1\\ansi Fotos:";
    for (int i = 0; i < count; ++i) {
        rtf += "{\\pict\\jpegblip\\picw" + QByteArray::number(size.width()) + "\\pich"
            + QByteArray::number(size.height()) + "\\picwgoal6000\\pichgoal4500 " + jpeg.toHex() + "}";
    }
    rtf += "\\par}";
    QTextDocument document;
    // Such a read must not count as exceeding the limits, as a flagged body is never written back.
    QVERIFY(!Rtf::read(rtf, &document).exceededLimits);
    const QList<QTextImageFormat> found = images(document);
    QCOMPARE(found.size(), count);
    for (const QTextImageFormat &format : found) {
        // Goal sizes of 6000 and 4500 twips, divided by 15, give 400 x 300 pixels.
        QCOMPARE(QSizeF(format.width(), format.height()), QSizeF(400, 300));
        const QImage shown
            = document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
        QVERIFY(!shown.isNull());
        // The image kept for showing is reduced to at most 2000 pixels wide, while the bytes
        // written below stay whole.
        QVERIFY2(shown.width() <= 2000, qPrintable(QString::number(shown.width())));
    }
    const QByteArray written = Rtf::write(&document);
    QByteArray hex = written;
    hex.replace("\r\n", "");
    // Each picture's hex occurs once in the written body, and its size words come back unchanged.
    QCOMPARE(hex.count(jpeg.toHex()), count);
    QVERIFY(written.contains("\\picw" + QByteArray::number(size.width()) + "\\pich"
        + QByteArray::number(size.height()) + "\\picwgoal6000\\pichgoal4500"));
}

// Groups the editor cannot show as they are go back into the file unchanged: objects as their
// result picture or a placeholder, text boxes as paragraphs, pictures Qt cannot read.
void RtfTest::keptGroups_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // group is the exact bytes that must appear once in the written body.
    QTest::addColumn<QByteArray>("group");
    const QByteArray object = fixture(QStringLiteral("object.rtf"));
    // Cuts the object group from the fixture, from "{\object" through the first "}}}" after it.
    const qsizetype objectAt = object.indexOf("{\\object");
    QTest::newRow("object with result")
        << object << "Objekt:  Ende\n"
        << object.mid(objectAt, object.indexOf("}}}", objectAt) + 3 - objectAt);
    // An object without any result still keeps its place and is written back whole.
    QTest::newRow("object without result")
        << QByteArray(
               "{\\rtf1 a{\\object\\objemb\\objw600\\objh300{\\*\\objclass Paint}{\\*\\objdata 0102}}b\\par}")
        << "ab\n"
        << QByteArray("{\\object\\objemb\\objw600\\objh300{\\*\\objclass Paint}{\\*\\objdata 0102}}");
    // The box's text becomes a paragraph of its own, so "x" and " y" become paragraphs around it.
    QTest::newRow("text box") << QByteArray(
        "{\\rtf1\\ansi x{\\shp{\\*\\shpinst{\\shptxt inbox\\par}}} y\\par}")
                              << "x\ninbox\n y\n"
                              << QByteArray("{\\shp{\\*\\shpinst{\\shptxt inbox\\par}}}");
    // The \shprslt copy of the same text is not shown a second time.
    QTest::newRow("text box and its stand-in")
        << QByteArray("{\\rtf1 x{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn fFilled}{\\sv 0}}{\\shptxt \\pard "
                      "in\\par box}}"
                      "{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext in\\par box}}}}y\\par}")
        << "x\nin\nbox\ny\n"
        << QByteArray(
               "{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn fFilled}{\\sv 0}}{\\shptxt \\pard in\\par box}}"
               "{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext in\\par box}}}}");
    QTest::newRow("drawing object text box")
        << QByteArray("{\\rtf1 a{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext \\pard inbox\\par}}b\\par}")
        << "a\ninbox\nb\n"
        << QByteArray("{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext \\pard inbox\\par}}");
    // The box's paragraph, then the empty one that the body's own \par ends.
    QTest::newRow("text box alone") << QByteArray("{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt nur\\par}}}\\par}")
                                    << "nur\n\n"
                                    << QByteArray("{\\shp{\\*\\shpinst{\\shptxt nur\\par}}}");
    // What other readers show of an object that they cannot show is shown and found.
    QTest::newRow("object with result text")
        << QByteArray("{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102}{\\result Ergebnis\\par zwei}}b\\par}")
        << "aErgebnis\nzweib\n"
        << QByteArray("{\\object\\objemb{\\*\\objdata 0102}{\\result Ergebnis\\par zwei}}");
    // A kept group is read in the font around it, also once written back.
    QTest::newRow("object in a font of another code page")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}\\f0 a{\\f1 "
                      "{\\object{\\*\\objdata 01}{\\result \\'f8}}}b\\par}")
        << QString::fromUtf8("a\u0159b\n") << QByteArray("{\\object{\\*\\objdata 01}{\\result \\'f8}}");
    // An object result inside a text box shows as text within the box's paragraph.
    QTest::newRow("object result in a text box")
        << QByteArray("{\\rtf1 x{\\shp{\\*\\shpinst{\\shptxt a{\\object{\\result R}}b\\par}}}y\\par}")
        << "x\naRb\ny\n"
        << QByteArray("{\\shp{\\*\\shpinst{\\shptxt a{\\object{\\result R}}b\\par}}}");
    // Letters in the symbol font show as the Greek letters given here.
    QTest::newRow("text box in the symbol font")
        << fixture(QStringLiteral("fuzz/text-box-in-symbol-font.rtf"))
        << QString::fromUtf8("Vor \n\u03B1\u03B2\u03B3\nNach\n")
        << QByteArray("{\\shp{\\*\\shpinst{\\shptxt abg\\par}}}");
    // A picture form that Qt cannot decode is still written back byte for byte.
    QTest::newRow("picture Qt cannot read")
        << QByteArray("{\\rtf1 a{\\pict\\emfblip\\picwgoal300\\pichgoal300 0102}b\\par}") << "ab\n"
        << QByteArray("{\\pict\\emfblip\\picwgoal300\\pichgoal300 0102}");
    // A PNG that breaks off after its signature is kept in the same way.
    QTest::newRow("broken png") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000}b\\par}")
                                << "ab\n"
                                << QByteArray("{\\pict\\pngblip 89504e470d0a1a0a0000}");
    const QByteArray wmf = fixture(QStringLiteral("picture-wmf.rtf"));
    const qsizetype wmfAt = wmf.indexOf("{\\pict");
    // The expected text is plainText's own; what counts here is that the picture group comes back
    // whole.
    QTest::newRow("metafile") << wmf << Rtf::plainText(wmf)
                              << wmf.mid(wmfAt, wmf.indexOf('}', wmfAt) + 1 - wmfAt);
}

void RtfTest::keptGroups()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QByteArray, group);
    QCOMPARE(Rtf::plainText(rtf), text);
    QTextDocument document;
    Rtf::read(rtf, &document);
    QCOMPARE(documentText(document), text);
    const QByteArray written = Rtf::write(&document);
    QVERIFY2(written.contains(group), written.constData());
    // Exactly once: a kept group is neither lost nor written twice.
    QCOMPARE(written.count(group), 1);
    QTextDocument again;
    Rtf::read(written, &again);
    QCOMPARE(documentText(again), text);
    // A second write gives the same bytes, so saving a body again does not keep changing it.
    QCOMPARE(Rtf::write(&again), written);
}

// Once the text of a box is edited, the box is written as the paragraphs the user sees.
void RtfTest::editedTextBox()
{
    QTextDocument document;
    // The same box as in keptGroups, which unedited would be written back as a kept group.
    Rtf::read("{\\rtf1\\ansi x{\\shp{\\*\\shpinst{\\shptxt inbox\\par}}} y\\par}", &document);
    QTextCursor cursor = document.find(QStringLiteral("inbox"));
    QVERIFY(!cursor.isNull());
    cursor.movePosition(QTextCursor::EndOfBlock);
    // An "!" at the end of the box's paragraph edits its text.
    cursor.insertText(QStringLiteral("!"));
    const QByteArray written = Rtf::write(&document);
    QVERIFY2(!written.contains("\\shp"), written.constData());
    QCOMPARE(Rtf::plainText(written), QStringLiteral("x\ninbox!\n y\n"));
}

// An object whose result text was edited is written as the text shown; unedited, as it came.
void RtfTest::editedObjectResult()
{
    const QByteArray rtf("{\\rtf1 a{\\object{\\*\\objdata 01}{\\result Erg}}b\\par}");
    QTextDocument document;
    Rtf::read(rtf, &document);
    // ObjectProperty 1 marks text read from an object's result; while that text is unedited, write
    // puts back the whole object group.
    QCOMPARE(document.find(QStringLiteral("Erg")).charFormat().intProperty(Rtf::ObjectProperty), 1);
    QVERIFY(Rtf::write(&document).contains("{\\object{\\*\\objdata 01}{\\result Erg}}"));
    QTextCursor cursor = document.find(QStringLiteral("Erg"));
    // The cursor stays at the end of "Erg", so the "!" follows it.
    cursor.clearSelection();
    cursor.insertText(QStringLiteral("!"));
    const QByteArray written = Rtf::write(&document);
    QVERIFY2(!written.contains("\\object"), written.constData());
    QCOMPARE(Rtf::plainText(written), QStringLiteral("aErg!b\n"));
}

void RtfTest::removedObject()
{
    QTextDocument document;
    Rtf::read(fixture(QStringLiteral("object.rtf")), &document);
    QVERIFY(Rtf::write(&document).contains("{\\object"));
    // The object shows as one U+FFFC; find selects it, so removing the selection deletes the
    // object and its picture.
    QTextCursor cursor = document.find(QString(QChar::ObjectReplacementCharacter));
    QVERIFY(!cursor.isNull());
    cursor.removeSelectedText();
    const QByteArray written = Rtf::write(&document);
    QVERIFY(!written.contains("\\object"));
    QVERIFY(!written.contains("\\pict"));
    // The two spaces around the object remain.
    QCOMPARE(Rtf::plainText(written), QStringLiteral("Objekt:  Ende\n"));
}

// The cells of every row of a table, "|" between cells, "/" between a cell's paragraphs.
QStringList tableRows(const QTextTable *table)
{
    QStringList rows;
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            QStringList paragraphs;
            // Walks from the cell's first block to its last; the break keeps the walk from running
            // on into the next cell.
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                paragraphs << b.text();
                if (b == cell.lastCursorPosition().block())
                    break;
            }
            cells << paragraphs.join(u'/');
        }
        rows << cells.join(u'|');
    }
    return rows;
}

QList<QTextTable *> tablesOf(const QTextDocument &document)
{
    QList<QTextTable *> tables;
    // Only direct children of the root frame; a table inside a cell is not collected.
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables << table;
    }
    return tables;
}

void RtfTest::tables()
{
    // Rows one and two share the cell edges 1500 and 4500; row three has a single edge at 3000.
    const QByteArray rtf
        = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 vor\\par\\trowd\\trgaph108\\cellx1500\\cellx4500"
          "\\pard\\intbl a\\par b\\cell c\\cell\\row"
          "\\trowd\\cellx1500\\cellx4500\\intbl d\\cell e\\cell\\row"
          "\\trowd\\cellx3000\\intbl ganz\\cell\\row\\pard nach\\par}";
    QTextDocument document;
    Rtf::read(rtf, &document);
    const QList<QTextTable *> tables = tablesOf(document);
    QCOMPARE(tables.size(), 2); // a row of other cells begins a table of its own
    QCOMPARE(tableRows(tables.at(0)), QStringList({ "a/b|c", "d|e" }));
    QCOMPARE(tableRows(tables.at(1)), QStringList({ "ganz" }));
    const QVector<QTextLength> widths = tables.at(0)->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    // \cellx gives each cell's right edge in twips: 1500/15 = 100 pixels, and (4500 - 1500)/15 =
    // 200 pixels.
    QCOMPARE(widths.at(0).rawValue(), 100.0);
    QCOMPARE(widths.at(1).rawValue(), 200.0);
    QCOMPARE(documentText(document), Rtf::plainText(rtf));
    // Each cell's paragraphs become lines; the empty line is the paragraph between the two tables.
    QCOMPARE(Rtf::plainText(rtf), QStringLiteral("vor\na\nb\nc\nd\ne\n\nganz\nnach\n"));

    // Written as rows and cells, read back the same.
    const QByteArray written = Rtf::write(&document);
    // \trgaph108 and both edges come back in the written row definition.
    QVERIFY2(written.contains("\\trowd\\trgaph108\\cellx1500\\cellx4500\r\n"), written.constData());
    QVERIFY2(written.contains("\\intbl a\\par\r\nb\\cell c\\cell\\row\r\n"), written.constData());
    QTextDocument again;
    Rtf::read(written, &again);
    QCOMPARE(tablesOf(again).size(), 2);
    QCOMPARE(tableRows(tablesOf(again).at(0)), tableRows(tables.at(0)));
    QCOMPARE(contentSummary(again), contentSummary(document));
    // Reading and writing again gives the same bytes.
    QCOMPARE(Rtf::write(&again), written);
}

// A table made in the editor (pasted) is written as rows and cells too.
void RtfTest::tableWrittenAsRows()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Liste:"));
    // Two rows of three cells after "Liste:"; the merge makes cells 1 and 2 of row 1 one cell.
    QTextTable *table = cursor.insertTable(2, 3);
    table->mergeCells(1, 1, 1, 2);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            // cellAt(1, 2) returns the merged cell, whose column is 1, so it is skipped and gets
            // no second text.
            if (table->cellAt(r, c).column() == c)
                table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("%1%2").arg(r).arg(c));
        }
    }
    const QByteArray written = Rtf::write(&document);
    QCOMPARE(written.count("\\row"), 2);
    // "\cell" also matches "\cellx"; the difference counts cell ends only, 2 rows of 3 = 6, so the
    // merged cell still takes two places.
    QCOMPARE(written.count("\\cell") - written.count("\\cellx"), 6);
    QTextDocument back;
    Rtf::read(written, &back);
    QCOMPARE(tablesOf(back).size(), 1);
    // The merged cell's second place reads back as an empty cell after "11".
    QCOMPARE(tableRows(tablesOf(back).first()), QStringList({ "00|01|02", "10|11|" }));
    // The text before the table stays in its own first paragraph.
    QCOMPARE(back.begin().text(), QStringLiteral("Liste:"));
}

void RtfTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Every file of the rtf folder, plain.txt included, and every .rtf file of the corpus.
    const QStringList fixtures = QDir(QStringLiteral(MERKOS_TEST_DATA "/rtf")).entryList(QDir::Files);
    for (const QString &name : fixtures)
        QTest::newRow(qPrintable(name)) << fixture(name);
    const QStringList corpus = QDir(corpusDir()).entryList({ QStringLiteral("*.rtf") }, QDir::Files);
    for (const QString &name : corpus)
        QTest::newRow(qPrintable(QStringLiteral("corpus ") + name)) << readBytes(corpusDir() + u'/' + name);
}

void RtfTest::roundTrip()
{
    QFETCH(QByteArray, rtf);
    QTextDocument first;
    Rtf::read(rtf, &first);
    const QByteArray written = Rtf::write(&first);
    QTextDocument second;
    Rtf::read(written, &second);
    // The second read must show the same text as the first.
    QCOMPARE(documentText(second), documentText(first));
    // Text that came without formats gets the document's font when written.
    if (rtf.trimmed().startsWith("{\\rtf"))
        QCOMPARE(contentSummary(second), contentSummary(first));
    // The second write equals the first: after one round trip, writing is stable.
    QCOMPARE(Rtf::write(&second), written);
}

void RtfTest::corpus_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<int>("pictures");
    QTest::newRow("feature sample")
        << "feature-sample.rtf"
        << QString::fromUtf8("Gr\u00FC\u00DFe \u201EZitat\u201C \u20AC5 \u010D\u0161 \U0001F600 Ende\n"
                             "Zeile eins\nZeile zwei\nrechts\nPunkt eins\n")
        << 1;
    QTest::newRow("feature sample end") << "feature-sample.rtf"
                                        << "Tab\tnach Tab {geschweift} Backslash \\ Ende\n"
                                        << 1;
    // A phrase may end inside a paragraph; it only has to occur in the text.
    QTest::newRow("simple5") << "rtfjs-simple5.rtf"
                             << "This is a simple five paragraph document.\nThis is the" << 0;
    QTest::newRow("hyperlink") << "rtfjs-hyperlink.rtf"
                               << "a hyperlink to this project.\nAnd an unsafe link link" << 0;
    QTest::newRow("surrogates")
        << "rtfjs-pile-of-poo.rtf"
        << QString::fromUtf8("I\u00F1t\u00EBrn\u00E2ti\u00F4n\u00E0liz\u00E6ti\u00F8n\u2603\U0001F4A9\n")
        << 0;
    // pictures counts the image characters of the read document, three here.
    QTest::newRow("metafile pictures") << "rtfjs-simplepict.rtf"
                                       << "Then a GIF: (which is really a WMF image)" << 3;
    QTest::newRow("lists") << "rtfpipe-List.rtf"
                           << "Paragraph\nBullet\nBullet 2\nParagraph 2\nList 1\nList 2\n"
                           << 0;
    QTest::newRow("Word") << "word-style-sample.rtf"
                          << QString::fromUtf8(
                                 "Notiz aus Word\nEin Absatz mit kursiv, unterstrichen und rot. "
                                 "\u201EGr\u00FC\u00DFe\u201C an \u010C\u0161 und \u0416 \u2013 "
                                 "Ende mit\nUmbruch\tTab.\nErster Punkt\nZweiter Punkt\n"
                                 "Nummer eins\nSiehe die Seite.\n")
                          << 0;
    QTest::newRow("pandoc") << "pandoc-style-sample.rtf"
                            << QString::fromUtf8("\u00DCbersicht\nEin Absatz mit kursiv, fett, durch und "
                                                 "\u201EZitat\u201C. Weiter\u2026\n\u2022\tErster Punkt\n")
                            << 0;
    QTest::newRow("pandoc end") << "pandoc-style-sample.rtf"
                                << QString::fromUtf8("Ein Verweis und Schluss.\nEingezogenes Zitat mit Emoji "
                                                     "\U0001F600.\nZeile eins\nZeile zwei\n")
                                << 0;
    QTest::newRow("czech") << "tika-czech-excerpt.rtf"
                           << QString::fromUtf8("p\u0159.\u2009n.\u2009l. \u017Eidovsk\u00E9\n") << 0;
}

void RtfTest::corpus()
{
    QFETCH(QString, file);
    QFETCH(QString, phrase);
    QFETCH(int, pictures);
    const QByteArray rtf = readBytes(corpusDir() + u'/' + file);
    QVERIFY2(!rtf.isEmpty(), qPrintable(file));
    const QString text = Rtf::plainText(rtf);
    QVERIFY2(text.contains(phrase), qPrintable(text));
    QTextDocument document;
    Rtf::read(rtf, &document);
    // Both readers must agree on real files too.
    QCOMPARE(documentText(document), text);
    QCOMPARE(images(document).size(), pictures);
}

// LibreOffice's text conversion as an independent reader. It shows hidden text, which is
// taken out of its copy of the file, and writes list markers as text ("•", "1."), which are
// taken out of both texts along with any written by hand.
void RtfTest::againstLibreOffice()
{
    // Skipped where soffice is not found on the PATH.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");
    // Reduces a text to its words, without byte order marks or list markers, so paragraph and
    // spacing differences do not count.
    const auto words = [](QString text) {
        text.remove(QChar(0xFEFF));
        // Removes "•", "·" or a number and "." at the start of any line, with the whitespace after
        // it.
        text.remove(QRegularExpression(
            QStringLiteral("^\\s*([•·]|\\d+\\.)\\s"), QRegularExpression::MultilineOption));
        return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    };
    QTemporaryDir out;
    const QStringList files = QDir(corpusDir()).entryList({ QStringLiteral("*.rtf") }, QDir::Files);
    // Converts to UTF-8 text into out; every file follows as one more argument.
    QStringList arguments = { QStringLiteral("--headless"), QStringLiteral("--convert-to"),
        QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), out.path() };
    for (const QString &name : files) {
        // The copies keep the corpus names, so each ".txt" output matches its file by base name.
        QFile copy(out.filePath(name));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(withoutHiddenText(readBytes(corpusDir() + u'/' + name)));
        arguments << copy.fileName();
    }
    QProcess p;
    p.start(soffice, arguments); // one start for all files: each start takes seconds
    // Up to five minutes for all files together.
    QVERIFY(p.waitForFinished(300000));
    for (const QString &name : files) {
        // Each output is named after the input's base name with ".txt".
        const QByteArray theirs = readBytes(out.filePath(QFileInfo(name).completeBaseName() + ".txt"));
        QVERIFY2(!theirs.isEmpty(), qPrintable(name));
        const QStringList ours = words(Rtf::plainText(readBytes(corpusDir() + u'/' + name)));
        if (ours != words(QString::fromUtf8(theirs)))
            qWarning("%s reads differently", qPrintable(name));
        QCOMPARE(ours, words(QString::fromUtf8(theirs)));
    }
}

void RtfTest::writerHeaderAndLines()
{
    QTextDocument document;
    // Arial at 10 points is written as \fs20, the size in half points.
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    document.setPlainText(QStringLiteral("Erste\nZweite"));
    const QByteArray rtf = Rtf::write(&document);
    // The header, the font table with the document font as \f0, and one \par for each of the two
    // lines, every line ending in CRLF.
    QVERIFY2(rtf.startsWith(
                 "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
                 "\\viewkind4\\uc1\\pard\\f0\\fs20 Erste\\par\r\nZweite\\par\r\n}"),
        rtf.constData());
    // Every "\n" of the output belongs to a CRLF pair.
    QCOMPARE(rtf.count('\n'), rtf.count("\r\n"));
}

void RtfTest::writerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // Braces and backslash are escaped with a backslash.
    QTest::newRow("braces and backslash") << "a{b}c\\" << QByteArray("a\\{b\\}c\\\\\\par");
    // Characters of Windows-1252 are written as \' with their byte in hex.
    QTest::newRow("Windows-1252") << QString::fromUtf8("Grüße €") << QByteArray("Gr\\'fc\\'dfe \\'80\\par");
    QTest::newRow("outside 1252") << QString::fromUtf8("Ωx") << QByteArray("\\u937?x\\par");
    // U+1F4A9 is the surrogate pair D83D DCA9; as signed 16-bit numbers 55357 - 65536 = -10179 and
    // 56489 - 65536 = -9047.
    QTest::newRow("surrogate pair") << QString::fromUtf8("\U0001F4A9")
                                    << QByteArray("\\u-10179?\\u-9047?\\par");
    // A tab is "\tab" plus the space that ends the word.
    QTest::newRow("tab") << "a\tb" << QByteArray("a\\tab b\\par");
    QTest::newRow("soft line break") << QString::fromUtf8("a\u2028b") << QByteArray("a\\line b\\par");
}

void RtfTest::writerText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    const QByteArray rtf = Rtf::write(&document);
    QVERIFY2(rtf.contains(expected), rtf.constData());
    // plainText gives the line separator as "\n" and ends the paragraph with one more.
    QCOMPARE(Rtf::plainText(rtf), QString(text).replace(QChar::LineSeparator, u'\n') + u'\n');
}

void RtfTest::writerBullets()
{
    QTextDocument document;
    QTextCursor c(&document);
    c.insertText(QStringLiteral("Eins"));
    c.createList(QTextListFormat::ListDisc);
    c.insertBlock();
    c.insertText(QStringLiteral("Zwei"));
    const QByteArray rtf = Rtf::write(&document);
    // The bullet's font joins the font table as \f1 with charset 2.
    QVERIFY2(rtf.contains("{\\f1\\fnil\\fcharset2 Symbol;}"), rtf.constData());
    // The first item: \pntext holds the bullet and a tab for readers that show only text, \pn says
    // how the bullet is made, then come the indents.
    QVERIFY2(rtf.contains("\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
                          "\\fi-200\\li400"),
        rtf.constData());
    // The second item repeats only the \pntext before its text.
    QVERIFY2(rtf.contains("\\par\r\n{\\pntext\\f1\\'B7\\tab}Zwei\\par\r\n"), rtf.constData());

    QTextDocument back;
    Rtf::read(rtf, &back);
    QVERIFY(back.begin().textList());
    // Both items read back into one list of disc style.
    QCOMPARE(back.begin().textList(), back.begin().next().textList());
    QCOMPARE(back.begin().textList()->format().style(), QTextListFormat::ListDisc);
}

void RtfTest::writerLinkAndFormats()
{
    QTextDocument document;
    QTextCursor c(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("vor "));
    c.insertText(QStringLiteral("fett"), bold);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com/?a=\"b\""));
    // Blue becomes entry 1 of the colour table, after the empty entry 0 for the automatic colour.
    link.setForeground(QColor(0, 0, 255));
    c.insertText(QStringLiteral(" Seite"), link);
    c.insertText(QStringLiteral(" nach"), QTextCharFormat());
    const QByteArray rtf = Rtf::write(&document);
    QVERIFY2(rtf.contains("{\\colortbl ;\\red0\\green0\\blue255;}\r\n"), rtf.constData());
    // Formatting inside the field result ends with its group; outside it is changed again.
    QVERIFY2(rtf.contains("vor \\b fett{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/?a=%22b%22\" }}"
                          "{\\fldrslt{\\cf1\\b0  Seite}}}\\b0  nach\\par\r\n"),
        rtf.constData());
    QTextDocument back;
    Rtf::read(rtf, &back);
    // The quotes of the target were written as %22, and the link reads back as written.
    QCOMPARE(formatAt(back, QStringLiteral("Seite")).anchorHref(),
        QStringLiteral("https://example.com/?a=%22b%22"));
    // Text after the field carries no link.
    QCOMPARE(formatAt(back, QStringLiteral("nach")).anchorHref(), QString());
}

// Font names outside Windows-1252: written as "\\uN?", read back the same; bytes of a name
// are in the code page of its charset.
void RtfTest::fontNames()
{
    // Two family names with characters outside Windows-1252.
    const QStringList families = { QString::fromUtf8("\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"),
        QString::fromUtf8("\u010Ce\u0161tina Sans") };
    QTextDocument document;
    QTextCursor c(&document);
    for (const QString &family : families) {
        QTextCharFormat f;
        f.setFontFamilies({ family });
        c.insertText(family, f);
    }
    QTextDocument back;
    Rtf::read(Rtf::write(&document), &back);
    // Each family comes back on the text written in it.
    for (const QString &family : families)
        QCOMPARE(formatAt(back, family).fontFamilies().toStringList().value(0), family);

    // \'8a is read in the code page of \fcharset238, giving Š; "b" in the Symbol font, charset 2,
    // is read as β.
    Rtf::read(
        "{\\rtf1{\\fonttbl{\\f0\\fcharset238 Arial \\'8aK;}{\\f1\\fcharset2 Symbol;}}\\f0 a{\\f1 b}}", &back);
    QCOMPARE(formatAt(back, QStringLiteral("a")).fontFamilies().toStringList().value(0),
        QString::fromUtf8("Arial \u0160K"));
    QCOMPARE(back.find(QString::fromUtf8("\u03B2")).charFormat().fontFamilies().toStringList().value(0),
        QStringLiteral("Symbol"));
}

void RtfTest::hostileInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected"); // null: anything goes, as long as nothing breaks
    // 200000 nested groups: the text inside lies deeper than the reader goes and is dropped, while
    // the text on both sides stays.
    QTest::newRow("deep nesting") << "{\\rtf1 a" + QByteArray(200000, '{') + "b" + QByteArray(200000, '}')
            + "c}"
                                  << "ac\n";
    // Groups opened and never closed end with the input.
    QTest::newRow("endless open groups") << "{\\rtf1 a" + QByteArray(100000, '{') << "a\n";
    // A \bin length far beyond the input must not break the read.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a{\\bin999999999999 xyz}b}") << QString();
    // A negative \bin takes no bytes, so "b" stays text.
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab\n";
    QTest::newRow("u without number") << QByteArray("{\\rtf1 a\\u b\\u-99999999999c}") << QString();
    // Bodies that end inside an escape, after \* or after a lone backslash still give the text
    // before.
    QTest::newRow("escape at end") << QByteArray("{\\rtf1 a\\'") << "a\n";
    QTest::newRow("star at end") << QByteArray("{\\rtf1 a{\\*") << "a\n";
    QTest::newRow("backslash at end") << QByteArray("{\\rtf1 a\\") << "a\n";
    // A 100000-letter control word and its space vanish; "b" stays.
    QTest::newRow("long word") << "{\\rtf1 a\\" + QByteArray(100000, 'x') + " b}"
                               << "ab\n";
    QTest::newRow("long number") << "{\\rtf1 \\fs" + QByteArray(5000, '9')
            + " a\\fi-99999999999 b\\uc99999999 c}"
                                 << QString();
    // Surrogates without their partner become U+FFFD; the "?" after each is skipped as fallback.
    QTest::newRow("lone surrogates") << QByteArray("{\\rtf1 \\u-10179?a\\u-8704?b}")
                                     << QString::fromUtf8("\uFFFDa\uFFFDb\n");
    // A bitmap claiming 100000 x 100000 pixels must leave the text around it intact.
    QTest::newRow("giant wbitmap") << QByteArray(
        "{\\rtf1 a{\\pict\\wbitmap0\\picw100000\\pich100000\\wbmbitspixel24 00ff}b}")
                                   << "ab\n";
    QTest::newRow("giant dib header")
        << QByteArray("{\\rtf1 a{\\pict\\dibitmap0 28000000ffffff7fffffff7f010018000000000000000000}b}")
        << "ab\n";
    QTest::newRow("broken png") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000}b}") << "ab\n";
    QTest::newRow("wmf loops") << QByteArray(
        "{\\rtf1 a{\\pict\\wmetafile8 010009000003ffffffff0000ffffffff0000"
        "0000000000000000000000000000}b}")
                               << "ab\n";
    // Only a cut-off font table, with an unknown charset and a negative font number: no text at
    // all.
    QTest::newRow("font table only") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset999 X;}{\\f-5 Y") << "";
    // The length 14 keeps the NUL bytes at which the string literal would otherwise end.
    QTest::newRow("NUL bytes") << QByteArray("{\\rtf1 a\0b}\0\0", 14) << "ab\n";
    // A byte order mark and a space before "{\rtf1" still read as RTF.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF {\\rtf1 a}") << "a\n";
    // Seven bytes, with a NUL and 0xff before a cut-off header.
    QTest::newRow("binary junk") << QByteArray("\x00\xff{\\rtf", 7) << QString();
    // 20000 table rows of one cell each.
    QTest::newRow("long table") << "{\\rtf1 "
            + QByteArray("\\trowd\\cellx100\\intbl a\\cell\\row").repeated(20000)
            + "}" << QString();
    // Cell and row ends without \trowd, and rows with no cells.
    QTest::newRow("cells without rows")
        << QByteArray("{\\rtf1 \\intbl a\\cell b\\par c\\row\\row\\cell}") << QString();
    // \comment words inside objects, a text box and an empty shape.
    QTest::newRow("kept group skipped from inside")
        << QByteArray("{\\rtf1 a{\\object\\comment x{\\result{\\pict\\pngblip "
                      "00}}}{\\shp{\\*\\shpinst{\\shptxt b\\par c}\\comment}}"
                      "{\\shp\\comment}{\\object{\\result\\pict\\*\\x}}d\\par}")
        << QString();
    // Kept groups cut off: the text box's paragraphs still show.
    QTest::newRow("object cut off") << QByteArray("{\\rtf1 a{\\object{\\result{\\pict\\pngblip 89") << "a\n";
    QTest::newRow("text box cut off")
        << QByteArray("{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt b\\par c") << "a\nb\nc\n";
    // Inputs the fuzzer found: text or written bytes that changed in a round trip.
    const QStringList crashes = QDir(QStringLiteral(MERKOS_TEST_DATA "/rtf/fuzz")).entryList(QDir::Files);
    // Every file of the fuzz folder becomes a row of its own.
    for (const QString &name : crashes)
        QTest::newRow(qPrintable(QStringLiteral("fuzz ") + name))
            << fixture(QStringLiteral("fuzz/") + name) << QString();
}

void RtfTest::hostileInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    const QString text = Rtf::plainText(rtf);
    if (!expected.isNull())
        QCOMPARE(text, expected);
    QTextDocument document;
    Rtf::read(rtf, &document);
    // For any input the document shows plainText's text, and a write, read and write cycle changes
    // neither that text nor the bytes.
    QCOMPARE(documentText(document), text);
    const QByteArray written = Rtf::write(&document);
    QTextDocument again;
    Rtf::read(written, &again);
    QCOMPARE(documentText(again), text);
    QCOMPARE(Rtf::write(&again), written);
}

void RtfTest::cutOffInput()
{
    const QByteArray whole = readBytes(corpusDir() + QStringLiteral("/feature-sample.rtf"));
    QVERIFY(!whole.isEmpty());
    // Every prefix, from empty to whole, must read without breaking and agree with plainText.
    for (qsizetype n = 0; n <= whole.size(); ++n) {
        const QByteArray part = whole.left(n);
        const QString text = Rtf::plainText(part);
        QTextDocument document;
        Rtf::read(part, &document);
        QCOMPARE(documentText(document), text);
        // Once the "\line" after "Zeile eins" is in the prefix, that text shows although its
        // paragraph is unfinished.
        if (part.contains("Zeile eins\\line"))
            QVERIFY2(text.contains(QLatin1String("Zeile eins")), qPrintable(text));
    }
}

void RtfTest::plainInputTakesDocumentFont()
{
    QTextDocument document;
    Rtf::read(fixture(QStringLiteral("plain.txt")), &document);
    // Text from plain input carries no size of its own, so the document's font decides.
    QVERIFY(!formatAt(document, QStringLiteral("Zweite")).hasProperty(QTextFormat::FontPointSize));
}

void RtfTest::limits()
{
    // Whatever a limit drops, the reader says so: such a body must never be written back.
    Rtf::Limits limits;
    QTextDocument flagged;
    // With default limits the picture fixture is not flagged.
    QVERIFY(!Rtf::read(fixture(QStringLiteral("picture-png.rtf")), &flagged).exceededLimits);
    // At depth 2, "{\rtf1" is depth 1, "{b" depth 2 and "{c" depth 3, which is dropped: "abde".
    limits.maxGroupDepth = 2;
    QCOMPARE(Rtf::plainText("{\\rtf1 a{b{c}d}e}", limits), QStringLiteral("abde\n"));
    QVERIFY(Rtf::read("{\\rtf1 a{b{c}d}e}", &flagged, limits).exceededLimits);
    // Reaching the limit is not exceeding it.
    QVERIFY(!Rtf::read("{\\rtf1 a{b}e}", &flagged, limits).exceededLimits);
    limits = Rtf::Limits();
    // A picture of more pixels than may be shown is shown smaller; its bytes stay as they are.
    limits.maxPicturePixels = 1;
    QTextDocument document;
    const QByteArray png = fixture(QStringLiteral("picture-png.rtf"));
    QVERIFY(!Rtf::read(png, &document, limits).exceededLimits);
    QCOMPARE(images(document).size(), 1);
    QCOMPARE(document.resource(QTextDocument::ImageResource, QUrl(images(document).first().name()))
                 .value<QImage>()
                 .size(),
        QSize(1, 1));
    // The written body equals that of an unlimited read.
    QCOMPARE(Rtf::write(&document), [&] {
        QTextDocument unlimited;
        Rtf::read(png, &unlimited);
        return Rtf::write(&unlimited);
    }());
    limits = Rtf::Limits();
    // The picture's bytes exceed 16, so it is dropped and the read flagged; the text around it
    // stays.
    limits.maxPictureBytes = 16;
    QVERIFY(Rtf::read(png, &document, limits).exceededLimits);
    QCOMPARE(images(document).size(), 0);
    QCOMPARE(documentText(document), QStringLiteral("Vor  nach\n"));
    // Pictures together stay within their budget, whatever each one claims.
    // The third is shown as a placeholder and written back as it came.
    const QByteArray dib = fixture(QStringLiteral("picture-dib.rtf"));
    // Cuts the first {\pict ...} group out of the dib fixture, through the first "}" after its
    // start.
    const QByteArray pict = dib.mid(
        dib.indexOf("{\\pict"), dib.indexOf("}", dib.indexOf("{\\pict") + 6) - dib.indexOf("{\\pict") + 1);
    limits = Rtf::Limits();
    // Two pictures of 2 x 2 use 8 of the 9 pixels, so the third does not fit.
    limits.maxTotalPixels = 9; // two pictures of 2 × 2
    QTextDocument several;
    QVERIFY(!Rtf::read("{\\rtf1 " + pict + pict + pict + "}", &several, limits).exceededLimits);
    QCOMPARE(images(several).size(), 3);
    const QImage third
        = several.resource(QTextDocument::ImageResource, QUrl(images(several).at(2).name())).value<QImage>();
    // The third is shown as something other than its own 2x2 image, yet the written body holds all
    // three groups.
    QVERIFY(third.size() != QSize(2, 2));
    QCOMPARE(Rtf::write(&several).count(pict), 3);
    limits = Rtf::Limits();
    // \rtf1, \b and \b0 use the 3 control words; \i is the fourth, so reading ends before "d".
    limits.maxControlWords = 3;
    QCOMPARE(Rtf::plainText("{\\rtf1 a\\b b\\b0 c\\i d}", limits), QStringLiteral("abc\n"));
    QVERIFY(Rtf::read("{\\rtf1 a\\b b\\b0 c\\i d}", &flagged, limits).exceededLimits);
    QVERIFY(!Rtf::read("{\\rtf1 a\\b b\\b0 c}", &flagged, limits).exceededLimits);
    // Paragraphs, table cells and runs of one format bound the time a body takes.
    limits = Rtf::Limits();
    // \par and \cell each end a paragraph; the fourth end passes the limit of 3.
    limits.maxParagraphs = 3;
    const QByteArray four = "{\\rtf1 a\\par b\\cell c\\par d\\par}";
    QCOMPARE(Rtf::plainText(four, limits), QStringLiteral("a\nb\nc\nd\n")); // up to the fourth end
    QVERIFY(Rtf::read(four, &flagged, limits).exceededLimits);
    QVERIFY(!Rtf::read("{\\rtf1 a\\par b\\par c\\par}", &flagged, limits).exceededLimits);
    limits = Rtf::Limits();
    // "a" and the bold "b" are two runs; "c" would start a third, so the document keeps "ab".
    limits.maxFormatRuns = 2;
    QVERIFY(Rtf::read("{\\rtf1 a\\b b\\b0 c\\par}", &flagged, limits).exceededLimits);
    QCOMPARE(documentText(flagged), QStringLiteral("ab\n"));
    QVERIFY(!Rtf::read("{\\rtf1 a\\b b\\par}", &flagged, limits).exceededLimits);
    // The editor lays out a paragraph and a table at once: a paragraph keeps only as much text
    // and as many format changes as it can show quickly, a body only so many table cells.
    limits = Rtf::Limits();
    // At 3 characters a paragraph keeps "abc"; the next one counts anew, for RTF and for plain
    // input alike.
    limits.maxParagraphCharacters = 3;
    QVERIFY(Rtf::read("{\\rtf1 abcde\\par fg\\par}", &flagged, limits).exceededLimits);
    QCOMPARE(documentText(flagged), QStringLiteral("abc\nfg\n"));
    QVERIFY(Rtf::read("abcde\r\nfg", &flagged, limits).exceededLimits);
    QCOMPARE(documentText(flagged), QStringLiteral("abc\nfg\n"));
    // Three letters and a line break at the end of the paragraph stay within the limit.
    QVERIFY(!Rtf::read("{\\rtf1 abc\\line\\par fg\\par}", &flagged, limits).exceededLimits);
    limits = Rtf::Limits();
    // Two runs per paragraph: "c" and "d" join the run before them, and the next paragraph counts
    // anew.
    limits.maxParagraphRuns = 2;
    QVERIFY(Rtf::read("{\\rtf1 a\\b b\\b0 c\\i d\\par e\\b f\\par}", &flagged, limits).exceededLimits);
    QCOMPARE(documentText(flagged), QStringLiteral("abcd\nef\n"));
    QVERIFY(!formatAt(flagged, QStringLiteral("d")).fontItalic()); // as the run before
    QVERIFY(formatAt(flagged, QStringLiteral("f")).fontWeight() == QFont::Bold); // a new paragraph
    limits = Rtf::Limits();
    // One row of 2 cells fits; a second row makes 4 cells and is flagged.
    limits.maxTableCells = 2;
    const QByteArray row = "\\trowd\\cellx100\\cellx200\\intbl a\\cell b\\cell\\row ";
    QVERIFY(Rtf::read("{\\rtf1 " + row + row + "}", &flagged, limits).exceededLimits);
    QVERIFY(!Rtf::read("{\\rtf1 " + row + "}", &flagged, limits).exceededLimits);
    limits = Rtf::Limits();
    // "ab" and "cd" fill the 4 characters, paragraph ends not counted, and "e" is dropped.
    limits.maxCharacters = 4;
    QVERIFY(Rtf::read("{\\rtf1 ab\\par cd\\par e\\par}", &flagged, limits).exceededLimits);
    QCOMPARE(documentText(flagged), QStringLiteral("ab\ncd\n"));
    QVERIFY(Rtf::read("ab\ncd\ne", &flagged, limits).exceededLimits);
}

void RtfTest::editorLaysOutALongBodyInSteps()
{
    // An editor's document laid out whole at the end of the read takes seconds for a long body.
    QTextDocument document;
    document.documentLayout(); // as an editor's document has
    // A fixed page size, which the read must leave as it was.
    document.setPageSize(QSizeF(300, 1e6));
    QByteArray rtf = "{\\rtf1\\ansi ";
    // 5000 short paragraphs.
    for (int i = 0; i < 5000; ++i)
        rtf += "Zeile mit etwas Text\\par\r\n";
    QVERIFY(!Rtf::read(rtf + "}", &document).exceededLimits);
    QCOMPARE(document.pageSize(), QSizeF(300, 1e6));
    // Right after the read only the beginning is laid out: the first block has lines, the block
    // before the last has none yet.
    QVERIFY(document.firstBlock().layout()->lineCount() > 0);
    QCOMPARE(document.lastBlock().previous().layout()->lineCount(), 0);
    // QTRY_VERIFY runs the event loop until that block is laid out too, within its default
    // timeout.
    QTRY_VERIFY(document.lastBlock().previous().layout()->lineCount() > 0);
}

// rtfconv: RTF to text and HTML, and HTML back to RTF.
void RtfTest::converterTool()
{
    const QString tool = QStringLiteral(MERKOS_BIN_DIR "/rtfconv");
    if (!QFileInfo::exists(tool))
        QSKIP("rtfconv is not built");
    QTemporaryDir out;
    // Runs rtfconv with a mode, an input and an output inside out; true only for a normal exit
    // with code 0 within a minute.
    const auto run = [&](const char *mode, const QString &input, const QString &output) {
        QProcess p;
        p.start(tool, { QLatin1String(mode), input, out.filePath(output) });
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const QString sample = corpusDir() + QStringLiteral("/feature-sample.rtf");
    const QString text = Rtf::plainText(readBytes(sample));
    QVERIFY(run("--text", sample, QStringLiteral("sample.txt")));
    // The --text output, read as UTF-8, equals plainText of the same file.
    QCOMPARE(QString::fromUtf8(readBytes(out.filePath(QStringLiteral("sample.txt")))), text);

    QVERIFY(run("--html", sample, QStringLiteral("sample.html")));
    const QByteArray html = readBytes(out.filePath(QStringLiteral("sample.html")));
    QVERIFY(html.contains("href=\"https://example.com\""));
    // The HTML goes back to RTF, which must keep the text, the link field, the bullets and the
    // numbering.
    QVERIFY(run("--rtf", out.filePath(QStringLiteral("sample.html")), QStringLiteral("back.rtf")));
    const QByteArray back = readBytes(out.filePath(QStringLiteral("back.rtf")));
    QVERIFY2(back.startsWith("{\\rtf1\\ansi\\ansicpg1252"), back.constData());
    QCOMPARE(Rtf::plainText(back), text);
    QVERIFY(back.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://example.com\" }}"));
    QVERIFY(back.contains("\\pnlvlblt"));
    QVERIFY(back.contains("\\pndec"));

    QProcess bad;
    bad.start(tool, { QStringLiteral("--pdf"), sample });
    QVERIFY(bad.waitForFinished(60000));
    // An unknown mode ends with exit code 2.
    QCOMPARE(bad.exitCode(), 2);
}

// A full application, as the tests use fonts, images and document layout.
QTEST_MAIN(RtfTest)
#include "rtftest.moc"
