#pragma once

#include <QDateTime>
#include <QString>

// The title of a new note from the pattern of the settings: "%n" becomes the note number,
// "%dt" date and time, "%d" the date, "%t" the time; in this order, without regard to case,
// each reading the clock again.
QString expandTitlePattern(const QString &pattern, int number);
