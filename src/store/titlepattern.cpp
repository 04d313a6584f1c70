/*
 * Builds a new note's title from the settings pattern by replacing the placeholders one after
 * another. "%dt" is replaced before "%d", because otherwise "%d" would turn "%dt" into the date
 * followed by a stray "t".
 */
#include "store/titlepattern.h"

#include "store/valueforms.h"

QString expandTitlePattern(const QString &pattern, int number)
{
    QString title = pattern;
    title.replace(QStringLiteral("%n"), QString::number(number), Qt::CaseInsensitive);
    title.replace(QStringLiteral("%dt"), dateTimeText(QDateTime::currentDateTime()),
                  Qt::CaseInsensitive);
    title.replace(QStringLiteral("%d"), shortDateText(QDate::currentDate()),
                  Qt::CaseInsensitive);
    title.replace(QStringLiteral("%t"), longTimeText(QTime::currentTime()),
                  Qt::CaseInsensitive);
    return title;
}
