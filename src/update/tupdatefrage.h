#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The question when a newer version is offered: open its download page ("Ja"), read what is
// new (the dialog stays open) or not now ("nein"); and whether to check at every start. A
// program installed from a package is updated by the system's package management, so then the
// dialog only says so.
class TUpdateFrage final : public QDialog
{
    Q_OBJECT

public:
    TUpdateFrage(bool packaged, bool autoUpdate, QWidget *parent = nullptr);

    bool automatischesUpdate() const;

    static QString questionText();
    static QString packagedText();

    QLabel *LbInfotext = nullptr;
    QCheckBox *CbAutomatischesUpdate = nullptr;
    QPushButton *btJa = nullptr;
    QPushButton *btWasIstNeu = nullptr;
    QPushButton *btNein = nullptr;

Q_SIGNALS:
    void whatsNewRequested();
};
