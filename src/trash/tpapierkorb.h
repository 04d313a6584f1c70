#pragma once

#include "trash/trashstore.h"

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The trash window: the entries of the trash with title, deletion time and identifier; restore
// them, delete them for good, look at one. The owner shows it modally, one at a time, opens a
// window for every restored note and stores the sort column it reports.
class TPapierkorb final : public QDialog
{
    Q_OBJECT

public:
    TPapierkorb(TrashStore &trash, const RestoreDefaults &defaults, int sortColumn, QWidget *parent = nullptr);

    void AktualisierePapierkorb();
    // A click on a column header: ascending, or descending when this column was the last one
    // sorted ascending.
    void JvListView1ColumnClick(int column);
    // Every selected entry, the last row first, each under the lowest free note number.
    void NotizWiederherstellen();
    // Every selected entry, the last row first, without a question.
    void NotizAusPapierkorbLoeschen();
    // The preview of the first selected entry.
    void MnVorschauClick();

    QTreeWidget *JvListView1() const { return m_list; }
    QToolButton *SbNotizWiederherstellen() const { return m_restoreButton; }
    QToolButton *sbLoeschen() const { return m_deleteButton; }
    QPushButton *BtHilfe() const { return m_helpButton; }
    QPushButton *BtFensterSchliessen() const { return m_closeButton; }
    QAction *MnWiederherstellen() const { return m_restoreAction; }
    QAction *mnLoeschen() const { return m_deleteAction; }
    QAction *MnVorschau() const { return m_previewAction; }

    // The identifiers of the rows, top to bottom.
    QStringList rowIds() const;

Q_SIGNALS:
    // A note came back under this number; the owner shows it.
    void noteRestored(int number);
    // The user sorted by this column; the owner stores it.
    void sortColumnChanged(int column);
    void helpRequested(int context);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void sortList(int column, bool ascending);
    // Selected rows, bottom to top.
    QList<int> selectedRowsLastFirst() const;
    QString idOfRow(int row) const;
    void report(const TrashResult &result);

    TrashStore &m_trash;
    RestoreDefaults m_defaults;
    int m_storedColumn;
    int m_lastColumn = -1;
    bool m_lastAscending = false;
    bool m_shown = false;

    QTreeWidget *m_list = nullptr;
    QToolButton *m_restoreButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QPushButton *m_helpButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_restoreAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_previewAction = nullptr;
};
