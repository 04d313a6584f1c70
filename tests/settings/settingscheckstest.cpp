/*
 * Checks SettingsChecks, which turns the text of the font-size and network-port fields into
 * numbers or German error messages, and which maps a stored hotkey character to its place in the
 * 36-item hotkey list. One table of texts runs through both number checks, so their different
 * upper limits show side by side.
 */
#include "settings/settingschecks.h"

#include <QTest>

// Tests the checks of the settings dialog's text fields and its fixed lists.
class SettingsChecksTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbers_data();
    void numbers();
    void hotkeyItem_data();
    void hotkeyItem();
};

void SettingsChecksTest::numbers_data()
{
    QTest::addColumn<QString>("text");
    // A zero marks a refused text; both checks refuse "0" itself, so no accepted value collides
    // with this marker.
    QTest::addColumn<int>("fontSize"); // 0: refused
    QTest::addColumn<int>("port");
    QTest::newRow("ordinary") << "12" << 12 << 12;
    // Blanks around the digits are ignored.
    QTest::newRow("blanks") << " 13 " << 13 << 13;
    QTest::newRow("zero") << "0" << 0 << 0;
    QTest::newRow("largest font") << "1638" << 1638 << 1638;
    // 1638 is the largest accepted font size and 1639 the first refused one, while the port check
    // still takes it.
    QTest::newRow("beyond the font sizes") << "1639" << 0 << 1639;
    QTest::newRow("largest port") << "65535" << 0 << 65535;
    // 65535 is the last valid port, and 65536 is refused.
    QTest::newRow("beyond the ports") << "65536" << 0 << 0;
    QTest::newRow("negative") << "-5" << 0 << 0;
    // A decimal written with a comma is refused rather than cut off to 10.
    QTest::newRow("decimal") << "10,5" << 0 << 0;
    QTest::newRow("letters") << "zehn" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    // A number too large for an int is refused rather than wrapped around.
    QTest::newRow("huge") << "99999999999999999999" << 0 << 0;
}

void SettingsChecksTest::numbers()
{
    QFETCH(QString, text);
    QFETCH(int, fontSize);
    QFETCH(int, port);
    const SettingsChecks::Number size = SettingsChecks::fontSize(text);
    // ok() holds exactly when the column is nonzero; then value carries the number, otherwise
    // error carries the message.
    QCOMPARE(size.ok(), fontSize != 0);
    if (size.ok())
        QCOMPARE(size.value, fontSize);
    else
        QVERIFY(size.error.contains(QStringLiteral("keine gültige Schriftgröße")));
    const SettingsChecks::Number p = SettingsChecks::networkPort(text);
    QCOMPARE(p.ok(), port != 0);
    if (p.ok())
        QCOMPARE(p.value, port);
    else
        QVERIFY(p.error.contains(QStringLiteral("kein gültiger Netzwerk-Port")));
}

void SettingsChecksTest::hotkeyItem_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("item");
    // The letters A to Z are items 0 to 25, the digits 1 to 9 are items 26 to 34, and 0 is the
    // last item, 35.
    QTest::newRow("A") << "A" << 0;
    QTest::newRow("K") << "K" << 10;
    // A lower-case letter finds the same item as its upper-case form.
    QTest::newRow("lower case") << "k" << 10;
    QTest::newRow("1") << "1" << 26;
    QTest::newRow("0 is the last") << "0" << 35;
    // Anything other than one letter or digit gives −1, function-key names included.
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("two characters") << "AB" << -1;
    QTest::newRow("function key") << "F5" << -1;
    QTest::newRow("other character") << "#" << -1;
}

void SettingsChecksTest::hotkeyItem()
{
    QFETCH(QString, stored);
    QFETCH(int, item);
    QCOMPARE(SettingsChecks::hotkeyItem(stored), item);
    const QStringList items = SettingsChecks::hotkeyItems();
    QCOMPARE(items.size(), 36);
    if (item >= 0)
        QCOMPARE(items.at(item), stored.toUpper());
}

// No widgets or fonts are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(SettingsChecksTest)
#include "settingscheckstest.moc"
