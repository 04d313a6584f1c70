/*
 * Receives notes from other computers and sends this computer's notes to them. Arriving notes
 * queue in the listener, and a 200 ms single-shot timer gathers a burst. The build step then
 * checks each sender against SenderTrust, reserves a note number, creates the window and announces
 * it, either by a tray message or through a queue of message boxes shown one at a time. A note
 * from an address not accepted yet keeps a network origin until the user answers. answer() records
 * that verdict in the settings and the store, and the body sizes of notes still waiting are passed
 * to the listener as its pending total. Refusals are counted per address and reason and reported
 * in one tray message per burst.
 */
#include "core/networknotes.h"

#include "core/notewindows.h"
#include "net/addressbook.h"
#include "net/notesending.h"
#include "net/receivednote.h"
#include "note/notecontext.h"
#include "note/tnotiz.h"
#include "platform/foreground.h"
#include "store/networkorigin.h"
#include "store/notestore.h"
#include "store/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostInfo>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QWindow>

NetworkNotes::NetworkNotes(
    NoteContext &context, NoteWindows &windows, Settings &settings, Services services, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_windows(windows)
    , m_settings(settings)
    , m_services(std::move(services))
{
    // Single-shot and started only when idle (see the lambda below). The first note of a burst
    // starts a 200 ms wait, and later notes join the same build round instead of pushing it back.
    NetzNotizTimer.setSingleShot(true);
    NetzNotizTimer.setInterval(200);
    connect(&NetzNotizTimer, &QTimer::timeout, this, &NetworkNotes::NetzNotizTimerTimer);
    connect(&m_listener, &NoteListener::noteQueued, this, [this] {
        if (!NetzNotizTimer.isActive())
            NetzNotizTimer.start();
    });
    // The listener gets a pointer to m_trust, so it sees every update refreshTrust makes without
    // being set again.
    m_listener.setTrust(&m_trust);
    connect(&m_listener, &NoteListener::refused, this, &NetworkNotes::noteRefused);
    m_refusalTimer.setSingleShot(true);
    connect(&m_refusalTimer, &QTimer::timeout, this, &NetworkNotes::reportRefusals);
    connect(&m_windows, &NoteWindows::networkSenderAnswered, this, &NetworkNotes::answer);
}

bool NetworkNotes::applyPort()
{
    // Trust and the pending total are refreshed before the port is opened or closed, so the
    // listener never starts on stale values.
    refreshTrust();
    updatePendingBytes();
    if (m_trust.mode() == SenderTrust::Mode::Off) {
        // Nothing is received: the port stays closed.
        m_listener.close();
        return true;
    }
    // An unusable port setting gives no port. The listener is then closed rather than left on the
    // old port, and the caller gets false.
    const std::optional<quint16> port = portFromSetting(m_context.settings().netzwerkport);
    if (!port) {
        m_listener.close();
        return false;
    }
    return m_listener.listen(*port);
}

void NetworkNotes::applyTrust()
{
    // Compares listening before the refresh with whether the new mode wants a port. Only a switch
    // to or from Off opens or closes it; a change between the other two modes only refreshes the
    // trust. A listener that failed to open is tried again here.
    const bool listening = m_listener.isListening();
    refreshTrust();
    if (listening != (m_trust.mode() != SenderTrust::Mode::Off))
        applyPort();
}

void NetworkNotes::refreshTrust()
{
    const Settings &settings = m_context.settings();
    // The stored integer is clamped to the three modes, e.g. 5 gives mode 2 and -1 gives mode 0.
    m_trust.setMode(SenderTrust::Mode(qBound(0, settings.netzwerknotizenEmpfangen, 2)));
    m_trust.setAccepted(addressList(settings.netzwerkAngenommen));
    m_trust.setRefused(addressList(settings.netzwerkAbgelehnt));
    QStringList book;
    for (const Recipient &recipient : readRecipients(m_context.store().image()))
        book.append(recipient.address);
    m_trust.setAddressBook(book);
    // Computer names of the address book count once they have been looked up; until then a
    // note from them arrives with the question.
    for (const QString &name : m_trust.unresolvedNames()) {
        if (m_lookups.contains(name))
            continue;
        m_lookups.insert(name);
        QHostInfo::lookupHost(name, this,
            [this, name](const QHostInfo &info) { m_trust.resolvedName(name, info.addresses()); });
    }
}

void NetworkNotes::updatePendingBytes()
{
    const NoteStore &store = m_context.store();
    qsizetype pending = 0;
    // Notes that still carry a network origin are those whose sender has not been answered yet.
    // The sizes of their body files add up to the listener's pending total.
    for (int number = 1; number <= MaxNoteNumber; ++number) {
        if (store.hasNote(number) && NetworkOriginKeys::read(store.image(), number))
            pending += QFileInfo(store.bodyPath(number)).size();
    }
    m_listener.setPendingUntrustedBytes(pending);
}

void NetworkNotes::NetzNotizTimerTimer()
{
    // When this round came from the zero-delay call below, a note queued meanwhile has started the
    // timer again. Stopping it avoids a second round for notes this one builds anyway.
    NetzNotizTimer.stop();
    if (m_services.exiting() || !m_listener.hasNote())
        return;
    refreshTrust();
    // Every note that arrived is built: as many as fit into a frame, the rest in the next
    // round of the event loop, so that a burst neither waits nor freezes the program.
    QElapsedTimer frame;
    frame.start();
    bool untrusted = false;
    // The do-while builds at least one note even in a short frame. build() stands before the || so
    // it runs for every note, whatever untrusted already is.
    do {
        untrusted = build(m_listener.takeReceived()) || untrusted;
    } while (m_listener.hasNote() && frame.elapsed() < 16 && !m_services.exiting());
    // One write of merki.ini for the notes of this round (their bodies are on disk already).
    m_context.store().flush();
    // Only untrusted notes add to the pending total, so it is recounted only when one was built.
    if (untrusted)
        updatePendingBytes();
    // Notes left after 16 ms are built right after the event loop has run, not 200 ms later.
    if (m_listener.hasNote())
        QTimer::singleShot(0, this, &NetworkNotes::NetzNotizTimerTimer);
}

bool NetworkNotes::build(const NoteListener::Received &received)
{
    // The user may have answered for this address since the note arrived.
    const SenderTrust::Verdict verdict = received.address.isEmpty()
        ? SenderTrust::Verdict::Trusted
        : m_trust.verdict(QHostAddress(received.address));
    if (verdict == SenderTrust::Verdict::Refused)
        return false;
    std::optional<NetworkOrigin> origin;
    // Only a note from an unknown sender keeps an origin. The origin marks it as waiting for the
    // user's answer and is also build()'s return value.
    if (verdict == SenderTrust::Verdict::Unknown)
        origin = ReceivedNote::originOf(received.note, received.address);
    const QString sender = ReceivedNote::senderWithAddress(received.note.sender, received.address);
    const QString &title = received.note.title;

    const int number = m_context.store().reserveNumber();
    if (number == 0) {
        // Never over an existing note: the note is dropped, and the user told once.
        m_services.trayMessage(ReceivedNote::trayTitle(), ReceivedNote::droppedText(sender, title),
            QSystemTrayIcon::Warning, 10000);
        return false;
    }
    TNotiz *note = m_windows.createReceived(number, received.note, origin);
    if (!note) {
        // The reserved number is released again so a later note can use it.
        m_context.store().markNumberUsed(number, false);
        m_services.trayMessage(ReceivedNote::trayTitle(),
            QStringLiteral("Die Netzwerknotiz \"%1\" von %2 konnte nicht gespeichert werden: die Datei "
                           "\"%3\" kann nicht geschrieben werden.")
                .arg(title, sender, QDir::toNativeSeparators(m_context.store().bodyPath(number))),
            QSystemTrayIcon::Warning, 10000);
        return false;
    }
    Q_EMIT noteShown(note);
    announceReceived(note, sender, title);
    // The alarmSwitchedOff text is shown only for notes from trusted senders.
    if (!origin && !received.note.alarmSwitchedOff.isEmpty()) {
        m_services.trayMessage(ReceivedNote::trayTitle(),
            QStringLiteral("Der Alarm der Netzwerknotiz \"%1\" von %2 wurde abgeschaltet: %3")
                .arg(title, sender, received.note.alarmSwitchedOff),
            QSystemTrayIcon::Information, 10000);
    }
    return origin.has_value();
}

void NetworkNotes::answer(TNotiz *note, bool accept)
{
    // Only a note that still waits for an answer, i.e. has a network origin, is handled.
    if (!note || !note->networkOrigin())
        return;
    // A copy of the address, since the note itself may go to the trash below.
    const QString address = note->networkOrigin()->address;
    QStringList accepted = addressList(m_settings.netzwerkAngenommen);
    QStringList refused = addressList(m_settings.netzwerkAbgelehnt);
    NoteStore &store = m_context.store();
    if (accept) {
        accepted.append(address);
        refused.removeAll(address);
        // Every note of that address waiting for the answer is answered with it.
        for (int number = 1; number <= MaxNoteNumber; ++number) {
            const std::optional<NetworkOrigin> origin = NetworkOriginKeys::read(store.image(), number);
            if (!origin || origin->address != address)
                continue;
            NetworkOriginKeys::clear(store.image(), number);
            if (TNotiz *window = m_windows.find(number))
                window->setNetworkOrigin(std::nullopt);
        }
    } else {
        // Refusing touches only this note; other notes from the address keep their origin.
        refused.append(address);
        accepted.removeAll(address);
    }
    // The new lists go into the settings and the store image and are flushed before the trust is
    // refreshed.
    m_settings.netzwerkAngenommen = addressListSetting(accepted);
    m_settings.netzwerkAbgelehnt = addressListSetting(refused);
    WriteNetworkSenders(store.image(), m_settings);
    store.flush();
    refreshTrust();
    if (!accept)
        m_services.moveToTrash(note);
    // Recounted last, after the accepted notes have lost their origin.
    updatePendingBytes();
}

void NetworkNotes::noteRefused(const QString &address, NoteListener::Refusal reason)
{
    // The user said no to this address: its notes go unmentioned.
    if (reason == NoteListener::Refusal::SenderRefused)
        return;
    // Counts are kept per address and reason, e.g. three oversized notes from one address give
    // m_refusals[address][TooLarge] == 3.
    ++m_refusals[address][int(reason)];
    // While a report is scheduled, later refusals only add to its counts.
    if (m_refusalTimer.isActive())
        return;
    // One message for a burst, and at most one a minute.
    const qint64 wait = m_lastRefusalReport.isValid() ? 60'000 - m_lastRefusalReport.elapsed() : 0;
    m_refusalTimer.start(int(qBound(qint64(3000), wait, qint64(60'000))));
}

QString NetworkNotes::refusalText(NoteListener::Refusal reason)
{
    switch (reason) {
    case NoteListener::Refusal::SenderRefused:
        return QStringLiteral("Sie haben Notizen dieses Absenders abgelehnt");
    case NoteListener::Refusal::SenderUnknown:
        return QStringLiteral("es werden nur Notizen von bekannten Absendern empfangen");
    case NoteListener::Refusal::TooManyConnections:
        return QStringLiteral("zu viele Verbindungen zugleich");
    case NoteListener::Refusal::TooManyNotes:
        return QStringLiteral("mehr als 20 Notizen in einer Minute");
    case NoteListener::Refusal::NoRoom:
        return QStringLiteral("zu viele noch nicht angenommene Notizen");
    case NoteListener::Refusal::TooSlow:
        return QStringLiteral("die Notiz kam zu langsam");
    case NoteListener::Refusal::TooLarge:
        return QStringLiteral("die Notiz ist zu groß");
    }
    // Any other value, such as an int key that names no reason, gives an empty text.
    return {};
}

QString NetworkNotes::refusalsText(const QMap<QString, QMap<int, int>> &refusals)
{
    QStringList lines;
    for (auto address = refusals.cbegin(); address != refusals.cend(); ++address) {
        for (auto reason = address->cbegin(); reason != address->cend(); ++reason) {
            lines.append(QStringLiteral("Von %1: %2 %3 abgewiesen, %4.")
                             .arg(address.key())
                             .arg(reason.value())
                             .arg(reason.value() == 1 ? QStringLiteral("Notiz") : QStringLiteral("Notizen"),
                                 refusalText(NoteListener::Refusal(reason.key()))));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void NetworkNotes::reportRefusals()
{
    // With nothing counted, no message is shown and the time of the last report stays as it was.
    if (m_refusals.isEmpty())
        return;
    m_services.trayMessage(QStringLiteral("Netzwerknotizen abgewiesen"), refusalsText(m_refusals),
        QSystemTrayIcon::Warning, 10000);
    // Cleared and timed together, so the next refusal starts a new burst whose report waits out
    // the rest of the minute from now.
    m_refusals.clear();
    m_lastRefusalReport.start();
}

void NetworkNotes::announceReceived(TNotiz *note, const QString &sender, const QString &title)
{
    // With the tray setting on, the note is announced by a 5 s tray message and never enters the
    // box queue.
    if (m_context.settings().netzwerkNotizTray) {
        m_services.trayMessage(
            ReceivedNote::trayTitle(), ReceivedNote::trayText(sender, title), QSystemTrayIcon::NoIcon, 5000);
        return;
    }
    m_announcements.push_back({ note, sender, title });
    showNextAnnouncement();
}

void NetworkNotes::showNextAnnouncement()
{
    // One box at a time: the next note is announced once the user has answered this one.
    if (m_announcementBox || m_announcements.empty())
        return;
    // Copied before popping, because front() refers to the element that pop_front removes.
    const Announcement next = m_announcements.front();
    m_announcements.pop_front();
    auto *box = new QMessageBox(QMessageBox::Information, ReceivedNote::boxCaption(),
        ReceivedNote::boxText(next.sender, next.title), QMessageBox::Yes | QMessageBox::No);
    box->setObjectName(QStringLiteral("NetzwerkNotizEmpfangen"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // The box deletes itself when closed. m_announcementBox is a QPointer, so it also turns null
    // if the box goes away some other way.
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_announcementBox = box;
    connect(box, &QMessageBox::finished, this, [this, box, note = next.note] {
        // note is a QPointer taken when the note was queued. If the window was deleted while
        // waiting, Yes does nothing.
        if (box->clickedButton() == box->button(QMessageBox::Yes) && note) {
            m_services.forceForeground();
            note->show();
            Foreground::bringToFront(note->windowHandle());
        }
        m_announcementBox = nullptr;
        // The next box comes on a later round of the event loop, after this box's finished
        // handling has returned.
        QTimer::singleShot(0, this, &NetworkNotes::showNextAnnouncement);
    });
    box->show();
    // Brought to the front once more on the next round, after show() has taken effect.
    QTimer::singleShot(0, box, [box] { Foreground::bringToFront(box->windowHandle()); });
}

void NetworkNotes::send(TNotiz *note)
{
    if (!note)
        return;
    NetworkNote sent;
    sent.sender = m_context.settings().netzwerkbenutzername;
    sent.title = note->title();
    sent.color = note->noteColor();
    const StoredProperties look = note->storedProperties();
    sent.gradientStyle = look.style;
    sent.titleTransparent = look.titleTransparent;
    sent.gradientStartColor = look.startColor;
    sent.gradientEndColor = look.endColor;
    sent.titleTextColor = look.titleFont.color;
    sent.left = note->x();
    sent.top = note->y();
    sent.width = note->width();
    sent.height = note->height();
    const int number = note->number();
    sent.alarmActive = m_context.store().isAlarmActive(number);
    // Only the first alarm item is sent, and a negative kind ordinal becomes 0.
    if (m_context.store().hasAlarmItem(number, 0)) {
        const NoteStore::AlarmItem item = m_context.store().alarmItem(number, 0);
        sent.alarmKind = qMax(0, NoteStore::alarmKindOrdinal(item.kind));
        sent.alarmCustomUnit = item.customUnit;
        sent.alarmCustomValue = item.customValue;
        sent.alarmTime = item.time;
        sent.alarmCustomRepeat = item.customRepeat;
    }
    sent.alarmLabel = note->alarmDisplayText();
    // The note as last saved: what is being typed is not part of it.
    const NoteStore::Body body = m_context.store().readBody(number);
    sent.rtf = body.rtf;

    // The sending object is a child of this one and deletes itself through deleteLater when it
    // reports finished. It gets the store image and a callback that flushes the store.
    auto *sending = new NoteSending(
        m_context.store().image(), [this] { m_context.store().flush(); }, nullptr, this);
    connect(sending, &NoteSending::helpWanted, this, [this](int topic) { m_services.showHelp(topic); });
    connect(sending, &NoteSending::finished, sending, &QObject::deleteLater);
    const NoteContext::DialogScope open(m_context);
    // The second argument tells whether the body could be read; an unreadable body is still passed
    // on, flagged false.
    sending->start(sent, body.status != NoteStore::BodyStatus::Unreadable, m_context.settings().netzwerkport);
}
