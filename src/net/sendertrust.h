#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Whom this computer takes network notes from. Trust is given, never assumed: an address is
// trusted when the user accepted it before or when the recipient address book names it (by
// address, or by a computer name that resolved to it); the computer's own addresses, loopback
// included, are no exception. Refused addresses are never read, whatever else says.
class SenderTrust final
{
public:
    // The setting NetzwerknotizenEmpfangen.
    enum class Mode { On = 0, KnownOnly = 1, Off = 2 };
    enum class Verdict {
        Trusted, // arrives as any note
        Unknown, // arrives with the question whether to accept the address, its alarm off
        Refused, // not read at all
    };
    // Why a connection was turned away.
    enum class Reason { Refused, Unknown, Off };

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void setAccepted(const QStringList &addresses);
    void setRefused(const QStringList &addresses);
    // The addresses of the recipient address book as typed: IP addresses count at once, other
    // entries once resolvedName() has said what they stand for.
    void setAddressBook(const QStringList &entries);
    // The computer names of the address book that still wait for a lookup.
    QStringList unresolvedNames() const;
    void resolvedName(const QString &name, const QList<QHostAddress> &addresses);

    Verdict verdict(const QHostAddress &peer) const;
    // Why verdict() refused the peer (only meaningful when it did).
    Reason refusalReason(const QHostAddress &peer) const;
    bool isKnown(const QHostAddress &peer) const;

    // One spelling per address: IPv4 in dotted form, also when it came as an IPv4-mapped IPv6.
    static QString canonical(const QHostAddress &address);
    static QString canonical(const QString &address);

private:
    Mode m_mode = Mode::On;
    QSet<QString> m_accepted;
    QSet<QString> m_refused;
    QSet<QString> m_bookAddresses;
    QHash<QString, QSet<QString>> m_bookNames; // lower-case name → its addresses once resolved
};
