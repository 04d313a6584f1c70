#pragma once

#include "alarms/alarmitem.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// The alarm of a note as the alarm dialog shows and returns it. The dialog never reads or writes
// the note's record: its caller fills this from the record and saves what comes back.
struct NoteAlarmSetting
{
    QString title; // the note's title (the dialog may change it)
    bool active = false; // the note has an alarm (its "Erinnerung..." items are checked)
    bool noOldAlarms = false;
    TJvAlarmItem item; // the alarm; with active set, Time, Kind and Wochentage are what counts
    bool ownSound = false; // EigenerAlarmSound
    QString soundPath; // EigenerAlarmSoundPfad
};

// The dialog "Erinnerung einstellen": sets, changes or removes the alarm of a note. Modal; the
// caller reads setting() after exec() returned Accepted ("Speichern"). Whatever it refuses (a free
// interval that is no whole number of at least one or too long, no weekday, a weekly alarm on a
// day that is not ticked) it says in a message box and stays open, so nothing is half-saved.
class TAlarmdialog final : public QDialog
{
    Q_OBJECT

public:
    // The entries of ComboBox1, in their order, and the kind of each.
    static const std::array<TAlarmTriggerKind, 11> ComboKinds;
    // The units of "Freie Eingabe" and their length in minutes ("Jahre" are 365 days).
    struct Unit
    {
        const char *name;
        qint64 minutes;
    };
    static const std::array<Unit, 5> Units;

    // now: the moment the dialog opens (today and the time a new alarm starts with).
    explicit TAlarmdialog(const NoteAlarmSetting &setting, QWidget *parent = nullptr,
        const QDateTime &now = QDateTime::currentDateTime());

    // What to save: the setting as the controls hold it. Only meaningful after "Speichern".
    NoteAlarmSetting setting() const;
    bool saved() const { return m_saved; }
    // Why the controls cannot be saved as they stand (a German message), or nothing.
    std::optional<QString> problem() const;

    // ComboBox1's entry for a kind; -1 for a kind the list does not offer.
    static int comboIndexOf(TAlarmTriggerKind kind);

Q_SIGNALS:
    void helpRequested(int topic);
    // "Abspielen" next to the own sound: the program plays the file.
    void soundPreviewRequested(const QString &path);

private:
    void buildControls();
    void fill(const NoteAlarmSetting &setting);
    void connectControls();
    void updateVisibility();
    void setWeekdays(TWochentage days);
    TWochentage checkedWeekdays() const;
    double pickedTime() const;
    void ComboBox1Change();
    void DateTimePicker1Change();
    void DateTimePicker2Change();
    void CbEigenerSoundClick();
    void EigenerSoundPfadwaehlenClick();
    void BtTitelAendernClick();
    void BtSpeichernClick();
    void BtAbbrechenClick();

    QDate m_today;
    QString m_noteTitle;
    int m_previousHour = 0;
    // Seconds and milliseconds of the alarm's time: the time picker shows hours and minutes only,
    // and a changed minute keeps them, as a picker would that holds the full time.
    int m_subMinuteMs = 0;
    TAlarmTriggerKind m_originalKind = TAlarmTriggerKind::tkOneShot;
    bool m_saved = false;

    QLabel *LbNotizTitel = nullptr;
    QPushButton *BtTitelAendern = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QTimeEdit *DateTimePicker2 = nullptr;
    QCheckBox *CbAlarmAktiv = nullptr;
    QGroupBox *GbAlarmWiederholung = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLabel *LbAlle = nullptr;
    QLineEdit *Edit1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QCheckBox *cbAlteAlarmeNichtAnzeigen = nullptr;
    QGroupBox *gbWochentage = nullptr;
    std::array<QCheckBox *, 7> m_dayBoxes {}; // cbMontag … cbSonntag
    QPushButton *btAlle = nullptr;
    QPushButton *btWerktage = nullptr;
    QPushButton *btWE = nullptr;
    QCheckBox *CbEigenerSound = nullptr;
    QLineEdit *EdSoundPfad = nullptr;
    QPushButton *EigenerSoundPfadwaehlen = nullptr;
    QPushButton *m_playSound = nullptr;
    QPushButton *BtSpeichern = nullptr;
    QPushButton *BtHilfe = nullptr;
    QPushButton *BtAbbrechen = nullptr;
};
