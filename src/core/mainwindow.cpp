#include "core/mainwindow.h"

#include "core/trayicon.h"
#include "platform/foreground.h"
#include "platform/windowhints.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

MainWindow::MainWindow(QMenu *menu, bool usbMode, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Hauptfenster"));
    setWindowTitle(TrayIcon::hint(usbMode));
    setWindowIcon(TrayIcon::programIcon());
    auto *layout = new QVBoxLayout(this);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("LbHinweis"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);
    auto *grid = new QGridLayout;
    addButtons(menu, grid);
    layout->addLayout(grid);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("LbMeldung"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->hide();
    layout->addWidget(m_message);
    layout->addStretch();
    // Wide enough for the hint to wrap into a few lines, not one line per word.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

void MainWindow::addButtons(QMenu *menu, QGridLayout *grid)
{
    int index = 0;
    QToolButton *first = nullptr;
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        if (item->isSeparator() || item->menu())
            continue;
        auto *button = new QToolButton(this);
        button->setDefaultAction(item);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A button does not follow the visibility of its action by itself.
        const auto followVisibility = [button, item] { button->setVisible(item->isVisible()); };
        followVisibility();
        connect(item, &QAction::changed, button, followVisibility);
        grid->addWidget(button, index / 2, index % 2);
        ++index;
        if (!first)
            first = button;
    }
    // The first command ("Neue Notiz") takes the keys when the window comes forward.
    if (first)
        first->setFocus();
}

void MainWindow::setHint(const QString &text)
{
    m_hint->setText(text);
}

void MainWindow::showMessage(const QString &title, const QString &text)
{
    m_message->setText(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    m_message->show();
}

void MainWindow::bringForward()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    Foreground::bringToFront(windowHandle());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window is the program's only handle on this desktop: closing it must not leave the
    // user without one while the program runs on.
    event->ignore();
    showMinimized();
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Before the window is mapped: tools and tests tell it from the start window by this name.
    WindowHints::setInstanceName(windowHandle(), QByteArrayLiteral("merkos-hauptfenster"));
    QWidget::showEvent(event);
}
