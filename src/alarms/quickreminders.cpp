#include "alarms/quickreminders.h"

#include "alarms/tjvalarms.h"
#include "alarms/tquickerinnerungeinstellenform.h"
#include "alarms/tquickerinnerungsanzeige.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>

namespace {

void showReminderWindow(const TQuickAlarm &reminder)
{
    TQuickErinnerungsAnzeige window(reminder);
    window.exec();
}

// A message that does not hold up what is running (it may come during the start).
void showMessage(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quick-Erinnerung"), text);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
}

} // namespace

QuickReminders::QuickReminders(const QString &path, AlarmClock &clock, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_clock(clock)
    , m_list(path)
    , m_show(showReminderWindow)
    , m_message(showMessage)
{
    m_timer.setInterval(CheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &QuickReminders::CheckQuickAlarms);
}

void QuickReminders::LoadQuickAlarms()
{
    if (m_list.load() == QuickAlarmList::LoadResult::Unreadable)
        m_message(QStringLiteral("Die Datei \"%1\" mit den Quick-Erinnerungen kann nicht gelesen werden.\n\n"
                                 "Merkflitzer lässt sie unverändert; neue Quick-Erinnerungen erinnern nur, "
                                 "solange das Programm läuft.")
                      .arg(QDir::toNativeSeparators(m_path)));
    m_timer.start();
}

void QuickReminders::MnQuickErinnerungErstellenClick()
{
    Q_EMIT dialogOpened();
    QPointer<QuickReminders> self(this);
    TQuickErinnerungEinstellenForm dialog(m_clock);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!self)
        return;
    Q_EMIT dialogClosed();
    if (accepted)
        add(dialog.reminder());
}

bool QuickReminders::add(const TQuickAlarm &reminder)
{
    if (const std::optional<QString> problem = QuickAlarms::detailsProblem(reminder.details)) {
        m_message(*problem);
        return false;
    }
    m_list.append(reminder);
    return save();
}

bool QuickReminders::save()
{
    if (m_list.save())
        return true;
    m_message(QStringLiteral("Die Quick-Erinnerungen können nicht in der Datei \"%1\" gespeichert werden.\n\n"
                             "Sie erinnern trotzdem, solange Merkflitzer läuft.")
                  .arg(QDir::toNativeSeparators(m_path)));
    return false;
}

void QuickReminders::CheckQuickAlarms()
{
    if (m_checking)
        return;
    m_checking = true;
    m_timer.stop();
    QPointer<QuickReminders> self(this);
    // The due ones are collected first and then handled by identity: a reminder added while a
    // window is open must not shift which one is removed.
    const QVector<QuickAlarmList::Due> due = m_list.due(m_clock.wallNow());
    for (const QuickAlarmList::Due &entry : due) {
        const TQuickAlarm *reminder = m_list.find(entry.id);
        if (!reminder)
            continue;
        if (entry.show) {
            const TQuickAlarm shown = *reminder;
            const ShowFunction show = m_show; // this object may go while the window is open
            Q_EMIT dialogOpened();
            show(shown);
            if (!self)
                return;
            Q_EMIT dialogClosed();
        }
        // Saved after each one, so that a reminder that has been seen does not come again after
        // a crash. A file that cannot be written was reported when it was read or last added to.
        if (m_list.remove(entry.id))
            m_list.save();
    }
    m_checking = false;
    m_timer.start();
}
