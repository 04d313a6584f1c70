#pragma once

#include "store/settings.h"

#include <QDialog>
#include <QMessageBox>

#include <functional>

class ColorButton;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class NetworkSendersBox;
class QRadioButton;
class QSpinBox;
class RegistryKey;

// What the settings dialog needs of the program besides the settings.
struct SettingsDialogContext
{
    QString dataFolder; // ending with "/"
    QString programFolder; // ending with "/"
    bool usbMode = false;
    RegistryKey *folderKey = nullptr; // the per-user key that names the data folder
    // Saves every note and flushes merki.ini before the data folder is moved; false when
    // merki.ini could not be written.
    std::function<bool()> saveEverything;
};

// The settings dialog: every setting of "Grundeinstellungen" that has a control, on three
// pages. It takes the settings and gives back the edited copy; the caller saves and applies
// them. Only its two commands on the data folder act at once: a move or switch of the data
// folder (the program then ends) and the USB stick marker.
class Tgrundeinstellungen final : public QDialog
{
    Q_OBJECT

public:
    enum class FolderChange {
        None,
        UseExisting, // another folder's data is used from the next start
        Moved, // the data was moved; the program restarts
    };

    Tgrundeinstellungen(const Settings &settings, const SettingsDialogContext &context, QWidget *parent = nullptr);

    // The settings as the controls show them (what "&speichern" saves). Lists without a
    // selection keep the stored value; an alarm sound that does not exist is emptied.
    Settings settings() const;
    // Set by the title-bar buttons box and by switching USB stick mode.
    bool restartFlag() const { return m_restart; }
    bool usbMode() const;
    FolderChange folderChange() const { return m_folderChange; }

    static constexpr int HelpContext = 1004;

    QCheckBox *CbStandardButtons = nullptr;
    QCheckBox *CbBearbeitenButtons = nullptr;
    QCheckBox *cbTitelleistenButtons = nullptr;
    ColorButton *JvColorButton1 = nullptr;
    ColorButton *JvColorButton2 = nullptr;
    ColorButton *JvColorButton3 = nullptr;
    QComboBox *ComboBox4 = nullptr;
    ColorButton *JvColorButton5 = nullptr;
    QFontComboBox *JvFontComboBox1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    ColorButton *JvColorButton4 = nullptr;
    QCheckBox *CbTransparent = nullptr;
    QCheckBox *CbMouseOver = nullptr;
    QCheckBox *CbShowHints = nullptr;
    QSpinBox *JvSpinEdit2 = nullptr;
    QSpinBox *JvSpinEdit3 = nullptr;
    QSpinBox *JvSpinEdit1 = nullptr;
    QFontComboBox *JvFontComboBox2 = nullptr;
    QLineEdit *EdStandardNotizTitel = nullptr;
    QLineEdit *EdAlarmDatei = nullptr;
    QCheckBox *CbAutoStart = nullptr;
    QComboBox *ComboBox3 = nullptr;
    QCheckBox *CbSpeichernBeiDoppelklick = nullptr;
    QCheckBox *cbUSBModus = nullptr;
    QGroupBox *GbDatenPfad = nullptr;
    QLabel *LbDatenPfad = nullptr;
    QCheckBox *CbTitelabfrage = nullptr;
    QCheckBox *CbLoeschenFrage = nullptr;
    QCheckBox *CbBeendenFrage = nullptr;
    QComboBox *ComboBox6 = nullptr;
    QComboBox *ComboBox7 = nullptr;
    QCheckBox *CbAutoUpdate = nullptr;
    QLineEdit *NetzwerkportEdit = nullptr;
    QLineEdit *BenutzernameEdit = nullptr;
    QRadioButton *rbNetzwerkPopup = nullptr;
    QRadioButton *rbNetzwerkInfofenster = nullptr;
    NetworkSendersBox *m_senders = nullptr;

Q_SIGNALS:
    void helpRequested(int context);
    // The print options were saved in their own dialog: they count whatever happens here.
    void printSettingsSaved(const Settings &settings);
    // "Abspielen" with a file that exists: the program's sound player plays it once.
    void playSoundRequested(const QString &path);

public:
    // Commands of the dialog.
    void SpeichernClick();
    void BtDruckbereichClick();
    void SbSoundWaehlenClick();
    void BbAbspielenClick();
    void BtAendernClick();
    void cbUSBModusClick();

private:
    QWidget *buildVisualPage();
    QWidget *buildGeneralPage();
    QWidget *buildNetworkPage();
    void fill();
    void finishFolderChange(FolderChange change, const QString &message);
    QMessageBox::StandardButton showMessage(
        QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok);

    Settings m_settings;
    SettingsDialogContext m_context;
    bool m_restart = false;
    bool m_switchingUsb = false;
    FolderChange m_folderChange = FolderChange::None;
};
