/*
 * Builds the "Erinnerung einstellen" dialog in code, fills its controls from a NoteAlarmSetting
 * and reads them back with setting(), which assembles a new setting each time it is called. The
 * constructor fills the controls and sets the minimum date before connectControls() runs, so the
 * starting values neither tick "Alarm aktiv" nor move the date. The kind list and the units of the
 * free interval map to TAlarmTriggerKind and to minutes through ComboKinds and Units, by index.
 * "Speichern" first asks problem() and accepts only when it finds nothing. Help and the sound
 * preview are only signalled; the caller handles them.
 */
#include "alarms/talarmdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <limits>

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Controls that come and go keep their place, so the fixed-size dialog does not jump.
void keepPlaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// The time of day as a clock runs: minutes spun past 59 or below 00 carry into the hour (06:59
// goes on to 07:00), as the hour carries into the date. Typing still sets each field as it is.
class ClockTimeEdit final : public QTimeEdit
{
public:
    using QTimeEdit::QTimeEdit;

    // Only the minute section gets its own stepping; the hour and any other section keep
    // QTimeEdit's behaviour.
    void stepBy(int steps) override
    {
        if (currentSection() != MinuteSection) {
            QTimeEdit::stepBy(steps);
            return;
        }
        // QTime::addSecs wraps past midnight: 23:59 stepped up once gives 00:00, and 07:00 stepped
        // down once gives 06:59. The resulting timeChanged reaches DateTimePicker2Change, which
        // moves the date when the hour goes from 23 to 0 or back.
        setTime(time().addSecs(qint64(steps) * 60));
        // Reselects the minute section after setTime, so that the next step acts on the minutes
        // again.
        setSelectedSection(MinuteSection);
    }
};

// "ddd. dd.MM.yyyy"; where the locale's short day names end with a dot already ("Mo."), the
// pattern adds none.
QString datePickerFormat()
{
    // dayName(1) is Monday's short name in the current locale, and "ddd" in the pattern shows that
    // name. Either way the date reads "Mo. 14.03.2011", with a single dot.
    const bool dotted = QLocale().dayName(1, QLocale::ShortFormat).endsWith(QLatin1Char('.'));
    return dotted ? QStringLiteral("ddd dd.MM.yyyy") : QStringLiteral("ddd. dd.MM.yyyy");
}

// Steps that never change the weekday: a date on an unticked day would never come.
bool keepsWeekday(TAlarmTriggerKind kind, qint64 customMinutes)
{
    switch (kind) {
    case TAlarmTriggerKind::tkEachWeek:
    case TAlarmTriggerKind::tkEach14Days:
    case TAlarmTriggerKind::tk4Weeks:
        return true;
    case TAlarmTriggerKind::tkCustom:
        // Only whole weeks qualify: 2 "Wochen" is 20160 minutes, a multiple of 10080, so it
        // returns true. 3 "Tage" is 4320 minutes and returns false.
        return customMinutes > 0 && customMinutes % (7 * 24 * 60) == 0;
    default:
        return false;
    }
}

// The topic sent with helpRequested, from both the "Hilfe..." button and the HelpContents
// shortcut.
constexpr int HelpTopic = 1008;

} // namespace

// Index i belongs to the i-th text added to ComboBox1 in buildControls, so both lists must keep
// the same order. updateVisibility relies on index 0 being tkOneShot.
const std::array<TAlarmTriggerKind, 11> TAlarmdialog::ComboKinds = {
    TAlarmTriggerKind::tkOneShot,
    TAlarmTriggerKind::tkCustom,
    TAlarmTriggerKind::tkEachMinute,
    TAlarmTriggerKind::tkEach30Minutes,
    TAlarmTriggerKind::tkEachHour,
    TAlarmTriggerKind::tkEachDay,
    TAlarmTriggerKind::tkEachWeek,
    TAlarmTriggerKind::tkEach14Days,
    TAlarmTriggerKind::tk4Weeks,
    TAlarmTriggerKind::tkEachMonth,
    TAlarmTriggerKind::tkEachYear,
};

// The names also serve as the texts of ComboBox2 and as the CustomUnit that is saved, and fill()
// finds the entry again by this text. 1440 is 24·60, 10080 is 7·1440 and 525600 is 365·1440.
const std::array<TAlarmdialog::Unit, 5> TAlarmdialog::Units = { {
    { "Minuten", 1 },
    { "Stunden", 60 },
    { "Tage", 1440 },
    { "Wochen", 10080 },
    { "Jahre", 525600 },
} };

// Linear search over the 11 kinds. A result of -1 passed to setCurrentIndex leaves the combo
// showing no entry.
int TAlarmdialog::comboIndexOf(TAlarmTriggerKind kind)
{
    for (size_t i = 0; i < ComboKinds.size(); ++i) {
        if (ComboKinds[i] == kind)
            return int(i);
    }
    return -1;
}

TAlarmdialog::TAlarmdialog(const NoteAlarmSetting &setting, QWidget *parent, const QDateTime &now)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_today(now.date())
    , m_noteTitle(setting.title)
{
    setObjectName(QStringLiteral("Alarmdialog"));
    setWindowTitle(QStringLiteral("Erinnerung einstellen"));
    buildControls();

    // A new alarm starts today at the current hour and minute.
    NoteAlarmSetting shown = setting;
    // An inactive setting starts at now cut to the minute: 08:30:45 opens as 08:30:00 today.
    if (!shown.active)
        shown.item.Time = dayCountFromWallMs(
            wallMsFromDateTime(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()))));
    fill(shown);
    // The earliest date is today; an alarm of an earlier day opens on today's date.
    DateTimePicker1->setMinimumDate(m_today);
    // Taken after the picker holds its final time, because DateTimePicker2Change compares the next
    // hour with this value.
    m_previousHour = DateTimePicker2->time().hour();
    connectControls();

    // The size is fixed to the layout's size hint, but never smaller than 447×314.
    setFixedSize(sizeHint().expandedTo(QSize(447, 314)));
}

void TAlarmdialog::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(
        named(new QLabel(QStringLiteral("Erinnerung erstellen für die Notiz mit dem Titel"), this),
            "LbErinnerungErstellen"));
    auto *titleRow = new QHBoxLayout;
    LbNotizTitel = named(new QLabel(this), "LbNotizTitel");
    // Plain text, so a title that contains markup is shown literally.
    LbNotizTitel->setTextFormat(Qt::PlainText);
    QFont bold = LbNotizTitel->font();
    bold.setBold(true);
    LbNotizTitel->setFont(bold);
    LbNotizTitel->setAutoFillBackground(true);
    // A white background and black text for the title, whatever the style's palette is.
    QPalette white = LbNotizTitel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    LbNotizTitel->setPalette(white);
    LbNotizTitel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    BtTitelAendern = named(new QPushButton(QStringLiteral("&Titel ändern!"), this), "BtTitelAendern");
    titleRow->addWidget(LbNotizTitel);
    titleRow->addWidget(BtTitelAendern);
    layout->addLayout(titleRow);

    auto *timeRow = new QHBoxLayout;
    DateTimePicker1 = named(new QDateEdit(this), "DateTimePicker1");
    DateTimePicker1->setDisplayFormat(datePickerFormat());
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker2 = named(new ClockTimeEdit(this), "DateTimePicker2");
    DateTimePicker2->setDisplayFormat(QStringLiteral("HH:mm"));
    // Spinning the hour past 23, or the minutes past 23:59, goes on to 00 (and carries the date,
    // see DateTimePicker2Change).
    DateTimePicker2->setWrapping(true);
    timeRow->addWidget(named(new QLabel(QStringLiteral("Bitte am "), this), "LbBitteAm"));
    timeRow->addWidget(DateTimePicker1);
    timeRow->addWidget(named(new QLabel(QStringLiteral("um"), this), "LbUm"));
    timeRow->addWidget(DateTimePicker2);
    timeRow->addWidget(
        named(new QLabel(QStringLiteral("Uhr an diese Notiz erinnern!"), this), "LbAnDieseNotizErinnern"));
    timeRow->addStretch();
    layout->addLayout(timeRow);

    CbAlarmAktiv = named(new QCheckBox(QStringLiteral("Alarm aktiv"), this), "CbAlarmAktiv");
    layout->addWidget(CbAlarmAktiv);

    GbAlarmWiederholung
        = named(new QGroupBox(QStringLiteral("Alarm-Wiederholung"), this), "GbAlarmWiederholung");
    auto *repeat = new QVBoxLayout(GbAlarmWiederholung);
    auto *kindRow = new QHBoxLayout;
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    // The order of these texts must match ComboKinds.
    ComboBox1->addItems({ QStringLiteral("einmalig"), QStringLiteral("Freie Eingabe"),
        QStringLiteral("minütlich"), QStringLiteral("halbstündlich"), QStringLiteral("stündlich"),
        QStringLiteral("täglich"), QStringLiteral("wöchentlich"), QStringLiteral("14-tägig"),
        QStringLiteral("alle 4 Wochen"), QStringLiteral("monatlich"), QStringLiteral("jährlich") });
    LbAlle = named(new QLabel(QStringLiteral("alle "), this), "LbAlle");
    // Starts at "1", so switching to "Freie Eingabe" offers one unit. At most 12 characters.
    Edit1 = named(new QLineEdit(QStringLiteral("1"), this), "Edit1");
    Edit1->setMaxLength(12);
    Edit1->setFixedWidth(70);
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    for (const Unit &unit : Units)
        ComboBox2->addItem(QLatin1String(unit.name));
    for (QWidget *custom :
        { static_cast<QWidget *>(LbAlle), static_cast<QWidget *>(Edit1), static_cast<QWidget *>(ComboBox2) })
        keepPlaceWhenHidden(custom);
    kindRow->addWidget(named(new QLabel(QStringLiteral("Alarm-Typ:"), this), "LbAlarmTyp"));
    kindRow->addWidget(ComboBox1);
    kindRow->addWidget(LbAlle);
    kindRow->addWidget(Edit1);
    kindRow->addWidget(ComboBox2);
    kindRow->addStretch();
    repeat->addLayout(kindRow);
    cbAlteAlarmeNichtAnzeigen = named(
        new QCheckBox(QStringLiteral("alte Alarme nicht anzeigen "), this), "cbAlteAlarmeNichtAnzeigen");
    keepPlaceWhenHidden(cbAlteAlarmeNichtAnzeigen);
    repeat->addWidget(cbAlteAlarmeNichtAnzeigen);

    gbWochentage = named(new QGroupBox(QStringLiteral("Wochentage"), this), "gbWochentage");
    keepPlaceWhenHidden(gbWochentage);
    auto *days = new QHBoxLayout(gbWochentage);
    static const char *const DayNames[7]
        = { "cbMontag", "cbDienstag", "cbMittwoch", "cbDonnerstag", "cbFreitag", "cbSamstag", "cbSonntag" };
    static const char *const DayCaptions[7] = { "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So" };
    for (int day = 0; day < 7; ++day) {
        // Index 0 is Monday, matching TWochentagNamen(day) in setWeekdays and checkedWeekdays.
        // Every day starts ticked.
        m_dayBoxes[size_t(day)] = named(new QCheckBox(QLatin1String(DayCaptions[day]), this), DayNames[day]);
        m_dayBoxes[size_t(day)]->setChecked(true);
        days->addWidget(m_dayBoxes[size_t(day)]);
    }
    days->addSpacing(8);
    btAlle = named(new QPushButton(QStringLiteral("alle"), this), "btAlle");
    btWerktage = named(new QPushButton(QStringLiteral("Werktage"), this), "btWerktage");
    btWE = named(new QPushButton(QStringLiteral("nur WE"), this), "btWE");
    // No auto-default, so Enter keeps going to "Speichern", the default button.
    for (QPushButton *button : { btAlle, btWerktage, btWE }) {
        button->setAutoDefault(false);
        days->addWidget(button);
    }
    repeat->addWidget(gbWochentage);
    layout->addWidget(GbAlarmWiederholung);

    auto *soundRow = new QHBoxLayout;
    CbEigenerSound = named(new QCheckBox(QStringLiteral("Eigener Alarmsound:"), this), "CbEigenerSound");
    EdSoundPfad = named(new QLineEdit(this), "EdSoundPfad");
    EigenerSoundPfadwaehlen = named(new QPushButton(QStringLiteral("..."), this), "EigenerSoundPfadwaehlen");
    EigenerSoundPfadwaehlen->setToolTip(QStringLiteral("Sounddatei für Alarm auswählen"));
    EigenerSoundPfadwaehlen->setFixedWidth(30);
    m_playSound = named(new QPushButton(QStringLiteral("Abspielen"), this), "playSoundButton");
    for (QPushButton *button : { EigenerSoundPfadwaehlen, m_playSound })
        button->setAutoDefault(false);
    soundRow->addWidget(CbEigenerSound);
    soundRow->addWidget(EdSoundPfad);
    soundRow->addWidget(EigenerSoundPfadwaehlen);
    soundRow->addWidget(m_playSound);
    layout->addLayout(soundRow);

    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    BtSpeichern = named(new QPushButton(QStringLiteral("&Speichern"), this), "BtSpeichern");
    BtSpeichern->setDefault(true);
    BtHilfe = named(new QPushButton(QStringLiteral("Hilfe..."), this), "BtHilfe");
    BtAbbrechen = named(new QPushButton(QStringLiteral("&abbrechen"), this), "BtAbbrechen");
    for (QPushButton *button : { BtHilfe, BtAbbrechen, BtTitelAendern })
        button->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BtSpeichern);
    buttons->addWidget(BtHilfe);
    buttons->addWidget(BtAbbrechen);
    layout->addLayout(buttons);
}

void TAlarmdialog::fill(const NoteAlarmSetting &setting)
{
    LbNotizTitel->setText(setting.title);
    // Reset to "1" and the first unit before a custom alarm overwrites them, so any other kind
    // shows "1 Minuten" when the user switches to "Freie Eingabe".
    Edit1->setText(QStringLiteral("1"));
    ComboBox2->setCurrentIndex(0);
    const TJvAlarmItem &item = setting.item;
    if (setting.active) {
        CbEigenerSound->setChecked(setting.ownSound);
        EdSoundPfad->setText(setting.soundPath);
        CbAlarmAktiv->setChecked(true);
        cbAlteAlarmeNichtAnzeigen->setChecked(setting.noOldAlarms);
        setWeekdays(item.Wochentage);
        if (item.Kind == TAlarmTriggerKind::tkCustom) {
            // An unknown saved unit text leaves the first unit, "Minuten", selected, while the
            // number is still shown.
            const int unit = ComboBox2->findText(item.CustomUnit);
            if (unit >= 0)
                ComboBox2->setCurrentIndex(unit);
            Edit1->setText(QString::number(item.CustomValue));
        }
        // A kind the list does not offer (from an older record) shows no entry and is kept.
        ComboBox1->setCurrentIndex(comboIndexOf(item.Kind));
    } else {
        CbAlarmAktiv->setChecked(false);
        cbAlteAlarmeNichtAnzeigen->setChecked(false);
        CbEigenerSound->setChecked(false);
        EdSoundPfad->clear();
        ComboBox1->setCurrentIndex(0);
    }
    // Kept so that setting() can return a kind the list does not offer while ComboBox1 shows no
    // entry.
    m_originalKind = item.Kind;
    const std::optional<qint64> ms = wallMsFromDayCount(item.Time);
    // A Time that converts to no wall time opens as today at 00:00.
    const QDateTime time = ms ? dateTimeFromWallMs(*ms) : QDateTime(m_today, QTime(0, 0));
    // Keeps the seconds and milliseconds the picker cannot show: 08:30:15.250 gives 15250, which
    // pickedTime adds back.
    m_subMinuteMs = time.time().second() * 1000 + time.time().msec();
    DateTimePicker1->setDate(time.date());
    DateTimePicker2->setTime(QTime(time.time().hour(), time.time().minute()));
    // Called directly because no handler is connected yet when the constructor fills, so the
    // enabled state and visibility would otherwise not follow the values just set.
    CbEigenerSoundClick();
    updateVisibility();
}

void TAlarmdialog::connectControls()
{
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TAlarmdialog::ComboBox1Change);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TAlarmdialog::DateTimePicker1Change);
    connect(DateTimePicker2, &QTimeEdit::timeChanged, this, &TAlarmdialog::DateTimePicker2Change);
    connect(btAlle, &QPushButton::clicked, this, [this] { setWeekdays(TWochentage::all()); });
    connect(btWerktage, &QPushButton::clicked, this, [this] { setWeekdays(TWochentage::workDays()); });
    connect(btWE, &QPushButton::clicked, this, [this] { setWeekdays(TWochentage::weekend()); });
    connect(CbEigenerSound, &QCheckBox::toggled, this, &TAlarmdialog::CbEigenerSoundClick);
    connect(
        EigenerSoundPfadwaehlen, &QPushButton::clicked, this, &TAlarmdialog::EigenerSoundPfadwaehlenClick);
    connect(m_playSound, &QPushButton::clicked, this,
        [this] { Q_EMIT soundPreviewRequested(EdSoundPfad->text().trimmed()); });
    connect(BtTitelAendern, &QPushButton::clicked, this, &TAlarmdialog::BtTitelAendernClick);
    connect(BtSpeichern, &QPushButton::clicked, this, &TAlarmdialog::BtSpeichernClick);
    connect(BtAbbrechen, &QPushButton::clicked, this, &TAlarmdialog::BtAbbrechenClick);
    connect(BtHilfe, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(HelpTopic); });
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
        [this] { Q_EMIT helpRequested(HelpTopic); });
}

void TAlarmdialog::updateVisibility()
{
    // With index -1 (a kind the list lacks), neither flag is set: the free-interval controls are
    // hidden, while the weekdays and "alte Alarme" stay visible.
    const bool custom = ComboBox1->currentIndex() == comboIndexOf(TAlarmTriggerKind::tkCustom);
    const bool oneShot = ComboBox1->currentIndex() == 0;
    LbAlle->setVisible(custom);
    Edit1->setVisible(custom);
    ComboBox2->setVisible(custom);
    gbWochentage->setVisible(!oneShot);
    cbAlteAlarmeNichtAnzeigen->setVisible(!oneShot);
}

void TAlarmdialog::setWeekdays(TWochentage days)
{
    for (int day = 0; day < 7; ++day)
        m_dayBoxes[size_t(day)]->setChecked(days.contains(TWochentagNamen(day)));
}

TWochentage TAlarmdialog::checkedWeekdays() const
{
    TWochentage days;
    for (int day = 0; day < 7; ++day)
        days.set(TWochentagNamen(day), m_dayBoxes[size_t(day)]->isChecked());
    return days;
}

double TAlarmdialog::pickedTime() const
{
    const QTime time = DateTimePicker2->time();
    // The minute part is at most 23:59 and m_subMinuteMs is below 60000, so addMSecs never wraps.
    // For example, 08:31 plus 15250 ms gives 08:31:15.250.
    const QDateTime picked(
        DateTimePicker1->date(), QTime(time.hour(), time.minute()).addMSecs(m_subMinuteMs));
    return dayCountFromWallMs(wallMsFromDateTime(picked));
}

void TAlarmdialog::ComboBox1Change()
{
    // Any change of the kind ticks "Alarm aktiv", as does a change of the date or the time below.
    CbAlarmAktiv->setChecked(true);
    updateVisibility();
}

void TAlarmdialog::DateTimePicker1Change()
{
    CbAlarmAktiv->setChecked(true);
}

void TAlarmdialog::DateTimePicker2Change()
{
    CbAlarmAktiv->setChecked(true);
    const int hour = DateTimePicker2->time().hour();
    const QDate date = DateTimePicker1->date();
    // Hour 23 to 0 carries to the next day, and 0 to 23 goes back a day. Spinning 23:59 to 00:00
    // on 14.03. gives 15.03. Going back is skipped on today, which is the minimum date. A carried
    // setDate also runs DateTimePicker1Change, which only ticks the box again.
    if (m_previousHour == 23 && hour == 0)
        DateTimePicker1->setDate(date.addDays(1));
    else if (m_previousHour == 0 && hour == 23 && date > m_today)
        DateTimePicker1->setDate(date.addDays(-1));
    m_previousHour = hour;
}

void TAlarmdialog::CbEigenerSoundClick()
{
    const bool own = CbEigenerSound->isChecked();
    EdSoundPfad->setEnabled(own);
    EigenerSoundPfadwaehlen->setEnabled(own);
    m_playSound->setEnabled(own);
}

void TAlarmdialog::EigenerSoundPfadwaehlenClick()
{
    const QString current = EdSoundPfad->text().trimmed();
    // Opens in the folder of the current file, or with no start folder if the field is empty.
    // Cancelling returns an empty path and leaves the field as it was.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Sounddatei für Alarm auswählen"),
        current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
        QStringLiteral("WAVE-Dateien (*.WAV *.wav)"));
    if (!path.isEmpty())
        EdSoundPfad->setText(path);
}

void TAlarmdialog::BtTitelAendernClick()
{
    bool ok = false;
    const QString title = QInputDialog::getText(this, QStringLiteral("Notiz-Titel"),
        QStringLiteral("Geben Sie der Notiz einen aussagekräftigen Titel!"), QLineEdit::Normal,
        LbNotizTitel->text(), &ok);
    // Only a confirmed input replaces the title; an empty confirmed input does replace it.
    if (ok)
        LbNotizTitel->setText(title);
}

std::optional<QString> TAlarmdialog::problem() const
{
    // An unticked alarm is never refused, so an alarm can always be removed.
    if (!CbAlarmAktiv->isChecked())
        return std::nullopt;
    // Taken from setting(), so a kept kind that the list lacks is checked too.
    const TAlarmTriggerKind kind = setting().item.Kind;
    qint64 customMinutes = 0;
    if (kind == TAlarmTriggerKind::tkCustom) {
        const QString text = Edit1->text().trimmed();
        // Only digits pass: "+5", "-1" and "1.5" are refused, and so is "0" because of count < 1.
        // Twelve digits always fit in a qlonglong.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        bool ok = digits.match(text).hasMatch();
        const qlonglong count = ok ? text.toLongLong(&ok) : 0;
        if (!ok || count < 1)
            return QStringLiteral("Bitte geben Sie bei „alle“ eine ganze Zahl ab 1 ein.");
        const Unit &unit = Units[size_t(qMax(0, ComboBox2->currentIndex()))];
        // Caps the interval at qint32's maximum in minutes: for "Jahre", 2147483647 / 525600 is
        // 4085, while "Minuten" allows 2147483647.
        const qint64 most = std::numeric_limits<qint32>::max() / unit.minutes;
        if (count > most)
            return QStringLiteral("Der Abstand ist zu groß: Bei „%1“ sind höchstens %2 möglich.")
                .arg(QLatin1String(unit.name))
                .arg(most);
        customMinutes = count * unit.minutes;
    }
    // A one-shot alarm needs no weekday, because setting() gives it every day.
    if (kind == TAlarmTriggerKind::tkOneShot)
        return std::nullopt;
    const TWochentage days = checkedWeekdays();
    if (days.isEmpty())
        return QStringLiteral("Bitte kreuzen Sie mindestens einen Wochentag an.");
    const QDate date = DateTimePicker1->date();
    // dayOfWeek is 1 for Monday, so subtracting 1 gives the 0-based index used for the checkboxes.
    // A weekly alarm dated on a Saturday while "Sa" is unticked is refused.
    if (keepsWeekday(kind, customMinutes) && !days.containsIsoWeekday(date.dayOfWeek())) {
        const QString day = weekdayKeyName(TWochentagNamen(date.dayOfWeek() - 1));
        return QStringLiteral("Der %1 ist ein %2, und der %2 ist nicht angekreuzt.\n\n"
                              "Diese Erinnerung kommt immer am selben Wochentag wieder. Bitte wählen Sie "
                              "ein Datum an einem angekreuzten Wochentag, oder kreuzen Sie den %2 an.")
            .arg(date.toString(QStringLiteral("dd.MM.yyyy")), day);
    }
    return std::nullopt;
}

NoteAlarmSetting TAlarmdialog::setting() const
{
    NoteAlarmSetting chosen;
    chosen.title = LbNotizTitel->text();
    chosen.active = CbAlarmAktiv->isChecked();
    chosen.noOldAlarms = cbAlteAlarmeNichtAnzeigen->isChecked();
    chosen.ownSound = CbEigenerSound->isChecked();
    chosen.soundPath = EdSoundPfad->text();
    TJvAlarmItem &item = chosen.item;
    item.Name = QStringLiteral("alarm");
    item.Time = pickedTime();
    const int index = ComboBox1->currentIndex();
    // Index -1 keeps the kind the dialog was opened with.
    item.Kind = index >= 0 ? ComboKinds[size_t(index)] : m_originalKind;
    if (item.Kind == TAlarmTriggerKind::tkCustom) {
        const Unit &unit = Units[size_t(qMax(0, ComboBox2->currentIndex()))];
        // Text that is no number gives 0, and the value is clamped to 0 … 2147483647. problem()
        // has already refused these cases before "Speichern" accepts.
        const qint32 count
            = qint32(qBound(qlonglong(0), Edit1->text().trimmed().toLongLong(), qlonglong(0x7FFFFFFF)));
        item.CustomUnit = QLatin1String(unit.name);
        item.CustomValue = count;
        // The interval in days: 3 "Stunden" is 180 minutes, giving 180 / 1440 = 0.125.
        item.CustomRepeat = double(qint64(count) * unit.minutes) / 1440.0;
    }
    // A one-shot alarm has every day; any other keeps the ticked ones.
    item.Wochentage = item.Kind == TAlarmTriggerKind::tkOneShot ? TWochentage::all() : checkedWeekdays();
    return chosen;
}

void TAlarmdialog::BtSpeichernClick()
{
    if (const std::optional<QString> refused = problem()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), *refused, QMessageBox::Ok, this);
        // Plain text, so the message is not interpreted as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    // Set only after problem() found nothing, so saved() is true only after an accepted save.
    m_saved = true;
    accept();
}

void TAlarmdialog::BtAbbrechenClick()
{
    m_saved = false;
    reject();
}
