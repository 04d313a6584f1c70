/*
 * Implements the registry key on QSettings in native format at user scope. Each call opens a fresh
 * QSettings for the organisation and application, so nothing is cached between calls, and writes
 * are synced at once and return the resulting status. A key exists when its backing file does:
 * create makes the folder and an empty file, and removeTree deletes that file or the maker's whole
 * folder.
 */
#include "platform/usersettingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

UserSettingsStore::UserSettingsStore(const QString &organisation, const QString &application)
    : m_organisation(organisation)
    , m_application(application)
{ }

QString UserSettingsStore::fileName() const
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application).fileName();
}

bool UserSettingsStore::exists() const
{
    return QFileInfo::exists(fileName());
}

bool UserSettingsStore::create()
{
    // An existing file is left untouched, so create never truncates settings already stored.
    if (exists())
        return true;
    const QFileInfo info(fileName());
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile file(info.absoluteFilePath());
    // Opening for writing is what creates the empty file; the QFile closes it when it goes out of
    // scope.
    return file.open(QIODevice::WriteOnly);
}

bool UserSettingsStore::hasValue(const QString &name) const
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application);
    return s.contains(name);
}

QString UserSettingsStore::value(const QString &name) const
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application);
    return s.value(name).toString();
}

bool UserSettingsStore::setValue(const QString &name, const QString &value)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application);
    s.setValue(name, value);
    // Syncing here makes status() tell whether this write reached the file.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool UserSettingsStore::removeValue(const QString &name)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application);
    s.remove(name);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool UserSettingsStore::removeTree()
{
    // QSettings keeps "Maker/Product.conf" below the user's configuration folder; the maker's
    // folder is the whole tree. Without a maker that folder would be the configuration folder
    // itself, which holds other programs' settings: then only the product's file goes.
    const QFileInfo file(fileName());
    if (m_organisation.isEmpty() || file.absoluteDir().dirName() != m_organisation)
        return !file.exists() || QFile::remove(file.absoluteFilePath());
    QDir makerDir = file.absoluteDir();
    if (!makerDir.exists())
        return true;
    return makerDir.removeRecursively();
}
