#pragma once

#include "alarms/quickalarms.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// The window of a due quick reminder: its title as a headline, its details below, and "O.K.".
// Stays on top; shown modally, so the next due reminder waits until this one is closed. Title and
// details are the user's text and shown as plain text.
class TQuickErinnerungsAnzeige final : public QDialog
{
    Q_OBJECT

public:
    explicit TQuickErinnerungsAnzeige(const TQuickAlarm &reminder, QWidget *parent = nullptr);

private:
    QLabel *lbErinnerungTitel = nullptr;
    QPlainTextEdit *MeDetails = nullptr;
};
