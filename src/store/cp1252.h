#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the code page of the data files. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control characters of the same value, so every
// byte sequence decodes and encodes back to itself.
QString decodeCp1252(QByteArrayView bytes);
// Characters the code page cannot hold become "?".
QByteArray encodeCp1252(QStringView text);
