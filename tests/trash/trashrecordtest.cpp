/*
 * Checks the trash record of one note in both directions. trashRecordText turns note N's section
 * of a parsed merki.ini, with its alarm and title-font subsections, into a record of [Notiz],
 * [Alarm], [FontStyle] and [FontSettings] blocks. readTrashRecord and writeRestoredRecord then
 * turn such a record back into the keys of a restored note. The helpers parse the test text as
 * CRLF and restore into note 1 with the identifier A0B1C2D3E4, so expectations name section Notiz1
 * and that identifier. Data-driven tests cover each restored key with its default, and every
 * colour spelling that the colour table and the number forms accept.
 */
#include "store/inimage.h"
#include "store/valueforms.h"
#include "testsupport.h"
#include "trash/trashrecord.h"

#include <QTest>

using TestSupport::crlf;

namespace {

// Passes the text through crlf before parsing, so the record carries the same CRLF line ends as
// every expected text in these tests.
IniImage recordOf(const QByteArray &text)
{
    IniImage record;
    record.parse(crlf(text));
    return record;
}

// The restored note 1 written from a trash record with the given [Notiz] lines (and more
// blocks when the text brings them).
IniImage restored(const QByteArray &recordText, const RestoreDefaults &defaults = {})
{
    IniImage image;
    // The identifier doubles as the title when the record has none, which is why several rows
    // expect A0B1C2D3E4 as lbNotizTitel_Caption.
    writeRestoredRecord(image, 1, readTrashRecord(recordOf(recordText), QStringLiteral("A0B1C2D3E4"), defaults));
    return image;
}

} // namespace

// Tests the record file of a trashed note: how it is built from merki.ini and what a restore
// takes from it.
class TrashRecordTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordHoldsTheFourBlocksInOrder();
    void recordWithoutSubsectionsHasOnlyItsNoteBlock();
    void restoreKeysAndDefaults_data();
    void restoreKeysAndDefaults();
    void colours_data();
    void colours();
    void alarmIsRestoredWithWeekdaysAndRepeat();
    void inactiveAlarmWritesNoAlarmSection();
};

void TrashRecordTest::recordHoldsTheFourBlocksInOrder()
{
    IniImage image;
    // The sections are scrambled and include note 4. The expected text shows that only note 3's
    // sections are taken, renamed to fixed block names and put in the order Notiz, Alarm,
    // FontStyle, FontSettings, each block closed by a blank line.
    image.parse(crlf("[Notiz3\\lbNotizTitel_Font]\n"
                     "Color=clWindowText\n"
                     "Name=Arial\n"
                     "[Notiz3]\n"
                     "lbNotizTitel_Caption=\" Einkauf\"\n"
                     "color=255\n"
                     "[Notiz3\\lbNotizTitel_Font\\Style]\n"
                     "fsBold=TRUE\n"
                     "[Notiz3.JvAlarms1_Alarms]\n"
                     "Item0_Kind=tkEachDay\n"
                     "Montag=1\n"
                     "[Notiz4]\n"
                     "lbNotizTitel_Caption=other\n"));
    QCOMPARE(trashRecordText(image, 3),
        crlf("[Notiz]\n"
             "lbNotizTitel_Caption=\" Einkauf\"\n"
             "color=255\n"
             "\n"
             "[Alarm]\n"
             "Item0_Kind=tkEachDay\n"
             "Montag=1\n"
             "\n"
             "[FontStyle]\n"
             "fsBold=TRUE\n"
             "\n"
             "[FontSettings]\n"
             "Color=clWindowText\n"
             "Name=Arial\n"
             "\n"));
}

void TrashRecordTest::recordWithoutSubsectionsHasOnlyItsNoteBlock()
{
    IniImage image;
    image.parse(crlf("[Notiz2]\nlbNotizTitel_Caption=Ohne Alarm\n[Notiz5]\n"));
    // Note 2 has no alarm or font subsections, so its record is just the note block and its
    // closing blank line.
    QCOMPARE(trashRecordText(image, 2), crlf("[Notiz]\nlbNotizTitel_Caption=Ohne Alarm\n\n"));
    // A section without keys still gives its block.
    QCOMPARE(trashRecordText(image, 5), crlf("[Notiz]\n\n"));
}

void TrashRecordTest::restoreKeysAndDefaults_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("section"); // of the restored note 1
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<none>": the key is not written

    // Most rows read from the main section of the restored note; the font colour rows name its
    // lbNotizTitel_Font subsection instead.
    const QString s = QStringLiteral("Notiz1");
    // An empty record becomes a bare [Notiz] once restoreKeysAndDefaults prepends the header, so
    // rows using none show the defaults.
    const QByteArray none;
    QTest::newRow("color default") << none << s << "Color" << "65535";
    QTest::newRow("color number") << QByteArray("[Notiz]\ncolor=8454143\n") << s << "Color" << "8454143";
    // The hex form $0000FF is read as 255 and written back in decimal.
    QTest::newRow("color hex") << QByteArray("[Notiz]\ncolor=$0000FF\n") << s << "Color" << "255";
    QTest::newRow("reminder default") << none << s << "MnErinnerung_Checked" << "FALSE";
    QTest::newRow("reminder set") << QByteArray("[Notiz]\nMnErinnerung_Checked=TRUE\n") << s << "MnErinnerung_Checked" << "TRUE";
    QTest::newRow("reminder 2 default") << none << s << "MnErinnerung2_Checked" << "FALSE";
    QTest::newRow("alarm label default") << none << s << "LbAlarmZeitAnzeige_Visible" << "FALSE";
    QTest::newRow("alarm caption default") << none << s << "LbAlarmZeitAnzeige_Caption" << "";
    QTest::newRow("alarm caption")
        << QByteArray("[Notiz]\nLbAlarmZeitAnzeige_Caption=Alarm:Mo., 14.03.2011 08:30\n") << s
        << "LbAlarmZeitAnzeige_Caption" << "Alarm:Mo., 14.03.2011 08:30";
    QTest::newRow("standard bar default") << none << s << "StandardButtons_Visible" << "TRUE";
    QTest::newRow("standard bar off") << QByteArray("[Notiz]\nStandardButtons_Visible=false\n") << s
                                      << "StandardButtons_Visible" << "FALSE";
    QTest::newRow("edit bar default") << none << s << "BearbeitenButtons_Visible" << "FALSE";
    QTest::newRow("alarm default") << none << s << "JvAlarms1_Active" << "FALSE";
    // The menu check keys follow the defaults set in restoreKeysAndDefaults (standardButtons
    // false, editButtons true), while the bar visibility rows above keep TRUE and FALSE whatever
    // those defaults are.
    QTest::newRow("bar menu from setting") << none << s << "MnButtonsSichtbar_Checked" << "FALSE";
    QTest::newRow("bar menu 2 from setting") << none << s << "MnButtonsSichtbar2_Checked" << "TRUE";
    QTest::newRow("bar menu stored") << QByteArray("[Notiz]\nMnButtonsSichtbar_Checked=TRUE\n") << s
                                     << "MnButtonsSichtbar_Checked" << "TRUE";
    QTest::newRow("title default") << none << s << "lbNotizTitel_Caption" << "A0B1C2D3E4";
    QTest::newRow("title keeps its quotes") << QByteArray("[Notiz]\nlbNotizTitel_Caption=\" Einkauf\"\n") << s
                                            << "lbNotizTitel_Caption" << "\" Einkauf\"";
    QTest::newRow("title empty") << QByteArray("[Notiz]\nlbNotizTitel_Caption=\n") << s << "lbNotizTitel_Caption" << "";
    QTest::newRow("transparent default") << none << s << "lbNotizTitel_Transparent" << "TRUE";
    QTest::newRow("transparent off") << QByteArray("[Notiz]\nlbNotizTitel_Transparent=FALSE\n") << s
                                     << "lbNotizTitel_Transparent" << "FALSE";
    // A boolean reads as false only for the word false, in any case as the standard bar row shows;
    // 0 counts as true.
    QTest::newRow("any other text is true") << QByteArray("[Notiz]\nlbNotizTitel_Transparent=0\n") << s
                                            << "lbNotizTitel_Transparent" << "TRUE";
    QTest::newRow("title colour default") << none << s << "lbNotizTitel_Color" << "<none>";
    QTest::newRow("title colour") << QByteArray("[Notiz]\nlbNotizTitel_Color=clLime\n") << s
                                  << "lbNotizTitel_Color" << "clLime";
    // A numeric title colour wins over the stored start colour: 255 comes back as the name clRed.
    QTest::newRow("gradient start follows title colour")
        << QByteArray("[Notiz]\nlbNotizTitel_Color=255\nGrNotizTitel_StartColor=clBlue\n") << s
        << "GrNotizTitel_StartColor" << "clRed";
    // With no title colour, the gradient start colour fills lbNotizTitel_Color.
    QTest::newRow("gradient start when no title colour")
        << QByteArray("[Notiz]\nGrNotizTitel_StartColor=clCream\n") << s << "lbNotizTitel_Color" << "clCream";
    QTest::newRow("gradient end") << QByteArray("[Notiz]\nGrNotizTitel_EndColor=clSkyBlue\n") << s
                                  << "GrNotizTitel_EndColor" << "clSkyBlue";
    QTest::newRow("gradient end default") << none << s << "GrNotizTitel_EndColor" << "<none>";
    QTest::newRow("title font colour") << QByteArray("[Notiz]\n[FontSettings]\nColor=clMaroon\n")
                                       << "Notiz1\\lbNotizTitel_Font" << "Color" << "clMaroon";
    QTest::newRow("title font colour default") << none << "Notiz1\\lbNotizTitel_Font" << "Color" << "<none>";
    // Sichtbar is written as 1 even when the record holds 0, so the restored note is shown.
    QTest::newRow("visible") << QByteArray("[Notiz]\nSichtbar=0\n") << s << "Sichtbar" << "1";
    QTest::newRow("creation date copied") << QByteArray("[Notiz]\nErstelldatum=14.03.2011 08:30:00\n") << s
                                          << "Erstelldatum" << "14.03.2011 08:30:00";
    QTest::newRow("creation date missing") << none << s << "Erstelldatum" << "<none>";
    QTest::newRow("height") << QByteArray("[Notiz]\nheight=220\nNormalsize=300\n") << s << "height" << "220";
    // With Minimiert set, height comes from Normalsize (300) instead of the stored 18.
    QTest::newRow("minimised height") << QByteArray("[Notiz]\nheight=18\nMinimiert=1\nNormalsize=300\n") << s
                                      << "height" << "300";
    // Missing sizes fall back to RestoreDefaults, here 333 and 444; the alarm test shows 400 with
    // a default-built RestoreDefaults.
    QTest::newRow("height default") << none << s << "height" << "333";
    QTest::newRow("width") << QByteArray("[Notiz]\nwidth=250\n") << s << "width" << "250";
    QTest::newRow("width default") << none << s << "width" << "444";
    // Minimiert, ImmerSichtbar and NormPos are dropped, so the note comes back not minimised, not
    // on top and without its stored position.
    QTest::newRow("not minimised") << QByteArray("[Notiz]\nMinimiert=1\n") << s << "Minimiert" << "<none>";
    QTest::newRow("not on top") << QByteArray("[Notiz]\nImmerSichtbar=1\n") << s << "ImmerSichtbar" << "<none>";
    QTest::newRow("no position") << QByteArray("[Notiz]\nNormPos=1,2,3,4\n") << s << "NormPos" << "<none>";
}

void TrashRecordTest::restoreKeysAndDefaults()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Rows without a header get [Notiz] put in front. Rows that already start with it, such as the
    // font colour row, stay as they are.
    if (!record.startsWith("[Notiz]"))
        record.prepend("[Notiz]\n");
    // These defaults differ from what the records hold, so each row can tell whether a value came
    // from the record or from here.
    RestoreDefaults defaults;
    defaults.standardButtons = false;
    defaults.editButtons = true;
    defaults.width = 444;
    defaults.height = 333;
    const IniImage image = restored(record, defaults);
    const auto value = image.valueIfPresent(section, key);
    QCOMPARE(value.value_or(QStringLiteral("<none>")), expected);
}

void TrashRecordTest::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -2: unreadable, the default stays

    int count = 0;
    // One row per named colour in the table, each expected to read back as its table value.
    const ColorIdentifier *table = colorTable(&count);
    for (int i = 0; i < count; ++i)
        QTest::newRow(table[i].name) << QString::fromLatin1(table[i].name) << int(table[i].value);
    QTest::newRow("lower case") << "clskyblue" << 0xF0CAA6;
    // 66051 is 1*65536 + 2*256 + 3, hence 0x010203.
    QTest::newRow("decimal") << "66051" << 0x010203;
    QTest::newRow("hex") << "$00FF8000" << 0xFF8000;
    // A negative number keeps its 32-bit pattern: -16777201 plus 2^32 is 0xFF00000F.
    QTest::newRow("system colour number") << "-16777201" << int(0xFF00000F);
    QTest::newRow("unknown name") << "clPeach" << -2;
    QTest::newRow("empty") << "" << -2;
}

void TrashRecordTest::colours()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The same text goes into the note colour, the gradient end colour and the title font colour,
    // so one row checks all three readers.
    const QByteArray record = "[Notiz]\ncolor=" + text.toLatin1() + "\nGrNotizTitel_EndColor=" + text.toLatin1()
        + "\n[FontSettings]\nColor=" + text.toLatin1() + "\n";
    const RestoredNote note = readTrashRecord(recordOf(record), QStringLiteral("X"), {});
    // Unreadable text leaves the note colour at its default 65535 and both optional colours unset.
    if (expected == -2) {
        QCOMPARE(note.color, ColorRef(65535));
        QVERIFY(!note.gradientEndColor);
        QVERIFY(!note.titleFontColor);
        return;
    }
    QCOMPARE(note.color, ColorRef(expected));
    // value_or(-2) makes an unset optional compare unequal to the expected colour.
    QCOMPARE(note.gradientEndColor.value_or(-2), ColorRef(expected));
    QCOMPARE(note.titleFontColor.value_or(-2), ColorRef(expected));
}

void TrashRecordTest::alarmIsRestoredWithWeekdaysAndRepeat()
{
    // A Monday-to-Friday "Freie Eingabe" alarm of 90 minutes, under a German locale.
    const QLocale previous;
    // The default locale is changed for the restore only and is put back before any comparison, so
    // a failing check cannot leave it changed for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const IniImage image = restored("[Notiz]\n"
                                    "JvAlarms1_Active=TRUE\n"
                                    "JvAlarms1_NoOldAlarms=TRUE\n"
                                    "EigenerAlarmSound=1\n"
                                    "EigenerAlarmSoundPfad=/home/a/klingel.wav\n"
                                    "[Alarm]\n"
                                    "Item0_Kind=tkCustom\n"
                                    "Item0_Time=45366.3333333333\n"
                                    "Item0_CustomRepeat=0.0625\n"
                                    "Item0_CustomUnit=Minuten\n"
                                    "Item0_CustomValue=90\n"
                                    "Montag=1\nDienstag=1\nMittwoch=1\nDonnerstag=1\nFreitag=1\n"
                                    "Samstag=0\nSonntag=0\n");
    QLocale::setDefault(previous);
    // The whole serialized image is compared, so the order in which writeRestoredRecord emits keys
    // is checked too. The sound keys are kept because the alarm is active.
    QCOMPARE(image.serialize(),
        crlf("[Notiz1]\n"
             "height=400\n"
             "width=400\n"
             "MnErinnerung_Checked=FALSE\n"
             "MnErinnerung2_Checked=FALSE\n"
             "MnButtonsSichtbar_Checked=TRUE\n"
             "MnButtonsSichtbar2_Checked=TRUE\n"
             "JvAlarms1_Active=TRUE\n"
             "StandardButtons_Visible=TRUE\n"
             "BearbeitenButtons_Visible=FALSE\n"
             "lbNotizTitel_Caption=A0B1C2D3E4\n"
             "lbNotizTitel_Transparent=TRUE\n"
             "LbAlarmZeitAnzeige_Visible=FALSE\n"
             "JvAlarms1_NoOldAlarms=TRUE\n"
             "LbAlarmZeitAnzeige_Caption=\n"
             "Sichtbar=1\n"
             "Color=65535\n"
             "EigenerAlarmSound=1\n"
             "EigenerAlarmSoundPfad=/home/a/klingel.wav\n"
             "\n"
             "[Notiz1.JvAlarms1_Alarms]\n"
             "Item0_Kind=tkCustom\n"
             "Item0_Time=45366.3333333333\n"
             "Item0_CustomRepeat=0.0625\n"
             "Item0_CustomUnit=Minuten\n"
             "Item0_CustomValue=90\n"
             "Montag=1\nDienstag=1\nMittwoch=1\nDonnerstag=1\nFreitag=1\nSamstag=0\nSonntag=0\n"
             "\n"));

    // Missing item keys take the record's reading defaults: a repeat of one day, not zero.
    const IniImage sparse = restored("[Notiz]\nJvAlarms1_Active=TRUE\n[Alarm]\nItem0_Time=45366.5\n");
    const QString alarms = QStringLiteral("Notiz1.JvAlarms1_Alarms");
    // Item0_Kind is not written when the record lacks it, unlike the other item keys checked
    // below.
    QVERIFY(!sparse.hasKey(alarms, QStringLiteral("Item0_Kind")));
    QCOMPARE(sparse.value(alarms, QStringLiteral("Item0_Time")), QStringLiteral("45366.5"));
    QCOMPARE(sparse.value(alarms, QStringLiteral("Item0_CustomRepeat")), QStringLiteral("1"));
    QCOMPARE(sparse.value(alarms, QStringLiteral("Item0_CustomUnit")), QStringLiteral("Minuten"));
    QCOMPARE(sparse.value(alarms, QStringLiteral("Item0_CustomValue")), QStringLiteral("1"));
    // A missing weekday flag, Samstag here, reads as 1.
    QCOMPARE(sparse.value(alarms, QStringLiteral("Samstag")), QStringLiteral("1"));
}

void TrashRecordTest::inactiveAlarmWritesNoAlarmSection()
{
    // An inactive alarm drops the alarm section and the sound key, even though the record holds
    // alarm items.
    const IniImage image = restored("[Notiz]\nJvAlarms1_Active=FALSE\n[Alarm]\nItem0_Kind=tkEachDay\n");
    QVERIFY(!image.hasSection(QStringLiteral("Notiz1.JvAlarms1_Alarms")));
    QVERIFY(!image.hasKey(QStringLiteral("Notiz1"), QStringLiteral("EigenerAlarmSound")));
}

QTEST_GUILESS_MAIN(TrashRecordTest)
#include "trashrecordtest.moc"
