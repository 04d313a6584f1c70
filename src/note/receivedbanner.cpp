/*
 * Builds the banner for a received note: a word-wrapped plain-text label above a Yes and a No
 * button, whose clicks become answered(true) or answered(false). setOrigin fills the label through
 * description, and text reads it back.
 */
#include "note/receivedbanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReceivedBanner::ReceivedBanner(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PnNetzwerkAbsender"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // Own window colour and black text, filled in because autoFillBackground is on, instead of the
    // parent's palette.
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xCE));
    look.setColor(QPalette::WindowText, Qt::black);
    setPalette(look);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("LbNetzwerkAbsender"));
    // Sender names and addresses come from the network: never markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_yes = new QPushButton(QStringLiteral("Ja"), this);
    m_yes->setObjectName(QStringLiteral("BtAbsenderAnnehmen"));
    m_no = new QPushButton(QStringLiteral("Nein"), this);
    m_no->setObjectName(QStringLiteral("BtAbsenderAblehnen"));
    // Neither button becomes a default button or takes the focus on a mouse click, so clicking one
    // leaves the keyboard focus where it was.
    for (QPushButton *button : { m_yes, m_no }) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(2);
    layout->addWidget(m_text);
    layout->addLayout(buttons);

    connect(m_yes, &QPushButton::clicked, this, [this] { Q_EMIT answered(true); });
    connect(m_no, &QPushButton::clicked, this, [this] { Q_EMIT answered(false); });
}

QString ReceivedBanner::question(const QString &address)
{
    return QStringLiteral("Notizen von %1 künftig annehmen?").arg(address);
}

QString ReceivedBanner::description(const NetworkOrigin &origin)
{
    // The two-argument arg fills %1 and %2 in one pass, so a "%2" inside the address stays as
    // written instead of being replaced by the sender name.
    QString text = QStringLiteral("Diese Notiz kam über das Netzwerk von %1, Absendername \u201E%2\u201C.")
                       .arg(origin.address, origin.sender);
    if (!origin.alarmNotice.isEmpty())
        text += QLatin1Char(' ') + origin.alarmNotice;
    return text + QLatin1Char('\n') + question(origin.address);
}

void ReceivedBanner::setOrigin(const NetworkOrigin &origin)
{
    m_text->setText(description(origin));
}

QString ReceivedBanner::text() const
{
    return m_text->text();
}
