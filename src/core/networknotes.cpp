#include "core/networknotes.h"

#include "core/notewindows.h"
#include "net/notesending.h"
#include "net/receivednote.h"
#include "note/notecontext.h"
#include "note/tnotiz.h"
#include "platform/foreground.h"
#include "store/notestore.h"
#include "store/settings.h"

#include <QDir>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QWindow>

NetworkNotes::NetworkNotes(NoteContext &context, NoteWindows &windows, Services services, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_windows(windows)
    , m_services(std::move(services))
{
    NetzNotizTimer.setSingleShot(true);
    NetzNotizTimer.setInterval(200);
    connect(&NetzNotizTimer, &QTimer::timeout, this, &NetworkNotes::NetzNotizTimerTimer);
    connect(&m_listener, &NoteListener::noteQueued, this, [this] {
        if (!NetzNotizTimer.isActive())
            NetzNotizTimer.start();
    });
}

bool NetworkNotes::applyPort()
{
    const std::optional<quint16> port = portFromSetting(m_context.settings().netzwerkport);
    if (!port) {
        m_listener.close();
        return false;
    }
    return m_listener.listen(*port);
}

void NetworkNotes::NetzNotizTimerTimer()
{
    NetzNotizTimer.stop();
    if (m_services.exiting() || !m_listener.hasNote())
        return;
    const NetworkNote received = m_listener.takeNote();
    // Every note that arrived is built, one per step.
    if (m_listener.hasNote())
        NetzNotizTimer.start();

    const int number = m_context.store().reserveNumber();
    if (number == 0) {
        // Never over an existing note: the note is dropped, and the user told once.
        m_services.trayMessage(ReceivedNote::trayTitle(),
            ReceivedNote::droppedText(received.sender, received.title), QSystemTrayIcon::Warning, 10000);
        return;
    }
    TNotiz *note = m_windows.createReceived(number, received);
    if (!note) {
        m_context.store().markNumberUsed(number, false);
        m_services.trayMessage(ReceivedNote::trayTitle(),
            QStringLiteral("Die Netzwerknotiz \"%1\" von %2 konnte nicht gespeichert werden: die Datei "
                           "\"%3\" kann nicht geschrieben werden.")
                .arg(received.title, received.sender,
                    QDir::toNativeSeparators(m_context.store().bodyPath(number))),
            QSystemTrayIcon::Warning, 10000);
        return;
    }
    Q_EMIT noteShown(note);
    announceReceived(note, received.sender, received.title);
}

void NetworkNotes::announceReceived(TNotiz *note, const QString &sender, const QString &title)
{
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
    const Announcement next = m_announcements.front();
    m_announcements.pop_front();
    auto *box = new QMessageBox(QMessageBox::Information, ReceivedNote::boxCaption(),
        ReceivedNote::boxText(next.sender, next.title), QMessageBox::Yes | QMessageBox::No);
    box->setObjectName(QStringLiteral("NetzwerkNotizEmpfangen"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_announcementBox = box;
    connect(box, &QMessageBox::finished, this, [this, box, note = next.note] {
        if (box->clickedButton() == box->button(QMessageBox::Yes) && note) {
            m_services.forceForeground();
            note->show();
            Foreground::bringToFront(note->windowHandle());
        }
        m_announcementBox = nullptr;
        QTimer::singleShot(0, this, &NetworkNotes::showNextAnnouncement);
    });
    box->show();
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

    auto *sending = new NoteSending(
        m_context.store().image(), [this] { m_context.store().flush(); }, nullptr, this);
    connect(sending, &NoteSending::helpWanted, this, [this](int topic) { m_services.showHelp(topic); });
    connect(sending, &NoteSending::finished, sending, &QObject::deleteLater);
    const NoteContext::DialogScope open(m_context);
    sending->start(sent, body.status != NoteStore::BodyStatus::Unreadable, m_context.settings().netzwerkport);
}
