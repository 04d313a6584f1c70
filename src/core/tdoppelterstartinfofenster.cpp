/*
 * Builds the fixed-size, always-on-top notice shown when the program is started while it already
 * runs. It offers three buttons: open the short guide, create a new note once the window has
 * closed, or close. The caller reads the checkbox through nichtMehrZeigen() after exec() returns,
 * whichever way the window was closed. F1 asks for help through helpRequested instead of reaching
 * the dialog's own key handling.
 */
#include "core/tdoppelterstartinfofenster.h"

#include "core/desktopopen.h"
#include "platform/programfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

// ProgramFiles::locate searches for this name in the program folder and in the installed data
// folder.
const QString GuideFile = QStringLiteral("Kurzanleitung.pdf");

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so the quotes and line breaks in the message are shown as typed and never read
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

TdoppelterStartInfoFenster::TdoppelterStartInfoFenster(
    QString programFolder, std::function<void()> neueNotizErstellen, QWidget *parent)
    : QDialog(parent)
    , m_programFolder(std::move(programFolder))
    , m_neueNotizErstellen(std::move(neueNotizErstellen))
    , m_kurzanleitung(new QPushButton(QStringLiteral("Kurzanleitung anzeigen"), this))
    , m_neueNotiz(new QPushButton(QStringLiteral("eine &neue Notiz erstellen"), this))
    , m_schliessen(new QPushButton(QStringLiteral("dieses Fenster schließen"), this))
    , m_nichtMehrZeigen(new QCheckBox(QStringLiteral("&Dieses Fenster nicht mehr zeigen"), this))
{
    setObjectName(QStringLiteral("TdoppelterStartInfoFenster"));
    setWindowTitle(QStringLiteral("Merkflitzer NG - Information"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);

    auto *heading = wrappedLabel(QStringLiteral("Merkflitzer wurde doppelt gestartet"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    // The heading is 1.2 times the label font, for example 9 pt becomes 10.8 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    auto *text = wrappedLabel(
        QStringLiteral("Sie haben Merkflitzer erneut aufgerufen, obwohl das Programm bereits läuft. \n"
                       "Wenn Sie mit der Bedienung von Merkflitzer noch nicht vertraut sind, dann "
                       "klicken \nSie bitte auf \"Kurzanleitung anzeigen\"."),
        this);
    // Wide enough for the longest line, so that the text breaks where its line ends are.
    int longest = 0;
    for (const QString &line : text->text().split(u'\n'))
        longest = qMax(longest, text->fontMetrics().horizontalAdvance(line));
    // A longest line of 600 px gives a minimum width of 608. Above 892 px the 900 px cap applies,
    // and such a line wraps once more.
    text->setMinimumWidth(qMin(longest + 8, 900));

    // As default button it is triggered by Enter, and it has the focus when the window opens.
    m_kurzanleitung->setDefault(true);
    m_kurzanleitung->setFocus();
    connect(m_kurzanleitung, &QPushButton::clicked, this, &TdoppelterStartInfoFenster::showGuide);
    connect(m_neueNotiz, &QPushButton::clicked, this, &TdoppelterStartInfoFenster::newNoteClicked);
    connect(m_schliessen, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(heading, 0, 1);
    layout->addWidget(text, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_kurzanleitung);
    buttons->addWidget(m_neueNotiz);
    buttons->addWidget(m_schliessen);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->addWidget(m_nichtMehrZeigen, 3, 0, 1, 2);
    // Together with MSWindowsFixedSizeDialogHint, this keeps the window at the size its layout
    // asks for, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TdoppelterStartInfoFenster::nichtMehrZeigen() const
{
    return m_nichtMehrZeigen->isChecked();
}

void TdoppelterStartInfoFenster::keyPressEvent(QKeyEvent *event)
{
    // F1 is consumed here and never reaches QDialog.
    if (event->key() == Qt::Key_F1) {
        Q_EMIT helpRequested(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdoppelterStartInfoFenster::showGuide()
{
    openGuide(m_programFolder, this);
}

void TdoppelterStartInfoFenster::openGuide(const QString &programFolder, QWidget *parent)
{
    const QString path = ProgramFiles::locate(GuideFile, programFolder, ProgramFiles::installedDataFolder());
    // An empty path means the file was found in neither folder.
    if (!path.isEmpty()) {
        DesktopOpen::open(DesktopOpen::What::Guide, path, parent);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Merkflitzer NG"),
        QStringLiteral("Fehler: Datei \"Kurzanleitung.pdf\" nicht  vorhanden."));
}

void TdoppelterStartInfoFenster::newNoteClicked()
{
    done(QDialog::Accepted);
    // After the caller has freed this window: a start in between may show a fresh one.
    if (!m_neueNotizErstellen)
        return;
    // With the parent as context, the callback is dropped if the parent is destroyed before the
    // zero timer fires. Without a parent, qApp is used. The timer holds its own copy of the
    // function, so it still runs after the dialog itself is freed.
    QObject *context = parentWidget() ? static_cast<QObject *>(parentWidget()) : qApp;
    QTimer::singleShot(0, context, m_neueNotizErstellen);
}
