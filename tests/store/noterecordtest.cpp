/*
 * Checks how a NoteRecordState maps onto the keys of a note's sections in an IniImage.
 * saveNoteRecord writes the state under a section name for a given screen. restoreNoteRecord reads
 * it back, taking a fallback width and height and reporting in a RestoreResult whether a stored
 * window position was used. Sections come from saving into an empty image or from parsed text. The
 * last tests map section names to note numbers and back.
 */
#include "store/noterecord.h"
#include "store/inimage.h"
#include "testsupport.h"

#include <QTest>

using TestSupport::crlf;

namespace {

// The size appears in the names of the screen-specific position keys, and 96 is written as
// PixelsPerInch.
const ScreenInfo Screen { QSize(1920, 1080), 96 };

// Fields left out keep NoteRecordState's defaults, and the save below writes those as well.
NoteRecordState sampleState()
{
    NoteRecordState state;
    state.width = 250;
    state.height = 180;
    state.placement.flags = 0;
    // Normal rectangle at 100,50, 250 wide and 180 high.
    state.placement.normal = QRect(100, 50, 250, 180);
    state.writeWeekdays = true;
    state.weekdays = 0x1F; // Monday to Friday
    StoredProperties &p = state.properties;
    p.mnErinnerungChecked = true;
    p.jvAlarms1Active = true;
    p.title = QStringLiteral(" Einkauf");
    p.startColor = 0x030201; // RGB(1, 2, 3): no identifier
    p.style = GradientStyle::CornerBottomRight;
    p.titleFont.name = QStringLiteral("Arial");
    p.alarmLabelVisible = true;
    return state;
}

} // namespace

// Tests the save and restore of a note's record.
class NoteRecordTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveWritesEveryKeyInOrder();
    void saveWithoutAlarmKeepsOldWeekdays();
    void restoreRoundTrip();
    void restoreKeepsValuesOfMissingOrBadKeys();
    void restorePlacement_data();
    void restorePlacement();
    void titlesWithQuotesAndBlanks_data();
    void titlesWithQuotesAndBlanks();
    void sectionNumbers_data();
    void sectionNumbers();
};

void NoteRecordTest::saveWritesEveryKeyInOrder()
{
    IniImage image;
    saveNoteRecord(image, QStringLiteral("Notiz7"), sampleState(), Screen);
    // NormPos holds left, top, right, bottom: 100+250 = 350 and 50+180 = 230. StartColor 0x030201
    // is written as the decimal 197121, and the title with its leading blank goes in quotes.
    // Weekdays 0x1F become Montag to Freitag set and Samstag and Sonntag clear.
    QCOMPARE(image.serialize(),
        crlf("[Notiz7]\n"
             "FormVersion=0\n"
             "height=180\n"
             "width=250\n"
             "Flags=0\n"
             "PixelsPerInch=96\n"
             "MinMaxPos(1920x1080)=-1,-1,-1,-1\n"
             "MinMaxPos=-1,-1,-1,-1\n"
             "NormPos(1920x1080)=100,50,350,230\n"
             "NormPos=100,50,350,230\n"
             "MnErinnerung_Checked=TRUE\n"
             "MnErinnerung2_Checked=FALSE\n"
             "MnButtonsSichtbar_Checked=TRUE\n"
             "MnButtonsSichtbar2_Checked=TRUE\n"
             "JvAlarms1_Active=TRUE\n"
             "StandardButtons_Visible=TRUE\n"
             "BearbeitenButtons_Visible=TRUE\n"
             "lbNotizTitel_Caption=\" Einkauf\"\n"
             "GrNotizTitel_Direction=gdUpLeft\n"
             "GrNotizTitel_EndColor=clRed\n"
             "GrNotizTitel_StartColor=197121\n"
             "GrNotizTitel_Style=gsCornerBottomRight\n"
             "lbNotizTitel_Color=clYellow\n"
             "lbNotizTitel_Transparent=TRUE\n"
             "LbAlarmZeitAnzeige_Visible=TRUE\n"
             "JvAlarms1_NoOldAlarms=FALSE\n"
             "\n"
             "[Notiz7.JvAlarms1_Alarms]\n"
             "Montag=1\nDienstag=1\nMittwoch=1\nDonnerstag=1\nFreitag=1\n"
             "Samstag=0\nSonntag=0\n"
             "\n"
             "[Notiz7\\lbNotizTitel_Font]\n"
             "Charset=DEFAULT_CHARSET\n"
             "Color=clBlack\n"
             "Height=-11\n"
             "Name=Arial\n"
             "Orientation=0\n"
             "Pitch=fpDefault\n"
             "Size=8\n"
             "\n"
             "[Notiz7\\lbNotizTitel_Font\\Style]\n"
             "fsBold=TRUE\nfsItalic=FALSE\nfsUnderline=FALSE\nfsStrikeOut=FALSE\n"
             "\n"));
    // A second save of the same state changes nothing.
    const QByteArray first = image.serialize();
    // Saving again rewrites each key in its own line, so nothing is appended and the bytes stay
    // the same.
    saveNoteRecord(image, QStringLiteral("Notiz7"), sampleState(), Screen);
    QCOMPARE(image.serialize(), first);
}

void NoteRecordTest::saveWithoutAlarmKeepsOldWeekdays()
{
    IniImage image;
    image.parse(crlf("[Notiz1.JvAlarms1_Alarms]\nMontag=0\nItem0_Kind=tkDaily\n"));
    NoteRecordState state;
    state.writeWeekdays = false;
    saveNoteRecord(image, QStringLiteral("Notiz1"), state, Screen);
    // The alarms section keeps exactly its two old keys: no weekday key is written or changed.
    QCOMPARE(image.keys(QStringLiteral("Notiz1.JvAlarms1_Alarms")),
        (QStringList { QStringLiteral("Montag"), QStringLiteral("Item0_Kind") }));
}

void NoteRecordTest::restoreRoundTrip()
{
    IniImage image;
    NoteRecordState saved = sampleState();
    // Values that differ from the sample, so the round trip shows they are read back and not just
    // defaulted.
    saved.properties.titleFont.bold = false;
    saved.properties.titleFont.charset = QStringLiteral("ANSI_CHARSET");
    saved.properties.titleFont.pitch = QStringLiteral("fpFixed");
    saved.properties.direction = GradientDirection::DownRight;
    saved.properties.titleColor = ColorRef(0xFF00000F);
    saveNoteRecord(image, QStringLiteral("Notiz3"), saved, Screen);

    NoteRecordState restored;
    // The section name is given in lower case and still found; the fallback 400 by 400 goes unused
    // because width and height are stored.
    const RestoreResult result
        = restoreNoteRecord(image, QStringLiteral("notiz3"), restored, Screen, 400, 400);
    QVERIFY(result.placementApplied);
    // The position is the top-left corner of the stored normal rectangle.
    QCOMPARE(result.position, QPoint(100, 50));
    QCOMPARE(restored.placement.normal, saved.placement.normal);
    QCOMPARE(restored.width, 250);
    QCOMPARE(restored.height, 180);
    QCOMPARE(restored.weekdays, quint8(0x1F));
    const StoredProperties &a = saved.properties;
    const StoredProperties &b = restored.properties;
    QCOMPARE(b.mnErinnerungChecked, a.mnErinnerungChecked);
    QCOMPARE(b.jvAlarms1Active, a.jvAlarms1Active);
    QCOMPARE(b.title, a.title);
    QCOMPARE(b.direction, a.direction);
    QCOMPARE(b.startColor, a.startColor);
    QCOMPARE(b.style, a.style);
    QCOMPARE(b.titleColor, a.titleColor);
    QCOMPARE(b.titleFont.bold, false);
    QCOMPARE(b.titleFont.charset, a.titleFont.charset);
    QCOMPARE(b.titleFont.pitch, a.titleFont.pitch);
    QCOMPARE(b.alarmLabelVisible, a.alarmLabelVisible);
}

void NoteRecordTest::restoreKeepsValuesOfMissingOrBadKeys()
{
    IniImage image;
    image.parse(crlf("[Notiz2]\nJvAlarms1_Active=yes\nGrNotizTitel_Style=gsRund\n"
                     "GrNotizTitel_EndColor=lila\nwidth=breit\nlbNotizTitel_Transparent=0\n"
                     "[Notiz2\\lbNotizTitel_Font]\nSize=gross\nPitch=fpSchraeg\n"
                     "[Notiz2.JvAlarms1_Alarms]\nSamstag=0\nSonntag=x\n"));
    NoteRecordState state;
    // Set before restoring, so the unknown style gsRund is seen to leave it alone.
    state.properties.style = GradientStyle::Ellipse;
    const RestoreResult result = restoreNoteRecord(image, QStringLiteral("Notiz2"), state, Screen, 300, 200);
    // There is no NormPos key, so no placement is applied.
    QVERIFY(!result.placementApplied);
    QVERIFY(state.properties.jvAlarms1Active);
    QVERIFY(!state.properties.titleTransparent);
    QCOMPARE(state.properties.style, GradientStyle::Ellipse);
    QCOMPARE(state.properties.endColor, ColorRef(0x0000FF));
    QCOMPARE(state.properties.titleFont.size, 8);
    QCOMPARE(state.properties.titleFont.pitch, QStringLiteral("fpDefault"));
    // width cannot be read and height is missing, so both come from the fallback 300 and 200.
    QCOMPARE(state.width, 300);
    QCOMPARE(state.height, 200);
    // Saturday off; Sunday's unreadable value gives the default, on.
    QCOMPARE(state.weekdays, quint8(0x5F));
}

void NoteRecordTest::restorePlacement_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("plain NormPos") << QByteArray("NormPos=10,20,110,120\n") << true << QPoint(10, 20);
    QTest::newRow("NormPos of this screen size wins")
        << QByteArray("NormPos=10,20,110,120\nNormPos(1920x1080)=30,40,130,140\n") << true << QPoint(30, 40);
    QTest::newRow("other screen size")
        << QByteArray("NormPos(800x600)=30,40,130,140\nNormPos=1,2,3,4\n") << true << QPoint(1, 2);
    QTest::newRow("other pixels per inch")
        << QByteArray("PixelsPerInch=120\nNormPos=10,20,110,120\n") << false << QPoint();
    QTest::newRow("malformed") << QByteArray("NormPos=10,20,x,120\n") << false << QPoint();
    QTest::newRow("missing") << QByteArray() << false << QPoint();
    // Right minus left, 2147483647 − (−2147483648), does not fit an int, so the placement is
    // rejected.
    QTest::newRow("size beyond int") << QByteArray("NormPos=-2147483648,-2147483648,2147483647,2147483647\n")
                                     << false << QPoint();
}

void NoteRecordTest::restorePlacement()
{
    QFETCH(QByteArray, keys);
    QFETCH(bool, applied);
    QFETCH(QPoint, position);
    IniImage image;
    image.parse(crlf("[Notiz1]\n" + keys));
    NoteRecordState state;
    const RestoreResult result = restoreNoteRecord(image, QStringLiteral("Notiz1"), state, Screen, 400, 400);
    QCOMPARE(result.placementApplied, applied);
    // Without a placement, the position stays a default QPoint.
    QCOMPARE(result.position, position);
}

void NoteRecordTest::titlesWithQuotesAndBlanks_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("stored");
    // A leading blank is quoted so that reading does not trim it.
    QTest::newRow("leading blank") << " Einkauf"
                                   << "\" Einkauf\"";
    // A title that is one double quote is stored wrapped in a pair, so stripping one pair on
    // reading gives it back.
    QTest::newRow("one double quote") << "\""
                                      << "\"\"\"";
    // Plain and non-ASCII titles are stored without quotes.
    QTest::newRow("plain") << "Einkauf"
                           << "Einkauf";
    QTest::newRow("umlauts and euro") << "Grüße €"
                                      << "Grüße €";
}

void NoteRecordTest::titlesWithQuotesAndBlanks()
{
    QFETCH(QString, title);
    QFETCH(QString, stored);
    IniImage image;
    NoteRecordState state;
    state.properties.title = title;
    saveNoteRecord(image, QStringLiteral("Notiz1"), state, Screen);
    IniImage reread;
    reread.parse(image.serialize());
    // value() keeps the quotes, so this is the stored form; the restore below must remove them
    // again.
    QCOMPARE(reread.value(QStringLiteral("Notiz1"), QStringLiteral("lbNotizTitel_Caption")), stored);
    NoteRecordState restored;
    restoreNoteRecord(reread, QStringLiteral("Notiz1"), restored, Screen, 400, 400);
    QCOMPARE(restored.properties.title, title);
}

void NoteRecordTest::sectionNumbers_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("number");
    QTest::newRow("Notiz1") << "Notiz1" << 1;
    // The prefix matches in any case, and 400 is the highest number accepted.
    QTest::newRow("notiz400") << "notiz400" << 400;
    QTest::newRow("Notiz0") << "Notiz0" << 0;
    // 0 means the name is no note section: out of range, a leading zero, a suffix, no digits or a
    // sign.
    QTest::newRow("Notiz401") << "Notiz401" << 0;
    QTest::newRow("leading zero") << "Notiz07" << 0;
    QTest::newRow("alarm section") << "Notiz7.JvAlarms1_Alarms" << 0;
    QTest::newRow("Notiz") << "Notiz" << 0;
    QTest::newRow("negative") << "Notiz-1" << 0;
}

void NoteRecordTest::sectionNumbers()
{
    QFETCH(QString, section);
    QFETCH(int, number);
    QCOMPARE(noteNumberFromSection(section), number);
    // Only valid numbers map back, and noteSection gives the input name apart from case.
    if (number > 0)
        QCOMPARE(noteSection(number).toLower(), section.toLower());
}

QTEST_GUILESS_MAIN(NoteRecordTest)
#include "noterecordtest.moc"
