#include "core/tstart.h"

#include "core/mainmenu.h"
#include "core/tdoppelterstartinfofenster.h"
#include "store/titlepattern.h"
#include "core/trayicon.h"
#include "core/trueckfragedialog.h"
#include "note/noteeditor.h"
#include "note/tnotiz.h"
#include "platform/autostart.h"
#include "platform/foreground.h"
#include "platform/globalhotkey.h"
#include "platform/usersettingsstore.h"
#include "store/valueforms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace {

const QString kGrundeinstellungen = QStringLiteral("Grundeinstellungen");
const QString kProgramTitle = QStringLiteral("Merkflitzer NG");
const QString kUsbTitle = QStringLiteral("Merkflitzer NG - USB Stick-Mode");
const QString kLadeNotizText = QStringLiteral("Lade Notiz ");

QString executableFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QLabel *makeLabel(const QString &text, QWidget *parent, int pixelHeight = 0, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    if (pixelHeight > 0) {
        font.setFamily(QStringLiteral("Arial"));
        font.setPixelSize(pixelHeight);
    }
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// Creation time of a note's body file, for records that lack "Erstelldatum". The file system
// may not keep a birth time; the last change is the closest we can say then.
QDateTime bodyFileCreated(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.lastModified();
    return created.toLocalTime();
}

// Resident memory of this process in KB, from the kernel's status file.
qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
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
    connect(m_hotkey.get(), &GlobalHotkey::activated, this, &TStart::HotKeyAufgerufen);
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
    ReassertAlwaysOnTop();
    SaveNotesInEditMode();
}

TStart::~TStart()
{
    // The note windows go before the main form; each saves its record into the image on the
    // way. The image is written once more at the very end.
    const QList<TNotiz *> notes = noteWindows();
    for (TNotiz *note : notes)
        delete note;
    FlushIniStorage();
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

    layout->addWidget(makeLabel(QStringLiteral("Tandro-Soft"), this));

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(makeLabel(QStringLiteral("   Merkflitzer"), this, 35, true));
    QLabel *ng = makeLabel(QStringLiteral("NG"), this, 35, true);
    ng->setStyleSheet(QStringLiteral("color: #0000FF;"));
    nameRow->addWidget(ng);
    nameRow->addStretch();
    layout->addLayout(nameRow);

    layout->addWidget(makeLabel(QStringLiteral("Next Generation"), this));
    m_versionLabel = makeLabel(QString(), this);
    layout->addWidget(m_versionLabel);
    layout->addWidget(makeLabel(QStringLiteral("Programm wird geladen..."), this));

    m_progress = new QProgressBar(this);
    m_progress->setFixedWidth(361);
    m_progress->setFixedHeight(14);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 20);
    m_progress->setValue(0);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);

    m_progressText = makeLabel(QString(), this);
    m_progressText->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_progressText);
}

void TStart::StartUp()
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
    if (m_folder.usbMode) {
        QGuiApplication::setApplicationDisplayName(kUsbTitle);
        setWindowTitle(kUsbTitle);
    }

    // 2. Nothing runs yet that could be exiting; no singleton window is open.
    m_exiting = false;

    // 3. The image of merki.ini.
    m_ini.setPath(m_folder.dataFolder + QStringLiteral("merki.ini"));
    if (m_ini.load() == IniImage::LoadResult::Unreadable) {
        QMessageBox::warning(this, kProgramTitle,
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.\n\n"
                           "Merkflitzer startet ohne Notizen und verändert die Datei nicht, "
                           "damit nichts verloren geht.")
                .arg(QDir::toNativeSeparators(m_ini.path())));
    }
    // The start-up steps below read merki.ini "from disk": the image as just loaded, read with
    // the rules of the profile functions.
    const IniImage onDisk = m_ini;

    // 4. PinOnDesktop re-parents the program under the Windows desktop window; an X11
    //    desktop has no such window, so the setting is read by nobody here.
    // 5. Quick reminders ("spezialfunktionen.dat") come with their own feature.

    // 6. No note number is in use before the notes are loaded.
    m_used.fill(false);

    // 7. The start-up backup comes here.
    // 8. The receive buffer of network notes comes here. The tray icon stays off until the
    //    start has finished.
    buildTray();

    // 9. Show the start window and let it paint.
    m_versionLabel->setText(QStringLiteral("Version ") + programVersion());
    move(screen()->availableGeometry().center() - rect().center());
    show();
    QCoreApplication::processEvents();
    // A logout or a termination signal may already have ended the program.
    if (m_exiting)
        return;

    // 10. Migration of data from earlier versions comes here.

    // 11. Settings.
    SettingsEnvironment settingsEnv;
    settingsEnv.programFolder = m_folder.programFolder;
    settingsEnv.userName = qEnvironmentVariable("USER");
    m_settings = ReadSettings(onDisk, m_ini, settingsEnv);
    applySettings();

    // 12. Font sizes.
    m_fontSizes = loadFontSizeList(m_folder.programFolder);

    // 13. The hidden-alarm list comes here.

    // 14. Notes.
    LoadNotes(onDisk);
    if (m_exiting)
        return;
    if (qEnvironmentVariableIsSet("MERKOS_STARTUP_REPORT"))
        reportStartup();

    // 15. Finish the start one second from now.
    QTimer::singleShot(1000, this, &TStart::StartTimerFired);

    // 16. Menu items that depend on marker files of the program folder.
    m_mainMenu->applyProgramFolder(m_folder.programFolder);
}

void TStart::buildTray()
{
    m_tray = new TrayIcon(m_mainMenu, m_folder.usbMode, this);
    connect(m_tray, &TrayIcon::clicked, this, &TStart::KlickAufTrayIcon);
    connect(m_tray, &TrayIcon::doubleClicked, this, &TStart::DoppelKlickAufTrayIcon);
    connect(m_tray, &TrayIcon::balloonClicked, this, &TStart::TrayIconBalloonClick);
    connect(m_mainMenu->MnNeueNotiz, &QAction::triggered, this, &TStart::NeueNotizErstellen);
    connect(m_mainMenu->NbAlleNotizenAusblenden, &QAction::triggered, this, &TStart::AlleNotizenAusblenden);
    connect(m_mainMenu->MnHilfe, &QAction::triggered, this, [this] { ShowHelp(1001); });
    connect(m_mainMenu->MnBeenden, &QAction::triggered, this, &TStart::MerkflitzerBeenden);
    connect(m_mainMenu->MnErzeugeTestNotizen, &QAction::triggered, this, &TStart::ErzeugeTestNotizen);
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
}

bool TStart::applyHotkey()
{
    if (m_hotkey->setShortcut(m_settings.hotkey))
        return true;
    // Without a system-wide hotkey service there is nothing another program could hold.
    if (m_settings.hotkey.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // Once the tray icon is on, say it at once; during start-up the start timer says it.
    m_hotkeyTaken = true;
    if (m_tray && m_tray->isVisible())
        reportHotkeyTaken();
    return false;
}

void TStart::reportHotkeyTaken()
{
    m_hotkeyTaken = false;
    m_tray->showMessage(windowTitle(),
        QStringLiteral("Die Tastenkombination Strg+Alt+%1 wird schon von einem anderen Programm "
                       "benutzt. Neue Notizen erstellen Sie über das Symbol im Infobereich.")
            .arg(m_settings.hotkeyText.toUpper()),
        QSystemTrayIcon::Information);
}

bool TStart::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_toolTipsOn)
        return true;
    return QWidget::eventFilter(watched, event);
}

void TStart::LoadNotes(const IniImage &onDisk)
{
    int count = 0;
    for (int n = 1; n <= MaxNoteNumber; ++n) {
        const QString section = noteSection(n);
        if (!onDisk.hasSection(section))
            continue;
        ++count;
        // A count beyond the maximum simply keeps the bar full.
        m_progress->setValue(qMin(count, m_progress->maximum()));
        m_progressText->setText(kLadeNotizText + QString::number(count));
        QCoreApplication::processEvents();
        // The program was ended meanwhile (exit command of a note, logout, signal): the
        // remaining notes stay on disk as they are.
        if (m_exiting)
            return;

        markNumberUsed(n);
        if (onDisk.profileIntValue(section, QStringLiteral("sichtbar"), 1) != 0)
            loadVisibleNote(n, onDisk);
        // A hidden note's alarm goes into the hidden-alarm list here, with the alarms.
    }
    m_notesLoaded = true;
    if (m_creationPending) {
        m_creationPending = false;
        QTimer::singleShot(0, this, &TStart::NeueNotizErstellen);
    }
}

void TStart::loadVisibleNote(int number, const IniImage &onDisk)
{
    const QString section = noteSection(number);
    if (!m_ini.hasKey(section, QStringLiteral("Erstelldatum"))) {
        QDateTime created = bodyFileCreated(notePath(number));
        if (!created.isValid())
            created = QDateTime::currentDateTime();
        m_ini.setValue(section, QStringLiteral("Erstelldatum"), dateTimeText(created));
    }
    auto *note = new TNotiz(*this, number);
    m_notes.append(note);
    note->LoadFromRecord(onDisk);
}

// For the start-up benchmark: the moment the last note window has been shown.
void TStart::reportStartup()
{
    QCoreApplication::processEvents();
    std::fprintf(stderr, "startup-report notes=%d rss-kb=%lld\n", int(noteWindows().size()),
        static_cast<long long>(residentKilobytes()));
    std::fflush(stderr);
}

void TStart::StartTimerFired()
{
    hide();
    // The silent update check comes here.
    m_tray->show();
    if (m_hotkeyTaken)
        reportHotkeyTaken();
    // The hidden-alarm timer is switched on here with the alarms.
    HideTaskbarButton();
    QTimer::singleShot(20000, this, &TStart::HideTaskbarButton);
}

QString TStart::notePath(int number) const
{
    return m_folder.dataFolder + noteSection(number) + QStringLiteral(".rtf");
}

void TStart::FlushIniStorage()
{
    m_ini.flush();
}

int TStart::NextFreeNoteNumber() const
{
    for (int n = 1; n <= MaxNoteNumber; ++n) {
        if (!m_used.testBit(n))
            return n;
    }
    return 0;
}

void TStart::markNumberUsed(int number, bool used)
{
    if (number >= 1 && number <= MaxNoteNumber)
        m_used.setBit(number, used);
}

bool TStart::isNumberUsed(int number) const
{
    return number >= 1 && number <= MaxNoteNumber && m_used.testBit(number);
}

int TStart::usedNumberCount() const
{
    return m_used.count(true);
}

QList<TNotiz *> TStart::noteWindows() const
{
    QList<TNotiz *> alive;
    for (const QPointer<TNotiz> &note : m_notes) {
        if (note)
            alive.append(note.data());
    }
    return alive;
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
    const int number = NextFreeNoteNumber();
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
    // The prompt runs the message loop, where a received note or the test notes could take
    // the lowest free number too: the number is held until the prompt has been answered.
    markNumberUsed(number);
    if (m_settings.titelabfrage && !askForTitle(title)) {
        markNumberUsed(number, false);
        return;
    }

    auto *note = new TNotiz(*this, number);
    m_notes.append(note);
    note->SetUpAsNewNote(title);
    const QRect screenArea = QGuiApplication::primaryScreen()->availableGeometry();
    note->move(screenArea.center() - note->rect().center());
    note->show();
    // The new note opens in edit mode: it takes the focus so that typing goes into it.
    Foreground::bringToFront(note->windowHandle());

    const QString section = noteSection(number);
    m_ini.setInt(section, QStringLiteral("Color"), note->noteColor());
    m_ini.setValue(section, QStringLiteral("Erstelldatum"), dateTimeText(QDateTime::currentDateTime()));
    note->SaveStoredProperties();
    FlushIniStorage();
}

bool TStart::askForTitle(QString &title)
{
    QInputDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Notiz-Titel"));
    dialog.setLabelText(QStringLiteral("Geben Sie der neuen Notiz einen aussagekräftigen Titel!"));
    dialog.setTextValue(title);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    m_dialogOpen = true;
    // The hotkey is pressed while another program has the focus: once shown, the prompt asks
    // to come forward so that the user can type the title at once.
    QTimer::singleShot(0, &dialog, [&dialog] { Foreground::bringToFront(dialog.windowHandle()); });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_dialogOpen = false;
    if (accepted)
        title = dialog.textValue();
    return accepted;
}

void TStart::MerkflitzerBeenden()
{
    if (m_exiting)
        return;
    m_exiting = true;
    m_dialogOpen = true;
    askAboutAutostart();
    SaveNotesInEditMode();
    close();
}

void TStart::askAboutAutostart()
{
    const bool confirm = m_ini.intValue(kGrundeinstellungen, QStringLiteral("ConfirmExit"), 1) != 0;
    // The hidden-alarm timer is switched off here with the alarms.
    if (m_folder.usbMode || m_ini.intValue(kGrundeinstellungen, QStringLiteral("Autostart"), 1) == 0)
        return;
    if (confirm) {
        m_rueckfrage->Vorbereiten(
            QStringLiteral("Soll Merkflitzer beim nächsten Windows-Start automatisch starten?"),
            QStringLiteral("Merkflitzer NG neu starten?"));
        // The setting stays on: the next start writes the entry again.
        if (m_rueckfrage->Fragen() == TRueckfrageDialog::Antwort::Nein)
            Autostart().remove();
    }
    if (m_rueckfrage->nichtMehrFragen())
        m_ini.setValue(kGrundeinstellungen, QStringLiteral("ConfirmExit"), QStringLiteral("0"));
}

void TStart::EndSession()
{
    if (m_closeQueryDone)
        return;
    m_exiting = true;
    SaveNotesInEditMode();
    close();
}

bool TStart::CloseQuery()
{
    // Ended while loading, the table knows only part of the notes; the stored count stays.
    if (m_notesLoaded)
        m_ini.setInt(kGrundeinstellungen, QStringLiteral("Notizen"), usedNumberCount());
    FlushIniStorage();
    m_closeQueryDone = true;
    return true;
}

void TStart::closeEvent(QCloseEvent *event)
{
    // Closing the main form ends the program; only the exit paths may do that.
    if (!m_exiting) {
        event->ignore();
        hide();
        return;
    }
    if (!noteTextsWritten()) {
        // The program goes on with every window in place; the exit can be asked for again.
        event->ignore();
        m_exiting = false;
        m_dialogOpen = false;
        return;
    }
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    FlushIniStorage();
    event->accept();
    QCoreApplication::quit();
}

bool TStart::noteTextsWritten()
{
    // Leaving the message loop closes every window, and a note whose text cannot be written
    // refuses that: the windows closed before it would be gone while the program went on. So
    // every note in edit mode writes its text here first; one that cannot is asked to close,
    // which tries once more and reports the failure.
    const QList<QPointer<TNotiz>> notes = m_notes;
    for (const QPointer<TNotiz> &note : notes) {
        if (note && note->isVisible() && note->isEditMode() && !note->WriteChangedBody() && !note->close())
            return false;
    }
    return true;
}

void TStart::ReassertAlwaysOnTop()
{
    // Guarded copies: a note closed while messages run is gone at the next step.
    const QList<QPointer<TNotiz>> notes = m_notes;
    for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
        QCoreApplication::processEvents();
        if (*it && (*it)->isAlwaysOnTop())
            (*it)->ApplyAlwaysOnTop();
    }
}

void TStart::SaveNotesInEditMode()
{
    const QList<TNotiz *> notes = noteWindows();
    for (TNotiz *note : notes) {
        if (!note || !note->isEditMode())
            continue;
        // A failure is left for the note to report when it leaves edit mode or closes.
        note->WriteChangedBody();
        note->SaveStoredProperties();
    }
    FlushIniStorage();
}

void TStart::ZeigeGrundeinstellungen()
{
    // The settings dialog comes with its own feature.
}

void TStart::ShowHelp(int context)
{
    Q_UNUSED(context);
    const QString helpFile = m_folder.programFolder + QStringLiteral("merkflitzer.chm");
    if (QFileInfo::exists(helpFile))
        QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
}

void TStart::KlickAufTrayIcon()
{
    ReassertAlwaysOnTop();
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
    default:
        // 2 opens the notes overview, which comes with its own feature.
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
    if (qEnvironmentVariableIsSet("MERKOS_BENCH_REPORT") && noteWindows().size() > notesBefore)
        reportNoteShown(noteWindows().constLast(), clock);
}

// For the hotkey benchmark: the time from the hotkey's event until the new note is on the
// screen, without the time the benchmark's own tools take.
void TStart::reportNoteShown(TNotiz *note, const QElapsedTimer &since)
{
    QDeadlineTimer deadline(1000);
    while (!note->windowHandle()->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::fprintf(stderr, "hotkey-report ms=%.1f\n", since.nsecsElapsed() / 1e6);
    std::fflush(stderr);
}

void TStart::AlleNotizenAusblenden()
{
    if (!m_mainMenu->notesHiddenByCommand()) {
        // Guarded copies: a note closed while messages run is gone at the next step.
        const QList<QPointer<TNotiz>> notes = m_notes;
        for (const QPointer<TNotiz> &note : notes) {
            QCoreApplication::processEvents();
            if (note && note->isVisible()) {
                note->hide();
                m_hiddenByCommand.append(note);
            }
        }
        m_mainMenu->setNotesHiddenByCommand(true);
        return;
    }
    for (const QPointer<TNotiz> &note : std::as_const(m_hiddenByCommand)) {
        QCoreApplication::processEvents();
        if (note)
            note->show();
    }
    m_hiddenByCommand.clear();
    m_mainMenu->setNotesHiddenByCommand(false);
}

void TStart::ForceForeground()
{
    const QList<TNotiz *> notes = noteWindows();
    for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
        if ((*it)->isVisible()) {
            Foreground::bringToFront((*it)->windowHandle());
            return;
        }
    }
}

void TStart::bringWindowsToFront()
{
    for (TNotiz *note : noteWindows()) {
        if (note->isVisible())
            note->raise();
    }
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
    if (m_ini.intValue(kGrundeinstellungen, QStringLiteral("DoppelterStartInfo"), 0) != 0 || m_doppelterStart)
        return;
    auto *window
        = new TdoppelterStartInfoFenster(m_ini, m_folder.programFolder, [this] { NeueNotizErstellen(); });
    m_doppelterStart = window;
    connect(window, &TdoppelterStartInfoFenster::helpRequested, this, &TStart::ShowHelp);
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    // The user started the program from elsewhere: once shown, the window takes the focus.
    QTimer::singleShot(0, window, [window] { Foreground::bringToFront(window->windowHandle()); });
    window->exec();
    delete window;
}

void TStart::ErzeugeTestNotizen()
{
    static const QString characters
        = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVXYZ1234567890abcdefghijklmnopqrstuvwxyz");
    QList<QPointer<TNotiz>> created;
    for (int i = 0; i < 40; ++i) {
        const int number = NextFreeNoteNumber();
        if (number == 0)
            break;
        auto *note = new TNotiz(*this, number);
        m_notes.append(note);
        markNumberUsed(number);
        note->SetUpAsNewNote(noteSection(number));
        QString text;
        text.reserve(1000);
        for (int c = 0; c < 1000; ++c)
            text += characters.at(QRandomGenerator::global()->bounded(characters.size()));
        note->body()->setPlainText(text);
        note->move(QRandomGenerator::global()->bounded(1, 801), QRandomGenerator::global()->bounded(1, 601));
        note->show();
        m_ini.setInt(noteSection(number), QStringLiteral("Color"), note->noteColor());
        note->SaveStoredProperties();
        FlushIniStorage();
        created.append(note);
    }
    VrmSleep(1000);
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (*it)
            (*it)->NotizSpeichern();
    }
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (*it)
            (*it)->NotizVerstecken();
    }
    VrmSleep(1500);
}

void TStart::VrmSleep(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(
            QEventLoop::AllEvents, int(qMax<qint64>(1, deadline.remainingTime())));
        QThread::msleep(5);
    }
}
