/*
 * Tests the Windows-1252 codec of the data files: decodeCp1252 and encodeCp1252 must be exact
 * inverses over all 256 bytes, characters without a byte must be written as "?", and
 * decodeUtf8OrCp1252 must choose UTF-8 or Windows-1252 for a whole text.
 */
#include "rtf/cp1252.h"

#include <QTest>

// Tests the Windows-1252 codec of the data files.
class Cp1252Test final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyByteRoundTrips();
    void mapsCharacters_data();
    void mapsCharacters();
    void unknownCharactersBecomeQuestionMarks_data();
    void unknownCharactersBecomeQuestionMarks();
    void textFilesOfEitherEra_data();
    void textFilesOfEitherEra();
};

void Cp1252Test::everyByteRoundTrips()
{
    QByteArray all;
    // All 256 byte values, the five undefined ones included, must decode to one character each and
    // encode back to the same bytes.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = decodeCp1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(encodeCp1252(text), all);
}

void Cp1252Test::mapsCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("umlauts") << QByteArray("\xe4\xf6\xfc\xdf\xc4") << QStringLiteral("äöüßÄ");
    QTest::newRow("euro, quotes, dash") << QByteArray("\x80\x84\x93\x96") << QStringLiteral("€„“–");
    // Undefined bytes decode to the control character of the same number, which lets them
    // round-trip.
    QTest::newRow("undefined bytes") << QByteArray("\x81\x8d\x8f\x90\x9d")
                                     << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
    QTest::newRow("last of the range") << QByteArray("\x9e\x9f\xff") << QStringLiteral("žŸÿ");
}

void Cp1252Test::mapsCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeCp1252(bytes), text);
    QCOMPARE(encodeCp1252(text), bytes);
}

void Cp1252Test::unknownCharactersBecomeQuestionMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("greek") << QStringLiteral("aΩb") << QByteArray("a?b");
    // U+0085 is not one of those five, so it has no byte and becomes "?".
    QTest::newRow("control of the upper range") << QStringLiteral("\u0085") << QByteArray("?");
    // The emoji is a surrogate pair of two UTF-16 units but encodes as a single "?".
    QTest::newRow("outside the basic plane is one character") << QStringLiteral("x😀y") << QByteArray("x?y");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void Cp1252Test::unknownCharactersBecomeQuestionMarks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeCp1252(text), bytes);
}

void Cp1252Test::textFilesOfEitherEra_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f\x65") << QStringLiteral("Grüße");
    QTest::newRow("UTF-8 after a byte order mark")
        << QByteArray("\xef\xbb\xbf\xc3\xa4") << QStringLiteral("ä");
    QTest::newRow("Windows-1252") << QByteArray("Gr\xfc\xdf\x65 \x80") << QStringLiteral("Grüße €");
    // One byte that is not valid UTF-8 makes the whole text Windows-1252, so the valid UTF-8 pair
    // before it shows as two characters.
    QTest::newRow("mostly UTF-8 with one stray byte")
        << QByteArray("\xc3\xa4 \xe4") << QStringLiteral("Ã¤ ä");
}

void Cp1252Test::textFilesOfEitherEra()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeUtf8OrCp1252(bytes), text);
}

// No widgets, fonts or images are used, so a console application is enough.
QTEST_GUILESS_MAIN(Cp1252Test)
#include "cp1252test.moc"
