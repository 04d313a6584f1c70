/*
 * Checks IniImage, the in-memory form of merki.ini. Bytes go in through parse() or load(), lookups
 * and edits act on the parsed lines, and serialize() or flush() turn them back into bytes. The
 * image must keep every content line of any input, even damaged or binary input. Lookups ignore
 * case, and the first section or key of a name wins. Edits stay in place, and files the image
 * cannot read are left untouched. UTF-16 and marked UTF-8 files must be written back in their own
 * encoding, each file test working in its own QTemporaryDir.
 */
#include "store/inimage.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::crlf;

namespace {

// The non-blank lines of a file, whatever its line ends: what a flush must keep.
QList<QByteArray> contentLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    QByteArray normalised = bytes;
    // CR LF is replaced first so each pair becomes one LF: "a\r\nb" gives "a\nb", where replacing
    // the CR alone first would give "a\n\nb".
    normalised.replace("\r\n", "\n").replace('\r', '\n');
    for (const QByteArray &line : normalised.split('\n')) {
        // Blank lines are dropped from the comparison because a write may add or remove them, such
        // as the blank line after each section; a line holding a NUL still counts as content.
        if (!line.trimmed().isEmpty() || line.contains('\0'))
            lines.append(line);
    }
    return lines;
}

// Has a settings section, a note section, a backslash-named font subsection and a dot-named alarm
// subsection, each ended by a blank line. It includes a quoted value with blanks and a date with a
// space, and it must come back byte for byte.
const QByteArray WrittenFile = crlf("[Grundeinstellungen]\n"
                                    "Hotkey=K\n"
                                    "Stschriftname=\"Courier New\"\n"
                                    "Notizen=3\n"
                                    "\n"
                                    "[Notiz1]\n"
                                    "FormVersion=0\n"
                                    "lbNotizTitel_Caption=\" Einkauf \"\n"
                                    "GrNotizTitel_EndColor=clRed\n"
                                    "Erstelldatum=14.03.2011 08:30:00\n"
                                    "\n"
                                    "[Notiz1\\lbNotizTitel_Font]\n"
                                    "Name=Arial\n"
                                    "\n"
                                    "[Notiz1.JvAlarms1_Alarms]\n"
                                    "Item0_Time=40616.5\n"
                                    "Montag=1\n"
                                    "\n");

} // namespace

// Tests the in-memory image of merki.ini: lookups, edits, the byte-exact round trip, bad files.
class IniImageTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenFileRoundTripsByteForByte();
    void badFilesKeepEveryLine_data();
    void badFilesKeepEveryLine();
    void lookupRules();
    void valueAndProfileValue_data();
    void valueAndProfileValue();
    void intValue_data();
    void intValue();
    void editsAppendAndReplaceInPlace();
    void lineBreaksInValuesCannotForgeSections();
    void removeKeyAndSection();
    void loadAndFlush();
    void unreadableFileIsNeverOverwritten();
    void failedFlushStaysDirtyAndRetries();
    void unicodeFilesKeepTheirEncoding_data();
    void unicodeFilesKeepTheirEncoding();
};

void IniImageTest::writtenFileRoundTripsByteForByte()
{
    IniImage image;
    image.parse(WrittenFile);
    // Parsing and serializing with no edit must not touch quotes, blanks, key spelling or the
    // blank lines between sections.
    QCOMPARE(image.serialize(), WrittenFile);

    // The image's own output of edits also survives a second load unchanged.
    image.setValue(QStringLiteral("Notiz1"), QStringLiteral("Sichtbar"), QStringLiteral("0"));
    image.setValue(QStringLiteral("Notiz2"), QStringLiteral("Color"), QStringLiteral("65535"));
    const QByteArray edited = image.serialize();
    IniImage again;
    again.parse(edited);
    // The image's own output is stable: reading and writing it again gives the same bytes.
    QCOMPARE(again.serialize(), edited);
}

void IniImageTest::badFilesKeepEveryLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray garbage;
    // Because the multiplier is odd, every run of 256 consecutive values of i gives each byte
    // value once, so the 4096 bytes hold each of the 256 values 16 times, NUL, CR and LF among
    // them.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    // The section after the garbage must still come back as a line of its own.
    QTest::newRow("binary garbage") << QByteArray("[Notiz1]\r\nx=1\r\n" + garbage + "\r\n[Notiz2]\r\n");
    QTest::newRow("NUL bytes") << QByteArray("[Notiz1]\r\nlbNotizTitel_Caption=a\0b\r\n\0\r\n", 27);
    // A single line of ten megabytes must be kept whole, neither cut nor dropped.
    QTest::newRow("10 MB line") << QByteArray("[Notiz1]\r\nk=" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n");
    // Lines the format cannot read, with no '=', an empty key or an unclosed bracket, are kept as
    // they stand.
    QTest::newRow("lines without =, comments, text before the first section")
        << crlf("vorne\n; Kommentar\n[Notiz1]\nohne Gleichheitszeichen\n;x=1\n=leer\n[kaputt\n");
    // Sections and keys repeated in another case must all survive as lines.
    QTest::newRow("duplicate sections and keys")
        << crlf("[Notiz1]\na=1\na=2\n[notiz1]\na=3\n[Notiz0]\na=4\n[Notiz401]\na=5\n");
    QTest::newRow("LF only") << QByteArray("[Notiz1]\na=1\nb=2\n");
    QTest::newRow("CR only") << QByteArray("[Notiz1]\ra=1\rb=2");
    QTest::newRow("no final line end") << QByteArray("[Notiz1]\r\na=1");
    QTest::newRow("byte order mark after a blank line") << QByteArray("\r\n\xEF\xBB\xBF[x]\r\na=1\r\n");
}

void IniImageTest::badFilesKeepEveryLine()
{
    QFETCH(QByteArray, bytes);
    IniImage image;
    image.parse(bytes);
    const QByteArray written = image.serialize();
    // Only content lines are compared, so line ends and blank lines may change, but no line may be
    // lost, altered or moved.
    QCOMPARE(contentLines(written), contentLines(bytes));
    IniImage again;
    again.parse(written);
    // A second pass over the written bytes must change nothing, so the first write already reached
    // its final form.
    QCOMPARE(again.serialize(), written);
    // The section list is the same too: no line became a section header and no header was lost.
    QCOMPARE(again.sections(), image.sections());
}

void IniImageTest::lookupRules()
{
    IniImage image;
    // The commented header is no section; blanks inside the brackets and around key and value are
    // trimmed; [NOTIZ1] and color=1 repeat a section and a key in another case.
    image.parse(crlf("; [Notiz9]\n[ Notiz1 ]\n  Color  =  255  \n;Sichtbar=0\ncolor=1\n"
                     "[NOTIZ1]\nSichtbar=0\n[Notiz0]\nColor=3\n"));
    QVERIFY(image.hasSection(QStringLiteral("notiz1")));
    QVERIFY(!image.hasSection(QStringLiteral("Notiz9")));
    // Names match in any case, and the first Color line wins over the later color=1: the result is
    // 255, not 1.
    QCOMPARE(image.value(QStringLiteral("notiz1"), QStringLiteral("COLOR")), QStringLiteral("255"));
    // Sichtbar is only in the repeated [NOTIZ1], which lookups pass over, and the first Notiz1
    // holds it only as a comment.
    QVERIFY(!image.hasKey(QStringLiteral("Notiz1"), QStringLiteral("Sichtbar")));
    // A repeated section is listed once, under its first spelling, in file order.
    QCOMPARE(image.sections(), (QStringList { QStringLiteral("Notiz1"), QStringLiteral("Notiz0") }));
    // The repeated key is listed once too, under its first spelling.
    QCOMPARE(image.keys(QStringLiteral("Notiz1")), QStringList { QStringLiteral("Color") });
}

void IniImageTest::valueAndProfileValue_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("profileValue");
    QTest::newRow("double quotes") << QByteArray("\"Courier New\"") << QStringLiteral("\"Courier New\"")
                                   << QStringLiteral("Courier New");
    QTest::newRow("single quotes") << QByteArray("'Arial'") << QStringLiteral("'Arial'")
                                   << QStringLiteral("Arial");
    // Only one enclosing pair is removed, so the inner pair of double quotes stays.
    QTest::newRow("one pair only") << QByteArray("\"\"a\"\"") << QStringLiteral("\"\"a\"\"")
                                   << QStringLiteral("\"a\"");
    // A pair needs the same quote at both ends.
    QTest::newRow("mixed quotes stay")
        << QByteArray("\"a'") << QStringLiteral("\"a'") << QStringLiteral("\"a'");
    // A single quote character is not a pair with itself.
    QTest::newRow("a lone quote stays") << QByteArray("\"") << QStringLiteral("\"") << QStringLiteral("\"");
    // Blanks outside the quotes are trimmed first; those inside survive the removal of the quotes.
    QTest::newRow("blanks inside quotes")
        << QByteArray("  \" a \"  ") << QStringLiteral("\" a \"") << QStringLiteral(" a ");
    QTest::newRow("Windows-1252") << QByteArray("Gr\xfc\xdf\x65 \x80") << QStringLiteral("Grüße €")
                                  << QStringLiteral("Grüße €");
    // A key that is present but empty gives an empty string, not the default x; the default is
    // only for a missing key.
    QTest::newRow("empty") << QByteArray("") << QString() << QString();
}

void IniImageTest::valueAndProfileValue()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, value);
    QFETCH(QString, profileValue);
    IniImage image;
    image.parse("[S]\r\nk=" + stored + "\r\n");
    // value() trims blanks but keeps quotes; profileValue() also drops one matching pair of
    // enclosing quotes.
    QCOMPARE(image.value(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("x")), value);
    QCOMPARE(image.profileValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("x")), profileValue);
    QCOMPARE(image.value(QStringLiteral("S"), QStringLiteral("missing"), QStringLiteral("x")),
        QStringLiteral("x"));
}

void IniImageTest::intValue_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << QByteArray("42") << 42;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    // Each row that is not a whole int gives the default 7: empty, no digits, digits followed by
    // text, or a number beyond the int range.
    QTest::newRow("blank") << QByteArray("") << 7;
    QTest::newRow("text") << QByteArray("abc") << 7;
    QTest::newRow("trailing text") << QByteArray("12abc") << 7;
    QTest::newRow("too large") << QByteArray("99999999999") << 7;
}

void IniImageTest::intValue()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    IniImage image;
    image.parse("[S]\r\nk=" + stored + "\r\n");
    QCOMPARE(image.intValue(QStringLiteral("S"), QStringLiteral("k"), 7), expected);
}

void IniImageTest::editsAppendAndReplaceInPlace()
{
    IniImage image;
    image.parse(crlf("[Notiz1]\nColor=1\n; bleibt\n\n[Notiz2]\nColor=2\n\n"));
    // A key matched in another case is replaced in its own line, keeping the file's spelling
    // Color.
    image.setValue(QStringLiteral("notiz1"), QStringLiteral("COLOR"), QStringLiteral("5"));
    // A new key goes after the section's last non-blank line, here the comment, so the blank line
    // still separates the sections.
    image.setValue(QStringLiteral("Notiz1"), QStringLiteral("Sichtbar"), QStringLiteral("0"));
    // Missing sections are appended at the end in the order they are created, each followed by a
    // blank line.
    image.setInt(QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen"), 2);
    image.setValue(QStringLiteral("Notiz3"), QStringLiteral("Titel"), QStringLiteral("Grüße €"));
    // With no encoding mark in play, the text is stored as the same bytes the Windows-1252 row of
    // the value test reads back as this text.
    QCOMPARE(image.serialize(),
        crlf("[Notiz1]\nColor=5\n; bleibt\nSichtbar=0\n\n[Notiz2]\nColor=2\n\n"
             "[Grundeinstellungen]\nNotizen=2\n\n[Notiz3]\nTitel=Gr\xfc\xdf\x65 \x80\n\n"));
}

void IniImageTest::lineBreaksInValuesCannotForgeSections()
{
    IniImage image;
    // The value holds CR LF, a lone LF and a section header.
    image.setValue(QStringLiteral("Notiz1"), QStringLiteral("lbNotizTitel_Caption"),
        QStringLiteral("a\r\n[Grundeinstellungen]\nHotkey=X"));
    IniImage again;
    again.parse(image.serialize());
    // After writing and reading back, the line breaks in the value must not have started a new
    // section.
    QCOMPARE(again.sections(), QStringList { QStringLiteral("Notiz1") });
}

void IniImageTest::removeKeyAndSection()
{
    IniImage image;
    // Notiz1 has the key a twice in different case, and Notiz2 is repeated as notiz2.
    image.parse(crlf("[Notiz1]\na=1\nA=2\nb=3\n[Notiz2]\na=1\n[notiz2]\na=2\n[Notiz3]\n"));
    image.removeKey(QStringLiteral("Notiz1"), QStringLiteral("a"));
    // hasKey is false, so every case variant of a went, not only the first line.
    QVERIFY(!image.hasKey(QStringLiteral("Notiz1"), QStringLiteral("a")));
    QCOMPARE(image.value(QStringLiteral("Notiz1"), QStringLiteral("b")), QStringLiteral("3"));
    image.removeSection(QStringLiteral("NOTIZ2"));
    QVERIFY(!image.hasSection(QStringLiteral("Notiz2")));
    // Nothing of Notiz2 or notiz2 remains, and a blank line now ends each kept section, the empty
    // Notiz3 included.
    QCOMPARE(image.serialize(), crlf("[Notiz1]\nb=3\n\n[Notiz3]\n\n"));
}

void IniImageTest::loadAndFlush()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merki.ini"));
    IniImage image(path);
    // A missing file is a result apart from an unreadable one.
    QCOMPARE(image.load(), IniImage::LoadResult::Missing);
    // Flushing an empty image still creates the file.
    QVERIFY(image.flush());
    QVERIFY(QFile::exists(path));

    QVERIFY(TestSupport::writeFile(path, WrittenFile));
    // Loading the written file replaces the image's content and leaves it clean.
    QCOMPARE(image.load(), IniImage::LoadResult::Loaded);
    QVERIFY(!image.isDirty());
    image.setValue(QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen"), QStringLiteral("3"));
    // Setting the value already stored leaves the image clean, so nothing needs writing.
    QVERIFY(!image.isDirty());
    image.setValue(QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen"), QStringLiteral("4"));
    QVERIFY(image.isDirty());
    QVERIFY(image.flush(IniImage::Sync::NoSync));
    QVERIFY(!image.isDirty());
    QByteArray expected = WrittenFile;
    expected.replace("Notizen=3", "Notizen=4");
    // Only the edited line differs from the loaded bytes: the value is replaced in place.
    QCOMPARE(TestSupport::readFile(path), expected);
}

void IniImageTest::unreadableFileIsNeverOverwritten()
{
    QTemporaryDir dir;
    // A folder in the place of the file, and a file above the size limit (sparse, so cheap).
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir().mkpath(folder));
    const QString huge = dir.filePath(QStringLiteral("huge.ini"));
    QFile file(huge);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(IniImage::MaxFileSize + 1));
    file.close();

    for (const QString &path : { folder, huge }) {
        IniImage image(path);
        QCOMPARE(image.load(), IniImage::LoadResult::Unreadable);
        QVERIFY(image.sections().isEmpty());
        image.setValue(QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen"), QStringLiteral("0"));
        // A flush refuses to replace a file it could not read, and the edit stays pending.
        QVERIFY(!image.flush());
        QVERIFY(image.isDirty());
    }
    // Afterwards the folder is still a folder and the large file keeps its size.
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QFileInfo(huge).size(), IniImage::MaxFileSize + 1);
}

void IniImageTest::failedFlushStaysDirtyAndRetries()
{
    QTemporaryDir dir;
    // Tests run as root, so a read-only folder would not stop the write: the parent of the
    // file is a regular file instead.
    const QString parent = dir.filePath(QStringLiteral("daten"));
    QVERIFY(TestSupport::writeFile(parent, "kein Ordner"));
    IniImage image(parent + QStringLiteral("/merki.ini"));
    image.setValue(QStringLiteral("Notiz1"), QStringLiteral("Color"), QStringLiteral("1"));
    // The file's folder cannot be made because a regular file holds its name.
    QVERIFY(!image.flush());
    QVERIFY(image.isDirty());

    QVERIFY(QFile::remove(parent));
    QVERIFY(QDir().mkpath(parent));
    // With a real folder there, the next flush writes the pending edit without it being made
    // again.
    QVERIFY(image.flush());
    // The file holds exactly the one section with its closing blank line.
    QCOMPARE(TestSupport::readFile(image.path()), crlf("[Notiz1]\nColor=1\n\n"));
}

void IniImageTest::unicodeFilesKeepTheirEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding"); // QStringConverter::Encoding of the file
    QTest::addColumn<QByteArray>("mark");

    // As the profile functions of Windows keep it: UTF-16 little endian with a mark.
    const QByteArray utf16le = TestSupport::readFile(QStringLiteral(MERKOS_TEST_DATA "/ini/merki-utf16.ini"));
    // The sample must start with the little-endian mark; the text is decoded from the bytes after
    // it.
    QVERIFY(utf16le.startsWith("\xFF\xFE"));
    const QString text = QStringDecoder(QStringDecoder::Utf16LE)(utf16le.mid(2));
    QTest::newRow("UTF-16 LE") << utf16le << int(QStringConverter::Utf16LE) << QByteArray("\xFF\xFE");
    // The same text in big-endian UTF-16 and in UTF-8, each with its own mark, so all three rows
    // share one expected content.
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF")
            + QByteArray(QStringEncoder(QStringEncoder::Utf16BE)(text))
                               << int(QStringConverter::Utf16BE) << QByteArray("\xFE\xFF");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF" + text.toUtf8())
                                     << int(QStringConverter::Utf8) << QByteArray("\xEF\xBB\xBF");
}

void IniImageTest::unicodeFilesKeepTheirEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QByteArray, mark);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merki.ini"));
    QVERIFY(TestSupport::writeFile(path, bytes));
    IniImage image(path);
    QCOMPARE(image.load(), IniImage::LoadResult::Loaded);
    QCOMPARE(image.sections(),
        (QStringList {
            QStringLiteral("Grundeinstellungen"), QStringLiteral("Notiz1"), QStringLiteral("Notiz2") }));
    // The section is found in another case, and the value is decoded from the file's encoding.
    QCOMPARE(image.value(QStringLiteral("notiz1"), QStringLiteral("lbNotizTitel_Caption")),
        QStringLiteral("Erste Ä"));
    QCOMPARE(image.intValue(QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen"), 0), 2);

    // Written back in its own encoding, with text Windows-1252 cannot hold.
    const QString greek = QStringLiteral("Ωμέγα €");
    image.setValue(QStringLiteral("Notiz2"), QStringLiteral("lbNotizTitel_Caption"), greek);
    // A new section whose key name holds a non-ASCII letter, with the same text as its value.
    image.setValue(QStringLiteral("Notiz3"), QStringLiteral("Schlüssel"), greek);
    QVERIFY(image.flush(IniImage::Sync::NoSync));
    const QByteArray written = TestSupport::readFile(path);
    // The mark is written again.
    QVERIFY(written.startsWith(mark));
    QStringDecoder decoder { QStringConverter::Encoding(encoding) };
    const QString writtenText = decoder(written.mid(mark.size()));
    // The rest decodes in the file's own encoding without error.
    QVERIFY(!decoder.hasError());
    // The first section stays at the start, unchanged, with CR LF line ends.
    QVERIFY2(writtenText.startsWith(QStringLiteral("[Grundeinstellungen]\r\nNotizen=2\r\n")),
        qPrintable(writtenText));
    QVERIFY(writtenText.contains(QStringLiteral("lbNotizTitel_Caption=Ωμέγα €\r\n")));

    IniImage again(path);
    QCOMPARE(again.load(), IniImage::LoadResult::Loaded);
    QCOMPARE(again.value(QStringLiteral("Notiz2"), QStringLiteral("lbNotizTitel_Caption")), greek);
    // The non-ASCII key is found under its upper-case form SCHLÜSSEL, so case matching reaches
    // beyond ASCII.
    QCOMPARE(again.value(QStringLiteral("notiz3"), QStringLiteral("SCHLÜSSEL")), greek);
    // Loading the written file and serializing it again gives the same bytes, mark included.
    QCOMPARE(again.serialize(), written);
}

QTEST_GUILESS_MAIN(IniImageTest)
#include "inimagetest.moc"
