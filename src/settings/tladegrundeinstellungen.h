#pragma once

#include <QLabel>

// The small window "Lade Grundeinstellungen..." shown while the settings dialog is built.
class TLadeGrundeinstellungen final : public QLabel
{
    Q_OBJECT

public:
    explicit TLadeGrundeinstellungen(QWidget *parent = nullptr);

    // Shows the window centred on the screen and lets it paint.
    void showAndPaint();
};
