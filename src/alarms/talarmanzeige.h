#pragma once

#include "alarms/alarmfiring.h"
#include "alarms/alarmsound.h"

#include <QByteArray>
#include <QColor>
#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QWidget;

// The alarm window of a note: the note's text in the note's colour, the due time, the snooze
// panel and the hide button, with the alarm's sound. Shown modally by the alarm handler, which
// reads the user's choice afterwards; it changes nothing itself.
class Talarmanzeige final : public QDialog
{
    Q_OBJECT

public:
    // The window closes with Accepted ("O.K.") or Hide ("verstecken bis zum nächsten Alarm").
    static constexpr int Hide = 2;

    struct Setup
    {
        QString title; // the note's title, shown as plain text
        QString alarmTime; // "Alarm:Mo., 14.03.2011 08:30"
        QColor color; // the note's background
        QByteArray rtf; // the note's body; empty leaves the text empty
        SnoozeChoice snooze;
        AlarmWindowButtons buttons;
        QString soundFile; // empty: no sound (alarmSoundFile())
        QSize noteSize;
    };

    // sound may be null (no sound at all).
    explicit Talarmanzeige(std::unique_ptr<AlarmSound> sound, QWidget *parent = nullptr);
    ~Talarmanzeige() override;

    void setUp(const Setup &setup);

    // The user's choice once the window has closed.
    bool snoozeChosen() const;
    int snoozeMinutes() const;

    // Client size before the note's size is taken into account.
    static constexpr int DefaultWidth = 289;
    static constexpr int DefaultHeight = 196;
    static constexpr int OptionsHeight = 91;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void CbErneutErinnernClick();
    void SpMinutenChange();
    void BtOKClick();
    void BtVersteckenBisZumNaechstenAlarmClick();
    void updateHideButton();

    std::unique_ptr<AlarmSound> m_sound;
    QString m_soundFile;
    bool m_oneShot = false;
    bool m_hideAlways = false;

    QTextEdit *Memo = nullptr;
    QWidget *OptionenPanel = nullptr;
    QLabel *LbAlarmZeit = nullptr;
    QWidget *PnErneutErinnern = nullptr;
    QCheckBox *CbErneutErinnern = nullptr;
    QSpinBox *SpMinuten = nullptr;
    QLabel *LbMinuten = nullptr;
    QPushButton *BtOK = nullptr;
    QPushButton *BtVersteckenBisZumNaechstenAlarm = nullptr;
};
