#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the code page of the data files. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control characters of the same value, so every
// byte sequence decodes and encodes back to itself.
QString decodeCp1252(QByteArrayView bytes);
// Text files of either era: UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.
QString decodeUtf8OrCp1252(QByteArrayView bytes);
// Characters the code page cannot hold become "?".
QByteArray encodeCp1252(QStringView text);
