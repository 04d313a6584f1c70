// libFuzzer target: the RTF reader on any bytes, then the writer and a second read, which
// must give the same text as the first; writing that again must give the same bytes.

#include "rtf/rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {

Rtf::Limits fuzzLimits()
{
    Rtf::Limits limits;
    limits.maxPicturePixels = 1'000'000;
    limits.maxPictureBytes = 4 << 20;
    return limits;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const Rtf::Limits limits = fuzzLimits();
    const QString text = Rtf::plainText(input, limits);

    QTextDocument first;
    Rtf::read(input, &first, limits);
    const QByteArray written = Rtf::write(&first);
    QTextDocument second;
    Rtf::read(written, &second, limits);
    if (first.toPlainText() != second.toPlainText()) {
        std::fprintf(stderr, "round trip changed the text\n");
        std::abort();
    }
    if (Rtf::write(&second) != written) {
        std::fprintf(stderr, "writing what was written and read back is not stable\n");
        std::abort();
    }
    Q_UNUSED(text)
    return 0;
}
