/*
 * Tests the update check end to end: how the answer file is parsed, which URLs the fetcher
 * accepts, what a silent or manual check decides for each server outcome, what the question
 * dialog's buttons do, how news pages are opened, and what a build without an update host does.
 * Each check-based test starts an AnswerServer on loopback and points only UpdateCheck's answer
 * endpoint at it through endpointsFor. It then sets the running build and a URL opener that only
 * records URLs, calls CheckForUpdate and waits on a signal. Dialogs are found among the visible
 * top-level widgets by object name. After every test function, cleanup rejects each visible dialog
 * so that none is left open for the next one.
 */
#include "update/updatecheck.h"
#include "update/tupdatefrage.h"
#include "update/updatefetch.h"
#include "update/updateinfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// Lets UpdateDecision sit in a QTest data column and be read back from QSignalSpy arguments
// through QVariant.
Q_DECLARE_METATYPE(UpdateDecision)

namespace {

// Measured against this build, the answers in the data below are newer (1200), equal (1137) or
// older (1000).
constexpr int RunningBuild = 1137;

// A web server on loopback that gives every request the same answer, or none at all.
class AnswerServer final : public QObject
{
public:
    // Answer replies 200 with the body and Status404 replies 404 with the same body. Silent reads
    // the request but never replies, so the check has to give up by itself. Offline closes the
    // listener, so connecting is refused.
    enum class Mode { Answer, Status404, Silent, Offline };

    AnswerServer(Mode mode, QByteArray body)
        : m_mode(mode)
        , m_body(std::move(body))
    {
        // With no port given, the system picks a free one. It is read before an Offline close, so
        // url() still names a port where nobody listens.
        m_server.listen(QHostAddress::LocalHost);
        m_port = m_server.serverPort();
        if (mode == Mode::Offline)
            m_server.close(); // nobody listens: the connection is refused
        connect(&m_server, &QTcpServer::newConnection, this, &AnswerServer::serve);
    }

    QUrl url() const
    {
        // Plain http is used here, which the allowedUrls data accepts only for loopback hosts.
        return QUrl(QStringLiteral("http://127.0.0.1:%1/liveupdate/updateinfo.dat").arg(m_port));
    }
    int requests() const { return m_requests; }

private:
    void serve()
    {
        // One newConnection signal can stand for several queued connections, so all of them are
        // taken.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Request bytes build up until the blank line that ends the headers has arrived; any
            // request body is ignored. Content-Length matches the body, and Connection: close plus
            // disconnectFromHost end the exchange once the reply is written.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                if (!m_request.contains("\r\n\r\n") || m_mode == Mode::Silent)
                    return;
                // Only answered requests are counted, so a Silent server stays at zero.
                ++m_requests;
                const QByteArray status = m_mode == Mode::Status404 ? "404 Not Found" : "200 OK";
                socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                    + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    Mode m_mode;
    QByteArray m_body;
    quint16 m_port = 0;
    QByteArray m_request;
    int m_requests = 0;
};

UpdateEndpoints endpointsFor(const QUrl &answer)
{
    UpdateEndpoints endpoints = UpdateEndpoints::forHost(QStringLiteral("updates.example"));
    endpoints.answer = answer;
    return endpoints;
}

// Hidden widgets are skipped, so a dialog that is closed but not yet deleted is not counted.
QList<QWidget *> visibleWindows(const QString &objectName)
{
    QList<QWidget *> found;
    const QList<QWidget *> all = QApplication::topLevelWidgets();
    for (QWidget *w : all) {
        if (w->isVisible() && w->objectName() == objectName)
            found << w;
    }
    return found;
}

// processEvents lets the close handling run before the next test looks for windows.
void closeAllWindows()
{
    const QList<QWidget *> all = QApplication::topLevelWidgets();
    for (QWidget *w : all) {
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
    }
    QCoreApplication::processEvents();
}

} // namespace

// The update check: the answer file, the decision for every outcome of a silent and a manual
// check against a server on loopback, the question and what its buttons store and open.
class UpdateCheckTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { closeAllWindows(); }
    void parse_data();
    void parse();
    void allowedUrls_data();
    void allowedUrls();
    void decisions_data();
    void decisions();
    void questionAnswers_data();
    void questionAnswers();
    void newsOpensOncePerItem();
    void withoutUpdateHost();
};

void UpdateCheckTest::parse_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("newsId");
    // The rows show that section and key names ignore case and that values are trimmed. Values
    // that fail to parse, are negative, exceed 16 bits (70000 > 65535) or sit in another section
    // give 0. The first of two duplicate keys wins, and an answer over the size limit gives 0 for
    // both fields.
    QTest::newRow("both") << QByteArray("[Info]\r\nID2.3=3\r\n[Update]\r\nBuild=1200\r\n") << 1200 << 3;
    QTest::newRow("case and blanks") << QByteArray("[update]\nbuild = 1200 \n[INFO]\nid2.3=7\n") << 1200 << 7;
    QTest::newRow("missing") << QByteArray("[Update]\nZeigeSpendenAufruf=1\n") << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << 0;
    QTest::newRow("not a number") << QByteArray("[Update]\nBuild=12x0\n") << 0 << 0;
    QTest::newRow("negative") << QByteArray("[Update]\nBuild=-5\n") << 0 << 0;
    QTest::newRow("too large") << QByteArray("[Update]\nBuild=99999999999\n") << 0 << 0;
    QTest::newRow("beyond 16 bits") << QByteArray("[Update]\nBuild=70000\n") << 0 << 0;
    QTest::newRow("other section") << QByteArray("[Info]\nBuild=1200\n") << 0 << 0;
    QTest::newRow("first of duplicates") << QByteArray("[Update]\nBuild=1200\nBuild=1300\n") << 1200 << 0;
    QTest::newRow("binary") << QByteArray("\x00\xff[Update\x00]\nBuild=\xff\n", 17) << 0 << 0;
    QTest::newRow("html error page") << QByteArray("<html><body>Not found</body></html>") << 0 << 0;
    QTest::newRow("over the size limit")
        << QByteArray("[Update]\nBuild=1200\n" + QByteArray(64 * 1024, ';')) << 0 << 0;
}

void UpdateCheckTest::parse()
{
    QFETCH(QByteArray, answer);
    const UpdateInfo info = UpdateInfo::parse(answer);
    QTEST(info.build, "build");
    QTEST(info.newsId, "newsId");
}

void UpdateCheckTest::allowedUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://updates.example/liveupdate/updateinfo.dat" << true;
    QTest::newRow("http elsewhere") << "http://updates.example/liveupdate/updateinfo.dat" << false;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/x" << true;
    QTest::newRow("http localhost") << "http://localhost/x" << true;
    QTest::newRow("http ipv6 loopback") << "http://[::1]/x" << true;
    QTest::newRow("ftp") << "ftp://updates.example/x" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("no host") << "https:///x" << false;
}

void UpdateCheckTest::allowedUrls()
{
    QFETCH(QString, url);
    // By the rows: https is accepted for any host, http only for loopback names, and other schemes
    // or an empty host are refused. The check of the default endpoint below runs again for every
    // row.
    QTEST(UpdateFetch::allowedUrl(QUrl(url)), "allowed");
    // A build's own endpoints are always HTTPS.
    QCOMPARE(
        UpdateEndpoints::forHost(QStringLiteral("updates.example")).answer.scheme(), QStringLiteral("https"));
}

void UpdateCheckTest::decisions_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<UpdateDecision>("decision");
    struct Case
    {
        const char *name;
        AnswerServer::Mode mode;
        QByteArray body;
        UpdateDecision manual;
    };
    // Each case gives only the manual decision; the silent one is derived from it in the loop.
    const Case cases[] = {
        { "newer", AnswerServer::Mode::Answer, "[Update]\r\nBuild=1200\r\n", UpdateDecision::AskToUpdate },
        { "same", AnswerServer::Mode::Answer, "[Update]\r\nBuild=1137\r\n", UpdateDecision::ReportNoNewer },
        { "older", AnswerServer::Mode::Answer, "[Update]\r\nBuild=1000\r\n", UpdateDecision::ReportNoNewer },
        { "missing", AnswerServer::Mode::Answer, "[Info]\r\nID2.3=0\r\n", UpdateDecision::ReportNoNewer },
        { "garbled", AnswerServer::Mode::Answer, "[Update]\r\nBuild=zwölfhundert\r\n",
            UpdateDecision::ReportNoNewer },
        { "too long", AnswerServer::Mode::Answer, "[Update]\r\nBuild=1200\r\n" + QByteArray(70000, ' '),
            UpdateDecision::ReportError },
        { "http error", AnswerServer::Mode::Status404, "[Update]\r\nBuild=1200\r\n",
            UpdateDecision::ReportError },
        { "offline", AnswerServer::Mode::Offline, {}, UpdateDecision::ReportError },
        { "no answer in time", AnswerServer::Mode::Silent, {}, UpdateDecision::ReportError },
    };
    // A silent check asks only when there is something newer, and every other outcome, errors
    // included, gives Nothing. For example, "silent, offline" expects Nothing while "manual,
    // offline" expects ReportError.
    for (const Case &c : cases) {
        const UpdateDecision silent
            = c.manual == UpdateDecision::AskToUpdate ? UpdateDecision::AskToUpdate : UpdateDecision::Nothing;
        QTest::addRow("silent, %s", c.name) << true << int(c.mode) << c.body << silent;
        QTest::addRow("manual, %s", c.name) << false << int(c.mode) << c.body << c.manual;
    }
}

void UpdateCheckTest::decisions()
{
    QFETCH(bool, silent);
    QFETCH(int, mode);
    QFETCH(QByteArray, body);
    QFETCH(UpdateDecision, decision);
    // The mode travels through the data column as an int and is cast back to the enum here.
    AnswerServer server(AnswerServer::Mode(mode), body);
    UpdateCheck check(nullptr);
    check.setEndpoints(endpointsFor(server.url()));
    check.setRunningBuild(RunningBuild);
    // The second limit is 64 × 1024 = 65536 bytes, which the 70000 extra bytes of the "too long"
    // body exceed, so that case ends as ReportError. For the Silent case to decide inside the 5000
    // ms wait, the first limit has to end the fetch sooner.
    check.setFetchLimits({ 500, 64 * 1024 });
    QList<QUrl> opened;
    check.setUrlOpener([&opened](const QUrl &url) { opened << url; });
    QSignalSpy decided(&check, &UpdateCheck::decided);
    UpdateCheckState state;
    state.errorText = QStringLiteral("Fehler beim Update.");
    // CheckForUpdate returns before any decision, so the spy must still be empty right after the
    // call.
    check.CheckForUpdate(silent, state);
    // Nothing blocks: the check answers later, from the event loop.
    QCOMPARE(decided.count(), 0);
    QVERIFY(decided.wait(5000));
    QCOMPARE(decided.at(0).at(0).value<UpdateDecision>(), decision);

    // AskToUpdate shows exactly one TUpdateFrage question. ReportError and ReportNoNewer each show
    // exactly one UpdateMeldung message box. Nothing shows neither.
    const QList<QWidget *> questions = visibleWindows(QStringLiteral("TUpdateFrage"));
    const QList<QWidget *> messages = visibleWindows(QStringLiteral("UpdateMeldung"));
    QCOMPARE(questions.size(), decision == UpdateDecision::AskToUpdate ? 1 : 0);
    QCOMPARE(messages.size(),
        decision == UpdateDecision::ReportError || decision == UpdateDecision::ReportNoNewer ? 1 : 0);
    if (!messages.isEmpty()) {
        auto *box = qobject_cast<QMessageBox *>(messages.constFirst());
        QCOMPARE(box->windowTitle(), QStringLiteral("Update"));
        QCOMPARE(box->text(),
            decision == UpdateDecision::ReportError ? state.errorText
                                                    : QStringLiteral("Keine neuere Version vorhanden."));
    }
    // No decision opens a URL by itself; pages are opened only by buttons or news.
    QVERIFY(opened.isEmpty());
}

void UpdateCheckTest::questionAnswers_data()
{
    QTest::addColumn<bool>("packaged");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("tickAutoUpdate");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QVariantList>("autoUpdateChosen");
    const QString download = QStringLiteral("https://updates.example/div/download.htm");
    const QString changelog = QStringLiteral("https://updates.example/div/changelog.htm");
    // autoUpdateChosen is expected only when Nein is pressed with the box unticked, and then it
    // carries false. Ja opens the download page. "Was ist neu?" opens the changelog and leaves the
    // question open. When packaged, the Ja button is hidden.
    QTest::newRow("nein, box unticked")
        << false << "btNein" << false << QStringList() << QVariantList { false };
    QTest::newRow("nein, box kept") << false << "btNein" << true << QStringList() << QVariantList();
    QTest::newRow("Ja opens the download page")
        << false << "btJa" << true << QStringList { download } << QVariantList();
    QTest::newRow("Was ist neu? keeps the dialog")
        << false << "btWasIstNeu" << true << QStringList { changelog } << QVariantList();
    QTest::newRow("package: close") << true << "btNein" << true << QStringList() << QVariantList();
}

void UpdateCheckTest::questionAnswers()
{
    QFETCH(bool, packaged);
    QFETCH(QString, button);
    QFETCH(bool, tickAutoUpdate);
    QFETCH(QStringList, opened);
    QFETCH(QVariantList, autoUpdateChosen);
    AnswerServer server(AnswerServer::Mode::Answer, "[Update]\r\nBuild=1200\r\n");
    UpdateCheck check(nullptr);
    check.setEndpoints(endpointsFor(server.url()));
    check.setRunningBuild(RunningBuild);
    QStringList urls;
    check.setUrlOpener([&urls](const QUrl &url) { urls << url.toString(); });
    QSignalSpy chosen(&check, &UpdateCheck::autoUpdateChosen);
    QSignalSpy opens(&check, &UpdateCheck::dialogOpened);
    QSignalSpy closes(&check, &UpdateCheck::dialogClosed);
    UpdateCheckState state;
    state.packaged = packaged;
    check.CheckForUpdate(false, state);
    // The question appears only after the fetch completes, so QTRY_COMPARE polls while running the
    // event loop.
    QTRY_COMPARE(visibleWindows(QStringLiteral("TUpdateFrage")).size(), 1);
    // Closing the question deletes it.
    const QPointer<TUpdateFrage> question
        = qobject_cast<TUpdateFrage *>(visibleWindows(QStringLiteral("TUpdateFrage")).constFirst());
    // The QPointer becomes null once the dialog is deleted, so the visibility check below never
    // touches a freed widget.
    QVERIFY(question);
    QCOMPARE(question->windowTitle(), QStringLiteral("Merkflitzer - Update"));
    QCOMPARE(
        question->LbInfotext->text(), packaged ? TUpdateFrage::packagedText() : TUpdateFrage::questionText());
    QCOMPARE(question->btJa->isVisibleTo(question), !packaged);
    // The automatic-update box starts ticked, and each row either keeps or clears it before
    // clicking.
    QVERIFY(question->CbAutomatischesUpdate->isChecked());
    question->CbAutomatischesUpdate->setChecked(tickAutoUpdate);
    QTest::mouseClick(question->findChild<QPushButton *>(button), Qt::LeftButton);
    // Lets deferred deletion and queued signals from the click finish before the results are
    // compared.
    QCoreApplication::processEvents();

    QCOMPARE(urls, opened);
    const bool staysOpen = button == QLatin1String("btWasIstNeu");
    QCOMPARE(question && question->isVisible(), staysOpen);
    QCOMPARE(opens.count(), 1);
    // dialogClosed fires only when the question goes away, which the changelog button does not
    // cause.
    QCOMPARE(closes.count(), staysOpen ? 0 : 1);
    QVariantList got;
    for (const QList<QVariant> &call : chosen)
        got << call.at(0);
    QCOMPARE(got, autoUpdateChosen);
}

void UpdateCheckTest::newsOpensOncePerItem()
{
    AnswerServer server(AnswerServer::Mode::Answer, "[Info]\r\nID2.3=3\r\n[Update]\r\nBuild=1137\r\n");
    UpdateCheck check(nullptr);
    check.setEndpoints(endpointsFor(server.url()));
    check.setRunningBuild(RunningBuild);
    QStringList urls;
    check.setUrlOpener([&urls](const QUrl &url) { urls << url.toString(); });
    QSignalSpy news(&check, &UpdateCheck::newsShown);
    QSignalSpy decided(&check, &UpdateCheck::decided);
    UpdateCheckState state;
    // The stored item is 2 and the answer carries 3, so the news page opens once and newsShown
    // reports 3. The answered build equals the running one, so no question is asked.
    state.onlineInfo = 2;
    check.CheckForUpdate(true, state);
    QVERIFY(decided.wait(5000));
    QCOMPARE(urls, QStringList { QStringLiteral("https://updates.example/div/aktuelleinfo.htm") });
    QCOMPARE(news.count(), 1);
    QCOMPARE(news.at(0).at(0).toInt(), 3);

    // The caller has stored 3: neither a later start nor another check opens it again.
    state.onlineInfo = 3;
    // With 3 stored and 3 answered, neither another URL nor another newsShown is expected.
    check.CheckForUpdate(true, state);
    QVERIFY(decided.wait(5000));
    QCOMPARE(urls.size(), 1);
    QCOMPARE(news.count(), 1);
}

void UpdateCheckTest::withoutUpdateHost()
{
    UpdateCheck check(nullptr);
    // forHost with an empty host gives endpoints that the check treats as having no server.
    check.setEndpoints(UpdateEndpoints::forHost(QString()));
    QSignalSpy decided(&check, &UpdateCheck::decided);
    // Without a host, a silent check shows nothing and a manual one shows the noServerText box.
    // Both emit decided without waiting, since the count is already 2 with no event loop run.
    check.CheckForUpdate(true, {});
    QVERIFY(visibleWindows(QStringLiteral("UpdateMeldung")).isEmpty());
    check.CheckForUpdate(false, {});
    const QList<QWidget *> messages = visibleWindows(QStringLiteral("UpdateMeldung"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(qobject_cast<QMessageBox *>(messages.constFirst())->text(), UpdateCheck::noServerText());
    QCOMPARE(decided.count(), 2);
}

// QTEST_MAIN creates the application object the widget tests need, then runs every private slot in
// declaration order, with cleanup after each one.
QTEST_MAIN(UpdateCheckTest)
#include "updatechecktest.moc"
