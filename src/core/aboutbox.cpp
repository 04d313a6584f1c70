/*
 * Builds the program's about dialog from a Facts value. Its buttons are forwarded as signals
 * (dataFolderWanted, updateCheckWanted, helpRequested, guideWanted) for the owner to act on, and
 * only Schließen closes the dialog. licenceText() and systemInformation() are static builders for
 * two of the labels. An event filter on the logo turns a double click into startFlutter(), an
 * animation of small notes drawn by FlutterNote flying across the dialog. While m_flutter is set,
 * startFlutter() returns at once.
 */
#include "core/aboutbox.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

namespace {

template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Plain text, because system details and paths are shown literally and never read as markup. Word
// wrap lets long lines fit the dialog width.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// One small sticky note of the surprise: a coloured square with a darker title strip.
class FlutterNote final : public QWidget
{
public:
    FlutterNote(const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        // The notes fly over the buttons, so they must let clicks through to the widgets below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(26, 26);
    }

    void setAngle(qreal degrees)
    {
        m_angle = degrees;
        update();
    }

protected:
    // Rotates about the widget's centre. The 18×18 square has a diagonal of about 25.5 px, so at
    // any angle it fits inside the 26×26 widget without clipping.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_angle);
        const QRectF note(-9, -9, 18, 18);
        p.setPen(m_color.darker(150));
        p.setBrush(m_color);
        p.drawRect(note);
        // The darker title strip is the top 4 px of the rotated square, so it turns with the note.
        p.fillRect(QRectF(note.left(), note.top(), note.width(), 4), m_color.darker(130));
    }

private:
    QColor m_color;
    qreal m_angle = 0;
};

} // namespace

QString AboutBox::licenceText()
{
    return QStringLiteral(
        "© 2026 Tandro-Soft. Merkflitzer darf installiert und benutzt werden; Weitergabe und "
        "Änderungen nur mit Erlaubnis des Rechteinhabers. Merkflitzer wird ohne jede "
        "Gewährleistung bereitgestellt.");
}

// Builds one line each for the runtime and build Qt versions, the platform name, the desktop and
// the screen sizes. The desktop comes from XDG_CURRENT_DESKTOP, then DESKTOP_SESSION, else
// "unbekannt". The screen sizes are joined by commas, or shown as "keiner" when there is no
// screen.
QString AboutBox::systemInformation()
{
    QStringList lines;
    lines << QStringLiteral("Qt: %1 (übersetzt mit %2)")
                 .arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    lines << QStringLiteral("Anzeige: %1").arg(QGuiApplication::platformName());
    QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.isEmpty())
        desktop = qEnvironmentVariable("DESKTOP_SESSION");
    lines << QStringLiteral("Desktop: %1").arg(desktop.isEmpty() ? QStringLiteral("unbekannt") : desktop);
    const QList<QScreen *> screens = QGuiApplication::screens();
    QStringList sizes;
    for (const QScreen *screen : screens)
        sizes << QStringLiteral("%1 × %2").arg(screen->size().width()).arg(screen->size().height());
    lines << QStringLiteral("Bildschirme: %1")
                 .arg(sizes.isEmpty() ? QStringLiteral("keiner") : sizes.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

AboutBox::AboutBox(const Facts &facts, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info über Merkflitzer NG"));

    LbLogo = named(new QLabel(this), "LbLogo");
    LbLogo->setPixmap(QIcon(QStringLiteral(":/icons/merkos.svg")).pixmap(64, 64));
    LbLogo->setFixedSize(72, 72);
    LbLogo->setAlignment(Qt::AlignCenter);
    // A QLabel has no double-click signal, so eventFilter() watches the logo instead.
    LbLogo->installEventFilter(this);

    auto *name = named(plainLabel(QStringLiteral("Merkflitzer NG"), this), "LbProgrammName");
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    auto *version
        = named(plainLabel(QStringLiteral("Version %1 (Build %2)%3")
                               .arg(facts.version)
                               .arg(facts.build)
                               .arg(facts.usbMode ? QStringLiteral(" - USB Stick-Mode") : QString()),
                    this),
            "LbVersion");
    auto *licence = named(plainLabel(licenceText(), this), "LbLizenz");
    auto *system = named(plainLabel(systemInformation(), this), "LbSystem");
    // The user can select and copy these lines with the mouse.
    system->setTextInteractionFlags(Qt::TextSelectableByMouse);

    EdDatenordner = named(new QLineEdit(QDir::toNativeSeparators(facts.dataFolder), this), "EdDatenordner");
    EdDatenordner->setReadOnly(true);
    // A long folder path shows from its start rather than its end.
    EdDatenordner->setCursorPosition(0);
    BtDatenordnerOeffnen
        = named(new QPushButton(QStringLiteral("Ordner öffnen"), this), "BtDatenordnerOeffnen");

    BtUpdate = named(new QPushButton(QStringLiteral("Auf Updates überprüfen"), this), "BtUpdate");
    BtHilfe = named(new QPushButton(QStringLiteral("Hilfe..."), this), "BtHilfe");
    BtKurzanleitung = named(new QPushButton(QStringLiteral("Kurzanleitung"), this), "BtKurzanleitung");
    BtSchliessen = named(new QPushButton(QStringLiteral("Schließen"), this), "BtSchliessen");
    BtSchliessen->setDefault(true);

    connect(BtDatenordnerOeffnen, &QPushButton::clicked, this, &AboutBox::dataFolderWanted);
    connect(BtUpdate, &QPushButton::clicked, this, &AboutBox::updateCheckWanted);
    // The same topic that F1 requests in keyPressEvent().
    connect(BtHilfe, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(HelpTopic); });
    connect(BtKurzanleitung, &QPushButton::clicked, this, &AboutBox::guideWanted);
    connect(BtSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    auto *heading = new QVBoxLayout;
    heading->addWidget(name);
    heading->addWidget(version);
    auto *top = new QHBoxLayout;
    top->addWidget(LbLogo);
    top->addLayout(heading, 1);

    auto *folder = new QHBoxLayout;
    folder->addWidget(EdDatenordner, 1);
    folder->addWidget(BtDatenordnerOeffnen);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtUpdate);
    buttons->addWidget(BtHilfe);
    buttons->addWidget(BtKurzanleitung);
    buttons->addStretch();
    buttons->addWidget(BtSchliessen);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(licence);
    layout->addSpacing(6);
    layout->addWidget(system);
    layout->addSpacing(6);
    layout->addWidget(plainLabel(QStringLiteral("Datenordner:"), this));
    layout->addLayout(folder);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(480);
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LbLogo && event->type() == QEvent::MouseButtonDblClick) {
        startFlutter();
        // Consumes the double click so the label does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutBox::keyPressEvent(QKeyEvent *event)
{
    // F1 is handled before the base class sees it. Every other key, Escape included, goes on to
    // QDialog.
    if (event->key() == Qt::Key_F1) {
        Q_EMIT helpRequested(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutBox::startFlutter()
{
    if (m_flutter)
        return;
    static const QColor colors[] = { QColor(0xff, 0xf1, 0x76), QColor(0xff, 0xb3, 0xc6),
        QColor(0xb9, 0xf6, 0xca), QColor(0xa7, 0xd8, 0xff), QColor(0xff, 0xd1, 0x80) };
    auto *group = new QParallelAnimationGroup(this);
    QRandomGenerator *random = QRandomGenerator::global();
    const int count = 14;
    for (int i = 0; i < count; ++i) {
        // The 14 notes cycle through the five colours by i % 5.
        auto *note = new FlutterNote(colors[i % 5], this);
        // Random flight shape: start height within the dialog, drift of -30 to 29 px, sway
        // amplitude of 10 to 29 px, spin of 180 to 539 degrees in either direction, and a phase
        // from 0 to just under 6.28 radians.
        const qreal startY = random->bounded(height());
        const qreal drift = random->bounded(60) - 30;
        const qreal sway = 10 + random->bounded(20);
        const qreal spin = (random->bounded(2) ? 1 : -1) * (180 + random->bounded(360));
        const qreal phase = random->bounded(6.28);
        // Each note starts fully hidden just left of the dialog's left edge.
        note->move(-note->width(), int(startY));
        note->show();
        note->raise();

        auto *flight = new QVariantAnimation;
        flight->setStartValue(0.0);
        flight->setEndValue(1.0);
        // Each flight lasts 1800 to 3199 ms.
        flight->setDuration(1800 + random->bounded(1400));
        flight->setEasingCurve(QEasingCurve::InOutSine);
        // With x = -noteWidth + t * w, at t = 1 the note stands at width() + noteWidth, fully past
        // the right edge.
        const int w = width() + 2 * note->width();
        connect(flight, &QVariantAnimation::valueChanged, note, [=](const QVariant &value) {
            const qreal t = value.toReal();
            const qreal x = -note->width() + t * w;
            // The 4π factor gives two sway waves per flight. The angle adds a wobble of ±15
            // degrees over three cycles on top of the steady spin.
            const qreal y = startY + t * drift + sway * qSin(phase + t * 4 * M_PI);
            note->move(int(x), int(y));
            note->setAngle(spin * t + 15 * qSin(phase + t * 6 * M_PI));
        });
        // Each note deletes itself when its own flight ends.
        connect(flight, &QAbstractAnimation::finished, note, &QObject::deleteLater);
        // Not all at once: a little flock.
        auto *delayed = new QSequentialAnimationGroup(group);
        // Notes start 90 ms apart, so the 14th starts 1170 ms after the first. The flight becomes
        // a child of this sequential group.
        delayed->addPause(i * 90);
        delayed->addAnimation(flight);
    }
    m_flutter = group;
    // The group deletes itself, with its animations, once the slowest note has finished.
    connect(group, &QAbstractAnimation::finished, group, &QObject::deleteLater);
    group->start();
}
