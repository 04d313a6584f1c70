#pragma once

#include "restore/restorefiles.h"

#include <QMessageBox>
#include <QWidget>

class QPushButton;
class QTreeWidget;

// The restore tool's one window: the backups of the data folder with their time and notes
// count, a button that copies the chosen one back over merki.ini, and one that ends the tool.
class RestoreWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RestoreWindow(const QString &dataFolder, QWidget *parent = nullptr);

    // Lists the backups; an entry whose file is missing is reported once. Called once the
    // window exists, so that the messages have it as their parent.
    void listBackups();
    // Restores the selected backup; nothing without a selection.
    void Wiederherstellen();

    QTreeWidget *list() const { return m_list; }
    QString lockPath() const { return m_lockPath; }
    void setLockPath(const QString &path) { m_lockPath = path; }

protected:
    // Every message goes through here (tests record them instead).
    virtual void showMessage(QMessageBox::Icon icon, const QString &text);

private:
    QString m_dataFolder;
    QString m_lockPath;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_quit = nullptr;
};
