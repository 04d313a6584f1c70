#pragma once

#include <QByteArray>
#include <QUrl>

// The answer of the update server, "updateinfo.dat": an INI text with [Update] Build (the build
// number of the newest version) and [Info] ID2.3 (the number of the newest news item).
//
// The answer is untrusted input: at most Limits::maxAnswerBytes are read (a longer answer is
// refused as a whole), section and key names compare without regard to case, the first of
// duplicate keys counts. A Build that is missing, not a plain positive decimal number or
// beyond Limits::maxBuild counts as "no build offered", so a garbled answer never offers an
// update. Every byte sequence parses.
struct UpdateInfo
{
    struct Limits
    {
        qint64 maxAnswerBytes = 64 * 1024;
        int maxBuild = 65535; // a build number is the low 16 bits of the version
    };

    int build = 0; // 0: no build offered
    int newsId = 0; // ID2.3; 0 when absent or garbled

    static UpdateInfo parse(const QByteArray &answer);
    static UpdateInfo parse(const QByteArray &answer, const Limits &limits);
};

// What one check found out.
enum class FetchResult { Answer, Failed };

// What the program does after a check. Silent checks (at start-up) report nothing but an
// offered update; a check the user asked for reports every outcome.
enum class UpdateDecision { Nothing, AskToUpdate, ReportNoNewer, ReportError };

UpdateDecision decideUpdate(bool silent, FetchResult fetched, const UpdateInfo &info, int runningBuild);
// The news page is opened once for each news item newer than the last one shown.
bool newsIsNew(const UpdateInfo &info, int lastShownNews);

// The addresses the update check uses, all on one host of the project. An empty host means
// that this build has no update server: the silent check then does nothing and a manual one
// says where updates come from.
struct UpdateEndpoints
{
    QUrl answer; // liveupdate/updateinfo.dat
    QUrl news; // div/aktuelleinfo.htm
    QUrl changelog; // div/changelog.htm
    QUrl download; // div/download.htm: where a new version is offered for download

    bool configured() const { return answer.isValid() && !answer.isEmpty(); }
    // https://host/... for a non-empty host; nothing otherwise.
    static UpdateEndpoints forHost(const QString &host);
    // The update host this program was built with (the build option MERKOS_UPDATE_HOST).
    static UpdateEndpoints builtIn();
};

// The build number of this program: the CMake variable MERKOS_BUILD_NUMBER, also the last part
// of its version.
int runningBuild();
