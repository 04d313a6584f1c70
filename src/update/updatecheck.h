#pragma once

#include "update/updatefetch.h"
#include "update/updateinfo.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QWidget;
class TUpdateFrage;

// What a check needs to know of the program at the moment it runs.
struct UpdateCheckState
{
    bool usbMode = false;
    bool autoUpdate = true;
    int onlineInfo = 0; // the number of the news item shown last
    bool packaged = false; // installed from a package: updates come through package management
    QString errorText; // the language text UpdateFehler
};

// The update check: asks the update server without blocking, opens the news page once per news
// item, offers a newer version with TUpdateFrage and reports the outcome when the user asked.
// It never downloads or runs a program: "Ja" opens the download page in the browser. The
// caller stores what the check hands back (newsShown, autoUpdateChosen).
class UpdateCheck final : public QObject
{
    Q_OBJECT

public:
    explicit UpdateCheck(QWidget *dialogParent, QObject *parent = nullptr);
    ~UpdateCheck() override;

    void setEndpoints(const UpdateEndpoints &endpoints) { m_endpoints = endpoints; }
    void setRunningBuild(int build) { m_runningBuild = build; }
    void setFetchLimits(const UpdateFetch::Limits &limits) { m_fetch.setLimits(limits); }
    // How a web page is opened; the desktop's browser unless a test says otherwise.
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_openUrl = std::move(opener); }

    // Silent: at start-up, reports nothing but an offered update and does nothing in USB
    // mode. A check while one is running joins it (and reports, if either of them would).
    void CheckForUpdate(bool silent, const UpdateCheckState &state);
    bool running() const { return m_fetch.running(); }

    static QString noNewerText();
    static QString noServerText();

Q_SIGNALS:
    // The news page of this item has been opened; the caller stores it as OnlineInfo.
    void newsShown(int newsId);
    // The user changed the check box of the question; the caller stores it as AutoUpdate.
    void autoUpdateChosen(bool on);
    // The outcome has been shown (or nothing was to be shown, for a silent check).
    void decided(UpdateDecision decision);
    // A window of the check opens or closes (the program's dialog-open flag).
    void dialogOpened();
    void dialogClosed();

private:
    void fetched(FetchResult result, const QByteArray &answer);
    void showMessage(bool error, const QString &text);
    void ask();

    QWidget *m_dialogParent;
    UpdateFetch m_fetch;
    UpdateEndpoints m_endpoints = UpdateEndpoints::builtIn();
    int m_runningBuild = runningBuild();
    std::function<void(const QUrl &)> m_openUrl;
    UpdateCheckState m_state;
    bool m_silent = true;
    QPointer<TUpdateFrage> m_question;
};
