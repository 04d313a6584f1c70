/*
 * Shows the basic settings in three tabs, built from a copy of the stored settings and a context
 * that carries the folders and callbacks. fill() copies the settings into the widgets once;
 * settings() lays the widgets' values back over that copy; SpeichernClick() accepts only after the
 * typed font size and port pass their checks. Some controls act at once instead of waiting for the
 * save: the print options emit their result, the USB check box creates or deletes the marker file,
 * and the data folder change moves or adopts a folder and then closes the dialog with reject.
 * m_restart and m_folderChange record these effects.
 */
#include "settings/tgrundeinstellungen.h"

#include "settings/colorbutton.h"
#include "settings/datafolderrelocation.h"
#include "settings/networksendersbox.h"
#include "settings/portablemode.h"
#include "settings/settingschecks.h"
#include "settings/tdruckbereich.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The title of the dialog and of every message box it shows.
const QString Caption = QStringLiteral("Merkflitzer NG Grundeinstellungen");

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox *checkBox(const char *name, const QString &caption, QWidget *parent)
{
    return named(new QCheckBox(caption, parent), name);
}

QComboBox *fixedList(const char *name, const QStringList &items, QWidget *parent)
{
    auto *box = named(new QComboBox(parent), name);
    box->addItems(items);
    return box;
}

QSpinBox *spin(const char *name, int min, int max, int value, QWidget *parent)
{
    auto *box = named(new QSpinBox(parent), name);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

QGroupBox *group(const char *name, const QString &title, QWidget *parent)
{
    return named(new QGroupBox(title, parent), name);
}

// A group of widgets one below the other; the group takes them as its children.
QGroupBox *stackedGroup(
    const char *name, const QString &title, QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    QGroupBox *box = group(name, title, parent);
    auto *layout = new QVBoxLayout(box);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

// A font list that keeps a stored face that is not installed.
void showFamily(QFontComboBox *box, const QString &family)
{
    // setCurrentFont selects an installed face, possibly a substitute; setting the edit text
    // afterwards puts the stored name back, so currentText() in settings() returns that name
    // unchanged.
    box->setCurrentFont(QFont(family));
    box->setEditText(family);
}

// Enter in an editable list box takes the typed entry there, as in any list box; it does not
// also save and close the whole dialog, as Enter in the other fields does.
class EnterStaysInField final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only Return and Enter key presses are taken; every other event reaches the box
        // untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // Calling event() directly hands the key to the box's own handler without going through
        // the event filters again, so this filter is not entered a second time.
        watched->event(event);
        // Accepted, or the key goes on to the dialog all the same.
        event->accept();
        return true;
    }
};

void keepEnterInField(QComboBox *box)
{
    // The filter is a child of the box, so it is deleted along with the box.
    box->installEventFilter(new EnterStaysInField(box));
}

void selectIfValid(QComboBox *box, int index)
{
    // An index the list does not have, such as a stored value out of range, selects nothing (-1).
    // For the lists that settings() checks for -1, the stored value is then kept.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

} // namespace

Tgrundeinstellungen::Tgrundeinstellungen(
    const Settings &settings, const SettingsDialogContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint)
    , m_settings(settings)
    , m_context(context)
{
    setObjectName(QStringLiteral("Grundeinstellungen"));
    setWindowTitle(Caption);

    auto *pages = new QTabWidget(this);
    pages->addTab(buildVisualPage(), QStringLiteral("Visuelle Einstellungen"));
    pages->addTab(buildGeneralPage(), QStringLiteral("allgemeine Einstellungen"));
    pages->addTab(buildNetworkPage(), QStringLiteral("Netzwerkeinstellungen"));
    // F1 works through this action, which is added to the tab widget; with ActionsContextMenu the
    // action also appears in the tab widget's right-click menu.
    auto *help = new QAction(QStringLiteral("Hilfe"), pages);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, [this] { Q_EMIT helpRequested(HelpContext); });
    pages->addAction(help);
    pages->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *save = named(new QPushButton(QStringLiteral("&speichern"), this), "BtSpeichern");
    // As the default button, Enter in an ordinary field triggers SpeichernClick; EnterStaysInField
    // keeps the editable lists out of that.
    save->setDefault(true);
    auto *helpButton = named(new QPushButton(QStringLiteral("&Hilfe"), this), "BtHilfe");
    auto *cancel = named(new QPushButton(QStringLiteral("&abbrechen"), this), "BtAbbrechen");
    connect(save, &QPushButton::clicked, this, &Tgrundeinstellungen::SpeichernClick);
    connect(helpButton, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(HelpContext); });
    // Cancelling does not undo what has already taken effect: the USB marker switch, a folder
    // change, or print options already handed out through printSettingsSaved.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(helpButton);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    // The window keeps its size hint and cannot be resized; the tab widget's hint covers its
    // tallest page.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // fill() needs the widget pointers that the three build functions set, and it runs before the
    // USB and title bar connections, so loading the stored state neither switches the marker nor
    // asks for a restart.
    fill();
    // Switching USB stick mode acts at once; the state it was opened in is no change.
    connect(cbUSBModus, &QCheckBox::toggled, this, &Tgrundeinstellungen::cbUSBModusClick);
    // Unlike toggled, clicked comes from the user and not from setChecked, so fill() never sets
    // the flag; any click counts, even one that puts the box back as it was.
    connect(cbTitelleistenButtons, &QCheckBox::clicked, this, [this] { m_restart = true; });
}

// Builds the first tab. The widgets kept in members are the ones fill() and settings() read and
// write; the local ones only arrange them.
QWidget *Tgrundeinstellungen::buildVisualPage()
{
    auto *page = new QWidget;
    CbStandardButtons = checkBox("CbStandardButtons", QStringLiteral("Standard-Buttons"), page);
    CbBearbeitenButtons = checkBox("CbBearbeitenButtons", QStringLiteral("Bearbeiten-Buttons"), page);
    // Clicking this box sets the restart flag (see the constructor); the other two button boxes do
    // not.
    cbTitelleistenButtons = checkBox("cbTitelleistenButtons", QStringLiteral("Titelleisten-Buttons"), page);
    auto *buttons = stackedGroup("GbButtons", QStringLiteral("Buttons anzeigen"), page,
        { CbStandardButtons, CbBearbeitenButtons, cbTitelleistenButtons });

    auto *colours = group("GbFarben", QStringLiteral("Standard-Farben"), page);
    JvColorButton1 = named(new ColorButton(colours), "JvColorButton1");
    JvColorButton2 = named(new ColorButton(colours), "JvColorButton2");
    JvColorButton3 = named(new ColorButton(colours), "JvColorButton3");
    // The item positions are what fill() and settings() exchange with gradientChoice() and
    // setGradientChoice(), so reordering the items changes what is stored.
    ComboBox4 = fixedList("ComboBox4",
        { QStringLiteral("keiner"), QStringLiteral("Vertikal"), QStringLiteral("Horizontal"), QStringLiteral("mittig") },
        colours);
    JvColorButton5 = named(new ColorButton(colours), "JvColorButton5");
    auto *coloursLayout = new QFormLayout(colours);
    coloursLayout->addRow(QStringLiteral("Notizhintergrund"), JvColorButton1);
    coloursLayout->addRow(QStringLiteral("Notiztitelhintergrund"), JvColorButton2);
    coloursLayout->addRow(QStringLiteral("Notiztitelschrift"), JvColorButton3);
    coloursLayout->addRow(QStringLiteral("Hintergrund-Farbverlauf:"), ComboBox4);
    coloursLayout->addRow(QStringLiteral("2. Farbe für Farbverlauf:"), JvColorButton5);

    auto *textFont = group("GbSchrift", QStringLiteral("Standard-Schriftart für den Notiz-Text"), page);
    JvFontComboBox1 = named(new QFontComboBox(textFont), "JvFontComboBox1");
    ComboBox1 = fixedList("ComboBox1", SettingsChecks::fontSizeItems(), textFont);
    // Editable, so a size missing from the list can be typed; it is checked only on save, by
    // SettingsChecks::fontSize.
    ComboBox1->setEditable(true);
    // Room for a size such as "12,5" or "1638".
    ComboBox1->setMinimumContentsLength(5);
    // The box is sized for those five characters plus an icon, not for its longest item.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    JvColorButton4 = named(new ColorButton(textFont), "JvColorButton4");
    // Both font lists and the size list are editable, so Enter in them must commit the typed text
    // instead of pressing the default button.
    keepEnterInField(JvFontComboBox1);
    keepEnterInField(ComboBox1);
    auto *textFontLayout = new QHBoxLayout(textFont);
    // Stretch 1 gives the font list all of the extra width.
    textFontLayout->addWidget(JvFontComboBox1, 1);
    textFontLayout->addWidget(ComboBox1);
    textFontLayout->addWidget(JvColorButton4);

    CbTransparent = checkBox("CbTransparent", QStringLiteral("Notizen transparent anzeigen"), page);
    CbMouseOver = checkBox("CbMouseOver", QStringLiteral("Notizen bei Mausberührung aktivieren"), page);
    CbShowHints = checkBox("CbShowHints", QStringLiteral("Hilfetexte (\"Hints\") anzeigen"), page);
    auto *printOptions = named(new QPushButton(QStringLiteral("Druckoptionen..."), page), "BtDruckbereich");
    printOptions->setToolTip(QStringLiteral("Öffnet einen Dialog zum Festlegen der Seitenränder beim Ausdruck"));
    connect(printOptions, &QPushButton::clicked, this, &Tgrundeinstellungen::BtDruckbereichClick);

    auto *size = group("GbNotizgroesse", QStringLiteral("Standard-Notizgröße"), page);
    // Width and height of new notes range over 50 … 800 and start at 400 until fill() sets the
    // stored values; a stored value outside that range is clamped.
    JvSpinEdit2 = spin("JvSpinEdit2", 50, 800, 400, size);
    JvSpinEdit3 = spin("JvSpinEdit3", 50, 800, 400, size);
    auto *sizeLayout = new QFormLayout(size);
    sizeLayout->addRow(QStringLiteral("Breite:"), JvSpinEdit2);
    sizeLayout->addRow(QStringLiteral("Höhe:"), JvSpinEdit3);

    auto *animation = group("GbAnimation", QStringLiteral("Animation beim Verstecken"), page);
    // 0 … 2000 milliseconds; the group separator shows 2000 in the locale's style, such as "2.000"
    // in German.
    JvSpinEdit1 = spin("JvSpinEdit1", 0, 2000, 400, animation);
    JvSpinEdit1->setGroupSeparatorShown(true);
    auto *animationLayout = new QHBoxLayout(animation);
    animationLayout->addWidget(JvSpinEdit1);
    animationLayout->addWidget(new QLabel(QStringLiteral("Millisekunden"), animation));

    auto *titleFont = group("GbTitelSchrift", QStringLiteral("Standard-Schriftart für den Notiz-Titel"), page);
    JvFontComboBox2 = named(new QFontComboBox(titleFont), "JvFontComboBox2");
    keepEnterInField(JvFontComboBox2);
    (new QHBoxLayout(titleFont))->addWidget(JvFontComboBox2);

    auto *title = group("GbStandardTitel", QStringLiteral("Standard-Notiztitel"), page);
    EdStandardNotizTitel = named(new QLineEdit(title), "EdStandardNotizTitel");
    (new QHBoxLayout(title))->addWidget(EdStandardNotizTitel);

    // Two columns: the colour group spans rows 0 and 1 on the right, and the text font group spans
    // both columns in row 2.
    auto *grid = new QGridLayout(page);
    grid->addWidget(buttons, 0, 0);
    grid->addWidget(colours, 0, 1, 2, 1);
    grid->addWidget(size, 1, 0);
    grid->addWidget(textFont, 2, 0, 1, 2);
    grid->addWidget(titleFont, 3, 0);
    grid->addWidget(animation, 3, 1);
    grid->addWidget(title, 4, 0);
    grid->addWidget(printOptions, 4, 1);
    grid->addWidget(CbTransparent, 5, 0);
    grid->addWidget(CbMouseOver, 5, 1);
    grid->addWidget(CbShowHints, 6, 0);
    return page;
}

QWidget *Tgrundeinstellungen::buildGeneralPage()
{
    auto *page = new QWidget;
    auto *sound = group("GbAlarmsound", QStringLiteral("Alarmsound:"), page);
    EdAlarmDatei = named(new QLineEdit(sound), "EdAlarmDatei");
    auto *choose = named(new QToolButton(sound), "SbSoundWaehlen");
    choose->setText(QStringLiteral("..."));
    choose->setToolTip(QStringLiteral("Klicken Sie hier, um einen anderen Klang auszuwählen"));
    auto *play = named(new QPushButton(QStringLiteral("Abspielen"), sound), "BbAbspielen");
    connect(choose, &QToolButton::clicked, this, &Tgrundeinstellungen::SbSoundWaehlenClick);
    connect(play, &QPushButton::clicked, this, &Tgrundeinstellungen::BbAbspielenClick);
    auto *soundLayout = new QHBoxLayout(sound);
    soundLayout->addWidget(EdAlarmDatei, 1);
    soundLayout->addWidget(choose);
    soundLayout->addWidget(play);

    CbAutoStart = checkBox("CbAutoStart", QStringLiteral("Automatischer Start"), page);
    auto *hotkey = group("GbHotkey", QStringLiteral("Hotkey für neue Notiz"), page);
    // The hotkey list is not editable, so a hand-written hotkey shows as no selection; see fill()
    // and settings().
    ComboBox3 = fixedList("ComboBox3", SettingsChecks::hotkeyItems(), hotkey);
    auto *hotkeyLayout = new QHBoxLayout(hotkey);
    // Plain text, so the angle brackets are shown as written.
    auto *modifiers = new QLabel(QStringLiteral("<STRG>+<ALT>+"), hotkey);
    modifiers->setTextFormat(Qt::PlainText);
    hotkeyLayout->addWidget(modifiers);
    hotkeyLayout->addWidget(ComboBox3);
    CbSpeichernBeiDoppelklick
        = checkBox("CbSpeichernBeiDoppelklick", QStringLiteral("Speichern/Bearbeiten bei Doppelklick "), page);
    cbUSBModus = checkBox("cbUSBModus", QStringLiteral("USB-Modus (Benötigt evtl. Administrator-Rechte!)"), page);

    // Kept as a member so that fill() can hide the whole group in USB stick mode.
    GbDatenPfad = group("GbDatenPfad", QStringLiteral("Pfad zu den gespeicherten Notizen"), page);
    LbDatenPfad = named(new QLabel(GbDatenPfad), "LbDatenPfad");
    // Plain text: a folder name that contains "<" or "&" is shown exactly as it is.
    LbDatenPfad->setTextFormat(Qt::PlainText);
    auto *change = named(new QPushButton(QStringLiteral("ändern..."), GbDatenPfad), "BtAendern");
    connect(change, &QPushButton::clicked, this, &Tgrundeinstellungen::BtAendernClick);
    auto *pathLayout = new QHBoxLayout(GbDatenPfad);
    pathLayout->addWidget(LbDatenPfad, 1);
    pathLayout->addWidget(change);

    CbTitelabfrage = checkBox("CbTitelabfrage", QStringLiteral("Automatische &Titelabfrage bei neuer Notiz"), page);
    CbLoeschenFrage = checkBox("CbLoeschenFrage", QStringLiteral("Rückfrage beim Löschen"), page);
    CbBeendenFrage = checkBox("CbBeendenFrage", QStringLiteral("Rückfrage beim manuellen Beenden"), page);
    auto *confirm = stackedGroup("GbBestaetigungen", QStringLiteral("Bestätigungen"), page,
        { CbTitelabfrage, CbLoeschenFrage, CbBeendenFrage });

    auto *actions = group("GbAktionen", QStringLiteral("Aktionen"), page);
    // The item index is the stored action number: 0 … 1 here and 0 … 2 for the double-click list.
    ComboBox6 = fixedList("ComboBox6",
        { QStringLiteral("Merkflitzer in Vordergrund"), QStringLiteral("alle Notizen ausblenden") }, actions);
    ComboBox7 = fixedList("ComboBox7",
        { QStringLiteral("Neue Notiz erstellen"), QStringLiteral("Alle Notizen ausblenden"),
            QStringLiteral("Notiz-Übersicht anzeigen") },
        actions);
    auto *actionsLayout = new QFormLayout(actions);
    actionsLayout->addRow(QStringLiteral("Einfach-Klick auf das Symbol im Infobereich:"), ComboBox6);
    actionsLayout->addRow(QStringLiteral("Doppelklick auf das Symbol im Infobereich:"), ComboBox7);

    CbAutoUpdate
        = checkBox("CbAutoUpdate", QStringLiteral("Automatische Suche nach Updates beim Programmstart"), page);
    auto *update = stackedGroup("GbUpdate", QStringLiteral("Update"), page, { CbAutoUpdate });

    auto *grid = new QGridLayout(page);
    grid->addWidget(sound, 0, 0, 1, 2);
    grid->addWidget(hotkey, 1, 0);
    // The confirmations group spans rows 1 to 3 on the right, beside the hotkey, autostart and
    // double-click rows.
    grid->addWidget(confirm, 1, 1, 3, 1);
    grid->addWidget(CbAutoStart, 2, 0);
    grid->addWidget(CbSpeichernBeiDoppelklick, 3, 0);
    grid->addWidget(cbUSBModus, 4, 0, 1, 2);
    grid->addWidget(GbDatenPfad, 5, 0, 1, 2);
    grid->addWidget(actions, 6, 0, 1, 2);
    grid->addWidget(update, 7, 0, 1, 2);
    // The page is as tall as the tallest page; what it does not fill stays below, also where
    // the USB stick mode hides the data folder.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0, 1, 2);
    return page;
}

QWidget *Tgrundeinstellungen::buildNetworkPage()
{
    auto *page = new QWidget;
    NetzwerkportEdit = named(new QLineEdit(page), "NetzwerkportEdit");
    // The validator lets through at most five digits, including none; it still allows 0, 70000 or
    // an empty field, and networkPort() rejects those on save.
    NetzwerkportEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), NetzwerkportEdit));
    BenutzernameEdit = named(new QLineEdit(page), "BenutzernameEdit");
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Netzwerk-Port:"), NetzwerkportEdit);
    fields->addRow(QStringLiteral("Benutzername (für Absender):"), BenutzernameEdit);

    // Both radio buttons end up with the group box as parent, so checking one unchecks the other.
    rbNetzwerkPopup = named(new QRadioButton(QStringLiteral("Info-Popup im Infobereich"), page), "rbNetzwerkPopup");
    rbNetzwerkInfofenster
        = named(new QRadioButton(QStringLiteral("Info-Fenster im Vordergrund"), page), "rbNetzwerkInfofenster");
    auto *notice = stackedGroup("GbBenachrichtigung", QStringLiteral("Benachrichtigung bei Netzwerk-Nachricht"),
        page, { rbNetzwerkPopup, rbNetzwerkInfofenster });

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addWidget(notice);
    // The sender list: fill() and settings() pass the settings through its fill() and apply().
    m_senders = new NetworkSendersBox(page);
    layout->addWidget(m_senders);
    // The stretch keeps the fields at the top when another tab makes the page taller.
    layout->addStretch();
    return page;
}

void Tgrundeinstellungen::fill()
{
    const Settings &s = m_settings;
    CbStandardButtons->setChecked(s.standardbuttons);
    CbBearbeitenButtons->setChecked(s.bearbeitenbuttons);
    cbTitelleistenButtons->setChecked(s.titelLeistenButtonsAnzeigen);
    JvColorButton1->setColor(s.notizfarbe);
    JvColorButton2->setColor(s.titelfarbe);
    JvColorButton3->setColor(s.titelschrift);
    JvColorButton5->setColor(s.titelfarbe2);
    selectIfValid(ComboBox4, gradientChoice(s));
    showFamily(JvFontComboBox1, s.stSchriftname);
    const QString size = QString::number(s.stSchriftgroesse);
    // A stored size that is in the list selects its item; any other size, say 13, leaves no item
    // selected and shows "13" as typed text.
    const int sizeItem = ComboBox1->findText(size);
    ComboBox1->setCurrentIndex(sizeItem);
    if (sizeItem < 0)
        ComboBox1->setEditText(size);
    JvColorButton4->setColor(s.stSchriftfarbe);
    CbTransparent->setChecked(s.transparenz);
    CbMouseOver->setChecked(s.mouseSensitive);
    CbShowHints->setChecked(s.showHints);
    JvSpinEdit2->setValue(s.standardNotizBreite);
    JvSpinEdit3->setValue(s.standardNotizHoehe);
    JvSpinEdit1->setValue(s.animation);
    showFamily(JvFontComboBox2, s.stdTitelSchriftart);
    EdStandardNotizTitel->setText(s.titelFuerNeueNotiz);

    EdAlarmDatei->setText(s.alarmsound);
    CbAutoStart->setChecked(s.autostart);
    selectIfValid(ComboBox3, SettingsChecks::hotkeyItem(s.hotkeyText));
    CbSpeichernBeiDoppelklick->setChecked(s.editDoppelklick);
    // USB stick mode and the data folder come from the context, not from the stored settings.
    cbUSBModus->setChecked(m_context.usbMode);
    // In USB stick mode the data folder group and autostart are hidden rather than disabled.
    GbDatenPfad->setVisible(!m_context.usbMode);
    CbAutoStart->setVisible(!m_context.usbMode);
    LbDatenPfad->setText(QDir::toNativeSeparators(m_context.dataFolder));
    CbTitelabfrage->setChecked(s.titelabfrage);
    CbLoeschenFrage->setChecked(s.confirmDelete);
    CbBeendenFrage->setChecked(s.confirmExit);
    selectIfValid(ComboBox6, s.klickAufNotiz);
    selectIfValid(ComboBox7, s.doppelKlickAufNotiz);
    CbAutoUpdate->setChecked(s.autoUpdate);

    // The port is stored as text and shown as it is, even when it would fail the check.
    NetzwerkportEdit->setText(s.netzwerkport);
    BenutzernameEdit->setText(s.netzwerkbenutzername);
    rbNetzwerkPopup->setChecked(s.netzwerkNotizTray);
    // Both radio buttons are set, so one of them is checked whatever the stored flag is.
    rbNetzwerkInfofenster->setChecked(!s.netzwerkNotizTray);
    m_senders->fill(s);
}

Settings Tgrundeinstellungen::settings() const
{
    // Starts from m_settings, so values without a widget here pass through unchanged, including
    // the print margins as the print options dialog last wrote them.
    Settings s = m_settings;
    s.stSchriftname = JvFontComboBox1->currentText();
    s.stdTitelSchriftart = JvFontComboBox2->currentText();
    const SettingsChecks::Number size = SettingsChecks::fontSize(ComboBox1->currentText());
    // A size that fails the check keeps the stored one; SpeichernClick refuses such text, so this
    // matters only when settings() is read without a successful save.
    if (size.ok())
        s.stSchriftgroesse = size.value;
    s.stSchriftfarbe = JvColorButton4->color();
    s.titelFuerNeueNotiz = EdStandardNotizTitel->text();
    s.titelLeistenButtonsAnzeigen = cbTitelleistenButtons->isChecked();
    s.showHints = CbShowHints->isChecked();
    s.confirmDelete = CbLoeschenFrage->isChecked();
    s.confirmExit = CbBeendenFrage->isChecked();
    const SettingsChecks::Number port = SettingsChecks::networkPort(NetzwerkportEdit->text());
    if (port.ok())
        s.netzwerkport = QString::number(port.value);
    s.netzwerkbenutzername = BenutzernameEdit->text();
    s.netzwerkNotizTray = rbNetzwerkPopup->isChecked();
    m_senders->apply(s);
    // The casts lose nothing, because the spin boxes stay within 0 … 2000 and 50 … 800.
    s.animation = quint16(JvSpinEdit1->value());
    s.standardNotizBreite = quint16(JvSpinEdit2->value());
    s.standardNotizHoehe = quint16(JvSpinEdit3->value());
    s.notizfarbe = JvColorButton1->color();
    s.titelfarbe = JvColorButton2->color();
    s.titelfarbe2 = JvColorButton5->color();
    s.titelschrift = JvColorButton3->color();
    s.editDoppelklick = CbSpeichernBeiDoppelklick->isChecked();
    s.titelabfrage = CbTitelabfrage->isChecked();
    s.bearbeitenbuttons = CbBearbeitenButtons->isChecked();
    s.standardbuttons = CbStandardButtons->isChecked();
    s.autoUpdate = CbAutoUpdate->isChecked();
    // A hotkey that is none of the list's (written by hand) stays until the user picks one.
    if (ComboBox3->currentIndex() >= 0) {
        s.hotkeyText = ComboBox3->currentText();
        s.hotkey = hotkeyFromText(s.hotkeyText);
    }
    s.mouseSensitive = CbMouseOver->isChecked();
    s.transparenz = CbTransparent->isChecked();
    if (ComboBox6->currentIndex() >= 0)
        s.klickAufNotiz = quint8(ComboBox6->currentIndex());
    if (ComboBox7->currentIndex() >= 0)
        s.doppelKlickAufNotiz = quint8(ComboBox7->currentIndex());
    s.autostart = CbAutoStart->isChecked();
    setGradientChoice(s, ComboBox4->currentIndex());
    // An alarm sound that is not an existing file is stored as empty, so a mistyped path is lost
    // on save.
    s.alarmsound = QFileInfo(EdAlarmDatei->text()).isFile() ? EdAlarmDatei->text() : QString();
    return s;
}

// Reports the check box. cbUSBModusClick puts it back when a switch fails, so it follows the
// marker file as this dialog left it.
bool Tgrundeinstellungen::usbMode() const
{
    return cbUSBModus->isChecked();
}

void Tgrundeinstellungen::SpeichernClick()
{
    // Every value is checked before anything is saved; the dialog stays open on a bad one.
    const std::pair<QWidget *, QString> checks[] = {
        { ComboBox1, SettingsChecks::fontSize(ComboBox1->currentText()).error },
        { NetzwerkportEdit, SettingsChecks::networkPort(NetzwerkportEdit->text()).error },
    };
    // Both checks run before the loop; the first failure, font size before port, gets the message
    // and the focus.
    for (const auto &[field, error] : checks) {
        if (error.isEmpty())
            continue;
        showMessage(QMessageBox::Warning, error);
        field->setFocus();
        return;
    }
    accept();
}

void Tgrundeinstellungen::BtDruckbereichClick()
{
    // The aggregate order is left, right, top, bottom, as PrintMargins declares it.
    Tdruckbereich dialog({ m_settings.druckLinks, m_settings.druckRechts, m_settings.druckOben, m_settings.druckUnten },
        m_settings.titelAusdrucken, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const PrintMargins margins = dialog.margins();
    m_settings.druckLinks = margins.left;
    m_settings.druckRechts = margins.right;
    m_settings.druckOben = margins.top;
    m_settings.druckUnten = margins.bottom;
    m_settings.titelAusdrucken = dialog.printTitle();
    // The print options are written into m_settings and emitted at once, so they stay even if this
    // dialog is cancelled; the emitted copy carries the other settings as the dialog was opened
    // with them, not as edited in the widgets.
    Q_EMIT printSettingsSaved(m_settings);
}

void Tgrundeinstellungen::SbSoundWaehlenClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Sound-Datei suchen"),
        QFileInfo(EdAlarmDatei->text()).path(), QStringLiteral("WAV-Dateien (*.wav)"));
    // A cancelled file dialog returns an empty name and leaves the field as it was.
    if (!file.isEmpty())
        EdAlarmDatei->setText(file);
}

void Tgrundeinstellungen::BbAbspielenClick()
{
    if (!QFileInfo(EdAlarmDatei->text()).isFile()) {
        showMessage(QMessageBox::Critical, QStringLiteral("Fehler: AlarmDatei nicht vorhanden!"));
        return;
    }
    // Only the file's existence is checked here; playing it is left to whatever receives
    // playSoundRequested.
    Q_EMIT playSoundRequested(EdAlarmDatei->text());
}

void Tgrundeinstellungen::BtAendernClick()
{
    using namespace DataFolderRelocation;
    QString target;
    // The loop exists only so that the program folder case can ask again; a cancelled folder
    // dialog or any other problem ends the change without action.
    for (;;) {
        // Opens in the folder that contains the current data folder.
        target = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner für die Notizen wählen"),
            QFileInfo(m_context.dataFolder).path());
        // An empty result means the folder dialog was cancelled.
        if (target.isEmpty())
            return;
        // Any problem other than ProgramFolder gets one message and ends the change; the text
        // about identical paths covers every remaining case.
        const TargetProblem problem = checkTarget(m_context.dataFolder, target, m_context.programFolder);
        if (problem == TargetProblem::None)
            break;
        if (problem == TargetProblem::ProgramFolder) {
            if (showMessage(QMessageBox::Critical,
                    QStringLiteral("Fehler! Daten können nicht im Programmverzeichnis abgelegt werden. Bitte "
                                   "wählen Sie einen anderen Ordner!"),
                    QMessageBox::Retry | QMessageBox::Cancel)
                == QMessageBox::Retry)
                continue;
            return;
        }
        showMessage(QMessageBox::Critical,
            problem == TargetProblem::InsideCarriedFolder
                ? QStringLiteral("Der neue Speicherpfad darf nicht in den Ordnern \"Papierkorb\", \"Backup\" "
                                 "oder \"LiveUpdate\" des bisherigen Speicherpfads liegen.")
                : QStringLiteral(
                    "Der bisherige Speicherpfad und der neue Speicherpfad dürfen nicht identisch sein."));
        return;
    }
    const QString shown = QDir::toNativeSeparators(registeredText(target));
    // Yes/No warning helper that is true only when Yes is pressed.
    const auto ask = [this](const QString &question) {
        return showMessage(QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };

    // When the target already holds data there are two ways on: adopt it and close, or overwrite
    // it after a second warning; No to that warning ends the change.
    if (holdsData(target)) {
        if (ask(QStringLiteral("Achtung! Im Zielpfad befinden sich bereits Merkflitzer-Daten. Möchten Sie, dass "
                               "diese Daten von Merkflitzer NG genutzt werden?"))) {
            // folderKey is dereferenced without a check, so the context must hold a key whenever
            // this button can be used.
            const Result result = useExisting(*m_context.folderKey, target);
            if (!result.ok) {
                showMessage(QMessageBox::Critical, result.error);
                return;
            }
            finishFolderChange(FolderChange::UseExisting,
                QStringLiteral("Ab sofort werden die Daten aus dem Ordner ") + shown
                    + QStringLiteral(" genutzt. Merkflitzer wird nun geschlossen.\nBitte starten Sie das Programm "
                                     "danach neu."));
            return;
        }
        if (!ask(QStringLiteral(
                     "Warnung! Wenn Sie jetzt weitermachen, werden die bestehenden Daten im Verzeichnis ")
                + shown + QStringLiteral(" unwiderruflich überschrieben. Wollen Sie wirklich fortfahren?")))
            return;
    }
    // Every path to the move asks this last question, including after agreeing to overwrite.
    if (!ask(QStringLiteral("Wenn Sie fortfahren, werden alle Ihre Merkflitzer-Notizen in den Ordner \n") + shown
            + QStringLiteral("\nverschoben. Wollen Sie fortfahren?")))
        return;
    // saveEverything is optional: without it the move goes ahead directly, and when it fails
    // nothing is moved.
    if (m_context.saveEverything && !m_context.saveEverything()) {
        showMessage(QMessageBox::Critical,
            QStringLiteral(
                "Die Notizen konnten vor dem Verschieben nicht gespeichert werden. Es wurde nichts "
                "verschoben."));
        return;
    }
    const Result result = DataFolderRelocation::move(m_context.dataFolder, target, *m_context.folderKey);
    if (!result.ok) {
        showMessage(QMessageBox::Critical, result.error);
        return;
    }
    finishFolderChange(FolderChange::Moved,
        QStringLiteral("Das Verschieben der Dateien wurde beendet. Merkflitzer wird nun geschlossen und "
                       "anschließend neu gestartet.\nFalls Merkflitzer nicht automatisch neu starten sollte, dann "
                       "starten Sie das Programm über das Anwendungsmenü neu."));
}

// Paths and reasons in the messages come from the file system: shown as plain text.
QMessageBox::StandardButton Tgrundeinstellungen::showMessage(
    QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons)
{
    // Runs modally with this dialog as parent; exec() gives the pressed standard button.
    QMessageBox box(icon, Caption, text, buttons, this);
    box.setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
}

void Tgrundeinstellungen::finishFolderChange(FolderChange change, const QString &message)
{
    // Recorded before closing: the dialog ends as Rejected, so m_folderChange, not the dialog's
    // result, tells that the folder changed.
    m_folderChange = change;
    showMessage(QMessageBox::Information, message);
    // The settings of this dialog are not saved: the program ends with the folder it ran on.
    reject();
}

void Tgrundeinstellungen::cbUSBModusClick()
{
    // Set while the box is put back after a failure, so that the toggled signal raised by
    // setChecked does not try the opposite switch.
    if (m_switchingUsb)
        return;
    const bool on = cbUSBModus->isChecked();
    const QString error
        = on ? PortableMode::switchOn(m_context.programFolder) : PortableMode::switchOff(m_context.programFolder);
    // A successful switch takes effect only at the next start, hence the restart flag.
    if (error.isEmpty()) {
        m_restart = true;
        return;
    }
    showMessage(QMessageBox::Critical, error);
    m_switchingUsb = true;
    // A failed switch leaves the marker as it was, so the box goes back to match it.
    cbUSBModus->setChecked(!on);
    m_switchingUsb = false;
}
