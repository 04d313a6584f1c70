#include "core/notewindows.h"

#include "core/alarmsetting.h"
#include "net/receivednote.h"
#include "note/notecontext.h"
#include "note/tnotiz.h"
#include "platform/displayloss.h"
#include "platform/foreground.h"
#include "store/notestore.h"
#include "store/unsavedtexts.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <utility>

NoteWindows::NoteWindows(NoteContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    // A monitor unplugged or a resolution changed must not leave a note out of reach.
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        keepOnScreens();
    });
    // Qt moves the windows of a removed screen first; they are placed once that has happened.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this,
        [this] { QTimer::singleShot(0, this, &NoteWindows::keepOnScreens); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &NoteWindows::keepOnScreens);
    // Typed text is written within seconds anyway; a lost display writes at once what is newer.
    DisplayLoss::arm([this] { saveNotesInEditMode(); });
}

void NoteWindows::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, &NoteWindows::keepOnScreens);
}

void NoteWindows::keepOnScreens()
{
    for (const QPointer<TNotiz> &note : guardedCopy()) {
        // Hidden ones too: they come back where they can be reached.
        if (note)
            note->keepOnScreens();
    }
}

NoteWindows::~NoteWindows()
{
    DisplayLoss::disarm();
    destroyAll();
}

TNotiz *NoteWindows::create(int number)
{
    auto *note = new TNotiz(m_context, number);
    m_windows.removeAll(nullptr);
    m_windows.append(note);
    connect(note, &TNotiz::newNoteWanted, this, &NoteWindows::newNoteWanted);
    connect(note, &TNotiz::exitWanted, this, &NoteWindows::exitWanted);
    connect(note, &TNotiz::helpWanted, this, &NoteWindows::helpWanted);
    connect(note, &TNotiz::settingsWanted, this, &NoteWindows::settingsWanted);
    connect(note, &TNotiz::saveEditedNotesWanted, this, &NoteWindows::saveNotesInEditMode);
    connect(note, &TNotiz::alwaysOnTopReassertWanted, this, &NoteWindows::reassertAlwaysOnTop);
    connect(note, &TNotiz::stateChanged, this, [this, note] { Q_EMIT noteStateChanged(note); });
    connect(note, &TNotiz::sendWanted, this, [this, note] { Q_EMIT sendWanted(note); });
    connect(note, &TNotiz::deleteWanted, this, [this, note] { Q_EMIT deleteWanted(note); });
    connect(note, &TNotiz::overviewWanted, this, &NoteWindows::overviewWanted);
    connect(note, &TNotiz::hidden, this, [this, number] { Q_EMIT noteHidden(number); });
    connect(note, &TNotiz::networkSenderAnswered, this,
        [this, note](bool accept) { Q_EMIT networkSenderAnswered(note, accept); });
    connect(note, &QObject::destroyed, this, [this, number] { Q_EMIT windowGone(number); });
    Q_EMIT windowCreated(number);
    connect(note, &TNotiz::alarmWanted, this, [this, note] { AlarmEinstellen(note); });
    return note;
}

TNotiz *NoteWindows::find(int number) const
{
    for (TNotiz *note : windows()) {
        if (note->number() == number && !note->isDeleted())
            return note;
    }
    return nullptr;
}

TNotiz *NoteWindows::ShowHiddenNote(int number)
{
    if (!m_context.store().hasNote(number) || find(number))
        return nullptr;
    Q_EMIT hiddenNoteShown(number);
    TNotiz *note = create(number);
    note->loadFromRecord();
    return note;
}

TNotiz *NoteWindows::createNew(int number, const QString &title, const QPoint &position)
{
    TNotiz *note = create(number);
    note->setUpAsNewNote(title);
    note->move(position);
    note->show();
    NoteStore &store = m_context.store();
    store.setColor(number, note->noteColor());
    store.setCreated(number, QDateTime::currentDateTime());
    note->saveRecord();
    store.flush();
    return note;
}

TNotiz *NoteWindows::createReceived(
    int number, const NetworkNote &note, const std::optional<NetworkOrigin> &origin)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    ScreenInfo info;
    info.size = screen ? screen->geometry().size() : area.size();
    info.pixelsPerInch = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    const QPoint centred = area.center() - QPoint(note.width / 2, note.height / 2);
    const QRect geometry = NetworkNoteWire::receivedGeometry(
        note, area, info.size, centred, QSize(MinimumWidth, MinimumHeight));

    NoteStore &store = m_context.store();
    if (!ReceivedNote::write(store, number, note, m_context.settings(), geometry, info, origin))
        return nullptr;
    TNotiz *window = create(number);
    window->loadFromRecord();
    // The sender's caption of the alarm label, until the label's own refresh changes it.
    if (!note.alarmLabel.isEmpty())
        window->setAlarmLabel(note.alarmLabel);
    return window;
}

QList<TNotiz *> NoteWindows::windows() const
{
    QList<TNotiz *> alive;
    for (const QPointer<TNotiz> &note : m_windows) {
        if (note)
            alive.append(note.data());
    }
    return alive;
}

void NoteWindows::hideAllOrShowAgain()
{
    if (!m_hidingAll) {
        for (TNotiz *note : windows()) {
            if (note->isVisible()) {
                note->hide();
                m_hiddenByCommand.append(note);
            }
        }
        m_hidingAll = true;
        return;
    }
    for (const QPointer<TNotiz> &note : std::exchange(m_hiddenByCommand, {})) {
        if (note)
            note->show();
    }
    m_hidingAll = false;
}

void NoteWindows::raiseAll()
{
    for (TNotiz *note : windows()) {
        if (note->isVisible())
            note->raise();
    }
}

void NoteWindows::bringForward()
{
    const QList<TNotiz *> notes = windows();
    for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
        if ((*it)->isVisible()) {
            Foreground::bringToFront((*it)->windowHandle());
            return;
        }
    }
}

void NoteWindows::saveNotesInEditMode()
{
    for (TNotiz *note : windows()) {
        if (!note->isEditMode())
            continue;
        // A failure is left for the note to report when it leaves edit mode or closes.
        note->writeChangedBody();
        note->saveRecord();
    }
    m_context.store().flush();
}

bool NoteWindows::writeEditedTexts(UnsavedTexts *keeper)
{
    // Hidden notes too ("Alle Notizen ausblenden" keeps their windows, in edit mode as well).
    for (const QPointer<TNotiz> &note : guardedCopy()) {
        if (!note || !note->isEditMode() || note->writeChangedBody())
            continue;
        if (keeper
            && !keeper->keep(note->objectName() + QStringLiteral(".rtf"), note->unwrittenText()).isEmpty()) {
            note->keptElsewhere();
            continue;
        }
        // The user must see which note holds the text that could not be written.
        if (note->isHidden()) {
            m_hiddenByCommand.removeAll(note);
            note->show();
        }
        if (!note->close())
            return false;
    }
    return true;
}

void NoteWindows::reassertAlwaysOnTop()
{
    // No pending events run in between: this is called from the handlers of notes (a delete, a
    // switch of always-on-top), and a note or its menu must not go while its handler runs.
    const QList<TNotiz *> notes = windows();
    for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
        if ((*it)->isAlwaysOnTop())
            (*it)->applyAlwaysOnTop();
    }
}

void NoteWindows::applySettings()
{
    for (TNotiz *note : windows())
        note->applySettings();
}

void NoteWindows::destroyAll()
{
    // Only when the program ends, after the event loop: no handler of a window is running.
    DisplayLoss::disarm();
    const QList<TNotiz *> notes = windows();
    for (TNotiz *note : notes)
        delete note;
    m_windows.clear();
    m_hiddenByCommand.clear();
}

void NoteWindows::AlarmEinstellen(TNotiz *note)
{
    NoteStore &store = m_context.store();
    // The dialog has no parent: the note may go while it is open (an exit, a delete from the
    // overview), and then nothing is saved.
    QPointer<TNotiz> guard(note);
    TAlarmdialog dialog(readNoteAlarm(store, *note));
    connect(&dialog, &TAlarmdialog::helpRequested, this, &NoteWindows::helpWanted);
    connect(&dialog, &TAlarmdialog::soundPreviewRequested, this, &NoteWindows::soundPreviewRequested);
    int result = QDialog::Rejected;
    {
        const NoteContext::DialogScope open(m_context);
        result = dialog.exec();
    }
    if (!guard || guard->isDeleted() || result != QDialog::Accepted || !dialog.saved())
        return;
    applyNoteAlarm(store, *note, dialog.setting());
    Q_EMIT noteStateChanged(note);
    Q_EMIT alarmChanged(note->number());
}
