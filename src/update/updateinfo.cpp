/*
 * Turns the update server's INI answer into an UpdateInfo and decides what a check leads to. parse
 * reads two keys through iniValue, which finds the first matching key of one section, and
 * positiveNumber, which gives 1 … max or 0, so a bad answer yields zeros. decideUpdate and
 * newsIsNew work only on those numbers. forHost builds every endpoint as https on one host.
 */
#include "update/updateinfo.h"

#include <QList>

namespace {

// One "key=value" of the wanted section, or nothing.
QByteArray iniValue(const QByteArray &text, const QByteArray &section, const QByteArray &key)
{
    // Each header line sets inSection anew, so the wanted section ends at the next header, and a
    // repeated section is searched again.
    bool inSection = false;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            const int end = line.indexOf(']');
            inSection = end > 0 && line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Lines are split on '\n' only; trimmed() drops the '\r' of CRLF ends.
        if (!inSection || line.startsWith(';'))
            continue;
        const int equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// A plain decimal number 1 … max; 0 for anything else.
int positiveNumber(const QByteArray &value, int max)
{
    // More than nine digits is refused before toInt, so int cannot overflow: 999999999 is the
    // largest value that gets through.
    if (value.isEmpty() || value.size() > 9)
        return 0;
    for (const char c : value) {
        // Signs, spaces and a decimal point fail here; leading zeros pass, so "007" gives 7.
        if (c < '0' || c > '9')
            return 0;
    }
    const int number = value.toInt();
    return number <= max ? number : 0;
}

} // namespace

UpdateInfo UpdateInfo::parse(const QByteArray &answer)
{
    return parse(answer, Limits());
}

UpdateInfo UpdateInfo::parse(const QByteArray &answer, const Limits &limits)
{
    UpdateInfo info;
    // A too long answer gives the default info, build 0 and newsId 0.
    if (answer.size() > limits.maxAnswerBytes)
        return info;
    info.build = positiveNumber(iniValue(answer, "Update", "Build"), limits.maxBuild);
    info.newsId = positiveNumber(iniValue(answer, "Info", "ID2.3"), 999999999);
    return info;
}

UpdateDecision decideUpdate(bool silent, FetchResult fetched, const UpdateInfo &info, int runningBuild)
{
    if (fetched == FetchResult::Failed)
        return silent ? UpdateDecision::Nothing : UpdateDecision::ReportError;
    // An offered newer build asks even in a silent check; build 0 never asks.
    if (info.build > 0 && runningBuild < info.build)
        return UpdateDecision::AskToUpdate;
    return silent ? UpdateDecision::Nothing : UpdateDecision::ReportNoNewer;
}

bool newsIsNew(const UpdateInfo &info, int lastShownNews)
{
    return info.newsId > lastShownNews;
}

UpdateEndpoints UpdateEndpoints::forHost(const QString &host)
{
    UpdateEndpoints endpoints;
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        return endpoints;
    const auto url = [&trimmed](const char *path) {
        return QUrl(QStringLiteral("https://") + trimmed + QLatin1Char('/') + QLatin1String(path));
    };
    endpoints.answer = url("liveupdate/updateinfo.dat");
    endpoints.news = url("div/aktuelleinfo.htm");
    endpoints.changelog = url("div/changelog.htm");
    endpoints.download = url("div/download.htm");
    // A host text QUrl cannot turn into a host gives empty endpoints, as an empty host does.
    if (endpoints.answer.host().isEmpty())
        return {};
    return endpoints;
}

UpdateEndpoints UpdateEndpoints::builtIn()
{
    return forHost(QStringLiteral(MERKOS_UPDATE_HOST));
}

int runningBuild()
{
    return MERKOS_BUILD_NUMBER;
}
