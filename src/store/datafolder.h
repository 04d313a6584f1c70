#pragma once

#include <QString>

class RegistryKey;

// Where the user's data lives. Both paths end with "/".
struct DataFolder
{
    QString dataFolder;
    QString programFolder;
    bool usbMode = false;
};

struct DataFolderEnvironment
{
    QString programFolder;      // folder of the running executable, ending with "/"
    QString appDataLocation;    // per-user data location, without trailing "/"; may be empty
    RegistryKey *current = nullptr;  // "\Software\Rerudizove\MerkflitzerNG"
    RegistryKey *earlier = nullptr;  // "\Software\Quavimsoft\MerkflitzerNG"
};

// Resolves the data folder once at start-up: earlier registry key moved over, registered
// folder or default folder, USB mode with "usb.dat", "Papierkorb/" created.
DataFolder ResolveDataFolder(const DataFolderEnvironment &env);

// Notes are private: closes the data folder, its "Backup/" and "Papierkorb/" (made when missing)
// and merki.ini to group and others. Only ever takes permissions away from group and others,
// never from or for the owner: a folder or merki.ini that its owner made read-only stays so,
// and the returned German sentence says that nothing will be written then. Empty when the
// folder may be written.
QString protectDataFolder(const QString &dataFolder);
