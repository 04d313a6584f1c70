/*
 * Moves notes to the trash, with or without the shared yes/no question, and opens the trash window
 * and the notes overview; a second request brings an open one forward instead of opening it again.
 * A deletion saves the note's record, hands record and text to the trash store, and only on
 * success marks and closes the window; a failure is shown in a warning box. The overview calls
 * back through the OverviewActions methods to read rows and texts and to show or delete notes.
 * statusOf answers its status column from a note's open window when there is one, else from the
 * store. Sort choices of both windows are written into the settings image.
 */
#include "core/trashandoverview.h"

#include "core/notewindows.h"
#include "core/trueckfragedialog.h"
#include "note/notecontext.h"
#include "note/tnotiz.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "trash/tpapierkorb.h"

#include <QMessageBox>

namespace {

// The trash and the overview keep their sort column under the same key name, each in its own
// section.
const QString SettingsSection = QStringLiteral("Grundeinstellungen");
const QString OverviewSection = QStringLiteral("NotizUebersicht");
const QString TrashSection = QStringLiteral("Papierkorb");
const QString SortKey = QStringLiteral("Sortierung");
const QString DirectionKey = QStringLiteral("SortierRichtung");

// Show, raise and activate together, so a window that is open but hidden or behind others comes to
// the front.
void bringForward(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

TrashAndOverview::TrashAndOverview(NoteContext &context, NoteWindows &windows, TRueckfrageDialog &question,
    const QString &trashFolder, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_windows(windows)
    , m_question(question)
    , m_trash(context.store(), trashFolder)
    , m_bodyTexts(context.store())
{ }

TrashAndOverview::~TrashAndOverview()
{
    // m_overview is a QPointer: an overview already closed (it deletes itself on close) is null
    // here, and the delete does nothing.
    delete m_overview;
}

void TrashAndOverview::report(const TrashResult &result)
{
    // Modal and kept above the always-on-top notes; plain text, so the store's message is shown as
    // it stands.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Notiz löschen"), result.message, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TrashAndOverview::NotizLoeschen(TNotiz *note)
{
    // The question runs a message loop in which the note window may be destroyed; the guard turns
    // null then, and the note is left alone.
    const QPointer<TNotiz> guard(note);
    const NoteContext::DialogScope open(m_context);
    IniImage &image = m_context.store().image();
    // The question stays above every window, also the notes that are always on top.
    if (image.profileIntValue(SettingsSection, QStringLiteral("ConfirmDelete"), 1) != 0) {
        m_question.prepare(QStringLiteral("Wollen Sie die Notiz mit dem Titel ") + note->title()
                + QStringLiteral(" wirklich in den Papierkorb verschieben?"),
            QStringLiteral("Notiz löschen?"));
        // Only "Ja" goes on; "nein", Esc or the close box keep the note.
        if (m_question.ask() != TRueckfrageDialog::Antwort::Ja || !guard)
            return;
        if (!NotizLoeschenOhneRueckfrage(note))
            return;
        // The "nicht mehr fragen" tick counts only after a successful move; ConfirmDelete then
        // becomes 0 and is flushed at once.
        if (m_question.nichtMehrFragen()) {
            image.setValue(SettingsSection, QStringLiteral("ConfirmDelete"), QStringLiteral("0"));
            m_context.store().flush();
        }
    } else if (!NotizLoeschenOhneRueckfrage(note)) {
        return;
    }
    // After the window has gone, the remaining always-on-top notes are raised again, and an open
    // overview reads its rows anew so the deleted row disappears.
    m_windows.reassertAlwaysOnTop();
    if (m_overview)
        m_overview->reReadAndShow();
}

bool TrashAndOverview::NotizLoeschenOhneRueckfrage(TNotiz *note)
{
    // Read before the window closes.
    const int number = note->number();
    // The record as the window stands now, then the text as it holds it.
    note->saveRecord();
    QByteArray body;
    // When the window hands over its text, title and body go along; otherwise only the number is
    // passed.
    const TrashResult result = note->bodyForTrash(body) ? m_trash.moveToTrash(number, note->title(), body)
                                                         : m_trash.moveToTrash(number);
    // On failure the window stays open and unmarked, and the user is told why.
    if (!result.ok) {
        report(result);
        return false;
    }
    // Marked before it goes: its close must not write the record back.
    note->markDeleted();
    note->close();
    return true;
}

void TrashAndOverview::showRestoredNote(int number)
{
    NoteStore &store = m_context.store();
    // A restored note gets a missing created value filled in and a window loaded from its record,
    // and the store is flushed.
    store.fillMissingCreated(number);
    m_windows.create(number)->loadFromRecord();
    store.flush();
}

void TrashAndOverview::MnPapierkorbAnzeigenClick()
{
    // m_trashWindow points to the dialog on the stack below; it is set only while that exec() runs
    // and is cleared when the dialog is destroyed.
    if (m_trashWindow) {
        bringForward(m_trashWindow);
        return;
    }
    const NoteContext::DialogScope open(m_context);
    const Settings &settings = m_context.settings();
    RestoreDefaults defaults;
    defaults.standardButtons = settings.standardbuttons;
    defaults.editButtons = settings.bearbeitenbuttons;
    defaults.width = settings.standardNotizBreite;
    defaults.height = settings.standardNotizHoehe;
    IniImage &image = m_context.store().image();
    // The trash window's sort column, 0 when none was stored.
    TPapierkorb window(m_trash, defaults, image.intValue(TrashSection, SortKey, 0));
    m_trashWindow = &window;
    connect(&window, &TPapierkorb::noteRestored, this, [this](int number) {
        showRestoredNote(number);
        Q_EMIT foregroundWanted();
    });
    connect(&window, &TPapierkorb::sortColumnChanged, this,
        [&image](int column) { image.setInt(TrashSection, SortKey, column); });
    connect(&window, &TPapierkorb::helpRequested, this, &TrashAndOverview::helpWanted);
    window.exec();
}

void TrashAndOverview::MnNotizSuchenClick()
{
    if (m_overview) {
        bringForward(m_overview);
        return;
    }
    IniImage &image = m_context.store().image();
    // Sort column and direction, both 1 when none were stored.
    m_overview = new TNotizenUebersicht(
        *this, image.intValue(OverviewSection, SortKey, 1), image.intValue(OverviewSection, DirectionKey, 1));
    m_overview->setAttribute(Qt::WA_DeleteOnClose);
    // Counted as an open dialog until the closed signal below; closing also flushes the sort
    // settings written meanwhile.
    m_context.dialogOpened();
    connect(m_overview, &TNotizenUebersicht::sortChanged, this, [&image](int column, int direction) {
        image.setInt(OverviewSection, SortKey, column);
        image.setInt(OverviewSection, DirectionKey, direction);
    });
    connect(m_overview, &TNotizenUebersicht::helpRequested, this, &TrashAndOverview::helpWanted);
    connect(m_overview, &TNotizenUebersicht::closed, this, [this] {
        m_context.dialogClosed();
        m_context.store().flush();
    });
    bringForward(m_overview);
}

QString TrashAndOverview::statusOf(int number) const
{
    const NoteStore &store = m_context.store();
    // A hidden note is Hidden even when it has a window; otherwise a window's live state wins over
    // the stored one.
    if (!store.isVisible(number))
        return OverviewStatus::Hidden;
    if (const TNotiz *note = m_windows.find(number))
        return note->isMinimised() ? OverviewStatus::Minimised : OverviewStatus::Visible;
    return store.isMinimised(number) ? OverviewStatus::Minimised : OverviewStatus::Visible;
}

void TrashAndOverview::noteStateChanged(TNotiz *note)
{
    // A deleted note gets no status update: its row goes when the overview is read again.
    if (m_overview && !note->isDeleted())
        m_overview->setStatus(note->number(), statusOf(note->number()));
}

QVector<OverviewRow> TrashAndOverview::readNotes()
{
    return readOverviewRows(m_context.store());
}

QString TrashAndOverview::bodyText(int number)
{
    return m_bodyTexts.text(number);
}

QString TrashAndOverview::showNote(int number)
{
    // The window layer knows which notes have a window; the list's texts may be old.
    if (TNotiz *note = m_windows.find(number)) {
        // NotizMinimieren is called on a minimised note to bring it back; the status returned is
        // read afterwards, so it reports the state that results.
        if (note->isMinimised())
            note->NotizMinimieren();
        bringForward(note);
        return note->isMinimised() ? OverviewStatus::Minimised : OverviewStatus::Visible;
    }
    NoteStore &store = m_context.store();
    // An empty status tells the overview the note could not be shown: no record, or no window came
    // up.
    if (!store.hasNote(number))
        return {};
    // The record is marked visible and written before the window layer shows the note.
    store.setVisible(number, true);
    store.flush();
    TNotiz *note = m_windows.ShowHiddenNote(number);
    if (!note)
        return {};
    bringForward(note);
    return statusOf(number);
}

void TrashAndOverview::deleteNote(int number)
{
    // A note with a window goes the window's way, which reports its own failure.
    if (TNotiz *note = m_windows.find(number)) {
        NotizLoeschenOhneRueckfrage(note);
        return;
    }
    // A note without a window: its record and its file go to the trash.
    const TrashResult result = m_trash.moveToTrash(number);
    // A failure is reported only while the record still exists; a note that is already gone is
    // passed over silently.
    if (!result.ok && m_context.store().hasNote(number))
        report(result);
}
