#pragma once

#include "net/networknote.h"

// A small note as a peer sends it, with a title that tells the notes of a test apart.
inline NetworkNote sampleNote(
    const QString &title, const QByteArray &rtf = "{\\rtf1\\ansi Text\\par\r\n}\r\n")
{
    NetworkNote note;
    note.sender = QStringLiteral("anna");
    note.title = title;
    note.alarmLabel = QStringLiteral("Alarmzeitanzeige");
    note.rtf = rtf;
    return note;
}

inline QByteArray sampleStream(
    const QString &title, const QByteArray &rtf = "{\\rtf1\\ansi Text\\par\r\n}\r\n")
{
    return NetworkNoteWire::write(sampleNote(title, rtf)).bytes;
}
