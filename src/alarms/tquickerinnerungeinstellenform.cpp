/*
 * Builds the quick-reminder dialog and turns its pickers into a TQuickAlarm. The constructor lays
 * out the widgets and fills the date and time pickers from the clock's wall time through
 * setPickers(). Because the time picker shows only hours and minutes, setPickers() keeps the
 * seconds and milliseconds in m_subMinuteMs, and a time the user types drops them.
 * btZielErinnerungSetzenClick() moves both pickers to now plus the chosen offset, and reminder()
 * puts the wall time back together from the pickers plus m_subMinuteMs. accept() keeps the dialog
 * open while QuickAlarms::detailsProblem() reports something about the details.
 */
#include "alarms/tquickerinnerungeinstellenform.h"

#include "alarms/tjvalarms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The units of "Erinnerung in …" and their length.
struct OffsetUnit
{
    const char *name;
    qint64 ms;
};
// The order here is the order of cbEinheit's entries: the combo is filled from this array, and
// btZielErinnerungSetzenClick() indexes it by currentIndex(), so valid indices are 0 to 3.
constexpr OffsetUnit OffsetUnits[] = {
    { "Minuten", MsPerMinute },
    { "Stunden", MsPerHour },
    { "Tagen", MsPerDay },
    { "Wochen", 7 * MsPerDay },
};

} // namespace

TQuickErinnerungEinstellenForm::TQuickErinnerungEinstellenForm(AlarmClock &clock, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("QuickErinnerungEinstellenForm"));
    setWindowTitle(QStringLiteral("Quick-Erinnerung erstellen"));
    auto *layout = new QVBoxLayout(this);

    auto *when = new QGroupBox(QStringLiteral("Erinnerungs-Zeit"), this);
    auto *whenLayout = new QGridLayout(when);
    m_date = named(new QDateEdit(this), "dateEdit");
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    m_time = named(new QTimeEdit(this), "timeEdit");
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    whenLayout->addWidget(m_date, 0, 0);
    whenLayout->addWidget(m_time, 0, 1);
    whenLayout->addWidget(new QLabel(QStringLiteral("Erinnerung in..."), this), 1, 0);
    auto *offsetRow = new QHBoxLayout;
    EdEinheit = named(new QSpinBox(this), "EdEinheit");
    // At most 1000 of the largest unit, a week. The offset is multiplied by unit.ms, which is
    // qint64, so even 1000 weeks does not overflow.
    EdEinheit->setRange(1, 1000);
    EdEinheit->setValue(5);
    cbEinheit = named(new QComboBox(this), "cbEinheit");
    for (const OffsetUnit &unit : OffsetUnits)
        cbEinheit->addItem(QLatin1String(unit.name));
    auto *target
        = named(new QPushButton(QStringLiteral("Ziel-Erinnerung setzen"), this), "btZielErinnerungSetzen");
    // Keeps this button from becoming the one that Return presses after it had focus, so Return
    // stays on "Erinnerung erstellen".
    target->setAutoDefault(false);
    offsetRow->addWidget(EdEinheit);
    offsetRow->addWidget(cbEinheit);
    offsetRow->addWidget(target);
    offsetRow->addStretch();
    whenLayout->addLayout(offsetRow, 1, 1);
    layout->addWidget(when);

    auto *options = new QGroupBox(QStringLiteral("Erinnerungsoptionen"), this);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Erinnerungs-Titel:"), this));
    Edit1 = named(new QLineEdit(this), "Edit1");
    optionsLayout->addWidget(Edit1);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Erinnerungs-Details (optional):"), this));
    meDetails = named(new QPlainTextEdit(this), "meDetails");
    meDetails->setTabChangesFocus(true);
    optionsLayout->addWidget(meDetails, 1);
    cbKeinAlterAlarm
        = named(new QCheckBox(QStringLiteral("Vergangenen Alarm nicht anzeigen"), this), "cbKeinAlterAlarm");
    cbSoundAbspielen = named(new QCheckBox(QStringLiteral("Sound abspielen"), this), "cbSoundAbspielen");
    cbSoundAbspielen->setChecked(true);
    optionsLayout->addWidget(cbKeinAlterAlarm);
    optionsLayout->addWidget(cbSoundAbspielen);
    layout->addWidget(options, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok
        = buttons->addButton(QStringLiteral("Erinnerung erstellen"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtErstellen"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BtAbbrechen"));
    layout->addWidget(buttons);

    connect(
        target, &QPushButton::clicked, this, &TQuickErinnerungEinstellenForm::btZielErinnerungSetzenClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &TQuickErinnerungEinstellenForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TQuickErinnerungEinstellenForm::reject);

    // setTime() here is not a user edit, so the userTimeChanged handler below does not clear the
    // seconds this call stores.
    setPickers(m_clock.wallNow());
    // The title is what the user types first.
    Edit1->setFocus();
    // Once the user types a time, it starts at the full minute.
    connect(m_time, &QTimeEdit::userTimeChanged, this, [this] { m_subMinuteMs = 0; });

    // The size is at least 472×400, and larger when the layout's size hint asks for more, for
    // example with a bigger font.
    setFixedSize(sizeHint().expandedTo(QSize(472, 400)));
}

// Splits a wall time into the pickers' minute resolution and the remainder. For example,
// 14:05:37.250 shows as 14:05 and stores 37 * 1000 + 250 = 37250 in m_subMinuteMs.
void TQuickErinnerungEinstellenForm::setPickers(qint64 wallMs)
{
    const QDateTime when = dateTimeFromWallMs(wallMs);
    m_date->setDate(when.date());
    m_time->setTime(QTime(when.time().hour(), when.time().minute()));
    m_subMinuteMs = when.time().second() * 1000 + when.time().msec();
}

void TQuickErinnerungEinstellenForm::btZielErinnerungSetzenClick()
{
    // qBound keeps a currentIndex() of -1 (nothing selected) from indexing outside the array. For
    // example, index 2 with a value of 5 gives now + 5 * MsPerDay.
    const OffsetUnit &unit = OffsetUnits[qBound(0, cbEinheit->currentIndex(), 3)];
    setPickers(m_clock.wallNow() + EdEinheit->value() * unit.ms);
}

TQuickAlarm TQuickErinnerungEinstellenForm::reminder() const
{
    TQuickAlarm reminder;
    const QTime time = m_time->time();
    // Adds the stored remainder back to the picked hour and minute. A time set from the clock
    // keeps its 37.250 s, while after a typed time m_subMinuteMs is 0 and the reminder falls on
    // the full minute. The result goes through wall milliseconds into a day count.
    reminder.time = dayCountFromWallMs(wallMsFromDateTime(
        QDateTime(m_date->date(), QTime(time.hour(), time.minute()).addMSecs(m_subMinuteMs))));
    reminder.title = Edit1->text();
    reminder.details = meDetails->toPlainText();
    reminder.noOldAlarm = cbKeinAlterAlarm->isChecked();
    reminder.sound = cbSoundAbspielen->isChecked();
    reminder.weekdays = TWochentage::all();
    return reminder;
}

// Both the create button and any other accept path run this check. On a problem it shows a warning
// and returns without QDialog::accept(), so the dialog stays open with the user's input intact.
void TQuickErinnerungEinstellenForm::accept()
{
    if (const std::optional<QString> problem = QuickAlarms::detailsProblem(meDetails->toPlainText())) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), *problem, QMessageBox::Ok, this);
        // The message may contain the user's text, so it is shown literally and never read as rich
        // text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    QDialog::accept();
}
