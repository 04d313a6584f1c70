#pragma once

#include <QGroupBox>

class QComboBox;
class QListWidget;
class QPushButton;
struct Settings;

// The part of the network settings that says whom notes are received from: "an", "nur von
// bekannten Absendern" or "aus", and the addresses the user accepted or refused when a note
// arrived (beside the recipient address book, which counts as known too). An address removed
// here is asked about again at its next note.
class NetworkSendersBox final : public QGroupBox
{
    Q_OBJECT

public:
    explicit NetworkSendersBox(QWidget *parent = nullptr);

    void fill(const Settings &settings);
    // Puts the choices of the box into settings.
    void apply(Settings &settings) const;

private:
    QListWidget *addressList(const char *name);

    QComboBox *CbNetzwerknotizenEmpfangen = nullptr;
    QListWidget *LbAngenommeneAbsender = nullptr;
    QListWidget *LbAbgelehnteAbsender = nullptr;
    QPushButton *BtAbsenderEntfernen = nullptr;
};
