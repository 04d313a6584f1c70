/*
 * Checks the note stream end to end: a hand-built alarm note must read into the expected
 * NetworkNote and write back to the very same bytes, and any note must survive a write and a read
 * unchanged. Further cases feed the incremental Reader in pieces of many sizes, check its limits
 * and the failure it reports, and check how received fields are checked and blanked, how times
 * keep their digits, and what the writer refuses. Most cases start from the hand-made stream and
 * swap one line with withLine, so the line index names the field under test. The last cases place
 * a received window on a work area and write a received note into a NoteStore in a temporary
 * directory.
 */
#include "net/networknote.h"
#include "net/receivednote.h"
#include "rtf/rtf.h"
#include "store/noterecord.h"
#include "store/notestore.h"
#include "store/settings.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace NetworkNoteWire;

// Both types travel through QTest data columns and QFETCH, which need them declared as metatypes.
Q_DECLARE_METATYPE(NetworkNote)
Q_DECLARE_METATYPE(NetworkNoteWire::Reader::Failure)

namespace {

// Joins the texts into one stream and ends every text with CR LF, the line break the stream uses,
// so an empty text yields a bare CR LF.
QByteArray lines(std::initializer_list<const char *> texts)
{
    QByteArray out;
    for (const char *text : texts)
        out.append(text).append("\r\n");
    return out;
}

// A daily alarm note from a German system, line by line as the stream carries it.
const QByteArray handMade = lines({
    "merkflitzer netzwerk notiz V2.2",
    "J\xfcrgen",
    "Einkauf f\xfcr Montag",
    "65535",
    "3",
    "transparent",
    "33023",
    "65535",
    "120",
    "80",
    "300",
    "250",
    "-16777208",
    "-1",
    "5",
    "",
    "0",
    "40544,375",
    "0",
    "Alarm:Sa., 01.01.2011 09:00",
    "{\\rtf1\\ansi x\\par",
    "}",
    "end of merkflitzer netzwerk notiz",
});

// Returns the note that handMade must read into. The line -1 reads as an active alarm, gradient
// style 3 reads as CornerBottomLeft, kind 5 reads as EachDay, and the comma time 40544,375 reads
// as 40544.375; the body keeps the CR LF of both of its lines.
NetworkNote handMadeNote()
{
    NetworkNote note;
    note.sender = QStringLiteral("Jürgen");
    note.title = QStringLiteral("Einkauf für Montag");
    note.color = 65535;
    note.gradientStyle = GradientStyle::CornerBottomLeft;
    note.titleTransparent = true;
    note.gradientStartColor = 33023;
    note.gradientEndColor = 65535;
    note.left = 120;
    note.top = 80;
    note.width = 300;
    note.height = 250;
    note.titleTextColor = -16777208; // clWindowText
    note.alarmActive = true;
    note.alarmKind = AlarmKind::EachDay;
    note.alarmTime = 40544.375;
    note.alarmLabel = QStringLiteral("Alarm:Sa., 01.01.2011 09:00");
    note.rtf = "{\\rtf1\\ansi x\\par\r\n}\r\n";
    return note;
}

// The stream of a note, with line i (0: header) replaced.
QByteArray withLine(const QByteArray &stream, int index, const QByteArray &text)
{
    // Splitting on LF leaves each CR at the end of its part, so the replacement must add its own
    // CR. The empty part after the final LF stays last, so the stream still ends in CR LF. Text
    // that holds a LF puts a lone LF into the stream.
    QList<QByteArray> parts = stream.split('\n');
    parts[index] = text + '\r';
    return parts.join('\n');
}

} // namespace

// Tests the network note stream: its exact bytes, reading it as it arrives, and the checks on
// what a peer sends.
class NetworkNoteTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handMadeStreamReadsAndWritesByteForByte();
    void roundTrip_data();
    void roundTrip();
    void bodyLines_data();
    void bodyLines();
    void readsPiecesAsTheyArrive();
    void numbers_data();
    void numbers();
    void refusesStreams_data();
    void refusesStreams();
    void checksReceivedFields_data();
    void checksReceivedFields();
    void timesRoundTripExactly_data();
    void timesRoundTripExactly();
    void writerRefusesTextEqualToTheEndLine_data();
    void writerRefusesTextEqualToTheEndLine();
    void bodyLineEqualToTheEndLineIsSplit();
    void randomBytesNeverMakeANote();
    void receivedGeometry_data();
    void receivedGeometry();
    void receivedNoteIsWrittenWholeOrNotAtAll();
};

// Reading must give exactly handMadeNote, and writing handMadeNote must give exactly handMade, so
// reader and writer agree on every byte, including the one-byte ü and the comma in the time.
void NetworkNoteTest::handMadeStreamReadsAndWritesByteForByte()
{
    const auto note = read(handMade);
    QVERIFY(note);
    QCOMPARE(*note, handMadeNote());
    QCOMPARE(note->alarmWeekdays, AllWeekdays); // not carried; the received alarm runs every day
    const WriteResult written = write(handMadeNote());
    QVERIFY(written.ok());
    QCOMPARE(written.bytes, handMade);
}

// Each row is written and read back and must come back equal: an empty note, a Custom interval,
// integer extremes with signs outside ASCII, a body line of over 300 000 bytes, and each gradient
// style from 0 to 9.
void NetworkNoteTest::roundTrip_data()
{
    QTest::addColumn<NetworkNote>("note");

    NetworkNote never; // a note that never had an alarm
    never.sender = QStringLiteral("anna");
    never.title = QStringLiteral("Neue Notiz");
    never.titleTransparent = false;
    never.alarmLabel = QStringLiteral("Alarmzeitanzeige");
    QTest::newRow("no alarm, empty body") << never;

    NetworkNote custom = handMadeNote();
    custom.alarmKind = AlarmKind::Custom;
    custom.alarmCustomUnit = QStringLiteral("Minuten");
    custom.alarmCustomValue = 90;
    custom.alarmCustomRepeat = 0.0625;
    // 15 significant digits, 5 before the point and 10 after, which must come back unchanged.
    custom.alarmTime = 45678.1234567891;
    QTest::newRow("free interval, fraction of 15 digits") << custom;

    NetworkNote extremes = handMadeNote();
    extremes.color = std::numeric_limits<qint32>::min();
    extremes.gradientEndColor = std::numeric_limits<qint32>::max();
    extremes.left = -32000;
    extremes.width = 0;
    // None of these signs is ASCII, and the row expects them back through the stream's single-byte
    // text.
    extremes.title = QStringLiteral("€ „Zitat“ ß");
    extremes.sender.clear();
    extremes.alarmActive = false;
    extremes.alarmTime = -1.25;
    QTest::newRow("extreme integers, code page signs, empty sender") << extremes;

    NetworkNote picture = handMadeNote();
    // read, with its default limits, must accept one body line of more than 300 000 bytes.
    picture.rtf = "{\\rtf1{\\pict\\pngblip " + QByteArray(300000, 'a') + "}\\par\r\n}\r\n";
    QTest::newRow("picture line of 300 KB") << picture;

    for (int style = 0; style < 10; ++style) {
        NetworkNote styled = handMadeNote();
        styled.gradientStyle = GradientStyle(style);
        QTest::addRow("gradient style %d", style) << styled;
    }
}

void NetworkNoteTest::roundTrip()
{
    QFETCH(NetworkNote, note);
    const WriteResult written = write(note);
    QVERIFY(written.ok());
    const auto back = read(written.bytes);
    QVERIFY(back);
    QCOMPARE(*back, note);
}

void NetworkNoteTest::bodyLines_data()
{
    // sentLines is the body as it stands between the alarm label line and the end line. Every CR
    // LF, lone CR or lone LF becomes CR LF, a last line without a break gets one, and an empty
    // body adds no line. For example, a\nb\rc goes out as three lines a, b and c.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("sentLines"); // the body part of the stream
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("no final break") << QByteArray("{\\rtf1 a}") << QByteArray("{\\rtf1 a}\r\n");
    QTest::newRow("final break gives no empty line") << QByteArray("a\r\n") << QByteArray("a\r\n");
    QTest::newRow("lone LF and CR are breaks") << QByteArray("a\nb\rc") << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\n\nb") << QByteArray("a\r\n\r\n\r\nb\r\n");
    QTest::newRow("only a break") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::newRow("bytes above 127 unchanged")
        << QByteArray("\xfc\x80\x00z", 4) << QByteArray("\xfc\x80\x00z\r\n", 6);
}

void NetworkNoteTest::bodyLines()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, sentLines);
    NetworkNote note = handMadeNote();
    note.rtf = rtf;
    const QByteArray stream = write(note).bytes;
    // The head is everything in handMade before its first body line, so head, body and end line
    // together make the whole expected stream.
    const QByteArray head = handMade.left(handMade.indexOf("{\\rtf1"));
    QCOMPARE(stream, head + sentLines + "end of merkflitzer netzwerk notiz\r\n");
    // The receiver writes each line with CR LF: the empty file stays empty.
    QCOMPARE(read(stream)->rtf, sentLines);
}

void NetworkNoteTest::readsPiecesAsTheyArrive()
{
    const QByteArray tail = "more bytes after the end line are not read\r\n";
    // Piece sizes 33 and 34 end a piece exactly at, and one byte past, the header's CR LF (31
    // bytes plus 2). Size 1 splits every CR from its LF, and 1000 takes the whole stream and the
    // tail in one piece.
    for (int chunk : { 1, 2, 3, 7, 33, 34, 1000 }) {
        Reader reader;
        qsizetype at = 0;
        const QByteArray stream = handMade + tail;
        // Feeding stops once the reader leaves Reading, yet consumedBytes must still stop at the
        // end line when a piece carries tail bytes beyond it.
        while (at < stream.size() && reader.state() == Reader::State::Reading) {
            reader.feed(QByteArrayView(stream).sliced(at, qMin<qsizetype>(chunk, stream.size() - at)));
            at += chunk;
        }
        QCOMPARE(reader.state(), Reader::State::Complete);
        QCOMPARE(reader.consumedBytes(), handMade.size());
        QCOMPARE(reader.note(), handMadeNote());
        // A finished reader ignores further bytes and keeps reporting Complete.
        QCOMPARE(reader.feed(tail), Reader::State::Complete);
    }
    // A CR at the end of one piece and its LF in the next still end the line; a lone LF in a
    // title is text (and a blank once checked).
    Reader reader;
    // Index 2 is the title, and withLine puts a raw LF inside it.
    const QByteArray stream = withLine(handMade, 2, "Ein\nkauf");
    const qsizetype cr = stream.indexOf("\r\n");
    // This piece ends right after the header's CR, so the header line cannot yet be known to be
    // complete.
    reader.feed(stream.left(cr + 1));
    QVERIFY(!reader.headerSeen());
    reader.feed(stream.mid(cr + 1));
    QVERIFY(reader.headerSeen());
    QCOMPARE(reader.state(), Reader::State::Complete);
    QCOMPARE(reader.note().title, QStringLiteral("Ein kauf"));
}

void NetworkNoteTest::numbers_data()
{
    // Each row swaps one field line: 3 colour, 5 title transparency, 8 left, 10 width, 13 alarm
    // active, 14 alarm kind, 17 alarm time, 18 custom repeat. builds says whether read still
    // returns a note.
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("builds");
    // A time takes a point or a comma, and an exponent too, but not both separators.
    QTest::newRow("date with a point") << 17 << QByteArray("40544.375") << true;
    QTest::newRow("date with exponent") << 18 << QByteArray("1,5E-6") << true;
    QTest::newRow("date with both separators") << 17 << QByteArray("40.544,375") << false;
    QTest::newRow("date that is no number") << 17 << QByteArray("morgen") << false;
    // A Boolean takes a word such as TRUE or an integer, but not other text.
    QTest::newRow("Boolean word") << 13 << QByteArray("TRUE") << true;
    QTest::newRow("Boolean any number") << 13 << QByteArray("7") << true;
    QTest::newRow("Boolean text") << 13 << QByteArray("ja") << false;
    // Above the largest signed 32-bit value, 2147483647, so the colour cannot hold it.
    QTest::newRow("colour beyond 32 bits") << 3 << QByteArray("4294967295") << false;
    // An integer may have blanks around it but may not be empty or have a point.
    QTest::newRow("width with blanks") << 10 << QByteArray(" 300 ") << true;
    QTest::newRow("width empty") << 10 << QByteArray() << false;
    QTest::newRow("left with point") << 8 << QByteArray("1.5") << false;
    QTest::newRow("kind not a number") << 14 << QByteArray("tkEachDay") << false;
    // Transparency text never fails the read; handMade's lowercase text reads as true, while this
    // capitalized one reads as false, as numbers checks.
    QTest::newRow("transparency any text") << 5 << QByteArray("Transparent") << true;
}

void NetworkNoteTest::numbers()
{
    QFETCH(int, line);
    QFETCH(QByteArray, text);
    QFETCH(bool, builds);
    const auto note = read(withLine(handMade, line, text));
    QCOMPARE(note.has_value(), builds);
    // A row that builds must carry the value its text spells: the point form gives the same
    // 40544.375 as the comma form.
    if (line == 17 && builds)
        QCOMPARE(note->alarmTime, 40544.375);
    if (line == 18 && builds)
        QCOMPARE(note->alarmCustomRepeat, 1.5e-6);
    if (line == 5 && builds)
        QVERIFY(!note->titleTransparent);
}

void NetworkNoteTest::refusesStreams_data()
{
    // Each row gives a stream, a line limit and a note limit, and big, 64 MiB, leaves a limit out
    // of reach. failure is what the reader reports after feed and finish, and None means a
    // complete note.
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("lineLimit");
    QTest::addColumn<int>("noteLimit");
    QTest::addColumn<Reader::Failure>("failure");
    const int big = 64 << 20;
    // The header is matched exactly: another case, another version, a bare LF ending, a foreign
    // line and an empty stream each give WrongHeader.
    QTest::newRow("header in other case") << withLine(handMade, 0, "Merkflitzer netzwerk notiz V2.2") << big
                                          << big << Reader::Failure::WrongHeader;
    QTest::newRow("other version") << withLine(handMade, 0, "merkflitzer netzwerk notiz V2.1") << big << big
                                   << Reader::Failure::WrongHeader;
    QTest::newRow("header with LF only")
        << QByteArray("merkflitzer netzwerk notiz V2.2\n") << big << big << Reader::Failure::WrongHeader;
    QTest::newRow("single other line")
        << QByteArray("GET / HTTP/1.0\r\n") << big << big << Reader::Failure::WrongHeader;
    QTest::newRow("nothing at all") << QByteArray() << big << big << Reader::Failure::WrongHeader;
    // Nineteen fields in all, the end line included, are the shortest note.
    QTest::newRow("end line as field 18")
        << lines({ "merkflitzer netzwerk notiz V2.2", "a", "b", "1", "1", "x", "1", "1", "1", "1", "1", "1",
               "1", "0", "0", "", "0", "0", "0", "end of merkflitzer netzwerk notiz" })
        << big << big << Reader::Failure::None;
    // The end line stands where the custom repeat belongs, one field earlier than in the accepted
    // row above, where it stands at the alarm label's place.
    QTest::newRow("end line as field 17") << lines({ "merkflitzer netzwerk notiz V2.2", "a", "b", "1", "1",
        "x", "1", "1", "1", "1", "1", "1", "1", "0", "0", "", "0", "0", "end of merkflitzer netzwerk notiz" })
                                          << big << big << Reader::Failure::TooFewFields;
    QTest::newRow("end line early") << lines(
        { "merkflitzer netzwerk notiz V2.2", "a", "end of merkflitzer netzwerk notiz" })
                                    << big << big << Reader::Failure::TooFewFields;
    // Index 9 is the top coordinate.
    QTest::newRow("bad number") << withLine(handMade, 9, "links") << big << big << Reader::Failure::BadNumber;
    // Dropping the last 10 bytes leaves the end line unfinished, which finish reports as
    // Truncated; a stream cut inside the header gives WrongHeader instead.
    QTest::newRow("cut off before the end line")
        << handMade.left(handMade.size() - 10) << big << big << Reader::Failure::Truncated;
    QTest::newRow("cut off inside the header")
        << handMade.left(10) << big << big << Reader::Failure::WrongHeader;
    // The same stream fails with a line limit of 32 and passes with 33, so 33 bytes is the least
    // limit that holds its longest line.
    QTest::newRow("line over the limit") << handMade << 32 << big << Reader::Failure::LineTooLong;
    QTest::newRow("line at the limit") << handMade << 33 << big << Reader::Failure::None;
    // The note limit counts the whole stream: one byte under its size gives NoteTooLarge, its
    // exact size passes.
    QTest::newRow("stream over the limit")
        << handMade << big << int(handMade.size() - 1) << Reader::Failure::NoteTooLarge;
    QTest::newRow("stream at the limit") << handMade << big << int(handMade.size()) << Reader::Failure::None;
    // Lone LFs never end a line, so 5000 of them after a partial line grow one line past 4096
    // bytes.
    QTest::newRow("endless line without CR LF")
        << handMade.left(40) + QByteArray(5000, '\n') << 4096 << big << Reader::Failure::LineTooLong;
}

void NetworkNoteTest::refusesStreams()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, lineLimit);
    QFETCH(int, noteLimit);
    QFETCH(Reader::Failure, failure);
    // finish says no more bytes will come, which turns an unfinished stream into a failure; after
    // any failure the reader must hold no bytes.
    Reader reader(Limits { lineLimit, noteLimit });
    reader.feed(stream);
    reader.finish();
    QCOMPARE(reader.failure(), failure);
    QCOMPARE(reader.state() == Reader::State::Complete, failure == Reader::Failure::None);
    if (failure != Reader::Failure::None)
        QCOMPARE(reader.heldBytes(), 0);
}

void NetworkNoteTest::checksReceivedFields_data()
{
    // A received note is still accepted when its kind or time cannot be used, but its alarm is
    // switched off. Kinds 1 and 6 are kept but switched off, kinds 13 and -1 become OneShot, and a
    // time that is infinite, NaN, beyond a double or beyond year 9999 keeps the kind as received.
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("alarmActive");
    QTest::addColumn<int>("kind"); // kept as received where it is one of the thirteen
    const int daily = AlarmKind::EachDay;
    QTest::newRow("daily alarm stays") << 14 << QByteArray("5") << true << daily;
    QTest::newRow("every second") << 14 << QByteArray("1") << false << int(AlarmKind::EachSecond);
    QTest::newRow("every work day") << 14 << QByteArray("6") << false << int(AlarmKind::EachWorkDay);
    QTest::newRow("kind beyond the list") << 14 << QByteArray("13") << false << int(AlarmKind::OneShot);
    QTest::newRow("negative kind") << 14 << QByteArray("-1") << false << int(AlarmKind::OneShot);
    QTest::newRow("time infinite") << 17 << QByteArray("INF") << false << daily;
    QTest::newRow("time NaN") << 17 << QByteArray("nan") << false << daily;
    QTest::newRow("time beyond a double") << 17 << QByteArray("1E999") << false << daily;
    QTest::newRow("time beyond year 9999") << 17 << QByteArray("1E20") << false << daily;
}

void NetworkNoteTest::checksReceivedFields()
{
    QFETCH(int, line);
    QFETCH(QByteArray, text);
    QFETCH(bool, alarmActive);
    QFETCH(int, kind);
    const auto note = read(withLine(handMade, line, text));
    QVERIFY(note);
    QCOMPARE(note->alarmActive, alarmActive);
    QCOMPARE(note->alarmKind, kind);
    // An alarm switched off says why (for the note's banner and announcement).
    QCOMPARE(note->alarmSwitchedOff.isEmpty(), alarmActive);
    // Whatever arrived, the note must leave the reader with a kind in range, a finite time and
    // every weekday.
    QVERIFY(note->alarmKind >= AlarmKind::OneShot && note->alarmKind <= AlarmKind::Last);
    QVERIFY(std::isfinite(note->alarmTime));
    QCOMPARE(note->alarmWeekdays, AllWeekdays);

    // A free interval needs a repeat of at least a minute.
    NetworkNote custom = handMadeNote();
    custom.alarmKind = AlarmKind::Custom;
    // Repeats are in days, so 1/86400 is one second and 1/1440 one minute; only the minute keeps
    // the alarm on, and zero, negative and NaN repeats switch it off as well.
    for (double repeat : { 0.0, -1.0, 1.0 / 86400, std::nan("") }) {
        custom.alarmCustomRepeat = repeat;
        const auto back
            = read(withLine(write(custom).bytes, 18, QByteArray::number(repeat).replace('.', ',')));
        QVERIFY(back);
        QVERIFY2(!back->alarmActive, qPrintable(QString::number(repeat)));
    }
    custom.alarmCustomRepeat = 1.0 / 1440;
    QVERIFY(read(write(custom).bytes)->alarmActive);

    // Gradient styles outside the ten give the window's default; control characters become blanks.
    const auto styled = read(withLine(withLine(handMade, 4, "10"), 2, "a\x01\x1f\x7f\x81z"));
    QCOMPARE(styled->gradientStyle, StoredProperties().style);
    QCOMPARE(read(withLine(handMade, 4, "-3"))->gradientStyle, StoredProperties().style);
    QCOMPARE(styled->title, QStringLiteral("a    z"));
    // The literal is split so that the escape \x0b does not take the hex digit E after it; tab and
    // vertical tab each become one blank in the sender, index 1.
    QCOMPARE(read(withLine(handMade, 1,
                      "\t\x0b"
                      "Eve"))
                 ->sender,
        QStringLiteral("  Eve"));
    // Index 19 is the alarm label, and the bell byte becomes a blank too.
    QCOMPARE(read(withLine(handMade, 19, "Alarm:\x07"))->alarmLabel, QStringLiteral("Alarm: "));
}

// Times with more digits than the stream carries (found by the fuzzer): what is read is what
// is sent again, and a second read gives the same time and the same bytes.
void NetworkNoteTest::timesRoundTripExactly_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("17 digits") << 17 << QByteArray("40544,371111111115");
    QTest::newRow("16 digits, small day") << 17 << QByteArray("405,4734577777777");
    QTest::newRow("digits of a colour run on") << 17 << QByteArray("40544,37516777208");
    QTest::newRow("fifty fours") << 17
                                 << QByteArray("40545,44444444444444444444444444444444444444444444444375");
    QTest::newRow("eighty ones")
        << 17
        << QByteArray("40544,37511111111111111111111111111111111111111111111111111111111111111111111135");
    QTest::newRow("repeat with 17 digits") << 18 << QByteArray("0,041666666666666671");
    // A leading zero in the whole part must not change the value or the bytes sent.
    QTest::newRow("leading zero") << 18 << QByteArray("040544,371111111115");
}

void NetworkNoteTest::timesRoundTripExactly()
{
    QFETCH(int, line);
    QFETCH(QByteArray, text);
    const auto first = read(withLine(handMade, line, text));
    QVERIFY(first);
    // Writing the first read and reading it again must give the same doubles, and a second write
    // the same bytes, so a time settles after one pass.
    const WriteResult sent = write(*first);
    QVERIFY(sent.ok());
    const auto second = read(sent.bytes);
    QVERIFY(second);
    QCOMPARE(second->alarmTime, first->alarmTime);
    QCOMPARE(second->alarmCustomRepeat, first->alarmCustomRepeat);
    QCOMPARE(write(*second).bytes, sent.bytes);
    // Within the rounding of 15 digits of what was received.
    const double received = QByteArray(text).replace(',', '.').toDouble();
    const double kept = line == 17 ? first->alarmTime : first->alarmCustomRepeat;
    QVERIFY(std::fabs(kept - received) <= std::fabs(received) * 1e-14);
}

void NetworkNoteTest::writerRefusesTextEqualToTheEndLine_data()
{
    // The writer refuses a sender, title or alarm label that equals the end line exactly, since
    // such a line would end the note. A title that turns into the end line once its line break
    // becomes a blank is refused too, while another case or an extra blank passes.
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("ok");
    const QString end = QString::fromLatin1(EndLine);
    QTest::newRow("title") << QStringLiteral("anna") << end << false;
    QTest::newRow("sender") << end << QStringLiteral("Notiz") << false;
    QTest::newRow("title made of it by line breaks become blanks")
        << QStringLiteral("anna") << QStringLiteral("end of\nmerkflitzer netzwerk notiz") << false;
    QTest::newRow("title in other case") << QStringLiteral("anna") << end.toUpper() << true;
    QTest::newRow("title longer") << QStringLiteral("anna") << end + QLatin1Char(' ') << true;
}

void NetworkNoteTest::writerRefusesTextEqualToTheEndLine()
{
    QFETCH(QString, sender);
    QFETCH(QString, title);
    QFETCH(bool, ok);
    NetworkNote note = handMadeNote();
    note.sender = sender;
    note.title = title;
    const WriteResult result = write(note);
    QCOMPARE(result.ok(), ok);
    // A refused write gives TextIsEndLine and no bytes at all.
    if (!ok) {
        QCOMPARE(result.error, WriteError::TextIsEndLine);
        QVERIFY(result.bytes.isEmpty());
    } else {
        // An accepted title must come back exactly as it was sent.
        QCOMPARE(read(result.bytes)->title, title);
    }
    NetworkNote labelled = handMadeNote();
    labelled.alarmLabel = QString::fromLatin1(EndLine);
    QCOMPARE(write(labelled).error, WriteError::TextIsEndLine);
}

void NetworkNoteTest::bodyLineEqualToTheEndLineIsSplit()
{
    // A body line equal to the end line is not refused but split before its last byte, z, so no
    // line of the stream equals the end line.
    NetworkNote note = handMadeNote();
    note.rtf = "{\\rtf1\\ansi\r\nend of merkflitzer netzwerk notiz\r\n\\par after}\r\n";
    const WriteResult written = write(note);
    QVERIFY(written.ok());
    QVERIFY(written.bytes.contains("\r\nend of merkflitzer netzwerk noti\r\nz\r\n\\par after}\r\n"));
    const auto back = read(written.bytes);
    QVERIFY(back);
    QVERIFY(back->rtf.endsWith("\\par after}\r\n")); // nothing was cut short
    // RTF ignores line breaks in its source text, so splitting the line leaves the plain text
    // unchanged.
    QCOMPARE(Rtf::plainText(back->rtf), Rtf::plainText(note.rtf));
    QVERIFY(Rtf::plainText(back->rtf).contains(QLatin1String("end of merkflitzer netzwerk notiz")));
}

void NetworkNoteTest::randomBytesNeverMakeANote()
{
    // Random bytes behind a good header, fed in random pieces, with small limits: the reader
    // ends in a definite state and holds no more than its limits.
    QRandomGenerator random(1234);
    const Limits limits { 300, 4000 };
    for (int round = 0; round < 300; ++round) {
        // The first 33 bytes are the header line with its CR LF, so the random bytes reach the
        // field checks.
        QByteArray stream = handMade.left(33);
        const int size = random.bounded(6000);
        for (int i = 0; i < size; ++i)
            stream.append(char(random.bounded(8) == 0 ? '\n' : random.bounded(256)));
        Reader reader(limits);
        qsizetype at = 0;
        while (at < stream.size()) {
            const int piece = 1 + random.bounded(200);
            reader.feed(QByteArrayView(stream).sliced(at, qMin<qsizetype>(piece, stream.size() - at)));
            at += piece;
            // The bound is checked after every piece, not only at the end.
            QVERIFY(reader.heldBytes() <= limits.maxNoteBytes);
        }
        // The random bytes never form a complete note here, so finish must end in Failed.
        QVERIFY(reader.finish() == Reader::State::Failed);
    }
}

void NetworkNoteTest::receivedGeometry_data()
{
    // Rows place a received rectangle on a 1920 × 1040 work area, with the default position 50, 60
    // and the smallest size 80 × 40 that receivedGeometry below passes.
    QTest::addColumn<QRect>("received"); // left, top, width, height as sent
    QTest::addColumn<QRect>("expected");
    const QRect work(0, 0, 1920, 1040); // a screen of 1920 × 1080 with a panel below
    QTest::newRow("inside") << QRect(100, 200, 300, 250) << QRect(100, 200, 300, 250);
    // A left edge off the screen gives way to the default left, 50, while the received top is
    // kept; the next row does the same for the top, 60.
    QTest::newRow("left beyond the screen keeps the default")
        << QRect(3000, 200, 300, 250) << QRect(50, 200, 300, 250);
    QTest::newRow("top beyond the screen keeps the default")
        << QRect(100, 5000, 300, 250) << QRect(100, 60, 300, 250);
    // Negative edges are moved to the work area's 0, 0 rather than to the defaults.
    QTest::newRow("negative edges move in") << QRect(-500, -20, 300, 250) << QRect(0, 0, 300, 250);
    // A width of 0 is raised to the smallest width, 80.
    QTest::newRow("width 0") << QRect(100, 200, 0, 250) << QRect(100, 200, 80, 250);
    // An oversized window is cut to the work area and moved to its corner.
    QTest::newRow("width 100000") << QRect(100, 200, 100000, 100000) << QRect(0, 0, 1920, 1040);
    // The window is moved, not shrunk: 1800 + 300 = 2100 passes 1920, so left becomes 1920 − 300 =
    // 1620; 900 + 250 = 1150 passes 1040, so top becomes 1040 − 250 = 790.
    QTest::newRow("hanging over the right edge") << QRect(1800, 900, 300, 250) << QRect(1620, 790, 300, 250);
}

void NetworkNoteTest::receivedGeometry()
{
    QFETCH(QRect, received);
    QFETCH(QRect, expected);
    NetworkNote note;
    note.left = received.x();
    note.top = received.y();
    note.width = received.width();
    note.height = received.height();
    // As the rows show, the arguments are the note, the work area, the screen size, the default
    // position and the smallest size.
    const QRect placed = NetworkNoteWire::receivedGeometry(
        note, QRect(0, 0, 1920, 1040), QSize(1920, 1080), QPoint(50, 60), QSize(80, 40));
    QCOMPARE(placed, expected);
}

void NetworkNoteTest::receivedNoteIsWrittenWholeOrNotAtAll()
{
    QTemporaryDir dir;
    NoteStore store(dir.path() + QLatin1Char('/'));
    store.load();
    const NetworkNote note = handMadeNote();
    const QRect geometry(10, 20, 300, 200);
    const ScreenInfo screen { QSize(1920, 1080), 96 };

    // A snooze left behind by an earlier note of the number is not the received note's.
    const QString alarms = noteAlarmSection(noteSection(5));
    // A one-shot snooze is planted under note 5's alarm section before the note arrives, and
    // writing the received note must remove its time.
    store.image().setValue(alarms, QStringLiteral("Item1_Kind"), QStringLiteral("tkOneShot"));
    store.image().setValue(alarms, QStringLiteral("Item1_Time"), QStringLiteral("46000"));
    QVERIFY(ReceivedNote::write(store, 5, note, Settings(), geometry, screen));
    QVERIFY(store.hasNote(5));
    QCOMPARE(store.readBody(5).rtf, note.rtf);
    QVERIFY(!store.image().keys(alarms).contains(QStringLiteral("Item1_Time")));

    // A body that cannot be written leaves nothing of the note.
    QVERIFY(QDir().mkpath(store.bodyPath(6)));
    QVERIFY(!ReceivedNote::write(store, 6, note, Settings(), geometry, screen));
    // After the failure no section of note 6 is left in the store image.
    QVERIFY(store.sectionsOf(6).isEmpty());
}

// A QCoreApplication is enough, since nothing here needs a window.
QTEST_GUILESS_MAIN(NetworkNoteTest)
#include "networknotetest.moc"
