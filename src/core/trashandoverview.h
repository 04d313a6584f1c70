#pragma once

#include "overview/overviewrows.h"
#include "overview/tnotizenuebersicht.h"
#include "trash/tpapierkorb.h"
#include "trash/trashstore.h"

#include <QObject>
#include <QPointer>

class NoteContext;
class NoteWindows;
class TNotiz;
class TRueckfrageDialog;

// Deleting notes to the trash and the two windows around it: the trash window and the notes
// overview, each open at most once. Owned by the main form; it answers the overview from the
// note store and the window layer.
class TrashAndOverview final : public QObject, public OverviewActions
{
    Q_OBJECT

public:
    TrashAndOverview(NoteContext &context, NoteWindows &windows, TRueckfrageDialog &question,
        const QString &trashFolder, QObject *parent = nullptr);
    ~TrashAndOverview() override;

    TrashStore &trash() { return m_trash; }

    // "Notiz löschen" of a note window: asks (unless ConfirmDelete is off), then moves it.
    void NotizLoeschen(TNotiz *note);
    // Moves the note of a window to the trash without asking; false (and the user told why)
    // when the note stays.
    bool NotizLoeschenOhneRueckfrage(TNotiz *note);

    // "Papierkorb anzeigen": the trash window, modal; brought forward when it is open.
    void MnPapierkorbAnzeigenClick();
    // "Notiz-Übersicht": the overview, not modal; brought forward when it is open.
    void MnNotizSuchenClick();
    bool overviewOpen() const { return !m_overview.isNull(); }
    TNotizenUebersicht *overview() const { return m_overview; }
    TPapierkorb *trashWindow() const { return m_trashWindow; }

    // A note window changed its display state.
    void noteStateChanged(TNotiz *note);

    // OverviewActions
    QVector<OverviewRow> readNotes() override;
    QString bodyText(int number) override;
    QString showNote(int number) override;
    void deleteNote(int number) override;

Q_SIGNALS:
    void helpWanted(int topic);
    // A restored note's window is shown; the program comes forward.
    void foregroundWanted();

private:
    void showRestoredNote(int number);
    void report(const TrashResult &result);
    QString statusOf(int number) const;

    NoteContext &m_context;
    NoteWindows &m_windows;
    TRueckfrageDialog &m_question;
    TrashStore m_trash;
    BodyTextCache m_bodyTexts;
    QPointer<TNotizenUebersicht> m_overview;
    QPointer<TPapierkorb> m_trashWindow;
};
