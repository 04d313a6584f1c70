// libFuzzer target for the language file reader: any bytes must parse without a crash, a hang
// or a value beyond the limit.
#include "lang/languagefile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LanguageFile file;
    file.parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const LanguageTexts texts = file.strings();
    if (texts.NotizTitelErstEingabe.size() > 2047)
        __builtin_trap();
    file.startText(QStringLiteral("MnBeenden"), QString());
    return 0;
}
