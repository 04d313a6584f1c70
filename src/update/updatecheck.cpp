/*
 * Runs one update check at a time on top of UpdateFetch. CheckForUpdate records the program state
 * and the silence and starts the fetch. The fetch's finished signal leads to fetched, which opens
 * new news, decides the outcome and shows a message box or the question. m_state and m_silent
 * carry over between those two steps. Every window opened here is deleted on close and framed by
 * dialogOpened and dialogClosed.
 */
#include "update/updatecheck.h"

#include "update/tupdatefrage.h"

#include <QDesktopServices>
#include <QMessageBox>

UpdateCheck::UpdateCheck(QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_dialogParent(dialogParent)
    , m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    connect(&m_fetch, &UpdateFetch::finished, this, &UpdateCheck::fetched);
}

UpdateCheck::~UpdateCheck() = default;

QString UpdateCheck::noNewerText()
{
    return QStringLiteral("Keine neuere Version vorhanden.");
}

QString UpdateCheck::noServerText()
{
    return QStringLiteral("Diese Ausgabe von Merkflitzer sucht nicht selbst nach Updates.\n\n"
                          "Neue Versionen erhalten Sie über die Paketverwaltung Ihres Systems oder dort, "
                          "wo Sie Merkflitzer bezogen haben.");
}

void UpdateCheck::CheckForUpdate(bool silent, const UpdateCheckState &state)
{
    // A silent check in USB mode returns without emitting decided.
    if (silent && state.usbMode)
        return;
    // m_question is a QPointer and becomes null again once the question is closed and deleted.
    if (m_question) {
        // A newer version is being offered right now.
        m_question->raise();
        m_question->activateWindow();
        return;
    }
    if (m_fetch.running()) {
        // A joined call keeps the first call's state, but the outcome is reported if either call
        // was not silent: a silent start-up check joined by a user's check reports its result.
        m_silent = m_silent && silent;
        return;
    }
    m_state = state;
    m_silent = silent;
    if (!m_endpoints.configured()) {
        if (!silent)
            showMessage(false, noServerText());
        Q_EMIT decided(silent ? UpdateDecision::Nothing : UpdateDecision::ReportNoNewer);
        return;
    }
    m_fetch.start(m_endpoints.answer);
}

void UpdateCheck::fetched(FetchResult result, const QByteArray &answer)
{
    const UpdateInfo info = UpdateInfo::parse(answer);
    // News is judged only on a real answer. The shown item is stored in m_state at once, and
    // newsShown lets the caller keep it.
    if (result == FetchResult::Answer && newsIsNew(info, m_state.onlineInfo)) {
        m_state.onlineInfo = info.newsId;
        Q_EMIT newsShown(info.newsId);
        m_openUrl(m_endpoints.news);
    }
    // decideUpdate gets the joined silence, the fetch result and the parsed answer, which is
    // parsed even after a failure.
    const UpdateDecision decision = decideUpdate(m_silent, result, info, m_runningBuild);
    switch (decision) {
    case UpdateDecision::Nothing:
        break;
    case UpdateDecision::ReportError:
        showMessage(true, m_state.errorText);
        break;
    case UpdateDecision::ReportNoNewer:
        showMessage(false, noNewerText());
        break;
    case UpdateDecision::AskToUpdate:
        ask();
        break;
    }
    Q_EMIT decided(decision);
}

void UpdateCheck::showMessage(bool error, const QString &text)
{
    auto *box = new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Information,
        QStringLiteral("Update"), text, QMessageBox::Ok, m_dialogParent);
    box->setObjectName(QStringLiteral("UpdateMeldung"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    Q_EMIT dialogOpened();
    connect(box, &QDialog::finished, this, &UpdateCheck::dialogClosed);
    box->open();
}

void UpdateCheck::ask()
{
    auto *question = new TUpdateFrage(m_state.packaged, m_state.autoUpdate, m_dialogParent);
    question->setAttribute(Qt::WA_DeleteOnClose);
    m_question = question;
    connect(question, &TUpdateFrage::whatsNewRequested, this, [this] { m_openUrl(m_endpoints.changelog); });
    // The box's starting value is captured so that autoUpdateChosen fires only when the user
    // changed it.
    const bool wasOn = m_state.autoUpdate;
    connect(question, &QDialog::finished, this, [this, question, wasOn](int result) {
        if (result == QDialog::Accepted)
            m_openUrl(m_endpoints.download);
        // Takes effect at the next start, as the settings dialog's box does.
        if (question->automatischesUpdate() != wasOn)
            Q_EMIT autoUpdateChosen(question->automatischesUpdate());
        Q_EMIT dialogClosed();
    });
    Q_EMIT dialogOpened();
    question->open();
}
