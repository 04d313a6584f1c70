#pragma once

#include "overview/overviewrows.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

// What the overview asks of the program. The answers come from the note store and the window
// layer, never from the status texts of the list.
class OverviewActions
{
public:
    virtual ~OverviewActions() = default;
    // Every note, with or without a window.
    virtual QVector<OverviewRow> readNotes() = 0;
    // The text of a note's body without formatting; empty when it has none or it is unreadable.
    virtual QString bodyText(int number) = 0;
    // Brings the note to the front: a minimised one is restored, a hidden one shown in a new
    // window. Returns the note's status afterwards, or an empty text when it could not be
    // reached.
    virtual QString showNote(int number) = 0;
    // Moves the note to the trash without asking, whether it has a window or not.
    virtual void deleteNote(int number) = 0;
};

// The notes overview: every note with its number, title, creation date, alarm and display
// state; search by title and text, sort by any column, show and delete. Not modal; the owner
// keeps one at a time and saves the sort order it reports.
class TNotizenUebersicht final : public QDialog
{
    Q_OBJECT

public:
    // sortColumn and sortDirection as stored ("Sortierung", "SortierRichtung": 1 ascending).
    TNotizenUebersicht(OverviewActions &actions, int sortColumn, int sortDirection, QWidget *parent = nullptr);

    // A note window changed its display state: every row of that number gets the status.
    void setStatus(int number, const QString &status);
    // The note data read again and shown in note order (after a note was deleted elsewhere).
    void reReadAndShow();
    // The note data read again; the list shows it at its next fill.
    void LeseNotizDaten();
    // Read, copy, and apply the stored sort.
    void ZeigeAlleEintraege();

    void BtSuchenClick();
    void btZuruecksetzenClick();
    void NotizAnzeigen();
    void MnNotizLoeschenClick();
    void PopupMenu1Popup();
    // A click on a column header.
    void LvNotizUebersichtColumnClick(int column);

    QLineEdit *EdTitelSuchbegriff() const { return m_search; }
    QPushButton *BtSuchen() const { return m_searchButton; }
    QPushButton *btZuruecksetzen() const { return m_resetButton; }
    QPushButton *BtSchliessen() const { return m_closeButton; }
    QTreeWidget *LvNotizUebersicht() const { return m_list; }
    QMenu *PopupMenu1() const { return m_popup; }
    QAction *MnNotizAnzeigen() const { return m_showAction; }
    QAction *MnNotizLoeschen() const { return m_deleteAction; }

    // The rows of the visible list, top to bottom.
    QVector<OverviewRow> visibleRows() const;

Q_SIGNALS:
    // The user sorted: the column and the direction (1 ascending, 0 descending) to store.
    void sortChanged(int column, int direction);
    void helpRequested(int context);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildWindow();
    void copyMasterToList();
    void showRows(const QVector<OverviewRow> &rows);
    void applyStoredSort();
    void sortList(int column, bool ascending);
    QList<int> selectedRowIndexes() const;
    void warnNothingSelected();

    OverviewActions &m_actions;
    QVector<OverviewRow> m_master;
    int m_storedColumn;
    int m_storedDirection;
    int m_lastColumn = -1;
    bool m_ascending[int(OverviewColumn::Count)];

    QLineEdit *m_search = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTreeWidget *m_list = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_showAction = nullptr;
    QAction *m_deleteAction = nullptr;
};
