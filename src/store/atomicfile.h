#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with data so that a reader sees either the old or the new content,
// never a mix or a truncated file: a temporary file in the same folder is written completely,
// flushed to disk (syncToDisk), renamed over the target, and the folder entry is flushed too.
// On any failure the temporary file is removed, the old file is left untouched, false is
// returned and error (when given) says why.
bool writeFileAtomically(
    const QString &path, const QByteArray &data, bool syncToDisk = true, QString *error = nullptr);
