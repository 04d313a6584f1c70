#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace TestSupport {

// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes a whole file, creating missing folders; QFAIL-style callers check the result.
bool writeFile(const QString &path, const QByteArray &bytes);
// Turns "\n" line ends into CR LF, for writing merki.ini fixtures readably.
QByteArray crlf(const QByteArray &text);

// The child control of that object name; a test without it cannot go on.
template<typename W> W *child(QObject *parent, const char *name)
{
    W *found = parent->findChild<W *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace TestSupport
