#pragma once

#include "store/networkorigin.h"

#include <QFrame>

class QLabel;
class QPushButton;

// The strip at the top of a note that came from an address the user has not accepted yet: it
// says where the note came from and what was switched off, and asks whether to accept notes
// from that address in future. The answer goes to the program; the banner only reports it.
class ReceivedBanner final : public QFrame
{
    Q_OBJECT

public:
    explicit ReceivedBanner(QWidget *parent = nullptr);

    void setOrigin(const NetworkOrigin &origin);
    // The text shown (for tests and the overview's search they are plain text).
    QString text() const;
    static QString question(const QString &address);
    static QString description(const NetworkOrigin &origin);

Q_SIGNALS:
    void answered(bool accept);

private:
    QLabel *m_text = nullptr;
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
};
