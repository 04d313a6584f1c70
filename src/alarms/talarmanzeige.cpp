/*
 * An always-on-top alarm dialog: a read-only text view with the note's formatted text sits above a
 * panel with the alarm time, an optional snooze choice and two buttons. The constructor builds the
 * widgets with default values. setUp() then fills them and decides which options show, and the
 * dialog's own first show starts the sound. Every way of ending the dialog goes through done(),
 * which stops the sound. The hide button ends the dialog with the result Hide, and snoozeChosen()
 * and snoozeMinutes() tell whether a snooze was asked for and for how long.
 */
#include "alarms/talarmanzeige.h"

#include "rtf/rtf.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands the widget back, so each widget is created and named in one
// expression.
template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

Talarmanzeige::Talarmanzeige(std::unique_ptr<AlarmSound> sound, QWidget *parent)
    : QDialog(parent)
    , m_sound(std::move(sound))
{
    setObjectName(QStringLiteral("alarmanzeige"));
    setWindowTitle(QStringLiteral("Merkflitzer-Alarm"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    Memo = named(new QTextEdit(this), "Memo");
    Memo->setReadOnly(true);
    Memo->setTabChangesFocus(true);
    Memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    OptionenPanel = named(new QWidget(this), "OptionenPanel");
    OptionenPanel->setFixedHeight(OptionsHeight);
    LbAlarmZeit = named(new QLabel(OptionenPanel), "LbAlarmZeit");
    LbAlarmZeit->setTextFormat(Qt::PlainText);

    PnErneutErinnern = named(new QWidget(OptionenPanel), "PnErneutErinnern");
    CbErneutErinnern
        = named(new QCheckBox(QStringLiteral("erneut erinnern in"), PnErneutErinnern), "CbErneutErinnern");
    SpMinuten = named(new QSpinBox(PnErneutErinnern), "SpMinuten");
    // setUp() replaces this range and value.
    SpMinuten->setRange(1, 59);
    SpMinuten->setValue(5);
    LbMinuten = named(new QLabel(QStringLiteral("Minuten"), PnErneutErinnern), "LbMinuten");
    auto *snooze = new QHBoxLayout(PnErneutErinnern);
    snooze->setContentsMargins(0, 0, 0, 0);
    snooze->addWidget(CbErneutErinnern);
    snooze->addWidget(SpMinuten);
    snooze->addWidget(LbMinuten);
    snooze->addStretch();
    // Hidden until setUp() offers a snooze; the hide button below likewise waits for setUp().
    PnErneutErinnern->hide();

    BtOK = named(new QPushButton(QStringLiteral("&O.K."), OptionenPanel), "BtOK");
    BtVersteckenBisZumNaechstenAlarm
        = named(new QPushButton(QStringLiteral("&verstecken bis zum nächsten Alarm"), OptionenPanel),
            "BtVersteckenBisZumNaechstenAlarm");
    BtVersteckenBisZumNaechstenAlarm->hide();
    BtOK->setDefault(true);

    auto *options = new QGridLayout(OptionenPanel);
    options->setContentsMargins(6, 4, 6, 4);
    options->addWidget(LbAlarmZeit, 0, 0, 1, 2);
    options->addWidget(PnErneutErinnern, 1, 0, 1, 2);
    options->addWidget(BtVersteckenBisZumNaechstenAlarm, 2, 0);
    options->addWidget(BtOK, 2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo, 1);
    layout->addWidget(OptionenPanel);
    resize(DefaultWidth, DefaultHeight);

    setTabOrder(Memo, CbErneutErinnern);
    setTabOrder(CbErneutErinnern, SpMinuten);
    setTabOrder(SpMinuten, BtOK);
    setTabOrder(BtOK, BtVersteckenBisZumNaechstenAlarm);

    connect(CbErneutErinnern, &QCheckBox::toggled, this, &Talarmanzeige::CbErneutErinnernClick);
    // Any change of the minutes ticks the snooze box.
    connect(SpMinuten, &QSpinBox::valueChanged, this, &Talarmanzeige::SpMinutenChange);
    connect(BtOK, &QPushButton::clicked, this, &Talarmanzeige::BtOKClick);
    connect(BtVersteckenBisZumNaechstenAlarm, &QPushButton::clicked, this,
        &Talarmanzeige::BtVersteckenBisZumNaechstenAlarmClick);
}

Talarmanzeige::~Talarmanzeige()
{
    // Stops the sound if the dialog is destroyed without passing through done().
    if (m_sound)
        m_sound->stop();
}

void Talarmanzeige::setUp(const Setup &setup)
{
    if (!setup.title.isEmpty())
        setWindowTitle(setup.title);
    LbAlarmZeit->setText(setup.alarmTime);
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Base, setup.color);
    Memo->setPalette(palette);
    if (!setup.rtf.isEmpty()) {
        // Shown from its beginning; see the note window.
        const Rtf::LayoutPause pause(Memo->document());
        Rtf::read(setup.rtf, Memo->document());
        Memo->setTextCursor(QTextCursor(Memo->document()));
    }

    PnErneutErinnern->setVisible(setup.snooze.offered);
    // Signals are blocked so that setting the initial value does not tick the snooze box through
    // SpMinutenChange().
    SpMinuten->blockSignals(true);
    // A maximum of 0 or less still gives the range 1..1, and the spin box clamps an initial value
    // that lies outside the range.
    SpMinuten->setRange(1, qMax(1, setup.snooze.maximum));
    SpMinuten->setValue(setup.snooze.initial);
    SpMinuten->blockSignals(false);

    m_oneShot = setup.buttons.oneShot;
    m_hideAlways = setup.buttons.hideButtonShown;
    BtVersteckenBisZumNaechstenAlarm->setVisible(setup.buttons.hideButtonShown);
    // Exactly one of the two buttons is the default, and that one takes the focus.
    QPushButton *defaultButton = setup.buttons.hideIsDefault ? BtVersteckenBisZumNaechstenAlarm : BtOK;
    BtOK->setDefault(defaultButton == BtOK);
    BtVersteckenBisZumNaechstenAlarm->setDefault(defaultButton != BtOK);
    defaultButton->setFocus();
    m_soundFile = setup.soundFile;

    const QSize size = alarmWindowSize(QSize(DefaultWidth, DefaultHeight), setup.noteSize);
    resize(size);
    // Centred on the primary screen's work area: a 400 × 300 window with its centre at 960, 520
    // moves to 760, 370.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

bool Talarmanzeige::snoozeChosen() const
{
    // isVisibleTo() rather than isVisible(), so the answer still holds after the dialog has
    // closed. A checked box in a hidden panel means no snooze.
    return PnErneutErinnern->isVisibleTo(this) && CbErneutErinnern->isChecked();
}

int Talarmanzeige::snoozeMinutes() const
{
    return SpMinuten->value();
}

void Talarmanzeige::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising.
    // Only the program's own show resets the choice and starts the sound.
    if (!event->spontaneous())
        FormShow();
}

void Talarmanzeige::FormShow()
{
    // Unchecked without a signal, so updateHideButton() does not run for this reset.
    CbErneutErinnern->blockSignals(true);
    CbErneutErinnern->setChecked(false);
    CbErneutErinnern->blockSignals(false);
    if (m_sound && !m_soundFile.isEmpty())
        m_sound->play(m_soundFile);
    // The default button takes Enter from the start.
    if (BtVersteckenBisZumNaechstenAlarm->isDefault())
        BtVersteckenBisZumNaechstenAlarm->setFocus();
    else
        BtOK->setFocus();
}

void Talarmanzeige::updateHideButton()
{
    // A repeating alarm always offers to hide the note; a one-shot alarm only with a snooze.
    if (m_oneShot)
        BtVersteckenBisZumNaechstenAlarm->setVisible(m_hideAlways || CbErneutErinnern->isChecked());
}

void Talarmanzeige::CbErneutErinnernClick()
{
    updateHideButton();
}

void Talarmanzeige::SpMinutenChange()
{
    CbErneutErinnern->setChecked(true);
}

void Talarmanzeige::BtOKClick()
{
    accept();
}

void Talarmanzeige::BtVersteckenBisZumNaechstenAlarmClick()
{
    done(Hide);
}

void Talarmanzeige::done(int result)
{
    // Every end of the dialog, whether by OK, hide, Escape or the close button, passes through
    // here, so the sound stops with the window.
    if (m_sound)
        m_sound->stop();
    QDialog::done(result);
}
