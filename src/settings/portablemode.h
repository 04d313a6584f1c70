#pragma once

#include <QString>

// USB stick mode: the marker file "usb.dat" in the program folder makes the next start keep
// its data in the folder "Daten/" beside the program. Switching only creates or deletes the
// marker; no data is copied between the two folders.
namespace PortableMode {

QString markerPath(const QString &programFolder);
bool isOn(const QString &programFolder);

// Each returns an empty text on success, else the German message for the user; the marker is
// then as it was.
QString switchOn(const QString &programFolder);
QString switchOff(const QString &programFolder);

} // namespace PortableMode
