// libFuzzer target for the network note reader: any bytes, fed in pieces of any size, end in a
// definite state within the limits; a note that is built has checked fields and goes back out
// through the writer and in again unchanged.
#include "net/networknote.h"

#include <QByteArray>
#include <QChar>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace NetworkNoteWire;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool hasControls(const QString &text)
{
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

void checkFields(const NetworkNote &note)
{
    check(!hasControls(note.sender) && !hasControls(note.title) && !hasControls(note.alarmLabel)
        && !hasControls(note.alarmCustomUnit));
    check(int(note.gradientStyle) >= 0 && int(note.gradientStyle) <= 9);
    check(note.alarmKind >= AlarmKind::OneShot && note.alarmKind <= AlarmKind::Last);
    check(std::isfinite(note.alarmTime) && std::isfinite(note.alarmCustomRepeat));
    if (note.alarmActive)
        check(note.alarmKind != AlarmKind::EachSecond && note.alarmKind != AlarmKind::EachWorkDay);
    check(note.alarmWeekdays == AllWeekdays);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces the stream arrives in.
    const qsizetype piece = 1 + data[0];
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Limits limits { 4096, 64 * 1024 };
    Reader reader(limits);
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        reader.feed(QByteArrayView(stream).sliced(at, qMin(piece, stream.size() - at)));
        check(reader.heldBytes() <= limits.maxNoteBytes);
        check(reader.consumedBytes() <= limits.maxNoteBytes);
    }
    if (reader.finish() != Reader::State::Complete) {
        check(reader.heldBytes() == 0);
        return 0;
    }
    NetworkNote note = reader.takeNote();
    checkFields(note);

    // Out and in again: every field but the body's line ends comes back as it was.
    const WriteResult written = write(note, Limits { 1 << 20, 1 << 20 });
    if (!written.ok()) {
        check(written.error == WriteError::TextIsEndLine);
        return 0;
    }
    const auto back = read(written.bytes);
    check(back.has_value());
    NetworkNote expected = note;
    expected.rtf = back->rtf;
    check(*back == expected);
    // Times as the stream carries them: sent again, the same bytes.
    check(write(*back, Limits { 1 << 20, 1 << 20 }).bytes == written.bytes);
    return 0;
}
