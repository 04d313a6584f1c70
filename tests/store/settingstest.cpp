/*
 * Drives ReadSettings, WriteSettings, WritePrintSettings, refreshFromImage, the gradient-choice
 * helpers and loadFontSizeList through Qt Test slots, most of them data-driven. Read tests build
 * two IniImage objects from CRLF text through readFrom and hand them, with a SettingsEnvironment,
 * to ReadSettings. Write tests serialize an IniImage and then compare the exact text or parse it
 * back into settings. Temporary folders act as program and data folders, so the rules that depend
 * on whether a file exists can be checked for the alarm sound and the font size list.
 */
#include "store/settings.h"
#include "store/inimage.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using TestSupport::crlf;

namespace {

// Parses fileText into the file image and imageText into the second image, both through crlf, and
// returns ReadSettings over them. A null imageText (the default {}) means the image gets the same
// text as the file. The default environment's program folder is never written by these tests, and
// its user name "anna" is what emptyFileGivesDefaults expects for netzwerkbenutzername.
Settings readFrom(const QByteArray &fileText, const QByteArray &imageText = {},
    const SettingsEnvironment &env = { QStringLiteral("/nirgends/"), QStringLiteral("anna"), QString() })
{
    IniImage file;
    file.parse(crlf(fileText));
    IniImage image;
    // isNull, not isEmpty, chooses the fallback, so a caller can still pass a non-null empty text
    // to get an image with no keys at all.
    image.parse(crlf(imageText.isNull() ? fileText : imageText));
    return ReadSettings(file, image, env);
}

} // namespace

// Tests the start-up read of the settings and the font size list.
class SettingsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyFileGivesDefaults();
    void hotkey_data();
    void hotkey();
    void numbersOutOfRangeOrUnreadableGiveDefaults_data();
    void numbersOutOfRangeOrUnreadableGiveDefaults();
    void farbverlauf_data();
    void farbverlauf();
    void profileRulesAndSources();
    void alarmSoundMustExist();
    void writeBackInOrderAndSpelling();
    void writeBackRoundTrip();
    void writeBackKeepsOthersKeys();
    void gradientChoice_data();
    void gradientChoice();
    void fontSizeListWrittenWhenMissing();
    void fontSizeListRead_data();
    void fontSizeListRead();
};

// With no keys at all, every field takes its built-in default, and the network user name comes
// from the environment instead.
void SettingsTest::emptyFileGivesDefaults()
{
    const Settings s = readFrom("");
    QCOMPARE(s.hotkey, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    QCOMPARE(s.standardNotizBreite, quint16(400));
    QCOMPARE(s.standardNotizHoehe, quint16(400));
    QCOMPARE(s.animation, quint16(400));
    QCOMPARE(s.notizfarbe, ColorRef(65535));
    QCOMPARE(s.titelfarbe, ColorRef(33023));
    QCOMPARE(s.titelfarbe2, ColorRef(65535));
    QVERIFY(s.gradientOn);
    QCOMPARE(s.gradientStyle, GradientStyle::CornerBottomRight);
    QCOMPARE(s.stSchriftname, QStringLiteral("Arial"));
    QCOMPARE(s.stSchriftgroesse, 10);
    QCOMPARE(s.stSchriftfarbe, ColorRef(0));
    QCOMPARE(s.stdTitelSchriftart, QStringLiteral("Arial"));
    QCOMPARE(s.titelFuerNeueNotiz, QStringLiteral("Neue Notiz"));
    QCOMPARE(s.netzwerkport, QStringLiteral("5000"));
    QCOMPARE(s.netzwerkbenutzername, QStringLiteral("anna"));
    QVERIFY(s.showHints && s.autostart && s.autoUpdate && s.titelabfrage && s.titelLeistenButtonsAnzeigen);
    QVERIFY(!s.transparenz && !s.fixGhosting);
    // Only the sum of the four margins is checked here; profileRulesAndSources shows that
    // druckUnten alone defaults to 20.
    QCOMPARE(s.druckLinks + s.druckRechts + s.druckOben + s.druckUnten, 80);
    QCOMPARE(s.notizen, 20);
    QVERIFY(s.alarmsound.isEmpty());
}

// The hotkey text names one key, optionally with Umsch, and every accepted row expects Ctrl+Alt on
// top of it. Letters match in either case. Empty text, two letters, a modifier alone and a 10 MiB
// string each give an empty QKeySequence.
void SettingsTest::hotkey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("expected");
    QTest::newRow("K") << "K" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K);
    QTest::newRow("lower case") << "k" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K);
    QTest::newRow("1") << "1" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1);
    QTest::newRow("German shift") << "Umsch+A" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_A);
    QTest::newRow("function key") << "F5" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F5);
    QTest::newRow("empty") << "" << QKeySequence();
    QTest::newRow("two letters") << "KK" << QKeySequence();
    QTest::newRow("modifier only") << "Umsch" << QKeySequence();
    QTest::newRow("10 MB") << QString(10 * 1024 * 1024, QLatin1Char('K')) << QKeySequence();
}

void SettingsTest::hotkey()
{
    QFETCH(QString, text);
    QFETCH(QKeySequence, expected);
    // Both the direct parser and the route through ReadSettings are checked, so the two cannot
    // drift apart.
    QCOMPARE(hotkeyFromText(text), expected);
    const Settings s = readFrom("[Grundeinstellungen]\nHotkey=" + text.toUtf8() + "\n");
    QCOMPARE(s.hotkey, expected);
}

// Each row sets four keys in one section. The first row holds accepted edge values and the next
// rows go one step past them. Unreadable values fall back as follows: Animation and
// Standardnotizbreite to 400, KlickaufNotiz to 0, Stschriftgroesse to 10. For example, 255 is kept
// for KlickaufNotiz but 256 gives 0, and 1638 is kept for Stschriftgroesse while 1639 and 0 give
// 10.
void SettingsTest::numbersOutOfRangeOrUnreadableGiveDefaults_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("animation");
    QTest::addColumn<int>("breite");
    QTest::addColumn<int>("klick");
    QTest::addColumn<int>("schrift");
    QTest::newRow("in range") << QByteArray(
        "Animation=0\nStandardnotizbreite=65535\nKlickaufNotiz=255\nStschriftgroesse=1638")
                              << 0 << 65535 << 255 << 1638;
    QTest::newRow("too large") << QByteArray(
        "Animation=65536\nStandardnotizbreite=99999999999\nKlickaufNotiz=256\nStschriftgroesse=1639")
                               << 400 << 400 << 0 << 10;
    QTest::newRow("negative") << QByteArray(
        "Animation=-1\nStandardnotizbreite=-400\nKlickaufNotiz=-1\nStschriftgroesse=0")
                              << 400 << 400 << 0 << 10;
    QTest::newRow("not numbers") << QByteArray(
        "Animation=schnell\nStandardnotizbreite=\nKlickaufNotiz=1x\nStschriftgroesse=gross")
                                 << 400 << 400 << 0 << 10;
    // Key names match regardless of capitals, and the double quotes around "250" are dropped
    // before the number is read.
    QTest::newRow("other capitals, quoted")
        << QByteArray("animation=\"250\"\nStandardNotizBreite=300\nklickaufnotiz=2\nstschriftgroesse=12")
        << 250 << 300 << 2 << 12;
}

void SettingsTest::numbersOutOfRangeOrUnreadableGiveDefaults()
{
    QFETCH(QByteArray, line);
    QFETCH(int, animation);
    QFETCH(int, breite);
    QFETCH(int, klick);
    QFETCH(int, schrift);
    // The quint16 fields are widened to int so the table can hold 65535 and the out-of-range
    // defaults in one int column.
    const Settings s = readFrom("[Grundeinstellungen]\n" + line + "\n");
    QCOMPARE(int(s.animation), animation);
    QCOMPARE(int(s.standardNotizBreite), breite);
    QCOMPARE(int(s.klickAufNotiz), klick);
    QCOMPARE(s.stSchriftgroesse, schrift);
}

// Farbverlauf is split into gradientOn and gradientStyle. 0 switches the gradient off and leaves
// the style CornerTopLeft. 1 to 3 give Vertical, Horizontal and CornerBottomRight. 7 keeps the
// gradient on with CornerTopLeft.
void SettingsTest::farbverlauf_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("on");
    QTest::addColumn<GradientStyle>("style");
    QTest::newRow("0: none") << QByteArray("0") << false << GradientStyle::CornerTopLeft;
    QTest::newRow("1") << QByteArray("1") << true << GradientStyle::Vertical;
    QTest::newRow("2") << QByteArray("2") << true << GradientStyle::Horizontal;
    QTest::newRow("3") << QByteArray("3") << true << GradientStyle::CornerBottomRight;
    QTest::newRow("7: design style") << QByteArray("7") << true << GradientStyle::CornerTopLeft;
}

void SettingsTest::farbverlauf()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, on);
    QFETCH(GradientStyle, style);
    const Settings s = readFrom("[Grundeinstellungen]\nFarbverlauf=" + value + "\n");
    QCOMPARE(s.gradientOn, on);
    QCOMPARE(s.gradientStyle, style);
}

void SettingsTest::profileRulesAndSources()
{
    // The file on disk is read with the profile rules (quotes dropped); the title-bar buttons
    // come from the image.
    const Settings s = readFrom("[Grundeinstellungen]\nStschriftname=\"Courier New\"\n"
                                "StdTitelSchriftart='Times New Roman'\nTitelLeistenButtonsAnzeigen=1\n"
                                "Notizfarbe=255\nNetzwerkbenutzername=\n[Druckbereich]\nLinks=5\nUnten=x\n",
        "[Grundeinstellungen]\nTitelLeistenButtonsAnzeigen=0\n");
    // Both double and single quotes around a file value are stripped.
    QCOMPARE(s.stSchriftname, QStringLiteral("Courier New"));
    QCOMPARE(s.stdTitelSchriftart, QStringLiteral("Times New Roman"));
    // The image's 0 overrides the file's 1 for this key.
    QVERIFY(!s.titelLeistenButtonsAnzeigen);
    QCOMPARE(s.notizfarbe, ColorRef(255));
    // A key that is present but empty stays empty; the environment's user name is used only when
    // the key is missing, as in emptyFileGivesDefaults.
    QCOMPARE(s.netzwerkbenutzername, QString());
    QCOMPARE(s.druckLinks, 5);
    // Unten=x cannot be read, so druckUnten keeps its default of 20 while Links=5 is taken.
    QCOMPARE(s.druckUnten, 20);
}

// With no Alarmsound key, alarm.wav in the program folder is used only once that file exists. A
// configured path to a file that does not exist gives an empty alarmsound, not the path.
void SettingsTest::alarmSoundMustExist()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const SettingsEnvironment env { folder, QString(), QString() };
    QCOMPARE(readFrom("", {}, env).alarmsound, QString());
    QVERIFY(TestSupport::writeFile(folder + QStringLiteral("alarm.wav"), "RIFF"));
    QCOMPARE(readFrom("", {}, env).alarmsound, folder + QStringLiteral("alarm.wav"));
    // QFile::encodeName gives the folder as the local 8-bit bytes that the file text is built
    // from.
    QCOMPARE(
        readFrom("[Grundeinstellungen]\nAlarmsound=" + QFile::encodeName(folder) + "fehlt.wav\n", {}, env)
            .alarmsound,
        QString());

    // An installed program keeps the sound in the installation's data folder; one beside the
    // program (a portable copy, a build tree) wins.
    const SettingsEnvironment installed { dir.filePath(QStringLiteral("bin/")), QString(), folder };
    // The bin/ folder has not been created yet, so the alarm.wav in the data folder, the
    // environment's third field, is the one found.
    QCOMPARE(readFrom("", {}, installed).alarmsound, folder + QStringLiteral("alarm.wav"));
    QVERIFY(TestSupport::writeFile(installed.programFolder + QStringLiteral("alarm.wav"), "RIFF"));
    // Once bin/alarm.wav exists, the copy in the program folder is chosen over the data folder's.
    QCOMPARE(readFrom("", {}, installed).alarmsound, installed.programFolder + QStringLiteral("alarm.wav"));
}

// WriteSettings into an empty image writes every Grundeinstellungen key in a fixed order and a
// fixed spelling, such as the lowercase stschriftname and the mixed-case NetzwerkBenutzername. The
// two font names are written in double quotes even without blanks, while TitelFuerNeueNotiz stays
// bare despite its blank. The hotkey is written from hotkeyText, and the margins are left to
// WritePrintSettings.
void SettingsTest::writeBackInOrderAndSpelling()
{
    Settings s;
    s.stSchriftname = QStringLiteral("Courier New");
    s.notizfarbe = -16777201; // a system colour
    s.hotkeyText = QStringLiteral("Z");
    IniImage image;
    WriteSettings(image, s);
    QCOMPARE(image.serialize(),
        crlf("[Grundeinstellungen]\nTitelFuerNeueNotiz=Neue Notiz\nTitelLeistenButtonsAnzeigen=1\n"
             "ShowHints=1\nConfirmDelete=1\nConfirmExit=1\nNetzwerkport=5000\nNetzwerkBenutzername=\n"
             "NetzwerkNotizTray=1\nstschriftname=\"Courier New\"\nStdTitelSchriftart=\"Arial\"\n"
             "stschriftgroesse=10\nstschriftfarbe=0\nAnimation=400\nStandardNotizBreite=400\n"
             "StandardNotizHoehe=400\nNotizfarbe=-16777201\nTitelfarbe=33023\nTitelfarbe2=65535\n"
             "Titelschrift=0\nTitelabfrage=1\nEditDoppelKlick=1\nBearbeitenbuttons=1\nAutoUpdate=1\n"
             "Hotkey=Z\nMouseSensitive=1\nTransparenz=0\nKlickaufNotiz=0\nDoppelKlickaufNotiz=0\n"
             "Autostart=1\nFarbverlauf=3\nStandardbuttons=1\nAlarmsound=\nNetzwerknotizenEmpfangen=0\n"
             "NetzwerkAngenommen=\nNetzwerkAbgelehnt=\n\n"));
    // WritePrintSettings adds the Druckbereich section and the TitelAusdrucken key, which
    // WriteSettings leaves out.
    WritePrintSettings(image, s);
    QCOMPARE(image.value(QStringLiteral("Druckbereich"), QStringLiteral("Oben")), QStringLiteral("20"));
    QCOMPARE(image.value(QStringLiteral("Grundeinstellungen"), QStringLiteral("TitelAusdrucken")),
        QStringLiteral("1"));
}

// Reading back goes through serialize and parse, so the text form itself is tested, not just the
// image in memory.
void SettingsTest::writeBackRoundTrip()
{
    // Every value away from its default: what is written reads back the same.
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("klang.wav"));
    QVERIFY(TestSupport::writeFile(sound, "RIFF"));
    Settings s;
    s.hotkeyText = QStringLiteral("0");
    s.transparenz = true;
    s.animation = 1500;
    s.standardNotizBreite = 50;
    s.standardNotizHoehe = 800;
    s.mouseSensitive = false;
    s.notizfarbe = 0xFFFFFF;
    s.titelfarbe = 0x123456;
    s.titelfarbe2 = 1;
    s.titelschrift = 0xFF;
    s.stSchriftname = QStringLiteral("DejaVu Sans Mono");
    s.stSchriftgroesse = 13;
    s.stSchriftfarbe = 0x00FF00;
    s.stdTitelSchriftart = QStringLiteral("Liberation Serif");
    s.titelFuerNeueNotiz = QStringLiteral("Notiz vom %d");
    s.standardbuttons = false;
    s.bearbeitenbuttons = false;
    s.editDoppelklick = false;
    // setGradientChoice keeps farbverlauf and gradientStyle consistent; item 1 must read back as
    // farbverlauf 1 with Vertical.
    setGradientChoice(s, 1);
    s.netzwerkport = QStringLiteral("65535");
    s.titelLeistenButtonsAnzeigen = false;
    // A non-ASCII user name has to survive serialize and parse unchanged.
    s.netzwerkbenutzername = QStringLiteral("Jürgen");
    s.netzwerkNotizTray = false;
    s.druckLinks = 0;
    s.druckRechts = 100;
    s.druckOben = 7;
    s.druckUnten = 33;
    s.titelAusdrucken = false;
    s.klickAufNotiz = 1;
    s.doppelKlickAufNotiz = 2;
    s.autoUpdate = false;
    s.autostart = false;
    s.alarmsound = sound;
    s.showHints = false;
    s.titelabfrage = false;
    s.confirmExit = false;
    s.confirmDelete = false;

    IniImage image;
    WriteSettings(image, s);
    WritePrintSettings(image, s);
    IniImage file;
    file.parse(image.serialize());
    // The same image serves as both file and image source. The empty environment means the alarm
    // sound is found only through the explicit path, which exists.
    const Settings r = ReadSettings(file, file, {});
    // hotkeyText "0" rebuilds the sequence Ctrl+Alt+0.
    QCOMPARE(r.hotkey, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0));
    QCOMPARE(r.hotkeyText, s.hotkeyText);
    QCOMPARE(r.transparenz, s.transparenz);
    QCOMPARE(r.animation, s.animation);
    QCOMPARE(r.standardNotizBreite, s.standardNotizBreite);
    QCOMPARE(r.standardNotizHoehe, s.standardNotizHoehe);
    QCOMPARE(r.mouseSensitive, s.mouseSensitive);
    QCOMPARE(r.notizfarbe, s.notizfarbe);
    QCOMPARE(r.titelfarbe, s.titelfarbe);
    QCOMPARE(r.titelfarbe2, s.titelfarbe2);
    QCOMPARE(r.titelschrift, s.titelschrift);
    QCOMPARE(r.stSchriftname, s.stSchriftname);
    QCOMPARE(r.stSchriftgroesse, s.stSchriftgroesse);
    QCOMPARE(r.stSchriftfarbe, s.stSchriftfarbe);
    QCOMPARE(r.stdTitelSchriftart, s.stdTitelSchriftart);
    QCOMPARE(r.titelFuerNeueNotiz, s.titelFuerNeueNotiz);
    QCOMPARE(r.standardbuttons, s.standardbuttons);
    QCOMPARE(r.bearbeitenbuttons, s.bearbeitenbuttons);
    QCOMPARE(r.editDoppelklick, s.editDoppelklick);
    QCOMPARE(r.farbverlauf, 1);
    QCOMPARE(r.gradientStyle, GradientStyle::Vertical);
    QCOMPARE(r.netzwerkport, s.netzwerkport);
    QCOMPARE(r.titelLeistenButtonsAnzeigen, s.titelLeistenButtonsAnzeigen);
    QCOMPARE(r.netzwerkbenutzername, s.netzwerkbenutzername);
    QCOMPARE(r.netzwerkNotizTray, s.netzwerkNotizTray);
    QCOMPARE(r.druckLinks, s.druckLinks);
    QCOMPARE(r.druckRechts, s.druckRechts);
    QCOMPARE(r.druckOben, s.druckOben);
    QCOMPARE(r.druckUnten, s.druckUnten);
    QCOMPARE(r.titelAusdrucken, s.titelAusdrucken);
    QCOMPARE(r.klickAufNotiz, s.klickAufNotiz);
    QCOMPARE(r.doppelKlickAufNotiz, s.doppelKlickAufNotiz);
    QCOMPARE(r.autoUpdate, s.autoUpdate);
    QCOMPARE(r.autostart, s.autostart);
    QCOMPARE(r.alarmsound, s.alarmsound);
    QCOMPARE(r.showHints, s.showHints);
    QCOMPARE(r.titelabfrage, s.titelabfrage);
    QCOMPARE(r.confirmExit, s.confirmExit);
    QCOMPARE(r.confirmDelete, s.confirmDelete);
}

void SettingsTest::writeBackKeepsOthersKeys()
{
    // Keys already in the file keep their place and capitals; keys the dialog does not own
    // (the exit count, the print area) are left alone; the exit question's answer, written
    // into the image meanwhile, is what the dialog then shows.
    IniImage image;
    image.parse(crlf("[Grundeinstellungen]\nStschriftname=\"Arial\"\nNotizen=17\nOnlineInfo=4\n"
                     "[Druckbereich]\nLinks=3\n"));
    // ReadSettings takes the default confirmExit, true, because the key is absent at this point.
    Settings s = ReadSettings(image, image, {});
    // Writing into the image after the read leaves s unchanged until refreshFromImage copies the
    // value across.
    image.setValue(QStringLiteral("Grundeinstellungen"), QStringLiteral("ConfirmExit"), QStringLiteral("0"));
    QVERIFY(s.confirmExit);
    refreshFromImage(image, s);
    QVERIFY(!s.confirmExit);
    s.druckLinks = 9;
    s.notizen = 99;
    WriteSettings(image, s);
    const QByteArray text = image.serialize();
    // Existing keys stay first in their original order, followed by the ConfirmExit set above. The
    // keys WriteSettings adds come after that, starting with TitelFuerNeueNotiz. Notizen keeps 17
    // although s.notizen is 99.
    QVERIFY(text.startsWith(crlf("[Grundeinstellungen]\nStschriftname=\"Arial\"\nNotizen=17\nOnlineInfo=4\n"
                                 "ConfirmExit=0\nTitelFuerNeueNotiz=")));
    QVERIFY(!text.contains("stschriftname"));
    QCOMPARE(image.value(QStringLiteral("Druckbereich"), QStringLiteral("Links")), QStringLiteral("3"));
    QVERIFY(!image.hasKey(QStringLiteral("Grundeinstellungen"), QStringLiteral("TitelAusdrucken")));
}

// A farbverlauf value maps to the same list item for 0 to 3, and to -1 for a value the list has no
// item for, such as 7.
void SettingsTest::gradientChoice_data()
{
    QTest::addColumn<int>("farbverlauf");
    QTest::addColumn<int>("item");
    QTest::newRow("keiner") << 0 << 0;
    QTest::newRow("Vertikal") << 1 << 1;
    QTest::newRow("Horizontal") << 2 << 2;
    QTest::newRow("mittig") << 3 << 3;
    QTest::newRow("a style the list lacks") << 7 << -1;
}

void SettingsTest::gradientChoice()
{
    QFETCH(int, farbverlauf);
    QFETCH(int, item);
    Settings s = readFrom("[Grundeinstellungen]\nFarbverlauf=" + QByteArray::number(farbverlauf) + "\n");
    // The :: prefix reaches the free function, which this slot's own name would otherwise hide.
    QCOMPARE(::gradientChoice(s), item);
    // Choosing the item again gives the same settings; "keiner" keeps the style.
    const GradientStyle style = s.gradientStyle;
    // Choosing item -1 for the value 7 must leave farbverlauf at 7 and keep its style.
    setGradientChoice(s, item);
    QCOMPARE(::gradientChoice(s), item);
    QCOMPARE(s.gradientStyle, style);
    QCOMPARE(s.farbverlauf, farbverlauf);
    // Going to Horizontal and then to none shows that switching off clears gradientOn and
    // farbverlauf but keeps the last style.
    setGradientChoice(s, 2);
    setGradientChoice(s, 0);
    QVERIFY(!s.gradientOn);
    QCOMPARE(s.gradientStyle, GradientStyle::Horizontal);
    QCOMPARE(s.farbverlauf, 0);
}

// With no schriftgroesse.lst the built-in sizes are returned, and the file is created with one
// size per CRLF line.
void SettingsTest::fontSizeListWrittenWhenMissing()
{
    const QVector<int> builtIn = { 6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(loadFontSizeList(folder), builtIn);
    QCOMPARE(TestSupport::readFile(folder + QStringLiteral("schriftgroesse.lst")),
        crlf("6\n8\n9\n10\n11\n12\n14\n16\n18\n20\n22\n24\n26\n28\n36\n48\n72\n"));
    // A folder that cannot be written: the list is still there.
    QVERIFY(TestSupport::writeFile(folder + QStringLiteral("datei"), "x"));
    QCOMPARE(loadFontSizeList(folder + QStringLiteral("datei/")), builtIn);
}

void SettingsTest::fontSizeListRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVector<int>>("expected");
    const QVector<int> builtIn = { 6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
    // Sizes keep the order they have in the file; they are not sorted.
    QTest::newRow("own list") << QByteArray("8\r\n12\r\n10\r\n") << QVector<int> { 8, 12, 10 };
    QTest::newRow("LF and blanks") << QByteArray(" 9 \n\n11") << QVector<int> { 9, 11 };
    // zwölf, -3, 0 and 99999 are each skipped, leaving only 8 and 14.
    QTest::newRow("bad lines skipped") << QByteArray("8\nzwölf\n-3\n0\n99999\n14") << QVector<int> { 8, 14 };
    // The explicit length of 10 keeps the leading NUL byte and everything after it in the content.
    QTest::newRow("nothing usable") << QByteArray("\x00\xff garbage", 10) << builtIn;
    QTest::newRow("empty") << QByteArray() << builtIn;
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "12\n";
    // 100000 readable lines are cut to the first 256 entries.
    QTest::newRow("huge") << many << QVector<int>(256, 12);
}

void SettingsTest::fontSizeListRead()
{
    QFETCH(QByteArray, content);
    QFETCH(QVector<int>, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schriftgroesse.lst"));
    QVERIFY(TestSupport::writeFile(path, content));
    QCOMPARE(loadFontSizeList(dir.path() + QLatin1Char('/')), expected);
    // Reading never rewrites an existing list, including one with nothing usable that fell back to
    // the built-in sizes.
    QCOMPARE(TestSupport::readFile(path), content);
}

// No GUI application object is created; these settings tests need none.
QTEST_GUILESS_MAIN(SettingsTest)
#include "settingstest.moc"
