// libFuzzer target for the image of merki.ini: any bytes parse, no line with content is lost
// (in the encoding a byte order mark names), and a serialised image reads back to the same image
// and the same bytes. The readers of the
// note record and the settings then run over whatever the file holds.
#include "rtf/cp1252.h"
#include "store/inimage.h"
#include "store/noterecord.h"
#include "store/settings.h"
#include "store/valueforms.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The lines with content, whatever their line ends: what a flush must keep.
QList<QByteArray> contentLines(const QByteArray &bytes)
{
    QByteArray normalised = bytes;
    normalised.replace("\r\n", "\n").replace('\r', '\n');
    QList<QByteArray> lines;
    for (const QByteArray &line : normalised.split('\n')) {
        for (char c : line) {
            if (!isBlank(c)) {
                lines.append(line);
                break;
            }
        }
    }
    return lines;
}

// The text of the file as the image holds it: UTF-16 after a byte order mark at the start of
// the first line with content becomes UTF-8, all else stays bytes.
QByteArray heldText(const QByteArray &bytes)
{
    qsizetype start = 0;
    while (start < bytes.size() && (isBlank(bytes[start]) || bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    while (start > 0 && bytes[start - 1] != '\r' && bytes[start - 1] != '\n')
        --start;
    const QByteArray text = bytes.mid(start);
    for (const auto &[mark, encoding] : { std::pair { "\xFF\xFE", QStringDecoder::Utf16LE },
             std::pair { "\xFE\xFF", QStringDecoder::Utf16BE } }) {
        if (text.startsWith(mark))
            return QString(QStringDecoder(encoding, QStringDecoder::Flag::Stateless)(text.mid(2))).toUtf8();
    }
    return bytes;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameLookups(const IniImage &a, const IniImage &b)
{
    if (a.sections() != b.sections())
        return false;
    for (const QString &section : a.sections()) {
        const QStringList keys = a.keys(section);
        if (keys != b.keys(section))
            return false;
        for (const QString &key : keys) {
            if (a.value(section, key) != b.value(section, key))
                return false;
        }
    }
    return true;
}

// Every reader of the records must take any text: a damaged file never stops the start.
void readEverything(const IniImage &image)
{
    const SettingsEnvironment env { QStringLiteral("/nonexistent/"), QStringLiteral("user"), QString() };
    ReadSettings(image, image, env);
    int values = 0;
    for (const QString &section : image.sections()) {
        const int number = noteNumberFromSection(section);
        check(number >= 0 && number <= MaxNoteNumber);
        NoteRecordState state;
        restoreNoteRecord(image, section, state, ScreenInfo { QSize(1920, 1080), 96 }, 400, 400);
        for (const QString &key : image.keys(section)) {
            if (++values > 64)
                return;
            const QString text = image.value(section, key);
            if (const auto time = timeFromText(text))
                dateTimeFromDayCount(*time);
            if (const auto number = decimalFromText(text))
                check(decimalFromText(decimalText(*number)).has_value());
            colorFromText(text);
            wordFlagFromText(text, false);
            unquoteStoredText(text);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    IniImage image;
    image.parse(input);
    const QByteArray written = image.serialize();
    check(contentLines(heldText(written)) == contentLines(heldText(input)));

    IniImage again;
    again.parse(written);
    check(again.serialize() == written);
    check(sameLookups(image, again));
    readEverything(image);

    // An edit with text taken from the input stays one key of one section.
    const QString text = QString::fromLatin1(input.left(64));
    image.setValue(QStringLiteral("Notiz1"), QStringLiteral("lbNotizTitel_Caption"), text);
    IniImage edited;
    edited.parse(image.serialize());
    check(edited.value(QStringLiteral("Notiz1"), QStringLiteral("lbNotizTitel_Caption"))
        == image.value(QStringLiteral("Notiz1"), QStringLiteral("lbNotizTitel_Caption")));

    // A record saved into whatever the file holds comes back as saved, and a removed section
    // stays removed, duplicates and all.
    const ScreenInfo screen { QSize(1920, 1080), 96 };
    // A title the code page can hold, on one line: it must come back to the letter.
    QString title = decodeCp1252(encodeCp1252(text));
    title.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    NoteRecordState saved;
    saved.properties.title = title;
    saved.properties.startColor = ColorRef(size);
    saved.writeWeekdays = true;
    saved.properties.jvAlarms1Active = true;
    saved.weekdays = quint8(size & 0x7F);
    saveNoteRecord(image, QStringLiteral("Notiz2"), saved, screen);
    const QStringList sections = image.sections();
    const bool removeFirst
        = !sections.isEmpty() && !sections.front().startsWith(QLatin1String("Notiz2"), Qt::CaseInsensitive);
    if (removeFirst)
        image.removeSection(sections.front());
    IniImage reread;
    reread.parse(image.serialize());
    NoteRecordState restored;
    restoreNoteRecord(reread, QStringLiteral("Notiz2"), restored, screen, 400, 400);
    check(restored.properties.title == title);
    check(restored.properties.startColor == saved.properties.startColor);
    check(restored.weekdays == saved.weekdays);
    if (removeFirst)
        check(!reread.hasSection(sections.front()));
    return 0;
}
