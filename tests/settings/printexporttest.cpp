/*
 * Checks printing and export with data-driven Qt tests: the pixel rectangle that pageRectangle
 * derives from a printer page and margins in millimetres, the file name NoteExport proposes for a
 * note title, and which export form a save-dialog filter and a typed file name select. Each _data
 * method fills a table, and the slot of the same name fetches its rows one at a time. The last
 * three tests build a QTextDocument directly and check the bytes from NoteExport::bytes and the
 * file that NoteExport::write leaves behind.
 */
#include "settings/noteexport.h"
#include "settings/printarea.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

// Tests the page rectangle of a printout and the export of a note's text.
class PrintExportTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageRectangle_data();
    void pageRectangle();
    void defaultFileName_data();
    void defaultFileName();
    void exportForm_data();
    void exportForm();
    void displayedLinesAreWrappedLines();
    void paragraphsAndRtf();
    void writeIsAtomic();
};

// Registers std::optional<QRect> with the meta-type system so it can be a QTest column; an empty
// optional is the expected result when no page rectangle fits.
Q_DECLARE_METATYPE(std::optional<QRect>)

void PrintExportTest::pageRectangle_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QRect>("printable"); // on the sheet
    QTest::addColumn<QSize>("paper");
    QTest::addColumn<QVector<int>>("margins"); // left, right, top, bottom in mm
    QTest::addColumn<std::optional<QRect>>("expected");
    // A4 at 600 dpi: 4961 × 7016 pixels.
    const QSize a4(4961, 7016);
    // At 600 dpi one millimetre is 600 / 25.4 ≈ 23.6 pixels, so 20 mm is 472 pixels and two such
    // margins take 944.
    const QRect whole(0, 0, 4961, 7016);
    QTest::newRow("20 mm, no offset: 472 pixels in") << 600 << whole << a4 << QVector<int> { 20, 20, 20, 20 }
                                                   << std::optional<QRect>(QRect(472, 472, 4961 - 944, 7016 - 944));
    // The printable area starts 100 pixels right of and 50 below the paper's corner; margins still
    // count from the paper edge, so the expected origin is 472 − 100 = 372 and 472 − 50 = 422, in
    // the printable area's coordinates.
    const QRect inset(100, 50, 4961 - 200, 7016 - 100);
    QTest::newRow("20 mm, offset: measured from the paper edge")
        << 600 << inset << a4 << QVector<int> { 20, 20, 20, 20 }
        << std::optional<QRect>(QRect(372, 422, 4961 - 944, 7016 - 944));
    // With no margins the result is the printable area itself, 4761 × 6916, placed at its own
    // origin.
    QTest::newRow("0 mm: up to the printable area's edge")
        << 600 << inset << a4 << QVector<int> { 0, 0, 0, 0 } << std::optional<QRect>(QRect(0, 0, 4761, 6916));
    // At 300 dpi, 10 mm ≈ 118.1, 30 mm ≈ 354.3, 5 mm ≈ 59.1 and 100 mm ≈ 1181.1 pixels, and only
    // the whole pixels count.
    QTest::newRow("different sides, 300 dpi") << 300 << QRect(0, 0, 2480, 3508) << QSize(2480, 3508)
                                              << QVector<int> { 10, 30, 5, 100 }
                                              << std::optional<QRect>(QRect(118, 59, 2480 - 118 - 354, 3508 - 59 - 1181));
    // 100 mm is 2362 pixels a side, and the 4961 − 4724 = 237 pixels left over, about 10 mm, still
    // make a usable width.
    QTest::newRow("A4 with 100 mm left and right: 10 mm remain")
        << 600 << whole << a4 << QVector<int> { 100, 100, 20, 20 }
        << std::optional<QRect>(QRect(2362, 472, 4961 - 2 * 2362, 7016 - 944));
    // A5 is only 3496 pixels wide, less than the 4724 the two side margins need, so no rectangle
    // comes back.
    QTest::newRow("A5 with 100 mm left and right: no room") << 600 << QRect(0, 0, 3496, 4961) << QSize(3496, 4961)
                                                            << QVector<int> { 100, 100, 20, 20 } << std::optional<QRect>();
    // The same refusal happens vertically: 3000 pixels of height against 2 × 2362 for the top and
    // bottom margins.
    QTest::newRow("top and bottom overlap") << 600 << whole << QSize(4961, 3000) << QVector<int> { 20, 20, 100, 100 }
                                            << std::optional<QRect>();
    // A resolution of 0 cannot turn millimetres into pixels, so the result is empty.
    QTest::newRow("printer without resolution") << 0 << whole << a4 << QVector<int> { 20, 20, 20, 20 }
                                                << std::optional<QRect>();
}

void PrintExportTest::pageRectangle()
{
    QFETCH(int, dpi);
    QFETCH(QRect, printable);
    QFETCH(QSize, paper);
    QFETCH(QVector<int>, margins);
    QFETCH(std::optional<QRect>, expected);
    // The same resolution is used for both axes.
    const PrinterPage page { dpi, dpi, paper.width(), paper.height(), printable };
    const PrintMargins m { margins[0], margins[1], margins[2], margins[3] };
    // The global scope operator is needed here, because inside this member an unqualified
    // pageRectangle would name the test slot itself.
    QCOMPARE(::pageRectangle(page, m), expected);
}

void PrintExportTest::defaultFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("date") << "Termin: 12/05" << "Termin 1205";
    QTest::newRow("every removed character") << "a\"b*c/d:e<f>g?h\\i|j" << "abcdefghij";
    // Blanks at both ends, umlauts, '#', brackets and dots are kept, so an extension typed into
    // the title stays in the name.
    QTest::newRow("others stay") << "  Übung #1 (neu).rtf " << "  Übung #1 (neu).rtf ";
    // A title made only of removed characters yields an empty name.
    QTest::newRow("nothing left") << "???" << "";
}

void PrintExportTest::defaultFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(NoteExport::defaultFileName(title), name);
}

void PrintExportTest::exportForm_data()
{
    QTest::addColumn<bool>("rtfFilter");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<NoteExport::Form>("form");
    QTest::newRow("RTF") << true << "/x/Notiz.rtf" << NoteExport::Form::Rtf;
    // Under the RTF filter a typed .txt, matched regardless of case, switches to paragraphs; any
    // other extension stays RTF.
    QTest::newRow("RTF filter, .txt typed") << true << "/x/Notiz.TXT" << NoteExport::Form::Paragraphs;
    QTest::newRow("RTF filter, other name") << true << "/x/Notiz.doc" << NoteExport::Form::Rtf;
    // The text filter always gives displayed lines, even for a name ending in .rtf.
    QTest::newRow("text filter") << false << "/x/Notiz.txt" << NoteExport::Form::DisplayedLines;
    QTest::newRow("text filter, .rtf typed") << false << "/x/Notiz.rtf" << NoteExport::Form::DisplayedLines;
}

void PrintExportTest::exportForm()
{
    QFETCH(bool, rtfFilter);
    QFETCH(QString, fileName);
    QFETCH(NoteExport::Form, form);
    QCOMPARE(NoteExport::formFor(rtfFilter, fileName), form);
}

void PrintExportTest::displayedLinesAreWrappedLines()
{
    QTextDocument document;
    // A fixed font and pixel size keep the wrap points at a width of 200 pixels from depending on
    // the system's default font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    document.setDefaultFont(font);
    // Forty words joined by blanks make 40 × 5 − 1 = 199 characters, far wider than 200 pixels.
    const QString longLine = QStringLiteral("wort ").repeated(40).trimmed();
    document.setPlainText(QStringLiteral("kurz\n\n") + longLine + QStringLiteral("\nÄnderung"));
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    // The line separator is a soft break inside the last paragraph, and the export must give it a
    // line of its own; the image inserted after it must not appear as U+FFFC.
    cursor.insertText(QString(QChar::LineSeparator) + QStringLiteral("weich"));
    QTextImageFormat image;
    image.setName(QStringLiteral("bild"));
    cursor.insertImage(image);

    // The exported lines follow this layout width, so the long paragraph comes out as several
    // lines.
    document.setTextWidth(200);
    const QString text = QString::fromUtf8(NoteExport::bytes(document, NoteExport::Form::DisplayedLines));
    // Every line ends in CR LF, the last one included, so splitting leaves one empty string at the
    // end, which is removed next.
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    QCOMPARE(lines.value(0), QStringLiteral("kurz"));
    QCOMPARE(lines.value(1), QString());
    // kurz, the empty line, Änderung and weich make four lines, so more than six means the long
    // paragraph broke into at least three.
    QVERIFY2(lines.size() > 6, qPrintable(text));
    // The wrapped paragraph comes back whole when its lines are joined.
    const QStringList wrapped = lines.mid(2, lines.size() - 4);
    // The pieces are joined with nothing between them, so they only match after simplified() if
    // the blank at each break survives at the end of one line or the start of the next.
    QCOMPARE(wrapped.join(QString()).simplified(), longLine);
    for (const QString &line : wrapped)
        QVERIFY2(line.size() < longLine.size() / 2, qPrintable(line));
    QCOMPARE(lines.value(lines.size() - 2), QStringLiteral("Änderung"));
    QCOMPARE(lines.last(), QStringLiteral("weich"));
    QVERIFY(!text.contains(QChar::ObjectReplacementCharacter));
}

void PrintExportTest::paragraphsAndRtf()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("erste Zeile\nzweite Zeile mit ü"));
    document.setTextWidth(20);
    // At 20 pixels every word would wrap, yet the paragraph form writes one line per paragraph,
    // encoded as UTF-8 and ending in CR LF.
    QCOMPARE(NoteExport::bytes(document, NoteExport::Form::Paragraphs),
        QByteArray("erste Zeile\r\nzweite Zeile mit \xc3\xbc\r\n"));
    const QByteArray rtf = NoteExport::bytes(document, NoteExport::Form::Rtf);
    // The RTF form starts with the RTF header and still carries the plain text.
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.contains("zweite Zeile"));
}

void PrintExportTest::writeIsAtomic()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Notiz.txt"));
    // The file already holds other content, which the write must replace rather than extend.
    QVERIFY(TestSupport::writeFile(path, "alter Inhalt"));
    QTextDocument document;
    document.setPlainText(QStringLiteral("neu"));
    // write returns an empty string on success and an error message otherwise.
    QCOMPARE(NoteExport::write(document, NoteExport::Form::Paragraphs, path), QString());
    QCOMPARE(TestSupport::readFile(path), QByteArray("neu\r\n"));

    const QString message
        = NoteExport::write(document, NoteExport::Form::Paragraphs, dir.filePath(QStringLiteral("fehlt/Notiz.txt")));
    QVERIFY(message.startsWith(QStringLiteral("Die Notiz konnte nicht in die Datei ")));
    // After the failure the temporary folder still holds only the first file, so the failed write
    // left nothing behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("Notiz.txt") });
}

// QTEST_MAIN creates the GUI application object that fonts and text layout need.
QTEST_MAIN(PrintExportTest)
#include "printexporttest.moc"
