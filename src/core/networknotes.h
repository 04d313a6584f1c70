#pragma once

#include "net/notelistener.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

class NoteContext;
struct Settings;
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
        // Moves a note to the trash without asking.
        std::function<void(TNotiz *note)> moveToTrash;
    };

    NetworkNotes(NoteContext &context, NoteWindows &windows, Settings &settings, Services services,
        QObject *parent = nullptr);

    NoteListener &listener() { return m_listener; }
    const NoteListener &listener() const { return m_listener; }
    const QTimer &buildTimer() const { return NetzNotizTimer; }

    // Opens the listener on the port of the settings (closing it on the old port); false when
    // it cannot listen there, with the reason in the listener's errorString().
    bool applyPort();
    // The settings of whom to receive from have changed (the listener closes for "aus").
    void applyTrust();
    // The user answered the banner of a note from an address not accepted yet.
    void answer(TNotiz *note, bool accept);
    // The one message about refused and dropped notes: per address and reason, how many.
    static QString refusalsText(const QMap<QString, QMap<int, int>> &refusals);
    static QString refusalText(NoteListener::Refusal reason);
    // "Notiz im Netzwerk versenden" of a note window.
    void send(TNotiz *note);

Q_SIGNALS:
    // A note received from another computer has been built and shown.
    void noteShown(TNotiz *note);

private:
    void NetzNotizTimerTimer();
    // Builds one received note; true when it came from an address not accepted yet.
    bool build(const NoteListener::Received &received);
    void refreshTrust();
    void updatePendingBytes();
    void noteRefused(const QString &address, NoteListener::Refusal reason);
    void reportRefusals();
    void announceReceived(TNotiz *note, const QString &sender, const QString &title);
    void showNextAnnouncement();

    NoteContext &m_context;
    NoteWindows &m_windows;
    Settings &m_settings;
    Services m_services;
    SenderTrust m_trust;
    QSet<QString> m_lookups; // computer names of the address book looked up already
    QMap<QString, QMap<int, int>> m_refusals; // address → reason → count, not reported yet
    QTimer m_refusalTimer;
    QElapsedTimer m_lastRefusalReport;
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
