/*
 * Shows the backups of one data folder in a window and restores the chosen one over merki.ini. The
 * constructor only builds the widgets. listBackups fills the tree from the backup index, one row
 * per entry, and keeps each entry's path in a hidden column. Wiederherstellen reads that path back
 * from the selected row and hands it, with the lock path, to restoreBackup. Each outcome becomes
 * one message through showMessage, and only a successful restore closes the window.
 */
#include "restore/restorewindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column indices of the tree, in the order of the header labels; the number and file columns are
// hidden, but their texts stay readable from each item.
enum Column { NrColumn, TimeColumn, NotesColumn, FileColumn };
constexpr int WindowWidth = 440;
constexpr int WindowHeight = 320;
// The list of missing backup files, when there is one, makes the window this much taller.
constexpr int MissingListHeight = 100;
constexpr int TimeColumnWidth = 150;

const QString Caption = QStringLiteral("Merkflitzer Datenwiederherstellung Version 1.0.1");
// The tool's own name, in the caption of its messages.
const QString MessageCaption = QStringLiteral("Merkflitzer-Restore");
const QString Explanation = QStringLiteral(
    "In der folgenden Liste sehen Sie die letzten Datensicherungen, die automatisch von Merkflitzer "
    "beim Programmstart erstellt worden sind. Bitte wählen Sie die wiederherzustellende Sicherungskopie "
    "aus und klicken anschließend auf \"Wiederherstellen\".");
const QString Restored = QStringLiteral("Die Datensicherung wurde zurückgespielt. Das Programm wird nun beendet.");
const QString MerkosRuns = QStringLiteral(
    "Merkflitzer läuft gerade und würde die wiederhergestellte Datei beim Beenden mit seinen Daten "
    "überschreiben.\n\nBitte beenden Sie zuerst Merkflitzer (Symbol im Infobereich, \"Beenden\") und "
    "klicken Sie dann erneut auf \"Wiederherstellen\".");

// Builds the text for every outcome except success and a running merkos; WriteFailed and any other
// outcome fall to the general sentence. A non-empty error from restoreBackup follows after a blank
// line, and every text ends by saying the data is unchanged.
QString failureText(const RestoreResult &result, const QString &backup)
{
    QString text;
    switch (result.outcome) {
    case RestoreOutcome::BackupUnreadable:
        text = QStringLiteral("Die Datensicherung \"%1\" kann nicht gelesen werden.").arg(QDir::toNativeSeparators(backup));
        break;
    case RestoreOutcome::SafetyCopyFailed:
        text = QStringLiteral("Die aktuelle merki.ini kann nicht gesichert werden, darum wird sie nicht ersetzt.");
        break;
    default:
        text = QStringLiteral("Die Datensicherung konnte nicht zurückgespielt werden.");
        break;
    }
    if (!result.error.isEmpty())
        text += QStringLiteral("\n\n") + result.error;
    return text + QStringLiteral("\n\nIhre Daten sind unverändert.");
}

} // namespace

RestoreWindow::RestoreWindow(const QString &dataFolder, QWidget *parent)
    : QWidget(parent,
          Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
              | Qt::WindowCloseButtonHint)
    , m_dataFolder(dataFolder)
    , m_lockPath(merkosLockPath())
{
    setObjectName(QStringLiteral("MerkiRestore_MainForm"));
    setWindowTitle(Caption);

    auto *text = new QLabel(Explanation, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvSicherungen"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({ QStringLiteral("Nr"), QStringLiteral("Sicherungszeitpunkt"),
        QStringLiteral("Anzahl enthaltene Notizen"), QStringLiteral("DateiName") });
    m_list->setColumnWidth(NrColumn, 50);
    m_list->setColumnWidth(TimeColumn, TimeColumnWidth);
    m_list->setColumnWidth(NotesColumn, 200);
    m_list->setColumnHidden(NrColumn, true);
    m_list->setColumnHidden(FileColumn, true);
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sortable by a click on a header; until then in the order of the index.
    m_list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_list->setSortingEnabled(true);

    m_missingCaption
        = new QLabel(QStringLiteral("Diese Sicherungsdateien existieren scheinbar nicht:"), this);
    m_missingCaption->setTextFormat(Qt::PlainText);
    m_missing = new QListWidget(this);
    m_missing->setObjectName(QStringLiteral("lvFehlendeSicherungen"));
    m_missing->setSelectionMode(QAbstractItemView::NoSelection);
    m_missing->setFocusPolicy(Qt::NoFocus);
    // At most four text lines plus 8 pixels of frame, so the list scrolls when more files are
    // missing.
    m_missing->setMaximumHeight(4 * m_missing->fontMetrics().height() + 8);
    m_missingCaption->hide();
    m_missing->hide();

    m_restore = new QPushButton(QStringLiteral("&Wiederherstellen"), this);
    m_restore->setObjectName(QStringLiteral("BtWiederherstellen"));
    m_quit = new QPushButton(QStringLiteral("&Beenden"), this);
    m_quit->setObjectName(QStringLiteral("BtBeenden"));
    connect(m_restore, &QPushButton::clicked, this, &RestoreWindow::Wiederherstellen);
    connect(m_quit, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addStretch();
    buttons->addWidget(m_quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_list);
    layout->addWidget(m_missingCaption);
    layout->addWidget(m_missing);
    layout->addLayout(buttons);

    setFixedSize(WindowWidth, WindowHeight);
    // Centres the window before it is shown; when no screen is known yet, the window stays where
    // it is.
    centreOnScreen();
}

void RestoreWindow::centreOnScreen()
{
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void RestoreWindow::listBackups()
{
    const BackupListing listing = ::listBackups(m_dataFolder);
    m_list->clear();
    m_missing->clear();
    for (const QString &missing : listing.missing)
        m_missing->addItem(QDir::toNativeSeparators(missing));
    const bool anyMissing = !listing.missing.isEmpty();
    m_missingCaption->setVisible(anyMissing);
    m_missing->setVisible(anyMissing);
    // With missing files the fixed size grows from 440 × 320 to 440 × 420; without them a later
    // call sets it back to 320.
    setFixedSize(WindowWidth, WindowHeight + (anyMissing ? MissingListHeight : 0));
    // Only a hidden window is centred again, so a shown window that grows or shrinks on a later
    // call keeps its place.
    if (!isVisible())
        centreOnScreen();
    for (const BackupEntry &entry : listing.entries) {
        auto *item = new QTreeWidgetItem;
        item->setText(NrColumn, entry.number);
        item->setText(TimeColumn, entry.time);
        item->setText(NotesColumn, QString::number(entry.notes));
        item->setText(FileColumn, entry.path);
        m_list->addTopLevelItem(item);
    }
    // The times of copies kept before a restore are longer than those of the backups.
    const QAbstractItemView *view = m_list;
    m_list->setColumnWidth(TimeColumn, qMax(TimeColumnWidth, view->sizeHintForColumn(TimeColumn)));
}

void RestoreWindow::Wiederherstellen()
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    // Nothing happens without a selection; single selection allows at most one row, so first() is
    // the chosen backup.
    if (selected.isEmpty())
        return;
    // The hidden file column holds the entry's path, so sorting by a header does not change which
    // file a row restores.
    const QString backup = selected.first()->text(FileColumn);
    // m_lockPath is the merkos lock unless setLockPath replaced it.
    const RestoreResult result = restoreBackup(m_dataFolder, backup, m_lockPath);
    switch (result.outcome) {
    case RestoreOutcome::Restored:
        showMessage(QMessageBox::Information, Restored);
        // Only after success does the window close, as the message announces.
        close();
        return;
    case RestoreOutcome::MerkosRunning:
        showMessage(QMessageBox::Warning, MerkosRuns);
        // The window stays open, so the user can quit merkos and press the button again.
        return;
    default:
        showMessage(QMessageBox::Critical, failureText(result, backup));
        return;
    }
}

void RestoreWindow::showMessage(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, MessageCaption, text, QMessageBox::Ok, this);
    // Plain text, so paths and error texts are shown as they are and never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
