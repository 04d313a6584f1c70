#include "settings/tladegrundeinstellungen.h"

#include <QGuiApplication>
#include <QScreen>

TLadeGrundeinstellungen::TLadeGrundeinstellungen(QWidget *parent)
    : QLabel(QStringLiteral("Lade Grundeinstellungen..."), parent,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("LadeGrundeinstellungen"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background-color: #FF0000; color: #FFFF00;"));
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(12);
    setFont(bold);
    setFixedSize(260, 60);
}

void TLadeGrundeinstellungen::showAndPaint()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Painted at once, without running pending events: this is called from inside commands, and
    // the events let through could take away the window whose command is still running.
    repaint();
}
