#pragma once

#include "store/registrykey.h"

#include <QString>

// A per-user settings key kept by QSettings in its native format; the registry path
// "\Software\Maker\Product" becomes organisation "Maker", application "Product".
class UserSettingsStore final : public RegistryKey
{
public:
    UserSettingsStore(const QString &organisation, const QString &application);

    bool exists() const override;
    bool create() override;
    bool hasValue(const QString &name) const override;
    QString value(const QString &name) const override;
    bool setValue(const QString &name, const QString &value) override;
    bool removeValue(const QString &name) override;
    bool removeTree() override;

    QString fileName() const;

private:
    QString m_organisation;
    QString m_application;
};
