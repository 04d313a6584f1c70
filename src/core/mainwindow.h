#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QMenu;

// The program's own small window for desktops without a notification area: the commands of the
// tray menu as buttons, with a hint of what the program is and the last message that the tray
// would have shown. A normal window with a task-bar entry; closing it only minimises it, for the
// program goes on running with its notes.
class MainWindow final : public QWidget
{
    Q_OBJECT

public:
    // menu: the tray menu (not owned); each of its items becomes a button that runs the item, so
    // that captions, enabled state and visibility follow the menu.
    MainWindow(QMenu *menu, bool usbMode, QWidget *parent = nullptr);

    void setHint(const QString &text);
    void showMessage(const QString &title, const QString &text);
    // Shows the window, restored if it was minimised, and gives it the focus.
    void bringForward();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void addButtons(QMenu *menu, QGridLayout *grid);

    QLabel *m_hint = nullptr;
    QLabel *m_message = nullptr;
};
