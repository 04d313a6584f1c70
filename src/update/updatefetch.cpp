/*
 * Fetches one small answer over HTTP without blocking, one request at a time. start checks the URL
 * and sends the request, and readAvailable gathers bytes up to maxBytes. A deadline timer, the
 * size limit or a network error ends the reply, through fail for the first two. replyFinished then
 * emits finished once for that reply, carrying the bytes only when nothing failed. A refused URL
 * also ends in finished, queued so it arrives after start returns.
 */
#include "update/updatefetch.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

UpdateFetch::UpdateFetch(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // This switch is application-wide in Qt, so it affects every network access of the program.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &UpdateFetch::fail);
}

UpdateFetch::~UpdateFetch()
{
    // Disconnected first, so the abort's finished signal never reaches this object while it is
    // being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool UpdateFetch::allowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress address(url.host());
    return url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

void UpdateFetch::start(const QUrl &url)
{
    if (m_reply) {
        // The old reply is disconnected before the abort, so it emits no finished signal into the
        // new request.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_answer.clear();
    m_failed = false;
    if (!allowedUrl(url)) {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(FetchResult::Failed, {}); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // The headers the update server has always been asked with.
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
        QByteArrayLiteral("Mozilla/3.0 (compatible; Merkflitzer " MERKOS_VERSION " UpdateCheck)"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Never from https to http on the way.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Two limits with the same value: the transfer timeout covers a stalled transfer, and
    // m_deadline covers the whole fetch.
    request.setTransferTimeout(m_limits.timeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateFetch::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateFetch::replyFinished);
    m_deadline.start(m_limits.timeoutMs);
}

void UpdateFetch::readAvailable()
{
    if (!m_reply || m_failed)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared length above the limit fails before any body is read.
    if (length.isValid() && length.toLongLong() > m_limits.maxBytes) {
        fail();
        return;
    }
    // Reading at most maxBytes + 1 minus what is held lets one byte past the limit reveal the
    // overflow. With maxBytes 100 and 60 bytes held, up to 41 are read, and 101 in total fails.
    m_answer += m_reply->read(m_limits.maxBytes + 1 - m_answer.size());
    if (m_answer.size() > m_limits.maxBytes)
        fail();
}

void UpdateFetch::fail()
{
    // Repeated calls do nothing, so the timer, the size checks and an aborted reply cannot fail
    // twice.
    if (!m_reply || m_failed)
        return;
    m_failed = true;
    m_reply->abort(); // finished() follows and reports the failure
}

void UpdateFetch::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Picks up bytes still buffered before the result is judged.
    readAvailable();
    m_deadline.stop();
    const bool ok = !m_failed && reply->error() == QNetworkReply::NoError;
    // m_reply is cleared before finished is emitted, so a slot may call start again. The reply is
    // deleted later because its own signal is still being handled.
    m_reply = nullptr;
    reply->deleteLater();
    const QByteArray answer = ok ? std::exchange(m_answer, {}) : QByteArray();
    m_answer.clear();
    Q_EMIT finished(ok ? FetchResult::Answer : FetchResult::Failed, answer);
}
