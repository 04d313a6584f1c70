// libFuzzer target for the answer of the update server: any bytes must parse without a crash or
// a hang, and never offer a build beyond the limit.
#include "update/updateinfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const UpdateInfo info
        = UpdateInfo::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (info.build < 0 || info.build > UpdateInfo::Limits().maxBuild || info.newsId < 0)
        __builtin_trap();
    return 0;
}
