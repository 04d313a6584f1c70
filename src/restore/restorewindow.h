#pragma once

#include "restore/restorefiles.h"

#include <QMessageBox>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The restore tool's one window: the backups of the data folder with their time and notes
// count, a button that copies the chosen one back over merki.ini, and one that ends the tool.
class RestoreWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RestoreWindow(const QString &dataFolder, QWidget *parent = nullptr);

    // Lists the backups; entries whose file is missing are listed below them, in the window (one
    // list, however many are missing, rather than a message for each).
    void listBackups();
    // Restores the selected backup; nothing without a selection.
    void Wiederherstellen();

    QTreeWidget *list() const { return m_list; }
    // The backups the index names but whose files are missing; hidden when none are.
    QListWidget *missingList() const { return m_missing; }
    QString lockPath() const { return m_lockPath; }
    void setLockPath(const QString &path) { m_lockPath = path; }

protected:
    // Every message goes through here (tests record them instead).
    virtual void showMessage(QMessageBox::Icon icon, const QString &text);

private:
    void centreOnScreen();

    QString m_dataFolder;
    QString m_lockPath;
    QTreeWidget *m_list = nullptr;
    QLabel *m_missingCaption = nullptr;
    QListWidget *m_missing = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_quit = nullptr;
};
