/*
 * Reads, writes and clears the network-origin keys in a note's own section of the INI image;
 * nothing here flushes. An origin counts as present only while its address key holds text. The
 * alarm notice and the link check are removed rather than stored empty or as "0", so clear()
 * leaves none of the four keys behind.
 */
#include "store/networkorigin.h"

#include "store/inimage.h"
#include "store/noterecord.h"

namespace NetworkOriginKeys {
namespace {

const QString Address = QStringLiteral("NetzwerkAbsender");
const QString Sender = QStringLiteral("NetzwerkAbsenderName");
const QString AlarmNotice = QStringLiteral("NetzwerkAlarmHinweis");
const QString CheckLinks = QStringLiteral("NetzwerkLinksPruefen");

} // namespace

std::optional<NetworkOrigin> read(const IniImage &image, int number)
{
    const QString section = noteSection(number);
    // A present but empty address also yields nothing, so an origin written with an empty address
    // reads back as an ordinary note.
    const std::optional<QString> address = image.valueIfPresent(section, Address);
    if (!address || address->isEmpty())
        return std::nullopt;
    NetworkOrigin origin;
    origin.address = *address;
    origin.sender = image.value(section, Sender);
    origin.alarmNotice = image.value(section, AlarmNotice);
    // Only the exact text "1" counts, so a missing key reads as false here even though the struct
    // defaults checkLinks to true.
    origin.checkLinks = checksLinks(image, number);
    return origin;
}

void write(IniImage &image, int number, const NetworkOrigin &origin)
{
    const QString section = noteSection(number);
    image.setValue(section, Address, origin.address);
    image.setValue(section, Sender, origin.sender);
    if (origin.alarmNotice.isEmpty())
        image.removeKey(section, AlarmNotice);
    else
        image.setValue(section, AlarmNotice, origin.alarmNotice);
    // Only an enabled check is stored; a disabled one removes the key, which checksLinks() then
    // reads as false.
    if (origin.checkLinks)
        image.setValue(section, CheckLinks, QStringLiteral("1"));
    else
        image.removeKey(section, CheckLinks);
}

void clear(IniImage &image, int number)
{
    const QString section = noteSection(number);
    for (const QString &key : { Address, Sender, AlarmNotice, CheckLinks })
        image.removeKey(section, key);
}

bool checksLinks(const IniImage &image, int number)
{
    return image.value(noteSection(number), CheckLinks) == QLatin1String("1");
}

void stopCheckingLinks(IniImage &image, int number)
{
    image.removeKey(noteSection(number), CheckLinks);
}

} // namespace NetworkOriginKeys
