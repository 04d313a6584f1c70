// libFuzzer target for the image of merki.ini: any bytes parse, no line with content is lost,
// and a serialised image reads back to the same image and the same bytes.
#include "store/inimage.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    IniImage image;
    image.parse(input);
    const QByteArray written = image.serialize();
    check(contentLines(written) == contentLines(input));

    IniImage again;
    again.parse(written);
    check(again.serialize() == written);
    check(sameLookups(image, again));

    // An edit with text taken from the input stays one key of one section.
    const QString text = QString::fromLatin1(input.left(64));
    image.setValue(QStringLiteral("Notiz1"), QStringLiteral("lbNotizTitel_Caption"), text);
    IniImage edited;
    edited.parse(image.serialize());
    check(edited.value(QStringLiteral("Notiz1"), QStringLiteral("lbNotizTitel_Caption"))
        == image.value(QStringLiteral("Notiz1"), QStringLiteral("lbNotizTitel_Caption")));
    return 0;
}
