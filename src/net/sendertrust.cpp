/*
 * Decides per peer address whether an incoming note is read, by matching one canonical spelling of
 * the address against three sets: accepted, refused and the address book. Book entries that are IP
 * addresses go straight into a set; other entries are kept as lower-case names whose addresses
 * arrive later through resolvedName(), once a caller has asked unresolvedNames() which lookups are
 * due. verdict() checks mode and refusal before knowledge, so a refusal outranks acceptance and
 * the book.
 */
#include "net/sendertrust.h"

namespace {

// Entries that do not parse as an address come back empty and are dropped, so a host name or blank
// line never lands in the set.
QSet<QString> canonicalSet(const QStringList &addresses)
{
    QSet<QString> set;
    for (const QString &address : addresses) {
        const QString c = SenderTrust::canonical(address);
        if (!c.isEmpty())
            set.insert(c);
    }
    return set;
}

} // namespace

QString SenderTrust::canonical(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    return address.isNull() ? QString() : address.toString();
}

QString SenderTrust::canonical(const QString &address)
{
    const QHostAddress parsed(address.trimmed());
    return parsed.isNull() ? QString() : canonical(parsed);
}

void SenderTrust::setAccepted(const QStringList &addresses)
{
    m_accepted = canonicalSet(addresses);
}

void SenderTrust::setRefused(const QStringList &addresses)
{
    m_refused = canonicalSet(addresses);
}

void SenderTrust::setAddressBook(const QStringList &entries)
{
    QHash<QString, QSet<QString>> names;
    m_bookAddresses.clear();
    for (const QString &entry : entries) {
        const QString address = canonical(entry);
        if (!address.isEmpty()) {
            m_bookAddresses.insert(address);
            continue;
        }
        const QString name = entry.trimmed().toLower();
        if (!name.isEmpty())
            names.insert(name, m_bookNames.value(name));
    }
    m_bookNames = names;
}

QStringList SenderTrust::unresolvedNames() const
{
    QStringList names;
    for (auto it = m_bookNames.cbegin(); it != m_bookNames.cend(); ++it) {
        // A name whose lookup gave no address keeps an empty set and is listed again.
        if (it.value().isEmpty())
            names.append(it.key());
    }
    names.sort();
    return names;
}

void SenderTrust::resolvedName(const QString &name, const QList<QHostAddress> &addresses)
{
    const auto it = m_bookNames.find(name.trimmed().toLower());
    if (it == m_bookNames.end())
        return;
    for (const QHostAddress &address : addresses)
        it->insert(canonical(address));
}

bool SenderTrust::isKnown(const QHostAddress &peer) const
{
    const QString address = canonical(peer);
    if (m_accepted.contains(address) || m_bookAddresses.contains(address))
        return true;
    for (const QSet<QString> &resolved : m_bookNames) {
        if (resolved.contains(address))
            return true;
    }
    return false;
}

SenderTrust::Verdict SenderTrust::verdict(const QHostAddress &peer) const
{
    if (m_mode == Mode::Off || m_refused.contains(canonical(peer)))
        return Verdict::Refused;
    if (isKnown(peer))
        return Verdict::Trusted;
    // In mode KnownOnly a stranger is turned away, and refusalReason() then reports Unknown
    // because neither Off nor the refused list applied.
    return m_mode == Mode::KnownOnly ? Verdict::Refused : Verdict::Unknown;
}

SenderTrust::Reason SenderTrust::refusalReason(const QHostAddress &peer) const
{
    if (m_mode == Mode::Off)
        return Reason::Off;
    if (m_refused.contains(canonical(peer)))
        return Reason::Refused;
    return Reason::Unknown;
}
