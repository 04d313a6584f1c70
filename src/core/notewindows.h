#pragma once

#include "store/networkorigin.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <optional>

class NoteContext;
class QScreen;
class TNotiz;
class UnsavedTexts;
struct NetworkNote;

// The live note windows and what is done to all of them. Every creator of a window (start-up,
// new notes, test notes, and later received and restored notes) goes through create(), so that
// each window is known here and its requests reach the main form. Owned by the main form.
class NoteWindows final : public QObject
{
    Q_OBJECT

public:
    explicit NoteWindows(NoteContext &context, QObject *parent = nullptr);
    ~NoteWindows() override;

    // A window for note number, not shown yet.
    TNotiz *create(int number);
    // A new note: a window with the look of new notes, the title and edit mode, shown at
    // position; its colour, creation date and record go into the image, which is flushed.
    TNotiz *createNew(int number, const QString &title, const QPoint &position);

    // A note received from another computer, as note number (a free number of our own): its
    // record and body file are written (the caller flushes the image), then its window is
    // shown in view mode.
    // nullptr, with nothing written, when its body file could not be written.
    TNotiz *createReceived(
        int number, const NetworkNote &note, const std::optional<NetworkOrigin> &origin = {});

    // Windows alive now, in the order they were created.
    QList<TNotiz *> windows() const;
    // The live window of note number, if it has one (a note marked deleted has none).
    TNotiz *find(int number) const;
    // A hidden note brought back: a window loaded from its record and shown. Nothing when the
    // note has no record or already has a window.
    TNotiz *ShowHiddenNote(int number);

    // "Alle Notizen ausblenden": hides every shown note, and the next call shows those again.
    void hideAllOrShowAgain();
    bool hiddenByCommand() const { return m_hidingAll; }
    // Raises every shown note; bringForward() also gives the last shown one the focus.
    void raiseAll();
    void bringForward();
    // Notes in edit mode write their texts and records; the image is flushed.
    void saveNotesInEditMode();
    // Before the program ends: every note in edit mode writes its text. A note that cannot
    // keeps it in keeper when one is given and that works; else it is asked to close, which
    // reports the failure and refuses: false then, and no window closed.
    bool writeEditedTexts(UnsavedTexts *keeper = nullptr);
    void reassertAlwaysOnTop();
    // Every open note takes up the settings it shows.
    void applySettings();
    // Closes every window before the main form goes; each saves its record on the way.
    void destroyAll();
    // Screens were added, removed or resized: every note keeps its title bar on them.
    void keepOnScreens();
    // "Erinnerung..." of a note: the alarm dialog, and what it saved goes into the note's record.
    void AlarmEinstellen(TNotiz *note);

Q_SIGNALS:
    void newNoteWanted();
    void exitWanted();
    void helpWanted(int topic);
    void settingsWanted();
    void noteStateChanged(TNotiz *note);
    void sendWanted(TNotiz *note);
    void deleteWanted(TNotiz *note);
    // The banner of a received note was answered (see TNotiz::networkSenderAnswered).
    void networkSenderAnswered(TNotiz *note, bool accept);
    void overviewWanted();
    // The alarm dialog's "Abspielen": the sound file should be played.
    void soundPreviewRequested(const QString &path);
    // A hidden note got a window again: its pending hidden alarms are the window's now.
    void hiddenNoteShown(int number);
    // A window was made for note number (not loaded yet).
    void windowCreated(int number);
    // A note was hidden ("verstecken"): its record says so, its window is about to go.
    void noteHidden(int number);
    // The window of a note has been destroyed (hidden, deleted, or the program ends).
    void windowGone(int number);
    // The alarm of a note was set, changed or switched off and saved into its record: the
    // alarms of the program take it up from there.
    void alarmChanged(int number);

private:
    void watchScreen(QScreen *screen);

    // The smallest window a received note is given.
    static constexpr int MinimumWidth = 70;
    static constexpr int MinimumHeight = 50;

    QList<QPointer<TNotiz>> guardedCopy() const { return m_windows; }

    NoteContext &m_context;
    QList<QPointer<TNotiz>> m_windows;
    QList<QPointer<TNotiz>> m_hiddenByCommand;
    bool m_hidingAll = false;
};
