#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// Where an exit keeps what it could not write where it belongs (the data folder is gone or full,
// or another program holds it now), so that ending the program never costs a text: "Backup/" of
// the data folder while that folder is there, else "Merkflitzer-ungesichert-<Datum>/" in the
// user's home folder. Every file is new (never over another one) and private to its owner.
class UnsavedTexts final
{
public:
    explicit UnsavedTexts(
        const QString &dataFolder, const QString &homeFolder = {}, const QDate &today = QDate::currentDate());

    // Keeps bytes under a name made from fileName ("Notiz3.rtf", "merki.ini"); the path of the
    // file written, empty when no place could take it.
    QString keep(const QString &fileName, const QByteArray &bytes);
    // Every file kept so far, in order.
    QStringList kept() const { return m_kept; }
    // A German sentence for the user: what was kept where, and what the data folder still holds.
    QString report() const;

private:
    QString keepIn(const QString &folder, const QString &fileName, const QByteArray &bytes) const;

    QString m_dataFolder;
    QString m_homeFolder;
    QDate m_today;
    QStringList m_kept;
};
