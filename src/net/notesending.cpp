/*
 * Drives one send from the user's side. A dialog asks for the recipient and can edit the address
 * book; the entry is then turned into an address that may be saved under a name, the port setting
 * is parsed, and NoteSender carries the note. Every outcome, including refusals found before any
 * network step, goes through sent(), which shows a non-modal message and then emits finished();
 * only a cancelled dialog skips the message. m_entered holds the text as typed and m_address the
 * address chosen from it, and each message uses the one it names. Book changes are written into
 * the image and followed by the flush callback.
 */
#include "net/notesending.h"

#include "net/addressbook.h"
#include "net/notelistener.h"
#include "net/tnetzwerkempfaenger.h"
#include "net/tnotizsenden.h"
#include "store/inimage.h"

#include <QInputDialog>
#include <QMessageBox>

namespace {

// The name prefilled in askForName(); leaving it unchanged counts as no name.
const QString kDefaultName = QStringLiteral("Empfänger-Name");

QStringList namesOf(const QVector<Recipient> &book)
{
    QStringList names;
    for (const Recipient &entry : book)
        names.append(entry.name);
    return names;
}

} // namespace

NoteSending::NoteSending(IniImage &image, std::function<void()> flush, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_image(image)
    , m_flush(std::move(flush))
    , m_dialogParent(dialogParent)
{
    connect(&m_sender, &NoteSender::finished, this, &NoteSending::sent);
    // Only a message: the send goes on, and its outcome brings a second message.
    connect(&m_sender, &NoteSender::lookupFailed, this, [this] {
        notify(
            QMessageBox::Critical, QStringLiteral("Fehler beim Notiz-Versand"), lookupErrorText(m_address));
    });
}

NoteSending::~NoteSending() = default;

QString NoteSending::notFoundText(const QString &address)
{
    return QStringLiteral("Fehler: die Adresse \"") + address
        + QStringLiteral("\" wurde nicht im Netzwerk gefunden.");
}

QString NoteSending::lookupErrorText(const QString &address)
{
    return QStringLiteral("Beim Versuch, die Empfänger-Netzwerkadresse \"") + address
        + QStringLiteral("\" zu ermitteln, ist ein Fehler aufgetreten.");
}

QString NoteSending::connectionErrorText(const QString &entered)
{
    return QStringLiteral("Fehler bei der Verbindung zu ") + entered;
}

QString NoteSending::sentText()
{
    return QStringLiteral("Die Nachricht wurde erfolgreich verschickt.");
}

void NoteSending::start(const NetworkNote &note, bool bodyReadable, const QString &port)
{
    m_entered = askWhom();
    // A null text means the dialog was cancelled; this ends without a message, with cancelled set.
    if (m_entered.isNull()) {
        end(NoteSender::Outcome::ConnectionFailed, true);
        return;
    }
    // The book may have been edited from the dialog.
    const QVector<Recipient> book = readRecipients(m_image);
    const RecipientChoice choice = chooseRecipient(book, m_entered);
    m_address = choice.address;
    // The save offer comes before the port is checked, so an address can be saved even when the
    // send then fails.
    if (choice.offerToSave)
        offerToSave(book, m_address);

    const std::optional<quint16> portNumber = portFromSetting(port);
    // An unreadable body or a port outside 1 … 65535 is reported as a connection failure, naming
    // the entered text.
    if (!bodyReadable || !portNumber) {
        sent(NoteSender::Outcome::ConnectionFailed);
        return;
    }
    // A busy sender refuses without emitting finished(), so the failure is reported here.
    if (!m_sender.send(m_address, *portNumber, note))
        sent(NoteSender::Outcome::ConnectionFailed);
}

QString NoteSending::askWhom()
{
    const QVector<Recipient> book = readRecipients(m_image);
    TNotizSenden dialog(namesOf(book), !book.isEmpty(), m_dialogParent);
    // The lambda holds the dialog by reference; the connection ends with the dialog when askWhom()
    // returns.
    connect(&dialog, &TNotizSenden::editBookWanted, this, [this, &dialog] { editBook(dialog); });
    connect(&dialog, &TNotizSenden::helpWanted, this, &NoteSending::helpWanted);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Not null, also when nothing was typed: the empty address is refused later, with its message.
    return dialog.enteredText().isNull() ? QStringLiteral("") : dialog.enteredText();
}

void NoteSending::editBook(TNotizSenden &dialog)
{
    // The table editor is parented to the open dialog; on cancel nothing is written.
    TNetzwerkEmpfaenger book(readRecipientTable(m_image), &dialog);
    if (book.exec() != QDialog::Accepted)
        return;
    writeRecipientTable(m_image, book.rows());
    m_flush();
    // The open dialog's list is refreshed from the written image, so a new name can be chosen
    // without reopening it.
    dialog.setNames(namesOf(readRecipients(m_image)));
}

void NoteSending::offerToSave(QVector<Recipient> book, const QString &address)
{
    QMessageBox question(QMessageBox::Question, QStringLiteral("Adresse speichern?"),
        QStringLiteral(
            "Soll die Adresse unter einem leicht zu merkenden Namen dauerhaft gespeichert werden?"),
        QMessageBox::Yes | QMessageBox::No, m_dialogParent);
    question.setTextFormat(Qt::PlainText);
    question.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (question.exec() != QMessageBox::Yes)
        return;
    const QString name = askForName();
    // A cancelled name dialog gives a null string and an empty typed name gives an empty one;
    // neither saves anything.
    if (name.isEmpty())
        return;
    // The book is a copy, so the whole list with the new entry is written back while the caller's
    // list stays unchanged.
    book.append({ name, address });
    writeRecipients(m_image, book);
    m_flush();
}

QString NoteSending::askForName()
{
    for (;;) {
        QInputDialog input(m_dialogParent);
        input.setWindowFlag(Qt::WindowStaysOnTopHint);
        input.setWindowTitle(QStringLiteral("Empfängername"));
        input.setLabelText(QStringLiteral("Bitte geben Sie einen leicht zu merkenden Empfängernamen ein."));
        input.setTextValue(kDefaultName);
        input.setOkButtonText(QStringLiteral("OK"));
        input.setCancelButtonText(QStringLiteral("Abbrechen"));
        if (input.exec() != QDialog::Accepted)
            return {};
        // Any other text, even an empty one, is returned; only the unchanged default warns and
        // asks again.
        if (input.textValue() != kDefaultName)
            return input.textValue();
        QMessageBox warning(QMessageBox::Warning, QStringLiteral("Notiz senden"),
            QStringLiteral("Bitte geben Sie einen Empfängernamen ein!"), QMessageBox::Ok, m_dialogParent);
        warning.setWindowFlag(Qt::WindowStaysOnTopHint);
        warning.exec();
    }
}

void NoteSending::sent(NoteSender::Outcome outcome)
{
    switch (outcome) {
    case NoteSender::Outcome::Sent:
        notify(QMessageBox::Information, QStringLiteral("Information"), sentText());
        break;
    case NoteSender::Outcome::NotFound:
        notify(QMessageBox::Critical, QStringLiteral("Fehler beim Notiz-Versand"), notFoundText(m_address));
        break;
    case NoteSender::Outcome::ConnectionFailed:
        notify(QMessageBox::Critical, QStringLiteral("Fehler"), connectionErrorText(m_entered));
        break;
    }
    // Every path except a cancelled dialog reaches finished() through here, with cancelled false.
    end(outcome, false);
}

void NoteSending::end(NoteSender::Outcome outcome, bool cancelled)
{
    Q_EMIT finished(outcome, cancelled);
}

void NoteSending::notify(int icon, const QString &caption, const QString &text)
{
    // Shown without waiting for it: the program goes on while the user reads.
    auto *box = new QMessageBox(QMessageBox::Icon(icon), caption, text, QMessageBox::Ok, m_dialogParent);
    box->setObjectName(QStringLiteral("NoteSendingMessage"));
    // Plain text keeps an address or name containing markup from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // The box deletes itself when closed, so no pointer to it is kept.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}
