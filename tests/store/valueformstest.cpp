/*
 * Checks the text forms that merki.ini values are read from and written to: flags, quoted text,
 * colours, identifier names, decimals, day counts, date-time texts, alarm labels and time values.
 * Most slots write a value and read the text back, so that each writer and reader pair stays
 * inverse. init resets the default locale to German before every test function, and slots that
 * need another locale pass it explicitly.
 */
#include "store/valueforms.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

// Tests the text forms of the values in merki.ini.
class ValueFormsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void wordFlags_data();
    void wordFlags();
    void textQuoting_data();
    void textQuoting();
    void colours_data();
    void colours();
    void colourTableHasUniqueNamesAndValues();
    void systemColoursComeFromThePalette();
    void identifiers();
    void decimals_data();
    void decimals();
    void decimalReader_data();
    void decimalReader();
    void dayCounts_data();
    void dayCounts();
    void dateTimeText_data();
    void dateTimeText();
    void dateTimeReaderVariants_data();
    void dateTimeReaderVariants();
    void alarmLabel_data();
    void alarmLabel();
    void textToTime_data();
    void textToTime();
};

void ValueFormsTest::init()
{
    // Number conversions must not depend on the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// true, yes and y are recognized in any capitals, and so are false, no and n. A nonzero number
// reads as true and 0 as false. Unrecognized text such as vielleicht returns the fallback.
void ValueFormsTest::wordFlags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("expected");
    QTest::newRow("TRUE") << "TRUE" << false << true;
    QTest::newRow("yes") << "yes" << false << true;
    QTest::newRow("y") << "y" << false << true;
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("no") << "no" << true << false;
    QTest::newRow("N") << "N" << true << false;
    QTest::newRow("number") << "-3" << false << true;
    QTest::newRow("zero") << "0" << true << false;
    QTest::newRow("garbage") << "vielleicht" << true << true;
    QTest::newRow("empty") << "" << false << false;
}

void ValueFormsTest::wordFlags()
{
    QFETCH(QString, text);
    QFETCH(bool, fallback);
    QFETCH(bool, expected);
    QCOMPARE(wordFlagFromText(text, fallback), expected);
    // The written form of each result reads back as itself even with the opposite fallback, so
    // wordFlagText never produces a text that falls through to the fallback.
    QCOMPARE(wordFlagFromText(wordFlagText(expected), !expected), expected);
}

// Text is wrapped in an extra pair of double quotes when it begins or ends with a blank, or when
// it begins and ends with a double quote; a lone " counts as both and becomes three quotes. A
// quote at one end only, and any single quotes, are stored unchanged.
void ValueFormsTest::textQuoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "Einkauf"
                           << "Einkauf";
    QTest::newRow("leading blank") << " Einkauf"
                                   << "\" Einkauf\"";
    QTest::newRow("trailing blank") << "Einkauf "
                                    << "\"Einkauf \"";
    QTest::newRow("one double quote") << "\""
                                      << "\"\"\"";
    QTest::newRow("quoted") << "\"Zitat\""
                            << "\"\"Zitat\"\"";
    QTest::newRow("quote at one end only") << "\"Zitat"
                                           << "\"Zitat";
    QTest::newRow("single quotes stay") << "'a'"
                                        << "'a'";
    QTest::newRow("empty") << ""
                           << "";
}

void ValueFormsTest::textQuoting()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(quoteStoredText(text), stored);
    // Unquoting removes exactly one outer pair, so each stored form in the table gives back the
    // original text.
    QCOMPARE(unquoteStoredText(stored), text);
}

// Colours with a table name are written as that name; all other colours are written as a signed
// decimal. A high byte of FF gives a negative number, such as -16777191 for a system colour
// without a name.
void ValueFormsTest::colours_data()
{
    QTest::addColumn<ColorRef>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("clYellow") << ColorRef(0x00FFFF) << "clYellow";
    QTest::newRow("clBlack") << ColorRef(0) << "clBlack";
    QTest::newRow("clNavy") << ColorRef(0x800000) << "clNavy";
    QTest::newRow("clMedGray") << ColorRef(0xA4A0A0) << "clMedGray";
    QTest::newRow("clBtnFace") << ColorRef(0xFF00000F) << "clBtnFace";
    QTest::newRow("clMenuBar") << ColorRef(0xFF00001E) << "clMenuBar";
    QTest::newRow("clNone") << ColorRef(0x1FFFFFFF) << "clNone";
    QTest::newRow("clDefault") << ColorRef(0x20000000) << "clDefault";
    QTest::newRow("RGB(1,2,3)") << ColorRef(0x030201) << "197121";
    QTest::newRow("orange") << ColorRef(33023) << "33023";
    QTest::newRow("system colour without name") << ColorRef(0xFF000019) << "-16777191";
}

void ValueFormsTest::colours()
{
    QFETCH(ColorRef, color);
    QFETCH(QString, text);
    QCOMPARE(colorToText(color), text);
    QCOMPARE(colorFromText(text), std::optional<ColorRef>(color));
    // Names are also read when upper-cased, so colour names match regardless of case.
    QCOMPARE(colorFromText(text.toUpper()), std::optional<ColorRef>(color));
}

void ValueFormsTest::colourTableHasUniqueNamesAndValues()
{
    int count = 0;
    const ColorIdentifier *table = colorTable(&count);
    QSet<QString> names;
    QSet<ColorRef> values;
    for (int i = 0; i < count; ++i) {
        // Names are lower-cased before counting, so two names that differ only in case would also
        // fail the uniqueness check.
        names.insert(QString::fromLatin1(table[i].name).toLower());
        values.insert(table[i].value);
    }
    QCOMPARE(names.size(), count);
    QCOMPARE(values.size(), count);
    // A $-prefixed hex number is accepted, while an unknown name and a number too large for a
    // colour are rejected.
    QCOMPARE(colorFromText(QStringLiteral("$FF0000")), std::optional<ColorRef>(0xFF0000));
    QCOMPARE(colorFromText(QStringLiteral("rot")), std::nullopt);
    QCOMPARE(colorFromText(QStringLiteral("99999999999")), std::nullopt);
}

// System colours resolve through the running application's palette, so clWindow follows
// QPalette::Base. clDefault gives an invalid QColor and clNone a fully transparent one.
void ValueFormsTest::systemColoursComeFromThePalette()
{
    const QPalette palette = QGuiApplication::palette();
    QCOMPARE(colorRefToQColor(*colorFromText(QStringLiteral("clWindow"))), palette.color(QPalette::Base));
    QCOMPARE(
        colorRefToQColor(*colorFromText(QStringLiteral("clHighlight"))), palette.color(QPalette::Highlight));
    // The low byte holds red, so 0x030201 corresponds to QColor(1, 2, 3) in both directions.
    QCOMPARE(colorRefToQColor(0x030201), QColor(1, 2, 3));
    QCOMPARE(colorRefFromQColor(QColor(1, 2, 3)), ColorRef(0x030201));
    QVERIFY(!colorRefToQColor(clDefault).isValid());
    QCOMPARE(colorRefToQColor(clNone).alpha(), 0);
}

void ValueFormsTest::identifiers()
{
    QCOMPARE(gradientStyleText(GradientStyle::DiagonalRising), QStringLiteral("gsDiagonalRising"));
    // Style names are matched regardless of case, and an unknown name gives nullopt. Charsets are
    // accepted as a name or as a number.
    QCOMPARE(gradientStyleFromText(QStringLiteral("gsvertical")), GradientStyle::Vertical);
    QCOMPARE(gradientStyleFromText(QStringLiteral("gsRund")), std::nullopt);
    QCOMPARE(gradientDirectionText(GradientDirection::DownRight), QStringLiteral("gdDownRight"));
    QCOMPARE(gradientDirectionFromText(QStringLiteral("gdUpLeft")), GradientDirection::UpLeft);
    QVERIFY(isPitchText(QStringLiteral("fpFixed")));
    QVERIFY(!isPitchText(QStringLiteral("1")));
    QVERIFY(isCharsetText(QStringLiteral("EASTEUROPE_CHARSET")));
    QVERIFY(isCharsetText(QStringLiteral("238")));
    QVERIFY(!isCharsetText(QStringLiteral("UTF8_CHARSET")));
}

// Decimals are written with a point despite the German default locale and with at most 15
// significant digits, so 0.1 + 0.2 becomes 0.3. The rows fix where the exponent form with a
// capital E starts: 0.00001 stays fixed but 0.0000015 becomes 1.5E-6, and 123456789012345 stays
// fixed but 1.5e15 becomes 1.5E15.
void ValueFormsTest::decimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("noon") << 40616.5 << "40616.5";
    QTest::newRow("whole") << 40616.0 << "40616";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -1.25 << "-1.25";
    QTest::newRow("a minute") << 1.0 / 1440 << "0.000694444444444444";
    QTest::newRow("15 digits") << 40616.3541666667 << "40616.3541666667";
    QTest::newRow("rounded to 15") << 0.1 + 0.2 << "0.3";
    QTest::newRow("small fixed") << 0.00001 << "0.00001";
    QTest::newRow("small exponent") << 0.0000015 << "1.5E-6";
    QTest::newRow("large fixed") << 123456789012345.0 << "123456789012345";
    QTest::newRow("large exponent") << 1.5e15 << "1.5E15";
    QTest::newRow("huge") << 1e20 << "1E20";
}

void ValueFormsTest::decimals()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(decimalText(value), text);
    QCOMPARE(*decimalFromText(text), text.toDouble());
}

// The comma form is rejected even though German is the default locale, and NaN is rejected as
// well.
void ValueFormsTest::decimalReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "1.5" << true << 1.5;
    QTest::newRow("exponent") << "1E3" << true << 1000.0;
    QTest::newRow("comma") << "1,5" << false << 0.0;
    QTest::newRow("text") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("nan") << "NAN" << false << 0.0;
}

void ValueFormsTest::decimalReader()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> read = decimalFromText(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, value);
}

// Day 0 is 1899-12-30 at midnight, and the fraction of a day gives the time. For a negative count
// the whole part counts back while the fraction still counts forward: -1.25 means one day back to
// 12-29 and then 0.25 × 24 = 6:00.
void ValueFormsTest::dayCounts_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::newRow("day zero") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("noon 2011-03-14") << 40616.5 << QDateTime(QDate(2011, 3, 14), QTime(12, 0));
    QTest::newRow("08:30") << 40616.0 + 8.5 / 24 << QDateTime(QDate(2011, 3, 14), QTime(8, 30));
    QTest::newRow("negative: time counts forward") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
    QTest::newRow("before 1900") << -700.75 << QDateTime(QDate(1898, 1, 29), QTime(18, 0));
}

void ValueFormsTest::dayCounts()
{
    QFETCH(double, days);
    QFETCH(QDateTime, dateTime);
    QCOMPARE(dateTimeFromDayCount(days), dateTime);
    // The way back goes through floating point, so a small tolerance is used instead of exact
    // equality.
    QVERIFY(qAbs(dayCountFromDateTime(dateTime) - days) < 1e-9);
}

void ValueFormsTest::dateTimeText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German") << german << QDateTime(QDate(2011, 3, 14), QTime(8, 30, 5))
                            << "14.03.2011 08:30:05";
    // At exactly midnight only the date is written.
    QTest::newRow("German midnight") << german << QDateTime(QDate(2011, 3, 14), QTime(0, 0)) << "14.03.2011";
    QTest::newRow("US") << english << QDateTime(QDate(2011, 3, 14), QTime(20, 30, 5))
                        << "3/14/2011 8:30:05\u202fPM";
}

void ValueFormsTest::dateTimeText()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    // The :: prefix reaches the free function, which this slot's name would otherwise hide.
    QString written = ::dateTimeText(dateTime, locale);
    // Newer locale data puts a narrow no-break space before "PM"; both are the locale's form.
    if (!written.contains(QChar(0x202f)))
        written.replace(QLatin1String(" PM"), QStringLiteral("\u202fPM"));
    QCOMPARE(written, text);
    // The raw text, without the space replacement above, is read back with the same locale and
    // must give the same value.
    QCOMPARE(dateTimeFromText(::dateTimeText(dateTime, locale), locale), dateTime);
}

// With the German default from init, the reader accepts text without seconds, single digits, a
// two-digit year (11 → 2011), a date alone and ISO form. Unreadable or empty text gives an invalid
// QDateTime.
void ValueFormsTest::dateTimeReaderVariants_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("without seconds") << "14.03.2011 08:30" << QDateTime(QDate(2011, 3, 14), QTime(8, 30));
    QTest::newRow("single digits") << "4.3.2011 8:05:00" << QDateTime(QDate(2011, 3, 4), QTime(8, 5));
    QTest::newRow("two-digit year") << "14.03.11 08:30:00" << QDateTime(QDate(2011, 3, 14), QTime(8, 30));
    QTest::newRow("date only") << "14.03.2011" << QDateTime(QDate(2011, 3, 14), QTime(0, 0));
    QTest::newRow("ISO") << "2011-03-14 08:30:00" << QDateTime(QDate(2011, 3, 14), QTime(8, 30));
    QTest::newRow("garbage") << "gestern" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void ValueFormsTest::dateTimeReaderVariants()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(dateTimeFromText(text), expected);
}

void ValueFormsTest::alarmLabel_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "Alarm:Mo., 14.03.2011 08:30";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << "Alarm:Mon., 14.03.2011 08:30";
}

void ValueFormsTest::alarmLabel()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    // The day is abbreviated in the given locale, but the date and time keep the dd.MM.yyyy HH:mm
    // form. The seconds are dropped, not rounded, so 08:30:59 shows as 08:30.
    QCOMPARE(alarmLabelText(QDateTime(QDate(2011, 3, 14), QTime(8, 30, 59)), locale), text);
}

// Only optional minus, digits, and a point followed by at least one digit are accepted. A comma, a
// second point, or a point with nothing after it is rejected.
void ValueFormsTest::textToTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << "0" << true << 0.0;
    QTest::newRow("whole") << "40616" << true << 40616.0;
    QTest::newRow("noon") << "40616.5" << true << 40616.5;
    QTest::newRow("leading zeros of the fraction") << "40616.05" << true << 40616.05;
    QTest::newRow("negative") << "-1.25" << true << -1.25;
    QTest::newRow("comma") << "40616,5" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("nothing after the point") << "5." << false << 0.0;
    QTest::newRow("text") << "morgen" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    // 400 fraction digits are still read, giving about 40616 + 5/9.
    QTest::newRow("many fraction digits")
        << "40616." + QString(400, QLatin1Char('5')) << true << 40616.0 + 5.0 / 9;
    // 400 whole digits are rejected rather than read as an overflowing number.
    QTest::newRow("many whole digits") << QString(400, QLatin1Char('4')) + ".5" << false << 0.0;
}

void ValueFormsTest::textToTime()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> read = timeFromText(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QVERIFY(qAbs(*read - value) < 1e-9);
}

// Unlike the settings test, this one needs the application object whose palette
// systemColoursComeFromThePalette reads.
QTEST_MAIN(ValueFormsTest)
#include "valueformstest.moc"
