#pragma once

#include "store/noterecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The byte stream that carries one note from one merkos to another over a TCP connection:
// text lines in Windows-1252, each ending CR LF, from the header line to the end line. There is
// no escaping and no reply. The peer is untrusted: the reader never crashes, loops or grows
// beyond its Limits on any bytes, and everything it hands out has been checked (see
// NetworkNote). The writer refuses what the stream cannot carry instead of sending a note the
// receiver would cut short.
namespace NetworkNoteWire {

inline constexpr char HeaderLine[] = "merkflitzer netzwerk notiz V2.2";
inline constexpr char EndLine[] = "end of merkflitzer netzwerk notiz";

// Bounds on what one connection may make the reader hold.
struct Limits final
{
    qsizetype maxLineBytes = qsizetype(64) << 20; // one line, without its CR LF
    qsizetype maxNoteBytes = qsizetype(64) << 20; // the whole stream, header to end line
};

// Ordinals of the alarm kinds the stream carries (the order of the note record's kind
// identifiers, "tkOneShot" … "tkCustom").
namespace AlarmKind {
inline constexpr int OneShot = 0;
inline constexpr int EachSecond = 1; // never offered by the alarm dialog
inline constexpr int EachDay = 5;
inline constexpr int EachWorkDay = 6; // never offered by the alarm dialog
inline constexpr int Custom = 12;
inline constexpr int Last = Custom;
} // namespace AlarmKind

inline constexpr quint8 AllWeekdays = 0x7F; // bit 0 Monday … bit 6 Sunday

} // namespace NetworkNoteWire

// One note as it travels: the sender name, the fields of the note window and the note's RTF
// file. A note returned by the reader has been checked: control characters in the texts are
// blanks, an alarm that the scheduler could not run is inactive, the gradient style is one of
// the ten, and the alarm has every weekday (the stream carries none).
struct NetworkNote
{
    QString sender; // field 0
    QString title; // 1
    ColorRef color = 0x00FFFF; // 2, the window colour
    GradientStyle gradientStyle = StoredProperties().style; // 3
    bool titleTransparent = true; // 4, "transparent" or "solid"
    ColorRef gradientStartColor = 0x00FFFF; // 5, also the title label's background
    ColorRef gradientEndColor = 0x0000FF; // 6
    int left = 0; // 7
    int top = 0; // 8
    int width = 400; // 9
    int height = 400; // 10
    ColorRef titleTextColor = 0; // 11
    bool alarmActive = false; // 12
    int alarmKind = NetworkNoteWire::AlarmKind::OneShot; // 13, ordinal of the kind
    QString alarmCustomUnit; // 14
    int alarmCustomValue = 0; // 15
    double alarmTime = 0; // 16, days since 1899-12-30
    double alarmCustomRepeat = 0; // 17, days
    QString alarmLabel; // 18, caption of the alarm time label
    // Not carried: a received alarm fires on every day, since the new item has no weekday set
    // of its own and an empty set would never fire.
    quint8 alarmWeekdays = NetworkNoteWire::AllWeekdays;
    QByteArray rtf; // the note's RTF file as last saved
    // Not carried: why the reader switched the received alarm off (empty when it did not).
    QString alarmSwitchedOff;

    bool operator==(const NetworkNote &other) const;
    bool operator!=(const NetworkNote &other) const { return !(*this == other); }
};

namespace NetworkNoteWire {

enum class WriteError {
    None,
    TextIsEndLine, // the sender name or a one-line field equals the end line
    TooLarge, // the stream would exceed Limits::maxNoteBytes or maxLineBytes
};

struct WriteResult final
{
    QByteArray bytes; // empty unless error is None
    WriteError error = WriteError::None;
    bool ok() const { return error == WriteError::None; }
};

// The stream for the note, header first and end line last. Line breaks inside the one-line
// fields become blanks; the RTF file is split at CR LF, lone CR and lone LF (a final line break
// gives no empty line), and a body line equal to the end line is sent as two lines (RTF ignores
// the extra line break).
WriteResult write(const NetworkNote &note, const Limits &limits = {});

// The note's fields checked as the reader checks them (see NetworkNote).
void sanitize(NetworkNote &note);

// Reads one connection's stream as the bytes arrive. Bytes after the end line are ignored.
// Anything that cannot be a note fails as early as it can be told: the first bytes that differ
// from the header line, a line or stream beyond the limits, too few fields, a number that does
// not convert, or the end of the stream before the end line.
class Reader final
{
public:
    enum class State { Reading, Complete, Failed };
    enum class Failure { None, WrongHeader, LineTooLong, NoteTooLarge, TooFewFields, BadNumber, Truncated };

    explicit Reader(const Limits &limits = {});

    // Takes the next bytes of the stream; returns the state after them.
    State feed(QByteArrayView bytes);
    // The stream has ended (the peer closed): a note that is not complete fails.
    State finish();

    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    bool headerSeen() const { return m_headerSeen; }
    // Bytes the reader holds now (for a budget over many connections).
    qsizetype heldBytes() const;
    // Bytes taken from the stream so far, the end line included.
    qsizetype consumedBytes() const { return m_consumed; }

    // The checked note once state() is Complete.
    const NetworkNote &note() const { return m_note; }
    NetworkNote takeNote();

private:
    void takeLine(QByteArray &&line);
    State fail(Failure failure);
    void complete();

    Limits m_limits;
    State m_state = State::Reading;
    Failure m_failure = Failure::None;
    bool m_headerSeen = false;
    qsizetype m_consumed = 0;
    QByteArray m_line; // the line being received, without a final CR LF
    QList<QByteArray> m_fields; // fields 0 … 18 as received
    QByteArray m_body; // the body lines received so far, each with CR LF
    NetworkNote m_note;
};

// The whole stream at once (tests, tools): the checked note, or nothing.
std::optional<NetworkNote> read(QByteArrayView stream, const Limits &limits = {});

// Where a received note goes on a screen: the received left edge is kept only when it lies
// before the screen's right edge and the top edge only when it lies above its bottom edge
// (otherwise the default position stays); the size is bounded by minimum and the available
// area, and the window is then moved into the available area.
QRect receivedGeometry(const NetworkNote &note, const QRect &availableArea, const QSize &screenSize,
    const QPoint &defaultPosition, const QSize &minimum);

} // namespace NetworkNoteWire
