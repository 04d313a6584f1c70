#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes a whole file, creating missing folders; QFAIL-style callers check the result.
bool writeFile(const QString &path, const QByteArray &bytes);
// Turns "\n" line ends into CR LF, for writing merki.ini fixtures readably.
QByteArray crlf(const QByteArray &text);

} // namespace TestSupport
