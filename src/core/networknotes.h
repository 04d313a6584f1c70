#pragma once

#include "net/notelistener.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

class NoteContext;
class NoteWindows;
class QMessageBox;
class TNotiz;

// Network notes on this computer: the listener, the build step that turns a received note into
// a note window, its announcement, and the sending of a note from its window.
class NetworkNotes final : public QObject
{
    Q_OBJECT

public:
    // What the notes need of the main form.
    struct Services
    {
        // A message from the tray icon; icon: a QSystemTrayIcon::MessageIcon.
        std::function<void(const QString &title, const QString &text, int icon, int milliseconds)>
            trayMessage;
        std::function<void()> forceForeground;
        std::function<void(int topic)> showHelp;
        // The program is ending: nothing more is built.
        std::function<bool()> exiting;
    };

    NetworkNotes(NoteContext &context, NoteWindows &windows, Services services, QObject *parent = nullptr);

    NoteListener &listener() { return m_listener; }
    const NoteListener &listener() const { return m_listener; }
    const QTimer &buildTimer() const { return NetzNotizTimer; }

    // Opens the listener on the port of the settings (closing it on the old port); false when
    // it cannot listen there, with the reason in the listener's errorString().
    bool applyPort();
    // "Notiz im Netzwerk versenden" of a note window.
    void send(TNotiz *note);

Q_SIGNALS:
    // A note received from another computer has been built and shown.
    void noteShown(TNotiz *note);

private:
    void NetzNotizTimerTimer();
    void announceReceived(TNotiz *note, const QString &sender, const QString &title);
    void showNextAnnouncement();

    NoteContext &m_context;
    NoteWindows &m_windows;
    Services m_services;
    // The listener, the build step 200 ms after a note has arrived, and the announcement
    // boxes, one open at a time.
    NoteListener m_listener;
    QTimer NetzNotizTimer;
    struct Announcement
    {
        QPointer<TNotiz> note;
        QString sender;
        QString title;
    };
    std::deque<Announcement> m_announcements;
    QPointer<QMessageBox> m_announcementBox;
};
