#include "core/trueckfragedialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString DefaultCaption = QStringLiteral("Frage");
// The result code of "&nein"; a dialog that is merely closed reports QDialog::Rejected.
constexpr int NeinResult = 2;

} // namespace

TRueckfrageDialog::TRueckfrageDialog(QWidget *parent)
    : QDialog(parent)
    , m_text(new QLabel(this))
    , m_ja(new QPushButton(QStringLiteral("&Ja"), this))
    , m_nein(new QPushButton(QStringLiteral("&nein"), this))
    , m_nichtMehrFragen(new QCheckBox(QStringLiteral("nicht mehr fragen"), this))
{
    setObjectName(QStringLiteral("TRueckfrageDialog"));
    m_text->setObjectName(QStringLiteral("LbMeldungsText"));
    m_nichtMehrFragen->setObjectName(QStringLiteral("CbNichtMehrFragen"));
    setWindowTitle(DefaultCaption);
    // Over every window, also the always-on-top notes, but it does not take the focus from
    // the program the user works in.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setMinimumWidth(280);

    m_ja->setDefault(true);
    connect(m_ja, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_nein, &QPushButton::clicked, this, [this] { done(NeinResult); });

    auto *message = new QHBoxLayout;
    message->addWidget(icon);
    message->addWidget(m_text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_nichtMehrFragen);
    buttons->addStretch(1);
    buttons->addWidget(m_ja);
    buttons->addWidget(m_nein);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(message, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TRueckfrageDialog::prepare(const QString &text, const QString &caption)
{
    setWindowTitle(caption.isEmpty() ? DefaultCaption : caption);
    // The question may quote a note's title.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(text);
}

TRueckfrageDialog::Antwort TRueckfrageDialog::ask()
{
    m_ja->setFocus();
    switch (exec()) {
    case QDialog::Accepted:
        return Antwort::Ja;
    case NeinResult:
        return Antwort::Nein;
    default:
        return Antwort::Keine;
    }
}

void TRueckfrageDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc is the key of "&nein"; only the close box leaves the question unanswered.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_nein->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TRueckfrageDialog::nichtMehrFragen() const
{
    return m_nichtMehrFragen->isChecked();
}
