/*
 * File helpers that tests use to build fixtures: whole-file reads and writes that report failure
 * instead of stopping, and a line-end conversion for ini text.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The result of mkpath is ignored; a folder that cannot be made shows up as a failed open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write also gives false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray crlf(const QByteArray &text)
{
    QByteArray out = text;
    // Normalising first keeps existing CR LF from becoming CR CR LF: "a\r\nb\n" becomes "a\nb\n",
    // then "a\r\nb\r\n".
    out.replace("\r\n", "\n");
    out.replace("\n", "\r\n");
    return out;
}

} // namespace TestSupport
