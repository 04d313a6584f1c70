#pragma once

#include "update/updateinfo.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the answer file of the update server without blocking: one GET over HTTPS through
// the system's proxy settings, ended after Limits::timeoutMs and refused beyond the answer's
// size limit. Plain HTTP is accepted only for a loopback host (a local test server). Nothing
// is ever written to disk, downloaded beyond the answer, or run.
class UpdateFetch final : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int timeoutMs = 10000;
        qint64 maxBytes = 64 * 1024; // as UpdateInfo::Limits::maxAnswerBytes
    };

    explicit UpdateFetch(QObject *parent = nullptr);
    ~UpdateFetch() override;

    void setLimits(const Limits &limits) { m_limits = limits; }
    // Starts a fetch; a fetch still running is abandoned first. finished() follows once.
    void start(const QUrl &url);
    bool running() const { return !m_reply.isNull(); }
    // Whether the program may fetch from this address at all.
    static bool allowedUrl(const QUrl &url);

Q_SIGNALS:
    void finished(FetchResult result, const QByteArray &answer);

private:
    void readAvailable();
    void replyFinished();
    void fail();

    Limits m_limits;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_answer;
    QTimer m_deadline;
    bool m_failed = false;
};
