#pragma once

#include "net/networknote.h"
#include "net/notesender.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class IniImage;
class QWidget;

// The send command of a note window, from the question whom to send to until the message that
// tells how it went: the send dialog with the address book, the offer to save a new address,
// and the transport. Only the address book is stored (into the image, flushed at once); the
// note is never changed. Nothing here blocks the program: the dialogs run their own event
// loops and the transport runs in the background, bounded by its time-out.
class NoteSending final : public QObject
{
    Q_OBJECT

public:
    // image: merki.ini with the address book; flush writes it to disk.
    NoteSending(IniImage &image, std::function<void()> flush, QWidget *dialogParent = nullptr,
        QObject *parent = nullptr);
    ~NoteSending() override;

    // Runs the command for the note. bodyReadable false: the note's file could not be read,
    // which is reported as a failed send once the recipient is chosen. port: the setting
    // Netzwerkport; an unusable one fails as a connection would. finished() follows once.
    void start(const NetworkNote &note, bool bodyReadable, const QString &port);

    NoteSender &sender() { return m_sender; }

    // The texts the user sees.
    static QString notFoundText(const QString &address);
    static QString lookupErrorText(const QString &address);
    static QString connectionErrorText(const QString &entered);
    static QString sentText();

Q_SIGNALS:
    void helpWanted(int topic);
    void finished(NoteSender::Outcome outcome, bool cancelled);

private:
    QString askWhom();
    void editBook(class TNotizSenden &dialog);
    void offerToSave(QVector<struct Recipient> book, const QString &address);
    QString askForName();
    void sent(NoteSender::Outcome outcome);
    void end(NoteSender::Outcome outcome, bool cancelled);
    void notify(int icon, const QString &caption, const QString &text);

    IniImage &m_image;
    std::function<void()> m_flush;
    QPointer<QWidget> m_dialogParent;
    NoteSender m_sender;
    QString m_entered;
    QString m_address;
};
