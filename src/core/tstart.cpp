#include "core/tstart.h"

#include "alarms/quickreminders.h"
#include "alarms/tjvalarms.h"
#include "backup/startupbackup.h"
#include "core/aboutbox.h"
#include "core/desktopopen.h"
#include "core/mainmenu.h"
#include "core/migration.h"
#include "core/tdoppelterstartinfofenster.h"
#include "core/trashandoverview.h"
#include "core/trayicon.h"
#include "core/traystandin.h"
#include "core/trueckfragedialog.h"
#include "lang/languagefile.h"
#include "note/noteeditor.h"
#include "note/plainmessage.h"
#include "note/tnotiz.h"
#include "platform/autostart.h"
#include "platform/crashreport.h"
#include "platform/desktopnotification.h"
#include "platform/displaywaker.h"
#include "platform/foreground.h"
#include "platform/globalhotkey.h"
#include "platform/programfiles.h"
#include "platform/usersettingsstore.h"
#include "platform/windowhints.h"
#include "settings/tgrundeinstellungen.h"
#include "settings/tladegrundeinstellungen.h"
#include "store/datafolderlock.h"
#include "store/titlepattern.h"
#include "store/unsavedtexts.h"
#include "store/valueforms.h"
#include "update/updatecheck.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString kGrundeinstellungen = QStringLiteral("Grundeinstellungen");
const QString kProgramTitle = QStringLiteral("Merkflitzer NG");
const QString kUsbTitle = QStringLiteral("Merkflitzer NG - USB Stick-Mode");

QString executableFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString portUnusableText(const QString &port)
{
    return QStringLiteral(
        "Auf dem Netzwerk-Port %1 können keine Notizen empfangen werden: Der Port ist belegt "
        "oder nicht erlaubt. Bitte wählen Sie in den Grundeinstellungen einen anderen Port.")
        .arg(port);
}

QLabel *makeLabel(const QString &text, QWidget *parent, int pixelHeight = 0, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    if (pixelHeight > 0) {
        font.setFamily(QStringLiteral("Arial"));
        font.setPixelSize(pixelHeight);
    }
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

TStart::TStart(const StartOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_options(options)
{
    if (m_options.programFolder.isEmpty())
        m_options.programFolder = executableFolder();
    setObjectName(QStringLiteral("Merkflitzer_Mainform"));
    setWindowTitle(kProgramTitle);
    buildStartWindow();
    qApp->installEventFilter(this);
    m_rueckfrage = new TRueckfrageDialog(this);
    m_mainMenu = new MainMenu(this);
    m_hotkey = GlobalHotkey::create(this);
    connect(&m_windows, &NoteWindows::newNoteWanted, this, &TStart::NeueNotizErstellen);
    connect(&m_windows, &NoteWindows::exitWanted, this, &TStart::MerkflitzerBeenden);
    connect(&m_windows, &NoteWindows::helpWanted, this, &TStart::showHelp);
    connect(&m_windows, &NoteWindows::sendWanted, this, &TStart::NotizImNetzwerkVersenden);
    connect(&m_windows, &NoteWindows::settingsWanted, this, &TStart::ZeigeGrundeinstellungen);
    connect(&m_windows, &NoteWindows::soundPreviewRequested, this, &TStart::playSound);
    connect(m_hotkey.get(), &GlobalHotkey::activated, this, &TStart::HotKeyAufgerufen);
    // Told after the command that wrote has finished, never in the middle of it.
    connect(&m_store, &NoteStore::writeFailed, this, &TStart::reportWriteFailure, Qt::QueuedConnection);
    connect(&m_crashFieldsTimer, &QTimer::timeout, this, &TStart::updateCrashFields);
    connect(&m_network, &NetworkNotes::noteShown, this, &TStart::networkNoteShown);
    // The focus passes through "no window" also when it moves between two of our windows, so
    // the program counts as left only when no window of it has the focus a moment later.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (!focus)
            QTimer::singleShot(100, this, &TStart::checkDeactivated);
    });
}

void TStart::checkDeactivated()
{
    // When the user turns to another program, notes in edit mode reach the disk: a crash or a
    // power cut later loses at most what is typed after returning.
    if (QGuiApplication::focusWindow() || !m_notesLoaded || m_exiting)
        return;
    reassertAlwaysOnTop();
    saveNotesInEditMode();
}

TStart::~TStart()
{
    // The note windows go before the main form; each saves its record into the image on the
    // way. The image is written once more at the very end. The alarms go first: the windows
    // going is no hiding.
    m_alarms.reset();
    m_windows.destroyAll();
    // A start that ended before it had a data folder (another program holds it) has nothing to
    // write, and no place: an empty name would write into the current folder.
    if (!m_store.dataFolder().isEmpty())
        m_store.flush();
    m_store.setFolderLock(nullptr); // goes before the store
}

QString TStart::programVersion()
{
    return QStringLiteral(MERKOS_VERSION);
}

void TStart::buildStartWindow()
{
    setFixedSize(381, 156);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 8);
    layout->setSpacing(2);

    QLabel *maker = makeLabel(QStringLiteral("Tandro-Soft"), this);
    maker->setObjectName(QStringLiteral("LbHerstellerName"));
    layout->addWidget(maker);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(makeLabel(QStringLiteral("   Merkflitzer"), this, 35, true));
    QLabel *ng = makeLabel(QStringLiteral("NG"), this, 35, true);
    ng->setStyleSheet(QStringLiteral("color: #0000FF;"));
    nameRow->addWidget(ng);
    nameRow->addStretch();
    layout->addLayout(nameRow);

    QLabel *subtitle = makeLabel(QStringLiteral("Next Generation"), this);
    subtitle->setObjectName(QStringLiteral("lbUntertitel"));
    layout->addWidget(subtitle);
    m_versionLabel = makeLabel(QString(), this);
    m_versionLabel->setObjectName(QStringLiteral("LbVersionsNummer"));
    layout->addWidget(m_versionLabel);
    QLabel *loading = makeLabel(QStringLiteral("Programm wird geladen..."), this);
    loading->setObjectName(QStringLiteral("LbLadeProgramm"));
    layout->addWidget(loading);

    m_progress = new QProgressBar(this);
    m_progress->setFixedWidth(361);
    m_progress->setFixedHeight(14);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 20);
    m_progress->setValue(0);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);

    m_progressText = makeLabel(QString(), this);
    m_progressText->setObjectName(QStringLiteral("LbLadeFortschritt"));
    m_progressText->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_progressText);
}

void TStart::startUp()
{
    // 1. Data folder.
    UserSettingsStore currentKey(QStringLiteral("Rerudizove"), QStringLiteral("MerkflitzerNG"));
    UserSettingsStore earlierKey(QStringLiteral("Quavimsoft"), QStringLiteral("MerkflitzerNG"));
    DataFolderEnvironment env;
    env.programFolder = m_options.programFolder;
    env.appDataLocation = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    env.current = &currentKey;
    env.earlier = &earlierKey;
    m_folder = ResolveDataFolder(env);
    if (m_folder.usbMode)
        setWindowTitle(kUsbTitle);
    // From here on a crash leaves a report in the data folder; one the last run left is named
    // in the tray once the start has finished.
    CrashReport::install(m_folder.dataFolder);
    const QString crashReport = CrashReport::unreportedCrash(m_folder.dataFolder);
    if (!crashReport.isEmpty()) {
        trayMessage(kProgramTitle,
            QStringLiteral(
                "Merkflitzer wurde beim letzten Mal unerwartet beendet. Ein Absturzbericht liegt in "
                "\"%1\".")
                .arg(QDir::toNativeSeparators(crashReport)),
            QSystemTrayIcon::Warning, 10000,
            [folder = m_folder.dataFolder] { CrashReport::markCrashReported(folder); });
    }

    // 2. Nothing runs yet that could be exiting; no singleton window is open.
    m_exiting = false;
    // Notes are private: nobody else may list or read the data folder. What its owner made
    // read-only stays so, and nothing is written there.
    const QString ownersProtection = protectDataFolder(m_folder.dataFolder);
    if (!claimDataFolder(ownersProtection.isEmpty()))
        return;
    // Texts a kill left between writing and renaming go where nothing takes them for a note.
    reportKeptLeftovers(keepLeftoverTemporaryFiles(m_folder.dataFolder));

    // 3. The image of merki.ini.
    m_store.setDataFolder(m_folder.dataFolder);
    const IniImage::LoadResult loaded = m_store.load();
    // Without merki.ini this is the very first start: once the start window has gone, the tray
    // icon is all there is to see, so it says what it is.
    const bool firstStart = loaded == IniImage::LoadResult::Missing;
    m_keepRecordsAtExit = loaded != IniImage::LoadResult::Unreadable && ownersProtection.isEmpty();
    if (loaded == IniImage::LoadResult::Unreadable) {
        const NoteContext::DialogScope open(m_noteContext);
        plainMessage(this, QMessageBox::Warning, kProgramTitle,
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.\n\n"
                           "Merkflitzer startet ohne Notizen und verändert die Datei nicht, "
                           "damit nichts verloren geht.")
                .arg(QDir::toNativeSeparators(m_store.image().path())));
        // A logout or a termination signal while the warning waited ends the start here.
        if (m_exiting)
            return;
    }
    buildTrashAndOverview();

    // 4. PinOnDesktop re-parents the program under the Windows desktop window; an X11
    //    desktop has no such window, so the setting is read by nobody here.
    // 5. Quick reminders, when "spezialfunktionen.dat" lies in the program folder.
    startQuickReminders();

    // 6. No note number is in use before the notes are loaded.
    m_store.clearUsedNumbers();

    // 7. The start-up backup.
    CreateStartupBackup(m_folder.dataFolder);
    // 8. Network notes wait in the listener's queue until every note has been loaded: until
    //    then a free-looking number may still belong to a note on disk. The tray icon stays
    //    off until the start has finished.
    m_network.listener().setHeld(true);
    buildTray();

    // 9. Show the start window and let it paint.
    LadeSprachDatei();
    m_versionLabel->setText(QStringLiteral("Version ") + programVersion());
    move(screen()->availableGeometry().center() - rect().center());
    show();
    QCoreApplication::processEvents();
    // A logout or a termination signal may already have ended the program.
    if (m_exiting)
        return;

    // 10. Data of earlier versions: the steps below read the migrated image.
    if (!migrateOldData())
        return;
    if (!ownersProtection.isEmpty()) {
        m_store.refuseWrites(ownersProtection);
        trayMessage(kProgramTitle, ownersProtection, QSystemTrayIcon::Warning);
    }

    // 11. Settings.
    SettingsEnvironment settingsEnv;
    settingsEnv.programFolder = m_folder.programFolder;
    settingsEnv.userName = qEnvironmentVariable("USER");
    settingsEnv.installedDataFolder = ProgramFiles::installedDataFolder();
    // Nothing has been written into the image since it was loaded: it is also the view of the
    // file on disk.
    m_settings = ReadSettings(m_store.image(), m_store.image(), settingsEnv);
    applySettings();
    // Without a tray the main window says the same, and stays.
    if (firstStart && !m_hotkeyTaken && m_standIn->trayAvailable())
        trayMessage(TrayIcon::hint(m_folder.usbMode), firstStartHint(), QSystemTrayIcon::Information);
    // A port that another program holds leaves the program running without receiving; the user
    // learns which port it is.
    if (!applyNetworkPort() && portFromSetting(m_settings.netzwerkport))
        trayMessage(kProgramTitle, portUnusableText(m_settings.netzwerkport), QSystemTrayIcon::Warning);

    // 12. Font sizes.
    m_fontSizes = loadFontSizeList(m_folder.programFolder);

    // 13. The alarms of all notes, and the hidden-alarm list.
    NoteAlarms::Services services;
    services.defaultSound = [this] {
        return QFileInfo(m_settings.alarmsound).isFile() ? m_settings.alarmsound
                                                         : ProgramFiles::locate(QStringLiteral("alarm.wav"));
    };
    services.wakeDisplay = &DisplayWaker::wake;
    services.notify = &DesktopNotification::show;
    m_alarms = std::make_unique<NoteAlarms>(m_noteContext, m_windows, std::move(services));

    // 14. Notes.
    LoadNotes();
    if (m_exiting)
        return;
    m_alarms->loadAll();
    m_network.listener().setHeld(false);
    updateCrashFields();
    m_crashFieldsTimer.start(2000);
    Q_EMIT notesLoaded();

    // 15. Finish the start one second from now.
    QTimer::singleShot(1000, this, &TStart::startTimerFired);

    // 16. Menu items that depend on marker files of the program folder.
    m_mainMenu->applyProgramFolder(m_folder.programFolder);
}

void TStart::LadeSprachDatei()
{
    LanguageFile file;
    file.load(LanguageFile::locate(m_folder.programFolder));
    m_texts = file.strings(m_texts);
    // The start window's labels and the tray menu's items, each by its name; texts stay plain.
    const QList<QLabel *> labels = findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel *label : labels) {
        if (!label->objectName().isEmpty())
            label->setText(file.startText(label->objectName(), label->text()));
    }
    const QList<QAction *> items = m_mainMenu->actions();
    for (QAction *item : items) {
        if (!item->objectName().isEmpty() && item != m_mainMenu->NbAlleNotizenAusblenden)
            item->setText(file.startText(item->objectName(), item->text()));
    }
    // Hide-all keeps its state in a flag of the menu; a caption only shows it.
    m_mainMenu->setHideAllCaptions(
        file.startText(m_mainMenu->NbAlleNotizenAusblenden->objectName(), MainMenu::AlleAusblendenCaption),
        MainMenu::AusgeblendeteZeigenCaption);
}

bool TStart::claimDataFolder(bool warnUnprotected)
{
    // Another program on this folder (another login, another computer sharing it) would
    // write over its notes, and it over ours: the second one ends before it writes anything.
    // A lock that cannot be made now (a full disk) is taken as soon as it can be; until then
    // nothing is written.
    m_folderLock = std::make_unique<DataFolderLock>(m_folder.dataFolder);
    const DataFolderLock::Result claim = m_folderLock->lock();
    if (claim != DataFolderLock::Result::HeldElsewhere) {
        m_store.setFolderLock(m_folderLock.get());
        connect(m_folderLock.get(), &DataFolderLock::lost, this, [this] {
            m_store.refuseWrites(m_folderLock->lostMessage());
            trayMessage(QStringLiteral("Datenordner übernommen"), m_folderLock->lostMessage(),
                QSystemTrayIcon::Warning);
        });
        if (claim == DataFolderLock::Result::Unavailable && warnUnprotected)
            warnUnprotectedFolder();
        return true;
    }
    {
        const NoteContext::DialogScope open(m_noteContext);
        plainMessage(this, QMessageBox::Warning, kProgramTitle,
            m_folderLock->heldMessage()
                + QStringLiteral("\n\nDamit keine Notizen überschrieben werden, wird Merkflitzer jetzt "
                                 "beendet, ohne etwas zu verändern."));
    }
    m_exiting = true;
    m_closeQueryDone = true;
    return false;
}

void TStart::warnUnprotectedFolder()
{
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(m_folder.dataFolder));
    trayMessage(QStringLiteral("Datenordner nicht geschützt"),
        QStringLiteral("Merkflitzer kann den Datenordner %1 zurzeit nicht vor einem zweiten, gleichzeitig "
                       "laufenden Merkflitzer schützen. %2 Bis das gelingt, speichert es nichts; es "
                       "versucht es alle paar Sekunden erneut.")
            .arg(folder, m_folderLock->unavailableReason()),
        QSystemTrayIcon::Warning);
    connect(
        m_folderLock.get(), &DataFolderLock::acquired, this,
        [this, folder] {
            trayMessage(QStringLiteral("Datenordner geschützt"),
                QStringLiteral("Merkflitzer hat den Datenordner %1 jetzt für sich und speichert wieder.")
                    .arg(folder),
                QSystemTrayIcon::Information);
        },
        Qt::SingleShotConnection);
}

bool TStart::migrateOldData()
{
    const MigrationResult migration = AlteDatenImportieren(m_folder.dataFolder);
    if (migration.outcome == MigrationResult::Outcome::Migrated) {
        m_store.load();
        return true;
    }
    if (migration.outcome != MigrationResult::Outcome::Failed)
        return true;
    qWarning("Migration of %s failed: %s", qPrintable(migration.failedFile), qPrintable(migration.error));
    const QString text
        = m_texts.Migrationsfehler.isEmpty() ? defaultMigrationErrorText() : m_texts.Migrationsfehler;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Datenupgrade"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    {
        const NoteContext::DialogScope open(m_noteContext);
        box.exec();
    }
    endSession();
    return false;
}

void TStart::buildTray()
{
    m_tray = new TrayIcon(m_mainMenu, m_folder.usbMode, this);
    m_standIn = std::make_unique<TrayStandIn>(m_mainMenu, m_tray, m_folder.usbMode, m_options.trayAvailable);
    connect(m_tray, &TrayIcon::clicked, this, &TStart::KlickAufTrayIcon);
    connect(m_tray, &TrayIcon::doubleClicked, this, &TStart::DoppelKlickAufTrayIcon);
    connect(m_tray, &TrayIcon::balloonClicked, this, &TStart::TrayIconBalloonClick);
    connect(m_mainMenu->MnNeueNotiz, &QAction::triggered, this, &TStart::NeueNotizErstellen);
    connect(m_mainMenu->NbAlleNotizenAusblenden, &QAction::triggered, this, &TStart::AlleNotizenAusblenden);
    connect(m_mainMenu->MnHilfe, &QAction::triggered, this, [this] { showHelp(1001); });
    connect(m_mainMenu->MnInfo, &QAction::triggered, this, &TStart::ZeigeProgrammInfo);
    m_mainMenu->MnHilfe->setEnabled(true);
    m_mainMenu->MnInfo->setEnabled(true);
    buildUpdateCheck();
    connect(m_mainMenu->MnBeenden, &QAction::triggered, this, &TStart::MerkflitzerBeenden);
    m_mainMenu->MnGrundeinstellungen->setEnabled(true);
    connect(m_mainMenu->MnGrundeinstellungen, &QAction::triggered, this, &TStart::ZeigeGrundeinstellungen);
    connect(m_mainMenu->MnErzeugeTestNotizen, &QAction::triggered, this, &TStart::ErzeugeTestNotizen);
}

void TStart::buildTrashAndOverview()
{
    m_trashAndOverview = std::make_unique<TrashAndOverview>(
        m_noteContext, m_windows, *m_rueckfrage, m_folder.dataFolder + QStringLiteral("Papierkorb/"));
    TrashAndOverview *trash = m_trashAndOverview.get();
    connect(&m_windows, &NoteWindows::deleteWanted, trash, &TrashAndOverview::NotizLoeschen);
    connect(&m_windows, &NoteWindows::overviewWanted, trash, &TrashAndOverview::MnNotizSuchenClick);
    connect(&m_windows, &NoteWindows::noteStateChanged, trash, &TrashAndOverview::noteStateChanged);
    connect(trash, &TrashAndOverview::helpWanted, this, &TStart::showHelp);
    connect(trash, &TrashAndOverview::foregroundWanted, this, &TStart::ForceForeground);
    connect(m_mainMenu->MnPapierkorbAnzeigen, &QAction::triggered, trash, &TrashAndOverview::MnPapierkorbAnzeigenClick);
    connect(m_mainMenu->MnNotizSuchen, &QAction::triggered, trash, &TrashAndOverview::MnNotizSuchenClick);
    m_mainMenu->MnPapierkorbAnzeigen->setEnabled(true);
    m_mainMenu->MnNotizSuchen->setEnabled(true);
}

bool TStart::overviewOpen() const
{
    return m_trashAndOverview && m_trashAndOverview->overviewOpen();
}

void TStart::applySettings()
{
    applyHotkey();
    m_progress->setMaximum(qMax(0, m_settings.notizen));
    if (m_settings.autostart)
        RegisterAutostart();
    m_toolTipsOn = m_settings.showHints;
    if (m_settings.fixGhosting)
        QTimer::singleShot(5000, this, &TStart::HideTaskbarButton);
    // Settings read again while notes are open reach them too.
    m_windows.applySettings();
}

bool TStart::applyHotkey()
{
    m_hotkeyTaken = false;
    if (m_hotkey->setShortcut(m_settings.hotkey))
        return true;
    // Without a system-wide hotkey service there is nothing another program could hold.
    if (m_settings.hotkey.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    m_hotkeyTaken = true;
    const QString instead = m_standIn && !m_standIn->trayAvailable()
        ? QStringLiteral("über \"Neue Notiz\" im Fenster Merkflitzer NG")
        : QStringLiteral("über das Symbol im Infobereich");
    trayMessage(TrayIcon::hint(m_folder.usbMode),
        QStringLiteral("Die Tastenkombination Strg+Alt+%1 wird schon von einem anderen Programm "
                       "benutzt. Neue Notizen erstellen Sie %2.")
            .arg(m_settings.hotkeyText.toUpper(), instead),
        QSystemTrayIcon::Information);
    return false;
}

QString TStart::firstStartHint() const
{
    const QString where = QStringLiteral("Merkflitzer läuft jetzt im Infobereich der Kontrollleiste. ");
    if (m_settings.hotkey.isEmpty())
        return where + QStringLiteral("Neue Notizen erstellen Sie über dieses Symbol.");
    return where
        + QStringLiteral("Eine neue Notiz erstellen Sie mit Strg+Alt+%1 oder über dieses Symbol.")
              .arg(m_settings.hotkeyText.toUpper());
}

QString TStart::standInHint() const
{
    const QString where = QStringLiteral(
        "Diese Arbeitsumgebung hat keinen Infobereich für das Symbol von Merkflitzer, darum gibt es dieses "
        "Fenster. Schließen legt es in die Taskleiste; Merkflitzer läuft mit Ihren Notizen weiter, bis Sie "
        "\"Beenden\" wählen. ");
    if (m_settings.hotkey.isEmpty())
        return where;
    return where
        + QStringLiteral("Eine neue Notiz erstellen Sie auch mit Strg+Alt+%1.")
              .arg(m_settings.hotkeyText.toUpper());
}

bool TStart::applyNetworkPort()
{
    return m_network.applyPort();
}

void TStart::NotizImNetzwerkVersenden(TNotiz *note)
{
    m_network.send(note);
}

void TStart::trashWithoutAsking(TNotiz *note)
{
    if (m_trashAndOverview)
        m_trashAndOverview->NotizLoeschenOhneRueckfrage(note);
}

void TStart::trayMessage(
    const QString &title, const QString &text, int icon, int milliseconds, std::function<void()> shown)
{
    // Until the start has finished the icon is off; the messages wait for it.
    if (!m_tray || !m_tray->isVisible()) {
        m_trayMessages.push_back({ title, text, icon, milliseconds, std::move(shown) });
        return;
    }
    m_tray->notify(title, text, QSystemTrayIcon::MessageIcon(icon), milliseconds, std::move(shown));
}

bool TStart::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_toolTipsOn)
        return true;
    return QWidget::eventFilter(watched, event);
}

void TStart::LoadNotes()
{
    // Commands run while loading (processEvents below) touch only notes already loaded, and no
    // new note takes a number that still has a record (NoteStore::NextFreeNoteNumber): the
    // records still ahead are as they were read.
    int count = 0;
    for (int n = 1; n <= MaxNoteNumber; ++n) {
        if (!m_store.hasNote(n))
            continue;
        ++count;
        // A count beyond the maximum simply keeps the bar full.
        m_progress->setValue(qMin(count, m_progress->maximum()));
        m_progressText->setText(m_texts.LadeNotizText + QString::number(count));
        QCoreApplication::processEvents();
        // The program was ended meanwhile (exit command of a note, logout, signal): the
        // remaining notes stay on disk as they are.
        if (m_exiting)
            return;

        m_store.markNumberUsed(n);
        if (m_store.isVisible(n))
            loadVisibleNote(n);
    }
    m_notesLoaded = true;
    if (m_creationPending) {
        m_creationPending = false;
        QTimer::singleShot(0, this, &TStart::NeueNotizErstellen);
    }
    for (const InstanceCommand command : std::exchange(m_pendingCommands, {}))
        QTimer::singleShot(0, this, [this, command] { runCommand(command); });
}

void TStart::loadVisibleNote(int number)
{
    m_store.fillMissingCreated(number);
    m_windows.create(number)->loadFromRecord();
}

void TStart::startTimerFired()
{
    hide();
    // Without blocking: the answer comes whenever the server gives it.
    if (m_settings.autoUpdate)
        CheckForUpdate(true);
    m_tray->show();
    m_standIn->start(standInHint());
    for (TrayMessage &message : std::exchange(m_trayMessages, {}))
        trayMessage(
            message.title, message.text, message.icon, message.milliseconds, std::move(message.shown));
    m_alarms->setHiddenCheckEnabled(true);
    HideTaskbarButton();
    QTimer::singleShot(20000, this, &TStart::HideTaskbarButton);
}

void TStart::NeueNotizErstellen()
{
    if (m_creating || m_exiting)
        return;
    // Until every section has been seen a free-looking number may still belong to a note on
    // disk: the request waits for the loader.
    if (!m_notesLoaded) {
        m_creationPending = true;
        return;
    }
    m_creating = true;
    createNote();
    m_creating = false;
}

void TStart::createNote()
{
    if (!m_store.isWritable()) {
        const NoteContext::DialogScope open(m_noteContext);
        plainMessage(nullptr, QMessageBox::Warning, kProgramTitle,
            QStringLiteral("Es kann keine neue Notiz erstellt werden.\n\n") + m_store.readOnlyReason());
        return;
    }
    // The prompt below runs the message loop, where a received note or the test notes could
    // take the lowest free number too: the number is held until the prompt has been answered.
    const int number = m_store.reserveNumber();
    if (number == 0) {
        QMessageBox::information(nullptr, kProgramTitle,
            QStringLiteral("Es kann keine neue Notiz erstellt werden: alle %1 Notizplätze sind "
                           "belegt. Auch versteckte Notizen belegen einen Platz.\n\n"
                           "Löschen Sie eine Notiz, die Sie nicht mehr brauchen, "
                           "und versuchen Sie es dann noch einmal.")
                .arg(MaxNoteNumber));
        return;
    }
    QString title = expandTitlePattern(m_settings.titelFuerNeueNotiz, number);
    if (m_settings.titelabfrage && !askForTitle(title)) {
        m_store.markNumberUsed(number, false);
        return;
    }

    const QSize size(m_settings.standardNotizBreite, m_settings.standardNotizHoehe);
    const QRect screenArea = QGuiApplication::primaryScreen()->availableGeometry();
    TNotiz *note = m_windows.createNew(number, title, screenArea.center() - QRect(QPoint(), size).center());
    // The new note opens in edit mode: it takes the focus so that typing goes into it.
    Foreground::bringToFront(note->windowHandle());
}

bool TStart::askForTitle(QString &title)
{
    QInputDialog dialog;
    dialog.setWindowTitle(m_texts.NotizTitelErstEingabe);
    dialog.setLabelText(m_texts.TitelEingabeAufforderung);
    dialog.setTextValue(title);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A fixed dialog, as the question dialogs: its line grows with the window otherwise.
    if (QLayout *layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    const NoteContext::DialogScope open(m_noteContext);
    // The hotkey is pressed while another program has the focus: once shown, the prompt asks
    // to come forward so that the user can type the title at once.
    QTimer::singleShot(0, &dialog, [&dialog] { Foreground::bringToFront(dialog.windowHandle()); });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted)
        title = dialog.textValue();
    return accepted;
}

void TStart::MerkflitzerBeenden()
{
    if (m_exiting)
        return;
    m_exiting = true;
    m_userExit = true;
    // Counted as a dialog until the end, or until a note that cannot write its text stops it.
    m_noteContext.dialogOpened();
    askAboutAutostart();
    saveNotesInEditMode();
    close();
}

void TStart::askAboutAutostart()
{
    const bool confirm = m_store.image().intValue(kGrundeinstellungen, QStringLiteral("ConfirmExit"), 1) != 0;
    if (m_folder.usbMode
        || m_store.image().intValue(kGrundeinstellungen, QStringLiteral("Autostart"), 1) == 0)
        return;
    if (confirm) {
        m_rueckfrage->prepare(m_texts.NeustartFrage, m_texts.NeustartFrageTitel);
        // The setting stays on: the next start writes the entry again.
        if (m_rueckfrage->ask() == TRueckfrageDialog::Antwort::Nein)
            Autostart().remove();
    }
    if (m_rueckfrage->nichtMehrFragen())
        m_store.image().setValue(kGrundeinstellungen, QStringLiteral("ConfirmExit"), QStringLiteral("0"));
}

void TStart::endSession()
{
    if (m_closeQueryDone)
        return;
    m_exiting = true;
    saveNotesInEditMode();
    close();
}

bool TStart::closeQuery()
{
    // Ended while loading, the table knows only part of the notes; the stored count stays.
    if (m_notesLoaded)
        m_store.image().setInt(kGrundeinstellungen, QStringLiteral("Notizen"), m_store.usedNumberCount());
    // The tray cannot tell of a failed write any more. What the records gained goes beside the
    // texts that could not be written either; only when even that fails, an exit the user asked
    // for waits for the answer (a logout or a termination signal cannot wait).
    const bool flushed = m_store.flush();
    const bool recordsKept = !flushed && m_keepRecordsAtExit && m_store.image().isDirty()
        && !unsavedTexts().keep(QStringLiteral("merki.ini"), m_store.image().serialize()).isEmpty();
    if (!flushed && !recordsKept && m_store.isWritable() && m_userExit && !exitDespiteFailedWrite())
        return false;
    m_closeQueryDone = true;
    return true;
}

bool TStart::exitDespiteFailedWrite()
{
    const QString text
        = QStringLiteral("Die Datei %1 konnte nicht gespeichert werden. %2\n\n"
                         "Wenn Sie Merkflitzer jetzt beenden, gehen die Änderungen seit dem letzten "
                         "Speichern verloren (Titel, Farben, Positionen und Erinnerungen der Notizen).\n\n"
                         "Merkflitzer trotzdem beenden?")
              .arg(QDir::toNativeSeparators(m_store.image().path()), m_store.lastWriteError());
    return plainMessage(nullptr, QMessageBox::Warning, kProgramTitle, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void TStart::showEvent(QShowEvent *event)
{
    // The start window has a caption but no buttons: it goes by itself once the notes are
    // loaded. Qt's flags for this keep the resize function and leave the rest of the frame
    // to the window manager.
    WindowHints::setNoBorderIcons(windowHandle());
    QWidget::showEvent(event);
}

void TStart::closeEvent(QCloseEvent *event)
{
    // Closing the main form ends the program; only the exit paths may do that.
    if (!m_exiting) {
        event->ignore();
        hide();
        return;
    }
    if (!noteTextsWritten() || !closeQuery()) {
        // The program goes on with every window in place; the exit can be asked for again.
        event->ignore();
        m_exiting = false;
        m_userExit = false;
        m_noteContext.dialogClosed();
        return;
    }
    event->accept();
    reportUnsavedTexts();
    if (m_alarms)
        m_alarms->shutDown();
    QCoreApplication::quit();
    // quit() does nothing before the message loop runs, and the end may come while the start
    // still waits in a dialog (a termination signal at the start-up warning): open dialogs end
    // here, and the start stops when their loops return.
    endOpenDialogs();
}

void TStart::endOpenDialogs()
{
    QWidget *modal = QApplication::activeModalWidget();
    while (auto *dialog = qobject_cast<QDialog *>(modal)) {
        dialog->reject();
        QWidget *next = QApplication::activeModalWidget();
        if (next == modal)
            break;
        modal = next;
    }
}

bool TStart::noteTextsWritten()
{
    // Leaving the message loop closes every window, and a note whose text cannot be written
    // refuses that: the windows closed before it would be gone while the program went on. A
    // text that cannot go into its file is kept elsewhere instead.
    return m_windows.writeEditedTexts(&unsavedTexts());
}

UnsavedTexts &TStart::unsavedTexts()
{
    if (!m_unsavedTexts)
        m_unsavedTexts = std::make_unique<UnsavedTexts>(m_folder.dataFolder);
    return *m_unsavedTexts;
}

void TStart::reportUnsavedTexts()
{
    if (!m_unsavedTexts || m_unsavedTexts->kept().isEmpty())
        return;
    const QString text = m_unsavedTexts->report();
    qWarning("%s", qPrintable(text));
    // A logout or a signal cannot wait for an answer; the desktop keeps the notice.
    if (m_userExit)
        plainMessage(nullptr, QMessageBox::Information, kProgramTitle, text);
    else
        DesktopNotification::show(kProgramTitle, text);
}

void TStart::reassertAlwaysOnTop()
{
    m_windows.reassertAlwaysOnTop();
}

void TStart::saveNotesInEditMode()
{
    m_windows.saveNotesInEditMode();
}

void TStart::ZeigeGrundeinstellungen()
{
    // One settings dialog at a time: a second request brings the program forward.
    if (m_settingsDialog || m_exiting) {
        ForceForeground();
        if (m_settingsDialog)
            m_settingsDialog->activateWindow();
        return;
    }
    TLadeGrundeinstellungen loading;
    loading.showAndPaint();

    // The exit question writes ConfirmExit straight into the image; the dialog shows that.
    Settings shown = m_settings;
    refreshFromImage(m_store.image(), shown);
    UserSettingsStore folderKey(QStringLiteral("Rerudizove"), QStringLiteral("MerkflitzerNG"));
    SettingsDialogContext context;
    context.dataFolder = m_folder.dataFolder;
    context.programFolder = m_folder.programFolder;
    context.usbMode = m_folder.usbMode;
    context.folderKey = &folderKey;
    context.saveEverything = [this] {
        m_windows.saveNotesInEditMode();
        return m_store.flush();
    };
    Tgrundeinstellungen dialog(shown, context);
    m_settingsDialog = &dialog;
    connect(&dialog, &Tgrundeinstellungen::helpRequested, this, &TStart::showHelp);
    connect(&dialog, &Tgrundeinstellungen::printSettingsSaved, this, &TStart::savePrintSettings);
    connect(&dialog, &Tgrundeinstellungen::playSoundRequested, this, &TStart::playSound);
    loading.close();

    int result = QDialog::Rejected;
    {
        const NoteContext::DialogScope open(m_noteContext);
        result = dialog.exec();
    }
    m_settingsDialog = nullptr;

    switch (dialog.folderChange()) {
    case Tgrundeinstellungen::FolderChange::Moved:
        m_restartWanted = true;
        endSession();
        return;
    case Tgrundeinstellungen::FolderChange::UseExisting:
        endSession();
        return;
    case Tgrundeinstellungen::FolderChange::None:
        break;
    }
    if (result == QDialog::Accepted)
        saveSettings(dialog.settings(), dialog.usbMode(), dialog.restartFlag());
}

void TStart::saveSettings(const Settings &edited, bool usbMode, bool restart)
{
    // The dialog has checked every value; from here nothing can stop half-way.
    const Settings before = m_settings;
    m_settings = edited;
    WriteSettings(m_store.image(), m_settings);
    m_toolTipsOn = m_settings.showHints;
    if (m_settings.netzwerkport != before.netzwerkport && !applyNetworkPort())
        QMessageBox::warning(nullptr, kProgramTitle, portUnusableText(m_settings.netzwerkport));
    m_network.applyTrust();
    // In USB stick mode the program starts from the stick: no entry that would start it from a
    // drive that may be gone.
    if (m_settings.autostart && !m_folder.usbMode)
        Autostart().write();
    else if (!m_settings.autostart)
        Autostart().remove();
    m_windows.applySettings();
    if (m_settings.hotkey != before.hotkey || m_settings.hotkeyText != before.hotkeyText)
        applyHotkey();
    m_store.flush();
    m_folder.usbMode = usbMode;

    if (restart) {
        QMessageBox::information(nullptr, kProgramTitle,
            QStringLiteral("Damit die Änderung übernommen wird, muss Merkflitzer beendet und über das "
                           "Anwendungsmenü neu gestartet werden. Nach Klick auf OK wird Merkflitzer beendet."));
        endSession();
    }
}

void TStart::savePrintSettings(const Settings &edited)
{
    m_settings.druckLinks = edited.druckLinks;
    m_settings.druckRechts = edited.druckRechts;
    m_settings.druckOben = edited.druckOben;
    m_settings.druckUnten = edited.druckUnten;
    m_settings.titelAusdrucken = edited.titelAusdrucken;
    WritePrintSettings(m_store.image(), m_settings);
    m_store.flush();
}

void TStart::playSound(const QString &path)
{
    if (!m_soundPreview)
        m_soundPreview = AlarmSound::systemFactory()();
    m_soundPreview->stop();
    m_soundPreview->play(path);
}

void TStart::showHelp(int context)
{
    // One page per topic; the contents page when a topic has none.
    const QString installed = ProgramFiles::installedDataFolder();
    QString page = ProgramFiles::locate(QStringLiteral("help/%1.html").arg(context), m_folder.programFolder, installed);
    if (page.isEmpty())
        page = ProgramFiles::locate(QStringLiteral("help/index.html"), m_folder.programFolder, installed);
    const NoteContext::DialogScope open(m_noteContext);
    if (!page.isEmpty()) {
        DesktopOpen::open(DesktopOpen::What::HelpPage, page, QApplication::activeModalWidget());
        return;
    }
    plainMessage(this, QMessageBox::Information, kProgramTitle,
        QStringLiteral("Die Hilfe ist nicht installiert. Sie gehört in den Ordner \"%1\".")
            .arg(QDir::toNativeSeparators(installed + QStringLiteral("help"))));
}

void TStart::showGuide()
{
    const NoteContext::DialogScope open(m_noteContext);
    TdoppelterStartInfoFenster::openGuide(
        m_folder.programFolder, m_aboutBox ? static_cast<QWidget *>(m_aboutBox) : this);
}

AboutBox *TStart::aboutBox() const
{
    return m_aboutBox;
}

void TStart::ZeigeProgrammInfo()
{
    if (m_aboutBox) {
        m_aboutBox->raise();
        m_aboutBox->activateWindow();
        return;
    }
    AboutBox::Facts facts;
    facts.version = programVersion();
    facts.build = runningBuild();
    facts.dataFolder = m_folder.dataFolder;
    facts.usbMode = m_folder.usbMode;
    auto *box = new AboutBox(facts, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    m_aboutBox = box;
    m_noteContext.dialogOpened();
    connect(box, &QObject::destroyed, this, [this] { m_noteContext.dialogClosed(); });
    connect(box, &AboutBox::updateCheckWanted, this, [this] { CheckForUpdate(false); });
    connect(box, &AboutBox::helpRequested, this, &TStart::showHelp);
    connect(box, &AboutBox::guideWanted, this, &TStart::showGuide);
    connect(box, &AboutBox::dataFolderWanted, this,
        [this, box] { DesktopOpen::open(DesktopOpen::What::Folder, m_folder.dataFolder, box); });
    box->show();
    Foreground::bringToFront(box->windowHandle());
}

void TStart::buildUpdateCheck()
{
    m_updateCheck = new UpdateCheck(nullptr, this);
    connect(m_updateCheck, &UpdateCheck::dialogOpened, this, [this] { m_noteContext.dialogOpened(); });
    connect(m_updateCheck, &UpdateCheck::dialogClosed, this, [this] { m_noteContext.dialogClosed(); });
    connect(m_updateCheck, &UpdateCheck::newsShown, this, [this](int newsId) {
        // Once per news item, also when the user checks again in this run.
        m_settings.onlineInfo = newsId;
        m_store.image().setValue(kGrundeinstellungen, QStringLiteral("OnlineInfo"), QString::number(newsId));
        m_store.flush();
    });
    connect(m_updateCheck, &UpdateCheck::autoUpdateChosen, this, [this](bool on) {
        // Like the settings dialog's box, it counts from the next start.
        m_store.image().setValue(
            kGrundeinstellungen, QStringLiteral("AutoUpdate"), on ? QStringLiteral("1") : QStringLiteral("0"));
        m_store.flush();
    });
}

void TStart::CheckForUpdate(bool silent)
{
    UpdateCheckState state;
    state.usbMode = m_folder.usbMode;
    state.autoUpdate = m_settings.autoUpdate;
    state.onlineInfo = m_settings.onlineInfo;
    // A package's program is updated by the system's package management.
    state.packaged = m_folder.programFolder == QLatin1String("/usr/bin/");
    state.errorText = m_texts.UpdateFehler;
    m_updateCheck->CheckForUpdate(silent, state);
}

void TStart::updateCrashFields()
{
    CrashReport::Fields fields;
    fields.notes = m_store.usedNumberCount();
    fields.dataFolder = m_folder.dataFolder;
    fields.usbMode = m_folder.usbMode;
    fields.autoUpdate = m_settings.autoUpdate;
    // The form's own timers are members, the others its children and the note windows'.
    const QTimer *const ownTimers[] = { &m_network.buildTimer(), &m_crashFieldsTimer };
    int timers = int(findChildren<QTimer *>().size() + std::size(ownTimers));
    const QList<TNotiz *> notes = m_windows.windows();
    for (const TNotiz *note : notes)
        timers += note->findChildren<QTimer *>().size();
    fields.timers = timers;
    CrashReport::setFields(fields);
}

void TStart::KlickAufTrayIcon()
{
    reassertAlwaysOnTop();
    if (m_settings.klickAufNotiz == 0) {
        ForceForeground();
        bringWindowsToFront();
    } else if (m_settings.klickAufNotiz == 1) {
        AlleNotizenAusblenden();
    }
}

void TStart::DoppelKlickAufTrayIcon()
{
    switch (m_settings.doppelKlickAufNotiz) {
    case 0:
        ForceForeground();
        bringWindowsToFront();
        NeueNotizErstellen();
        break;
    case 1:
        AlleNotizenAusblenden();
        break;
    case 2:
        if (m_trashAndOverview)
            m_trashAndOverview->MnNotizSuchenClick();
        break;
    default:
        break;
    }
}

void TStart::TrayIconBalloonClick()
{
    ForceForeground();
    bringWindowsToFront();
}

void TStart::HotKeyAufgerufen()
{
    QElapsedTimer clock;
    clock.start();
    const int notesBefore = int(noteWindows().size());
    bringWindowsToFront();
    NeueNotizErstellen();
    if (noteWindows().size() > notesBefore)
        Q_EMIT noteShown(noteWindows().constLast(), clock);
}

void TStart::AlleNotizenAusblenden()
{
    m_windows.hideAllOrShowAgain();
    m_mainMenu->setNotesHiddenByCommand(m_windows.hiddenByCommand());
}

void TStart::ForceForeground()
{
    m_windows.bringForward();
}

void TStart::bringWindowsToFront()
{
    m_windows.raiseAll();
}

void TStart::HideTaskbarButton()
{
    // Note windows never get a taskbar or pager entry (they are tool windows that skip both),
    // so there is no button left to remove; the timers keep calling this as the hook for it.
}

void TStart::RegisterAutostart()
{
    if (!m_folder.usbMode)
        Autostart().write();
}

void TStart::ZweiteInstanzEntdeckt()
{
    ForceForeground();
    // Where the main window stands in for the tray, it is what a further start brings forward.
    if (m_standIn && m_standIn->bringForward())
        return;
    IniImage &image = m_store.image();
    if (image.intValue(kGrundeinstellungen, QStringLiteral("DoppelterStartInfo"), 0) != 0 || m_doppelterStart)
        return;
    auto *window = new TdoppelterStartInfoFenster(m_folder.programFolder, [this] { NeueNotizErstellen(); });
    m_doppelterStart = window;
    connect(window, &TdoppelterStartInfoFenster::helpRequested, this, &TStart::showHelp);
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    // The user started the program from elsewhere: once shown, the window takes the focus.
    QTimer::singleShot(0, window, [window] { Foreground::bringToFront(window->windowHandle()); });
    window->exec();
    // Kept in the image only; the next flush of merki.ini writes it.
    image.setValue(kGrundeinstellungen, QStringLiteral("DoppelterStartInfo"),
        window->nichtMehrZeigen() ? QStringLiteral("1") : QStringLiteral("0"));
    delete window;
}

void TStart::runCommand(InstanceCommand command)
{
    if (m_exiting)
        return;
    if (!m_notesLoaded) {
        m_pendingCommands.push_back(command);
        return;
    }
    switch (command) {
    case InstanceCommand::Start:
        ZweiteInstanzEntdeckt();
        break;
    case InstanceCommand::NewNote:
        HotKeyAufgerufen();
        break;
    case InstanceCommand::ShowNotes:
        if (m_windows.hiddenByCommand())
            AlleNotizenAusblenden();
        ForceForeground();
        bringWindowsToFront();
        break;
    case InstanceCommand::HideNotes:
        if (!m_windows.hiddenByCommand())
            AlleNotizenAusblenden();
        break;
    case InstanceCommand::Overview:
        if (m_trashAndOverview)
            m_trashAndOverview->MnNotizSuchenClick();
        break;
    case InstanceCommand::Trash:
        if (m_trashAndOverview)
            m_trashAndOverview->MnPapierkorbAnzeigenClick();
        break;
    case InstanceCommand::Settings:
        ZeigeGrundeinstellungen();
        break;
    }
}

void TStart::ErzeugeTestNotizen()
{
    static const QString characters
        = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVXYZ1234567890abcdefghijklmnopqrstuvwxyz");
    if (!m_store.isWritable())
        return;
    QList<QPointer<TNotiz>> created;
    for (int i = 0; i < 40; ++i) {
        const int number = m_store.reserveNumber();
        if (number == 0)
            break;
        QString text;
        text.reserve(1000);
        for (int c = 0; c < 1000; ++c)
            text += characters.at(QRandomGenerator::global()->bounded(characters.size()));
        const QPoint position(
            QRandomGenerator::global()->bounded(1, 801), QRandomGenerator::global()->bounded(1, 601));
        TNotiz *note = m_windows.createNew(number, noteSection(number), position);
        note->body()->setPlainText(text);
        created.append(note);
    }
    // A second on the screen, then saved and hidden; from the event loop, never by running its
    // events from inside this command.
    QTimer::singleShot(1000, this, [created] {
        for (auto it = created.crbegin(); it != created.crend(); ++it) {
            if (*it)
                (*it)->NotizSpeichern();
        }
        for (auto it = created.crbegin(); it != created.crend(); ++it) {
            if (*it)
                (*it)->NotizVerstecken();
        }
    });
}

void TStart::reportWriteFailure(const QString &path, const QString &reason)
{
    const QString text = QStringLiteral("Die Datei %1 konnte nicht gespeichert werden. %2\n\n"
                                        "Alle Änderungen bleiben im Programm erhalten; Merkflitzer "
                                        "versucht es beim nächsten Speichern erneut.")
                             .arg(QDir::toNativeSeparators(path), reason);
    trayMessage(QStringLiteral("Speichern fehlgeschlagen"), text, QSystemTrayIcon::Warning);
}

QStringList TStart::keepLeftoverTemporaryFiles(const QString &dataFolder)
{
    const QDir folder(dataFolder);
    const QStringList found = folder.entryList({ QStringLiteral("*.tmp-*") }, QDir::Files | QDir::Hidden);
    if (found.isEmpty())
        return {};
    const QString backup = dataFolder + QStringLiteral("Backup/");
    QDir().mkpath(backup);
    QStringList kept;
    for (const QString &name : found) {
        // Never over an older leftover of the same name: each may be the only copy of a text.
        QString target = backup + name;
        for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
            target = backup + name + QLatin1Char('-') + QString::number(n);
        if (QFile::rename(dataFolder + name, target))
            kept.append(target);
    }
    return kept;
}

void TStart::reportKeptLeftovers(const QStringList &kept)
{
    if (kept.isEmpty())
        return;
    trayMessage(kProgramTitle,
        QStringLiteral("Beim letzten Mal wurde das Programm beim Speichern unterbrochen. "
                       "Der ungesicherte Text wurde im Ordner %1 aufbewahrt (%2).")
            .arg(QDir::toNativeSeparators(m_folder.dataFolder + QStringLiteral("Backup")),
                QFileInfo(kept.constFirst()).fileName()),
        QSystemTrayIcon::Information);
}

void TStart::startQuickReminders()
{
    if (m_quickReminders || !QFileInfo::exists(m_folder.programFolder + QStringLiteral("spezialfunktionen.dat")))
        return;
    m_quickReminders = std::make_unique<QuickReminders>(
        m_folder.dataFolder + QuickAlarms::FileName, AlarmClock::system());
    connect(m_quickReminders.get(), &QuickReminders::dialogOpened, this, [this] { m_noteContext.dialogOpened(); });
    connect(m_quickReminders.get(), &QuickReminders::dialogClosed, this, [this] { m_noteContext.dialogClosed(); });
    connect(m_mainMenu->MnQuickErinnerungErstellen, &QAction::triggered, m_quickReminders.get(),
        &QuickReminders::MnQuickErinnerungErstellenClick);
    m_mainMenu->MnQuickErinnerungErstellen->setEnabled(true);
    m_quickReminders->LoadQuickAlarms();
}
