#include "net/receivednote.h"

#include "store/networkorigin.h"
#include "store/noterecord.h"
#include "store/notestore.h"
#include "store/settings.h"

#include <QDateTime>

namespace ReceivedNote {

NetworkOrigin originOf(const NetworkNote &note, const QString &address)
{
    NetworkOrigin origin;
    origin.address = address;
    origin.sender = note.sender;
    if (note.alarmActive) {
        origin.alarmNotice = QStringLiteral("Ihr Alarm wurde abgeschaltet, bis Sie den Absender annehmen.");
    } else if (!note.alarmSwitchedOff.isEmpty()) {
        origin.alarmNotice = QStringLiteral("Ihr Alarm wurde abgeschaltet: ") + note.alarmSwitchedOff;
    }
    return origin;
}

QString senderWithAddress(const QString &sender, const QString &address)
{
    if (address.isEmpty())
        return sender;
    return sender + QStringLiteral(" (") + address + QLatin1Char(')');
}

bool write(NoteStore &store, int number, const NetworkNote &received, const Settings &settings,
    const QRect &geometry, const ScreenInfo &screen, const std::optional<NetworkOrigin> &origin)
{
    NetworkNote note = received;
    // A stranger's alarm never rings before the user has accepted the sender.
    if (origin)
        note.alarmActive = false;

    // The body first: when it cannot be written, nothing of the note is left behind (a failed
    // write leaves the folder as it was).
    if (!store.writeBody(number, note.rtf))
        return false;
    // Sections left behind by an earlier note of this number (a free number has no record) must
    // not lend it their keys, such as a pending snooze.
    for (const QString &section : store.sectionsOf(number))
        store.image().removeSection(section);

    NoteRecordState state;
    state.width = geometry.width();
    state.height = geometry.height();
    state.placement.pixelsPerInch = screen.pixelsPerInch;
    state.placement.normal = geometry;
    StoredProperties &p = state.properties;
    p.title = note.title;
    p.style = note.gradientStyle;
    p.titleTransparent = note.titleTransparent;
    p.startColor = note.gradientStartColor;
    p.titleColor = note.gradientStartColor;
    p.endColor = note.gradientEndColor;
    p.titleFont.color = note.titleTextColor;
    p.titleFont.name = settings.stdTitelSchriftart;
    // The note is saved once, so it ends in view mode with the tool bars the settings ask for.
    p.mnButtonsSichtbarChecked = settings.standardbuttons;
    p.mnButtonsSichtbar2Checked = settings.bearbeitenbuttons;
    p.standardButtonsVisible = settings.standardbuttons;
    p.bearbeitenButtonsVisible = false;
    p.jvAlarms1Active = note.alarmActive;
    p.mnErinnerungChecked = note.alarmActive;
    p.mnErinnerung2Checked = note.alarmActive;
    p.alarmLabelVisible = note.alarmActive;
    state.writeWeekdays = note.alarmActive;
    state.weekdays = note.alarmWeekdays;
    saveNoteRecord(store.image(), noteSection(number), state, screen);

    NoteStore::AlarmItem item;
    // The wire carries the kind's ordinal; one outside the list is a one-shot alarm.
    item.kind = NoteStore::alarmKindIdentifier(note.alarmKind);
    if (item.kind.isEmpty())
        item.kind = NoteStore::alarmKindIdentifier(0);
    item.time = note.alarmTime;
    item.customRepeat = note.alarmCustomRepeat;
    item.customUnit = note.alarmCustomUnit;
    item.customValue = note.alarmCustomValue;
    if (note.alarmActive || note.alarmTime != 0)
        store.setAlarmItem(number, 0, item);

    store.setColor(number, note.color);
    store.setVisible(number, true);
    store.setCreated(number, QDateTime::currentDateTime());
    if (origin)
        NetworkOriginKeys::write(store.image(), number, *origin);
    return true;
}

QString trayTitle()
{
    return QStringLiteral("Netzwerknotiz empfangen");
}

QString trayText(const QString &sender, const QString &title)
{
    return QStringLiteral("Sie haben von ") + sender + QStringLiteral(" eine Netzwerknotiz mit dem Titel \"")
        + title + QStringLiteral("\" empfangen.");
}

QString boxCaption()
{
    return QStringLiteral("Notiz empfangen!");
}

QString boxText(const QString &sender, const QString &title)
{
    return QStringLiteral("Sie haben eine Netzwerknotiz von ") + sender + QStringLiteral(" mit dem Titel \"")
        + title + QStringLiteral("\" empfangen. Wollen Sie diese Notiz jetzt in den Vordergrund holen?");
}

QString droppedText(const QString &sender, const QString &title)
{
    return QStringLiteral("Die Netzwerknotiz \"") + title + QStringLiteral("\" von ") + sender
        + QStringLiteral(" konnte nicht angelegt werden: alle %1 Notizplätze sind belegt. "
                         "Löschen Sie eine Notiz, damit weitere Notizen empfangen werden können.")
              .arg(MaxNoteNumber);
}

} // namespace ReceivedNote
