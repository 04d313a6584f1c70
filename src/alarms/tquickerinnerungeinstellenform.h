#pragma once

#include "alarms/quickalarms.h"

#include <QDialog>

class AlarmClock;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTimeEdit;

// The dialog "Quick-Erinnerung erstellen": a one-time reminder without a note, its time set
// directly or as "Erinnerung in …" from now. Takes nothing and returns the reminder (reminder()
// after exec() returned Accepted); the caller keeps and saves it. Details that the reminder file
// cannot hold are refused with a message while the dialog stays open.
class TQuickErinnerungEinstellenForm final : public QDialog
{
    Q_OBJECT

public:
    // clock: the wall time the pickers start from and "Erinnerung in …" counts from.
    explicit TQuickErinnerungEinstellenForm(AlarmClock &clock, QWidget *parent = nullptr);

    TQuickAlarm reminder() const;

    // "Ziel-Erinnerung setzen": both pickers to now + EdEinheit × cbEinheit.
    void btZielErinnerungSetzenClick();

private:
    void setPickers(qint64 wallMs);
    void accept() override;

    AlarmClock &m_clock;
    // The pickers show hours and minutes; a time set from the clock keeps its seconds, a time
    // the user types starts at the full minute.
    int m_subMinuteMs = 0;

    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QSpinBox *EdEinheit = nullptr;
    QComboBox *cbEinheit = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPlainTextEdit *meDetails = nullptr;
    QCheckBox *cbKeinAlterAlarm = nullptr;
    QCheckBox *cbSoundAbspielen = nullptr;
};
