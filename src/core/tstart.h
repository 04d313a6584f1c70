#pragma once

#include "core/networknotes.h"
#include "core/notealarms.h"
#include "core/notewindows.h"
#include "lang/languagefile.h"
#include "note/notecontext.h"
#include "platform/instancecommand.h"
#include "store/datafolder.h"
#include "store/inimage.h"
#include "store/notestore.h"
#include "store/settings.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

#include <memory>

class AboutBox;
class DataFolderLock;
class UnsavedTexts;
class GlobalHotkey;
class MainMenu;
class QLabel;
class QMessageBox;
class QProgressBar;
class QTimer;
class QuickReminders;
class TdoppelterStartInfoFenster;
class Tgrundeinstellungen;
class TNotiz;
class TrashAndOverview;
class TrayIcon;
class TrayStandIn;
class TRueckfrageDialog;
class UpdateCheck;

// Where a run keeps its files; tests point this at a scratch folder.
struct StartOptions
{
    QString programFolder; // ending with "/"; default: the executable's folder
    // Whether the desktop has a notification area; default: ask the desktop.
    std::function<bool()> trayAvailable;
};

// The main form: start window with the progress bar, and the owner of everything that lives
// for the whole run: data folder, settings, the note store (the image of merki.ini, the note
// numbers, the bodies), the window layer with the note windows, the tray and the timers.
class TStart final : public QWidget
{
    Q_OBJECT

public:
    explicit TStart(const StartOptions &options = {}, QWidget *parent = nullptr);
    ~TStart() override;

    // Runs the start-up steps: data folder, merki.ini, settings, notes, start timer.
    void startUp();

    const DataFolder &dataFolder() const { return m_folder; }
    const Settings &settings() const { return m_settings; }
    Settings &settings() { return m_settings; }
    // Every note with or without a window: the image of merki.ini, the note numbers, the bodies.
    NoteStore &noteStore() { return m_store; }
    IniImage &IniStorage() { return m_store.image(); }
    const QVector<int> &fontSizes() const { return m_fontSizes; }

    bool allNotesLoaded() const { return m_notesLoaded; }

    // Note windows alive now, in the order they were created.
    QList<TNotiz *> noteWindows() const { return m_windows.windows(); }
    NoteWindows &windows() { return m_windows; }
    // The alarms of every note (after startUp()).
    NoteAlarms *alarms() const { return m_alarms.get(); }
    NoteContext &noteContext() { return m_noteContext; }

    // Set while a modal dialog of the program is open.
    bool dialogOpen() const { return m_noteContext.dialogOpen(); }
    bool overviewOpen() const;
    // Deleting to the trash, the trash window and the notes overview (after startUp()).
    TrashAndOverview *trashAndOverview() const { return m_trashAndOverview.get(); }
    bool exiting() const { return m_exiting; }
    // The program ends to start again (after its data were moved to another folder); the new
    // process is started once this one has let go of its single-instance lock.
    bool restartWanted() const { return m_restartWanted; }

    // Shared routines of the main form.
    void NeueNotizErstellen();
    void MerkflitzerBeenden();
    // The end of the desktop session or a termination signal: notes in edit mode are saved,
    // then the main form closes as on exit, without the exit question.
    void endSession();
    void reassertAlwaysOnTop();
    void saveNotesInEditMode();
    void ZeigeGrundeinstellungen();
    void showHelp(int context);
    // "Abspielen" of a dialog: plays the sound file once, stopping the one before.
    void playSound(const QString &path);
    // The about box ("Info über das Programm..."), one at a time; the open one, if any.
    void ZeigeProgrammInfo();
    AboutBox *aboutBox() const;
    // Asks the update server for a newer version; silent: at start-up, reporting only an offer.
    void CheckForUpdate(bool silent);
    UpdateCheck *updateCheck() const { return m_updateCheck; }
    // Opens the quick guide "Kurzanleitung.pdf" in the desktop's viewer.
    void showGuide();

    // Tray, hotkey and the commands on all notes.
    void KlickAufTrayIcon();
    void DoppelKlickAufTrayIcon();
    void TrayIconBalloonClick();
    void HotKeyAufgerufen();
    void AlleNotizenAusblenden();
    void ForceForeground();
    void HideTaskbarButton();
    void RegisterAutostart();
    void ZweiteInstanzEntdeckt();
    // A command of the command line, from this start or handed over by a later one; until
    // every note is loaded it waits.
    void runCommand(InstanceCommand command);
    void ErzeugeTestNotizen();
    // Registers the hotkey of the settings at once; false when it could not be registered.
    // A combination that another program holds is reported once in the tray.
    bool applyHotkey();
    // Opens the listener for network notes on the port of the settings (closing it on the old
    // port); false when it cannot listen there, with the reason in networkPortError().
    bool applyNetworkPort();
    QString networkPortError() const { return m_network.listener().errorString(); }
    NoteListener &noteListener() { return m_network.listener(); }
    // "Notiz im Netzwerk versenden" of a note window.
    void NotizImNetzwerkVersenden(TNotiz *note);
    void trashWithoutAsking(TNotiz *note);
    TRueckfrageDialog &RueckfrageDialog() { return *m_rueckfrage; }
    MainMenu *mainMenu() const { return m_mainMenu; }
    // The quick reminders; nullptr unless "spezialfunktionen.dat" switches them on.
    QuickReminders *quickReminders() const { return m_quickReminders.get(); }
    TrayIcon *trayIcon() const { return m_tray; }
    // The main window that stands in for the tray icon where the desktop has no tray.
    TrayStandIn *trayStandIn() const { return m_standIn.get(); }

    static QString programVersion();

    // Moves files that a kill left between writing and renaming ("*.tmp-*") from the data
    // folder into its "Backup" folder: never deleted, never taken as a note. The new paths.
    static QStringList keepLeftoverTemporaryFiles(const QString &dataFolder);

Q_SIGNALS:
    // Every note of the file has been loaded and its window shown.
    void notesLoaded();
    // The hotkey has opened a new note; sinceHotkey runs from the hotkey's event.
    void noteShown(TNotiz *note, const QElapsedTimer &sinceHotkey);
    // A note received from another computer has been built and shown.
    void networkNoteShown(TNotiz *note);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStartWindow();
    void applySettings();
    void LoadNotes();
    // Reads the language file into the texts and the start window's and tray menu's captions.
    void LadeSprachDatei();
    // Migrates data of earlier versions; false when it failed and the program is ending.
    bool migrateOldData();
    void loadVisibleNote(int number);
    void startTimerFired();
    bool closeQuery();
    // merki.ini could not be written at the exit: asks whether to end anyway.
    bool exitDespiteFailedWrite();
    bool noteTextsWritten();
    void createNote();
    bool askForTitle(QString &title);
    void buildTray();
    void buildTrashAndOverview();
    void checkDeactivated();
    void bringWindowsToFront();
    void askAboutAutostart();
    QString firstStartHint() const;
    QString standInHint() const;
    // A write of a data file failed: the user is told once, with the reason, in the tray.
    void reportWriteFailure(const QString &path, const QString &reason);
    void reportKeptLeftovers(const QStringList &kept);
    bool claimDataFolder(bool warnUnprotected);
    void warnUnprotectedFolder();
    // Where an exit keeps what it cannot write into the data folder; made on first use.
    UnsavedTexts &unsavedTexts();
    void reportUnsavedTexts();
    void endOpenDialogs();
    // A message from the tray icon; until the start has finished (the icon is off) it waits.
    // icon: a QSystemTrayIcon::MessageIcon.
    // Messages wait for the icon and are shown one after another; shown runs once one is on screen.
    void trayMessage(const QString &title, const QString &text, int icon, int milliseconds = 10000,
        std::function<void()> shown = {});
    void saveSettings(const Settings &edited, bool usbMode, bool restart);
    // Keeps the fields a crash report would carry current.
    void updateCrashFields();
    void buildUpdateCheck();
    void savePrintSettings(const Settings &edited);
    void startQuickReminders();

    StartOptions m_options;
    DataFolder m_folder;
    NoteStore m_store;
    Settings m_settings;
    QVector<int> m_fontSizes;
    NoteContext m_noteContext { m_settings, m_store, m_fontSizes };
    NoteWindows m_windows { m_noteContext };
    std::unique_ptr<NoteAlarms> m_alarms;
    std::unique_ptr<AlarmSound> m_soundPreview;

    QLabel *m_progressText = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_versionLabel = nullptr;
    TRueckfrageDialog *m_rueckfrage = nullptr;
    LanguageTexts m_texts;
    MainMenu *m_mainMenu = nullptr;
    TrayIcon *m_tray = nullptr;
    std::unique_ptr<TrayStandIn> m_standIn;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    // Held from the start to the last write: no other program works on this data folder.
    std::unique_ptr<DataFolderLock> m_folderLock;
    std::unique_ptr<TrashAndOverview> m_trashAndOverview;
    QPointer<TdoppelterStartInfoFenster> m_doppelterStart;
    std::unique_ptr<QuickReminders> m_quickReminders;

    // Receiving and sending network notes.
    NetworkNotes m_network { m_noteContext, m_windows, m_settings,
        { [this](const QString &title, const QString &text, int icon, int milliseconds) {
             trayMessage(title, text, icon, milliseconds);
         },
            [this] { ForceForeground(); }, [this](int topic) { showHelp(topic); },
            [this] { return m_exiting; }, [this](TNotiz *note) { trashWithoutAsking(note); } } };
    struct TrayMessage
    {
        QString title;
        QString text;
        int icon = 0;
        int milliseconds = 0;
        std::function<void()> shown;
    };
    std::vector<TrayMessage> m_trayMessages;
    QPointer<Tgrundeinstellungen> m_settingsDialog;
    QPointer<AboutBox> m_aboutBox;
    UpdateCheck *m_updateCheck = nullptr;
    QTimer m_crashFieldsTimer;
    bool m_restartWanted = false;
    // The hotkey of the settings is held by another program.
    bool m_hotkeyTaken = false;

    bool m_notesLoaded = false;
    bool m_creating = false;
    bool m_creationPending = false;
    std::vector<InstanceCommand> m_pendingCommands;
    bool m_exiting = false;
    bool m_userExit = false; // the exit command, not a logout or a signal
    bool m_closeQueryDone = false;
    // merki.ini was read and may be written: an exit keeps records it cannot write elsewhere.
    bool m_keepRecordsAtExit = false;
    std::unique_ptr<UnsavedTexts> m_unsavedTexts;
    bool m_toolTipsOn = true;
};
