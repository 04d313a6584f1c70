/*
 * Drives the settings dialog Tgrundeinstellungen without a user. It builds Settings from a short
 * [Grundeinstellungen] text, opens the dialog on them, reads and sets controls found by object
 * name, and checks what dialog.settings() and WriteSettings give back. Modal message boxes and the
 * print-area dialog are answered by single-shot timers queued just before the call that opens
 * them, so each lambda runs inside that dialog's modal loop. Other tests cover values the lists
 * lack, input refused on saving, Enter in font boxes, the alarm sound check, the restart flag, USB
 * mode, and print options saved together.
 */
#include "settings/colorbutton.h"
#include "settings/tdruckbereich.h"
#include "settings/tgrundeinstellungen.h"
#include "store/inimage.h"
#include "store/settings.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Wraps the given key lines in a [Grundeinstellungen] section and reads Settings from it, passing
// the same parsed image as both of ReadSettings' first two arguments.
Settings settingsFrom(const QByteArray &section)
{
    IniImage image;
    image.parse(TestSupport::crlf("[Grundeinstellungen]\n" + section + "\n"));
    return ReadSettings(image, image, { QStringLiteral("/nirgends/"), QStringLiteral("anna"), QString() });
}

// What a control shows, as text: check boxes and radio buttons "1"/"0", colours and spin boxes
// in decimal, fixed lists by item index (the hotkey list by its text), edits by their text.
QString shown(QWidget *control)
{
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *radio = qobject_cast<QRadioButton *>(control))
        return radio->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *colour = qobject_cast<ColorButton *>(control))
        return QString::number(colour->color());
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return QString::number(spin->value());
    if (auto *list = qobject_cast<QComboBox *>(control)) {
        // The hotkey list ComboBox3 and editable boxes such as the font and size boxes compare by
        // text, while other fixed lists compare by item index.
        if (list->isEditable() || list->objectName() == QLatin1String("ComboBox3"))
            return list->currentText();
        return QString::number(list->currentIndex());
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    // A control of any other type shows "?", which no row expects, so the comparison fails.
    return QStringLiteral("?");
}

void setShown(QWidget *control, const QString &value)
{
    // For a radio button, "1" checks the button itself and "0" checks its sibling
    // rbNetzwerkInfofenster instead, because a checked auto-exclusive radio button is not
    // unchecked by setChecked(false).
    if (auto *box = qobject_cast<QCheckBox *>(control))
        box->setChecked(value == QLatin1String("1"));
    else if (auto *radio = qobject_cast<QRadioButton *>(control))
        (value == QLatin1String("1") ? radio : control->parentWidget()->findChild<QRadioButton *>(
                                                   QStringLiteral("rbNetzwerkInfofenster")))
            ->setChecked(true);
    else if (auto *colour = qobject_cast<ColorButton *>(control))
        colour->setColor(value.toInt());
    else if (auto *spin = qobject_cast<QSpinBox *>(control))
        spin->setValue(value.toInt());
    else if (auto *list = qobject_cast<QComboBox *>(control)) {
        // Editable boxes take the text as typed, the hotkey list ComboBox3 selects the item with
        // that text, and other lists take the value as an item index.
        if (list->isEditable())
            list->setEditText(value);
        else if (list->objectName() == QLatin1String("ComboBox3"))
            list->setCurrentText(value);
        else
            list->setCurrentIndex(value.toInt());
    } else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(value);
}

// Answers the next message box with button and tells its text.
void answerMessageBox(QMessageBox::StandardButton button, QString *text)
{
    // A zero-time single shot runs on a later turn of the event loop, which falls inside the modal
    // loop of the message box the caller opens next; the string behind text must outlive that
    // call.
    QTimer::singleShot(0, [button, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failing QVERIFY here only leaves the lambda, but the failure still counts against the
        // running test.
        QVERIFY(box);
        *text = box->text();
        // Clicking the button closes the box and ends its modal loop, so the caller's blocked call
        // returns.
        box->button(button)->click();
    });
}

} // namespace

// Tests the settings dialog: every control shows its key's value and gives back what it shows.
class TgrundeinstellungenTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void valuesTheListsLackAreKept();
    void badValuesKeepTheDialogOpen_data();
    void badValuesKeepTheDialogOpen();
    void enterInAFontBoxStays_data();
    void enterInAFontBoxStays();
    void alarmSoundMustExist();
    void restartFlag();
    void usbMode();
    void printOptionsCountAtOnce();
};

void TgrundeinstellungenTest::roundTrip_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored"); // the key's text in the file
    QTest::addColumn<QString>("display"); // what the control shows of it
    QTest::addColumn<QString>("input"); // what the user sets
    QTest::addColumn<QString>("written"); // the key's text afterwards

    const auto row = [](const char *control, const char *key, const QByteArray &stored, const char *display,
                         const char *input, const char *written) {
        // The row name joins the control and the stored value, which keeps apart the two rows for
        // one control such as ComboBox4.
        QTest::addRow("%s %s", control, stored.constData())
            << QString::fromUtf8(control) << QString::fromUtf8(key) << stored << QString::fromUtf8(display)
            << QString::fromUtf8(input) << QString::fromUtf8(written);
    };
    row("CbStandardButtons", "Standardbuttons", "1", "1", "0", "0");
    row("CbBearbeitenButtons", "Bearbeitenbuttons", "0", "0", "1", "1");
    row("cbTitelleistenButtons", "TitelLeistenButtonsAnzeigen", "1", "1", "0", "0");
    // Colours are stored as plain decimal integers.
    row("JvColorButton1", "Notizfarbe", "65535", "65535", "255", "255");
    row("JvColorButton2", "Titelfarbe", "33023", "33023", "16711680", "16711680");
    row("JvColorButton3", "Titelschrift", "0", "0", "8421504", "8421504");
    row("ComboBox4", "Farbverlauf", "3", "3", "1", "1");
    row("ComboBox4", "Farbverlauf", "2", "2", "0", "0");
    // A negative colour value must pass through unchanged.
    row("JvColorButton5", "Titelfarbe2", "65535", "65535", "-16777201", "-16777201");
    // A stored font name in quotes is shown without them, and a name containing a blank is written
    // back quoted.
    row("JvFontComboBox1", "stschriftname", "\"Courier New\"", "Courier New", "DejaVu Sans", "\"DejaVu Sans\"");
    row("ComboBox1", "stschriftgroesse", "13", "13", "24", "24");
    row("ComboBox1", "stschriftgroesse", "10", "10", "7", "7");
    row("JvColorButton4", "stschriftfarbe", "0", "0", "128", "128");
    row("CbTransparent", "Transparenz", "0", "0", "1", "1");
    row("CbMouseOver", "MouseSensitive", "1", "1", "0", "0");
    row("CbShowHints", "ShowHints", "1", "1", "0", "0");
    row("JvSpinEdit2", "StandardNotizBreite", "300", "300", "800", "800");
    row("JvSpinEdit3", "StandardNotizHoehe", "400", "400", "50", "50");
    row("JvSpinEdit1", "Animation", "400", "400", "2000", "2000");
    // An unquoted stored name is read as it is.
    row("JvFontComboBox2", "StdTitelSchriftart", "Arial", "Arial", "DejaVu Serif", "\"DejaVu Serif\"");
    // The %d is kept as literal text.
    row("EdStandardNotizTitel", "TitelFuerNeueNotiz", "Neue Notiz", "Neue Notiz", "Notiz %d", "Notiz %d");
    row("CbAutoStart", "Autostart", "1", "1", "0", "0");
    row("ComboBox3", "Hotkey", "K", "K", "Z", "Z");
    // 0 is the hotkey list's last item, and it round-trips like a letter.
    row("ComboBox3", "Hotkey", "0", "0", "A", "A");
    row("CbSpeichernBeiDoppelklick", "EditDoppelKlick", "1", "1", "0", "0");
    row("CbTitelabfrage", "Titelabfrage", "1", "1", "0", "0");
    row("CbLoeschenFrage", "ConfirmDelete", "1", "1", "0", "0");
    row("CbBeendenFrage", "ConfirmExit", "0", "0", "1", "1");
    row("ComboBox6", "KlickaufNotiz", "0", "0", "1", "1");
    row("ComboBox7", "DoppelKlickaufNotiz", "1", "1", "2", "2");
    row("CbAutoUpdate", "AutoUpdate", "1", "1", "0", "0");
    row("NetzwerkportEdit", "Netzwerkport", "5000", "5000", "6000", "6000");
    row("BenutzernameEdit", "NetzwerkBenutzername", "anna", "anna", "Jürgen", "Jürgen");
    // The key follows the popup radio button; "0" means its sibling is checked.
    row("rbNetzwerkPopup", "NetzwerkNotizTray", "1", "1", "0", "0");
    row("rbNetzwerkPopup", "NetzwerkNotizTray", "0", "0", "1", "1");
}

void TgrundeinstellungenTest::roundTrip()
{
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QString, display);
    QFETCH(QString, input);
    QFETCH(QString, written);

    // The section holds only this one key, so every other setting keeps whatever ReadSettings
    // gives an absent key.
    const Settings before = settingsFrom(key.toUtf8() + "=" + stored);
    // The empty braces stand for a default-built dialog context.
    Tgrundeinstellungen dialog(before, {});
    auto *widget = dialog.findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(shown(widget), display);
    setShown(widget, input);

    IniImage image;
    WriteSettings(image, dialog.settings());
    // The key's text must match exactly, quotes included.
    QCOMPARE(image.value(QStringLiteral("Grundeinstellungen"), key), written);

    // Read back, the control shows what the user set.
    Tgrundeinstellungen again(ReadSettings(image, image, {}), {});
    QCOMPARE(shown(again.findChild<QWidget *>(control)), input);
}

void TgrundeinstellungenTest::valuesTheListsLackAreKept()
{
    // None of these four values has a matching item in its list.
    const Settings before = settingsFrom("Hotkey=F5\nKlickaufNotiz=7\nDoppelKlickaufNotiz=200\nFarbverlauf=5\n");
    Tgrundeinstellungen dialog(before, {});
    // No item is selected, yet settings() must still return the values unchanged.
    QCOMPARE(dialog.ComboBox3->currentIndex(), -1);
    QCOMPARE(dialog.ComboBox6->currentIndex(), -1);
    QCOMPARE(dialog.ComboBox4->currentIndex(), -1);
    const Settings after = dialog.settings();
    QCOMPARE(after.hotkeyText, QStringLiteral("F5"));
    QCOMPARE(after.hotkey, before.hotkey);
    QCOMPARE(after.klickAufNotiz, quint8(7));
    QCOMPARE(after.doppelKlickAufNotiz, quint8(200));
    QCOMPARE(after.farbverlauf, 5);
    // Farbverlauf 5 still counts as a gradient that is switched on, and the style derived from it
    // stays as it was read.
    QVERIFY(after.gradientOn);
    QCOMPARE(after.gradientStyle, before.gradientStyle);
}

void TgrundeinstellungenTest::badValuesKeepTheDialogOpen_data()
{
    QTest::addColumn<QString>("fontSize");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    QTest::newRow("font size with a decimal") << "10,5" << "5000" << "keine gültige Schriftgröße";
    QTest::newRow("font size empty") << "" << "5000" << "keine gültige Schriftgröße";
    QTest::newRow("port 0") << "10" << "0" << "kein gültiger Netzwerk-Port";
    QTest::newRow("port too large") << "10" << "70000" << "kein gültiger Netzwerk-Port";
    QTest::newRow("port empty") << "10" << "" << "kein gültiger Netzwerk-Port";
}

void TgrundeinstellungenTest::badValuesKeepTheDialogOpen()
{
    QFETCH(QString, fontSize);
    QFETCH(QString, port);
    QFETCH(QString, message);
    // The dialog is shown so that isVisible can tell whether saving closed it.
    Tgrundeinstellungen dialog(settingsFrom(""), {});
    dialog.show();
    dialog.ComboBox1->setEditText(fontSize);
    dialog.NetzwerkportEdit->setText(port);
    QString text;
    // The answer is queued before SpeichernClick, whose message box would otherwise block the
    // test.
    answerMessageBox(QMessageBox::Ok, &text);
    dialog.SpeichernClick();
    QVERIFY2(text.contains(message), qPrintable(text));
    QVERIFY(dialog.isVisible());
    // The result stays Rejected, because a refused value neither saves nor closes.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    dialog.ComboBox1->setEditText(QStringLiteral("12"));
    dialog.NetzwerkportEdit->setText(QStringLiteral("65535"));
    // With valid values the same dialog now saves and accepts.
    dialog.SpeichernClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The port is kept as text and the font size as a number.
    QCOMPARE(dialog.settings().netzwerkport, QStringLiteral("65535"));
    QCOMPARE(dialog.settings().stSchriftgroesse, 12);
}

void TgrundeinstellungenTest::enterInAFontBoxStays_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::newRow("text font") << "JvFontComboBox1"
                               << "DejaVu Serif";
    QTest::newRow("text size") << "ComboBox1"
                               << "14";
    QTest::newRow("title font") << "JvFontComboBox2"
                                << "DejaVu Sans Mono";
}

// Enter in a font box takes what was typed there and leaves the dialog open; Enter in a plain
// field still saves and closes it.
void TgrundeinstellungenTest::enterInAFontBoxStays()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    Tgrundeinstellungen dialog(settingsFrom(""), {});
    dialog.show();
    // Key events only reach a window that the system has exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *field = TestSupport::child<QComboBox>(&dialog, qPrintable(box));
    field->setFocus();
    // Selecting all first makes the typed text replace what the box showed.
    field->lineEdit()->selectAll();
    QTest::keyClicks(field, typed);
    // Return in a font box must not trigger the dialog's default button.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(field->currentText(), typed);

    dialog.EdStandardNotizTitel->setFocus();
    // Return in a plain line edit reaches the dialog's default action, which saves and closes.
    QTest::keyClick(dialog.EdStandardNotizTitel, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const Settings saved = dialog.settings();
    // Picks the saved field that belongs to the box under test.
    QCOMPARE(box == u"ComboBox1"        ? QString::number(saved.stSchriftgroesse)
            : box == u"JvFontComboBox1" ? saved.stSchriftname
                                        : saved.stdTitelSchriftart,
        typed);
}

void TgrundeinstellungenTest::alarmSoundMustExist()
{
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("klang.wav"));
    // Any existing file passes the check; "RIFF" is only content to write.
    QVERIFY(TestSupport::writeFile(sound, "RIFF"));
    Tgrundeinstellungen dialog(settingsFrom(""), {});
    QSignalSpy play(&dialog, &Tgrundeinstellungen::playSoundRequested);
    dialog.EdAlarmDatei->setText(sound);
    // settings() reports the path as long as the file exists.
    QCOMPARE(dialog.settings().alarmsound, sound);
    // An existing sound leads to exactly one playSoundRequested signal.
    dialog.BbAbspielenClick();
    QCOMPARE(play.size(), 1);

    dialog.EdAlarmDatei->setText(dir.filePath(QStringLiteral("fehlt.wav")));
    // For a missing file settings() gives an empty path instead.
    QCOMPARE(dialog.settings().alarmsound, QString());
    QString text;
    answerMessageBox(QMessageBox::Ok, &text);
    // Instead of a signal the dialog shows an error box, which is answered with Ok.
    dialog.BbAbspielenClick();
    QCOMPARE(text, QStringLiteral("Fehler: AlarmDatei nicht vorhanden!"));
    // There is still only one signal, so the missing file was never offered for playing.
    QCOMPARE(play.size(), 1);
}

void TgrundeinstellungenTest::restartFlag()
{
    Tgrundeinstellungen dialog(settingsFrom(""), {});
    // A fresh dialog asks for no restart.
    QVERIFY(!dialog.restartFlag());
    // Unchecked and checked again: the value is the same, the restart is still asked for.
    dialog.cbTitelleistenButtons->click();
    // The flag follows the clicks, not a change of value.
    dialog.cbTitelleistenButtons->click();
    QVERIFY(dialog.cbTitelleistenButtons->isChecked());
    QVERIFY(dialog.restartFlag());
}

void TgrundeinstellungenTest::usbMode()
{
    QTemporaryDir dir;
    SettingsDialogContext context;
    // The folder ends in a slash because file names are appended to it directly.
    context.programFolder = dir.path() + QLatin1Char('/');
    context.dataFolder = context.programFolder + QStringLiteral("Daten/");
    context.usbMode = true;
    // An empty usb.dat in the program folder goes with USB mode here.
    QVERIFY(TestSupport::writeFile(context.programFolder + QStringLiteral("usb.dat"), ""));
    Tgrundeinstellungen dialog(settingsFrom(""), context);
    // Visibility only means something once the dialog is shown.
    dialog.show();
    QVERIFY(dialog.cbUSBModus->isChecked());
    // Starting in USB mode changes nothing, so no restart is needed.
    QVERIFY(!dialog.restartFlag());
    // In USB mode the data path group and the autostart box are hidden.
    QVERIFY(!dialog.GbDatenPfad->isVisible());
    QVERIFY(!dialog.CbAutoStart->isVisible());
    // What the page shows stays together at its top: no gap where the hidden ones would be.
    auto *pages = dialog.findChild<QTabWidget *>();
    // The test expects page 1 to hold cbUSBModus and GbAktionen, and processing events lays the
    // page out before geometries are read.
    pages->setCurrentIndex(1);
    QApplication::processEvents();
    const QWidget *below = TestSupport::child<QGroupBox>(&dialog, "GbAktionen");
    // The gap must be less than one text line high.
    QVERIFY2(below->geometry().top() - dialog.cbUSBModus->geometry().bottom() < dialog.fontMetrics().height(),
        qPrintable(QStringLiteral("%1 .. %2")
                       .arg(dialog.cbUSBModus->geometry().bottom())
                       .arg(below->geometry().top())));

    // Unchecking deletes usb.dat, asks for a restart and leaves usbMode() false.
    dialog.cbUSBModus->click();
    QVERIFY(!QFile::exists(context.programFolder + QStringLiteral("usb.dat")));
    QVERIFY(dialog.restartFlag());
    QVERIFY(!dialog.usbMode());
    dialog.cbUSBModus->click();
    // Checking the box again writes usb.dat anew.
    QVERIFY(QFile::exists(context.programFolder + QStringLiteral("usb.dat")));
}

void TgrundeinstellungenTest::printOptionsCountAtOnce()
{
    Tgrundeinstellungen dialog(settingsFrom(""), {});
    // Watches the one signal that carries all print options at once.
    QSignalSpy saved(&dialog, &Tgrundeinstellungen::printSettingsSaved);
    // Cancelled: nothing.
    QTimer::singleShot(0, [] {
        auto *options = qobject_cast<Tdruckbereich *>(QApplication::activeModalWidget());
        QVERIFY(options);
        options->findChild<QSpinBox *>(QStringLiteral("EdLinks"))->setValue(5);
        // Cancelling discards the changed left margin.
        options->findChild<QPushButton *>(QStringLiteral("BtAbbrechen"))->click();
    });
    dialog.BtDruckbereichClick();
    // A cancelled dialog emits nothing.
    QCOMPARE(saved.size(), 0);

    QTimer::singleShot(0, [] {
        auto *options = qobject_cast<Tdruckbereich *>(QApplication::activeModalWidget());
        QVERIFY(options);
        // The bottom margin starts at 20, and the left margin is capped at 100.
        QCOMPARE(options->findChild<QSpinBox *>(QStringLiteral("edUnten"))->value(), 20);
        QCOMPARE(options->findChild<QSpinBox *>(QStringLiteral("EdLinks"))->maximum(), 100);
        options->findChild<QSpinBox *>(QStringLiteral("EdLinks"))->setValue(5);
        options->findChild<QSpinBox *>(QStringLiteral("edRechts"))->setValue(100);
        options->findChild<QSpinBox *>(QStringLiteral("edOben"))->setValue(0);
        options->findChild<QCheckBox *>(QStringLiteral("cbTitelAusdrucken"))->setChecked(false);
        // Saving after four changes must emit once, with all of them.
        options->findChild<QPushButton *>(QStringLiteral("BtSpeichern"))->click();
    });
    dialog.BtDruckbereichClick();
    QCOMPARE(saved.size(), 1);
    // The signal's first argument is the Settings with the new print values.
    const Settings s = saved.at(0).at(0).value<Settings>();
    QCOMPARE(s.druckLinks, 5);
    QCOMPARE(s.druckRechts, 100);
    QCOMPARE(s.druckOben, 0);
    // The untouched bottom margin keeps its starting value of 20.
    QCOMPARE(s.druckUnten, 20);
    QVERIFY(!s.titelAusdrucken);
    IniImage image;
    WritePrintSettings(image, s);
    // The four margins go to [Druckbereich], while TitelAusdrucken belongs to
    // [Grundeinstellungen], and each section ends with an empty line.
    QCOMPARE(image.serialize(),
        TestSupport::crlf("[Druckbereich]\nLinks=5\nRechts=100\nOben=0\nUnten=20\n\n"
                          "[Grundeinstellungen]\nTitelAusdrucken=0\n\n"));
}

// QTEST_MAIN builds the QApplication that widgets and modal dialogs need.
QTEST_MAIN(TgrundeinstellungenTest)
#include "tgrundeinstellungentest.moc"
