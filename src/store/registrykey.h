#pragma once

#include <QString>

// A per-user key of named string values (the platform keeps these in its settings store).
class RegistryKey
{
public:
    virtual ~RegistryKey() = default;
    virtual bool exists() const = 0;
    // Makes sure the key exists; false when it can neither be opened nor created.
    virtual bool create() = 0;
    virtual bool hasValue(const QString &name) const = 0;
    virtual QString value(const QString &name) const = 0;
    virtual bool setValue(const QString &name, const QString &value) = 0;
    virtual bool removeValue(const QString &name) = 0;
    // Deletes the key's whole top-level tree (the maker key with everything below it).
    virtual bool removeTree() = 0;
};
