// The note window: modes and the owner of each key, display states, formatting, line moves,
// bullets and pictures.

#include "note/tnotiz.h"
#include "note/notecontext.h"
#include "note/noteeditor.h"
#include "note/titlebutton.h"
#include "rtf/rtf.h"
#include "store/inimage.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "store/valueforms.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

// Stands in for the desktop's handler of a kind of link.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Records each URL it is handed. linkOpensWithTheDesktop registers this slot by the name
    // "open" through QDesktopServices::setUrlHandler, so the slot's name and its single QUrl
    // parameter must stay as they are for the redirection to reach it.
    void open(const QUrl &url) { urls << url; }

public:
    // Filled in call order, so the test can compare the URLs from both clicks, in edit and in view
    // mode, as one list.
    QList<QUrl> urls;
};

// Qt Test runs each private slot as a test and calls init before and cleanup after every test and
// every data row. A slot ending in _data supplies the rows for the slot of the same name without
// that suffix.
class TNotizTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Gives each test and row a new data folder, store and context, so no record or body file
    // written by one test is seen by the next.
    void init();
    void cleanup();

    void modeTable();
    void eachShownKeyHasOneOwner_data();
    void eachShownKeyHasOneOwner();
    void shortcutOwnership_data();
    void shortcutOwnership();
    void minimiseAndRestore_data();
    void minimiseAndRestore();
    void hideWritesSichtbar();
    void translucentWhileThePointerIsOutside();
    void mouseContactBringsForward_data();
    void mouseContactBringsForward();
    void alwaysOnTopKeepsGeometry();
    void failedWriteKeepsEditMode_data();
    void failedWriteKeepsEditMode();
    void formattingOnSelection_data();
    void formattingOnSelection();
    void fontDialogAppliesOnlyChanges_data();
    void fontDialogAppliesOnlyChanges();
    void fontDialogOffersTheColour();
    void enterInTheFontDialogTakesTheFont();
    void colourDialogs_data();
    void colourDialogs();
    void fontSizeSteps_data();
    void fontSizeSteps();
    void selectionBarSelectsLines();
    void lineMoves_data();
    void lineMoves();
    void lineMovesInTheEditMenu();
    void pinnedNoteStepsBackWhileAModalWindowIsOpen();
    void bulletsAndIndentRule();
    void pictureByExtension_data();
    void pictureByExtension();
    void pictureSurvivesCopyToAnotherNote();
    void pasteForms();
    void dateAndTimeReplaceTheSelection_data();
    void dateAndTimeReplaceTheSelection();
    void undoTakesThreeSteps();
    void modifiedMeansUnlikeTheFile();
    void headlineOnF2();
    void importFile_data();
    void importFile();
    void fileLink();
    void linkOpensWithTheDesktop_data();
    void linkOpensWithTheDesktop();
    void selectionSetsTheChecks();
    void loadFromRecord();
    void storedToolBarVisibility_data();
    void storedToolBarVisibility();
    void lazyUiWorksOnFirstUse_data();
    void lazyUiWorksOnFirstUse();
    void fitHeightShowsWholeText();
    void snapToWorkArea_data();
    void snapToWorkArea();
    void resizeWithoutWindowManager_data();
    void resizeWithoutWindowManager();
    void resizeByThePointer();
    void hitTestZones_data();
    void hitTestZones();
    void uneditedBodyIsNeverRewritten_data();
    void uneditedBodyIsNeverRewritten();
    void typedTextIsWrittenInEditMode();
    void longBodyOpensAtItsBeginning();
    void textsFromFilesArePlain();
    void placeOnScreens_data();
    void placeOnScreens();
    void captionIsTheTitle_data();
    void captionIsTheTitle();

private:
    // Makes note number 1, titled "Test", holding the given plain text. modeTable shows such a
    // note starts in edit mode, so tests that need view mode call NotizSpeichern first.
    TNotiz *newNote(const QString &text = {});
    // Finds an action among the note's children by its object name. findChild returns null when no
    // child has that name.
    QAction *action(TNotiz *note, const char *name) const;

    // Created in init and deleted in cleanup. While a test runs, the working folder is this
    // folder, so relative names such as "Notiz1.rtf" point into it.
    QTemporaryDir *m_dir = nullptr;
    // Reset in init for each test. Tests set its fields before they create notes, and modeTable
    // also changes editDoppelklick on a live note and expects the note to follow at once.
    Settings m_settings;
    NoteStore *m_store = nullptr;
    // Left empty; it is handed to the context as its list of font sizes.
    QVector<int> m_fontSizes;
    // Every note built here is constructed with this context. It is deleted after the notes in
    // cleanup, because notes write their records as they are destroyed.
    NoteContext *m_context = nullptr;
};

void TNotizTest::init()
{
    // QVERIFY in init fails the current test when the temporary folder cannot be created.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Without start-up the data folder is the working folder.
    QDir::setCurrent(m_dir->path());
    // Assigning a fresh Settings drops any field a previous test changed, such as transparenz or
    // mouseSensitive.
    m_settings = Settings();
    // No animation for most tests. hideWritesSichtbar raises it to 60, so that the note shrinks
    // over time before it goes.
    m_settings.animation = 0;
    // The store is rooted in the temporary folder. The tests read body files such as "Notiz1.rtf"
    // by relative name, which works only because the working folder was set to the same path just
    // before.
    m_store = new NoteStore(m_dir->path() + QLatin1Char('/'));
    m_context = new NoteContext(m_settings, *m_store, m_fontSizes);
}

void TNotizTest::cleanup()
{
    // The notes are collected first, and as QPointer, so the top-level list is not walked while
    // deletions change it. If deleting one note destroys another, that entry turns null instead of
    // dangling.
    QList<QPointer<TNotiz>> notes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *note = qobject_cast<TNotiz *>(widget))
            notes << note;
    }
    // A null QPointer gives delete nullptr, which does nothing.
    qDeleteAll(notes);
    // The context goes before the store it was built with, and both go only after every note is
    // gone.
    delete m_context;
    m_context = nullptr;
    delete m_store;
    m_store = nullptr;
    // The working folder leaves the temporary folder before that folder is removed, so it never
    // names a deleted directory.
    QDir::setCurrent(QDir::tempPath());
    delete m_dir;
    m_dir = nullptr;
}

TNotiz *TNotizTest::newNote(const QString &text)
{
    // Every note made here is number 1. Its record is therefore the "Notiz1" section and its body
    // "Notiz1.rtf", names that several tests read directly.
    auto *note = new TNotiz(*m_context, 1);
    note->setUpAsNewNote(QStringLiteral("Test"));
    // The text is set after setUpAsNewNote, so it replaces whatever the set-up put in the body.
    note->body()->setPlainText(text);
    return note;
}

QAction *TNotizTest::action(TNotiz *note, const char *name) const
{
    return note->findChild<QAction *>(QString::fromLatin1(name));
}

void TNotizTest::modeTable()
{
    // The two modes are checked by what the user sees. Edit mode means a writable body with a
    // caret, the edit label and the edit bar. View mode means a read-only body without a caret,
    // showing the view bar instead.
    TNotiz *note = newNote(QStringLiteral("Text"));
    note->show();
    auto *editLabel = note->findChild<QLabel *>(QStringLiteral("LbBearbeitenModus"));
    auto *viewBar = note->findChild<QToolBar *>(QStringLiteral("StandardButtons"));
    auto *editBar = note->findChild<QToolBar *>(QStringLiteral("BearbeitenButtons"));
    QVERIFY(note->isEditMode());
    QVERIFY(!note->body()->isReadOnly());
    QVERIFY(note->body()->cursorWidth() > 0);
    QVERIFY(editLabel->isVisible());
    QVERIFY(editBar->isVisible());
    QVERIFY(!viewBar->isVisible());

    // Saving is the way from edit mode into view mode, and it must create the body file on disk.
    QVERIFY(note->NotizSpeichern());
    QVERIFY(!note->isEditMode());
    QVERIFY(note->body()->isReadOnly());
    QCOMPARE(note->body()->cursorWidth(), 0); // no caret where nothing can be typed
    QVERIFY(!editLabel->isVisible());
    QVERIFY(!editBar->isVisible());
    QVERIFY(viewBar->isVisible());
    QVERIFY(QFile::exists(note->rtfPath()));

    // Without the view bar's check, view mode shows no tool bar.
    action(note, "MnButtonsSichtbar")->trigger();
    // Turning the check off hides the view bar at once, in the mode that shows it.
    QVERIFY(!viewBar->isVisible());
    QVERIFY(!action(note, "MnButtonsSichtbar")->isChecked());
    // Entering edit mode shows the edit bar whatever the view bar's check says, and the caret
    // comes back.
    note->NotizBearbeiten();
    QVERIFY(editBar->isVisible());
    QVERIFY(note->body()->cursorWidth() > 0);

    // A double-click in the body switches the mode both ways, unless the setting is off.
    QTest::mouseDClick(note->body()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!note->isEditMode());
    QTest::mouseDClick(note->body()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(note->isEditMode());
    // The note reads the setting on each double-click. Once it is off, a double-click leaves the
    // note in edit mode.
    m_settings.editDoppelklick = false;
    QTest::mouseDClick(note->body()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(note->isEditMode());

    // Discarding reloads the text as written.
    note->body()->setPlainText(QStringLiteral("verworfen"));
    // The body on disk still holds "Text" from the save above, so discarding must bring that back
    // and leave edit mode.
    action(note, "MnAenderungenVerwerfen")->trigger();
    QVERIFY(!note->isEditMode());
    QCOMPARE(note->body()->toPlainText(), QStringLiteral("Text"));

    // The window saves its record when it goes, with what changed since the last save.
    const auto stored = [this] {
        return m_store->image().value(QStringLiteral("Notiz1"), QStringLiteral("MnButtonsSichtbar_Checked"));
    };
    // FALSE from the earlier trigger is already in the image. The second trigger's TRUE appears
    // only after delete, which shows that destroying the window writes the record.
    QCOMPARE(stored(), QStringLiteral("FALSE"));
    action(note, "MnButtonsSichtbar")->trigger();
    QVERIFY(viewBar->isVisible());
    delete note;
    QCOMPARE(stored(), QStringLiteral("TRUE"));
}

void TNotizTest::eachShownKeyHasOneOwner_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("view") << false;
    QTest::newRow("edit") << true;
}

// Every key the menu of a mode shows acts on the first item that shows it (depth first), and on
// nothing else: Qt would fire no action at all for a key with two owners.
void TNotizTest::eachShownKeyHasOneOwner()
{
    // One row runs with the menu of view mode and one with the menu of edit mode. For view mode
    // the note is saved first so that its actions are in that mode's state.
    QFETCH(bool, edit);
    TNotiz *note = newNote();
    if (!edit)
        QVERIFY(note->NotizSpeichern());
    auto *menu = note->findChild<QMenu *>(QLatin1String(edit ? "bearbeiten_menu" : "view_menu"));
    QVERIFY(menu);
    QList<QPair<QAction *, QKeySequence>> shown;
    // A std::function lets the lambda call itself for submenus, so items are collected depth first
    // in menu order.
    std::function<void(QMenu *)> walk = [&](QMenu *m) {
        for (QAction *item : m->actions()) {
            // The line moves are keys of the editor itself (lineMoves checks them).
            if (item->menu()) {
                walk(item->menu());
            } else if (!item->isSeparator() && !item->objectName().startsWith(QLatin1String("moveLine"))) {
                // An item with no shortcut of its own may still show a key after a tab in its
                // text, which is taken as the key it shows. For example, the text "Name\tCtrl+K"
                // yields Ctrl+K.
                const QString afterTab = item->text().section(QLatin1Char('\t'), 1);
                const QKeySequence key
                    = item->shortcut().isEmpty() ? QKeySequence(afterTab) : item->shortcut();
                // Items that show no key at all are left out.
                if (!key.isEmpty())
                    shown.append({ item, key });
            }
        }
    };
    walk(menu);
    // More than ten keys must be found, so a wrong menu name or an empty walk cannot let every
    // later check pass on nothing.
    QVERIFY(shown.size() > 10);
    // Owners are searched among the note's own actions, and only enabled actions count, because a
    // disabled action fires for no key.
    const QList<QAction *> all = note->actions();
    QList<QKeySequence> seen;
    for (const auto &[item, key] : std::as_const(shown)) {
        QStringList owners;
        for (const QAction *a : all) {
            if (a->isEnabled() && a->shortcut() == key)
                owners << a->objectName();
        }
        // The same key shown again further down must not be owned by the later item; its first
        // showing already decided the owner.
        if (seen.contains(key)) {
            QVERIFY2(!owners.contains(item->objectName()), qPrintable(item->objectName()));
            continue;
        }
        seen << key;
        // A disabled first item (a command still to come) leaves its key to nobody.
        const QStringList expected = item->isEnabled() ? QStringList { item->objectName() } : QStringList();
        QCOMPARE(owners, expected);
    }
    // No key acts that the menu does not show, except the window's own F2.
    for (const QAction *a : all) {
        // Any enabled shortcut that no menu item shows must belong to the F2 action, the one
        // exception.
        if (a->isEnabled() && !a->shortcut().isEmpty() && !seen.contains(a->shortcut()))
            QCOMPARE(a->objectName(), QStringLiteral("AllesfettFormatierenAction"));
    }
}

void TNotizTest::shortcutOwnership_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("owner"); // empty: no enabled owner
    QTest::addColumn<bool>("press"); // the command is harmless: press the key too

    // Each row gives the mode, the key, the single enabled owner expected (empty for none) and
    // whether pressing the key is harmless in a test. The same key belongs to different commands
    // by mode; Ctrl+L, for example, goes to MnLoeschen in view mode and to MnListe in edit mode.
    const struct
    {
        bool edit;
        const char *key, *owner;
        bool press;
    } rows[] = {
        { false, "Ctrl+B", "MnBearbeiten", false },
        { false, "Ctrl+N", "MnNeueNotiz", false },
        { false, "Ctrl+H", "MnVerstecken", false },
        { false, "Ctrl+Q", "MnBeenden", false },
        { false, "Ctrl+C", "MnKopieren2", true },
        { false, "Ctrl+A", "MnAllesMarkieren2", true },
        { false, "F1", "MnHilfe", false },
        { false, "F2", "AllesfettFormatierenAction", true },
        { false, "Ctrl+S", "", false },
        { false, "Ctrl+L", "MnLoeschen", false },
        { true, "Ctrl+L", "MnListe", true },
        { true, "Ctrl+B", "MnDatumUndZeitEinfuegen", true },
        { true, "Ctrl+N", "MnNotizHintergrund", false },
        { true, "Ctrl+H", "MnZeichenHintergrund", false },
        { true, "Ctrl+Q", "MnEinfuegenSpezial", false },
        { true, "Ctrl+S", "MnSpeichern", true },
        { true, "Ctrl+Z", "MnRueckgaengig", true },
        { true, "Ctrl+F", "MnFett", true },
        { true, "Ctrl+K", "MnKursiv", true }, // also an editing key of Qt's own editor
        { true, "Ctrl+C", "MnKopieren", true },
        { true, "Ctrl+Alt+V", "MnAenderungenVerwerfen", false },
        { true, "Ctrl+F2", "MnGroesser", true },
        { true, "F1", "MnHilfe2", false },
        { true, "F2", "AllesfettFormatierenAction", true },
    };
    // Rows are named by mode and key, such as "edit Ctrl+S".
    for (const auto &row : rows)
        QTest::addRow("%s %s", row.edit ? "edit" : "view", row.key)
            << row.edit << QString::fromLatin1(row.key) << QString::fromLatin1(row.owner) << row.press;
}

void TNotizTest::shortcutOwnership()
{
    QFETCH(bool, edit);
    QFETCH(QString, key);
    QFETCH(QString, owner);
    QFETCH(bool, press);
    TNotiz *note = newNote(QStringLiteral("eins zwei"));
    if (!edit)
        QVERIFY(note->NotizSpeichern());
    QStringList owners;
    // Ownership is read from the enabled actions' shortcuts. Pressing the key afterwards only
    // checks that the key really reaches that action.
    for (const QAction *a : note->actions()) {
        if (a->isEnabled() && a->shortcut() == QKeySequence(key))
            owners << a->objectName();
    }
    QCOMPARE(owners, owner.isEmpty() ? QStringList() : QStringList { owner });
    if (!press)
        return;
    // Shortcuts act only in the active window. The body gets the focus so the key passes through
    // the editor first, where Ctrl+K is also an editing key of Qt's own editor.
    note->show();
    note->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(note));
    note->body()->setFocus();
    // The spy watches the expected owner. The count must be exactly one: zero means the editor
    // kept the key or the key had no owner.
    QSignalSpy spy(action(note, owner.toLatin1().constData()), &QAction::triggered);
    QTest::keySequence(note->body(), QKeySequence(key));
    QCOMPARE(spy.count(), 1);
}

void TNotizTest::minimiseAndRestore_data()
{
    QTest::addColumn<bool>("titleButtons");
    QTest::newRow("with the title buttons") << true;
    QTest::newRow("without them") << false;
}

void TNotizTest::minimiseAndRestore()
{
    // The setting is read when the note is built, so it is set before newNote.
    QFETCH(bool, titleButtons);
    m_settings.titelLeistenButtonsAnzeigen = titleButtons;
    TNotiz *note = newNote(QStringLiteral("Text"));
    note->show();
    note->resize(300, 250);
    auto *title = note->findChild<QLabel *>(QStringLiteral("lbNotizTitel"));
    // The title's width is the window's width less two frame widths and, with the buttons, 37
    // more; for this 300 wide note, 300 - 2*FrameWidth - 37.
    for (const char *name : { "PnImmerSichtbar", "PnMinimieren", "PnVerstecken" })
        QCOMPARE(note->findChild<TitleButton *>(QLatin1String(name))->isVisible(), titleButtons);
    // The title leaves room for the buttons, or takes the whole width.
    QCOMPARE(title->width(), note->width() - 2 * TNotiz::FrameWidth - (titleButtons ? 37 : 0));

    // A double-click on the title minimises, with or without the buttons.
    QTest::mouseDClick(title, Qt::LeftButton, {}, title->rect().center());
    // Minimising also leaves edit mode, and it fixes the height through both the minimum and the
    // maximum, so the window cannot be resized out of it.
    QVERIFY(note->isMinimised());
    QVERIFY(!note->isEditMode());
    QCOMPARE(note->height(), TNotiz::MinimisedHeight);
    QCOMPARE(note->minimumHeight(), TNotiz::MinimisedHeight);
    QCOMPARE(note->maximumHeight(), TNotiz::MinimisedHeight);
    IniImage &ini = m_store->image();
    // The record gets Minimiert 1 and, in Normalsize, the 250 pixels the note had, the height it
    // returns to.
    QCOMPARE(ini.value(QStringLiteral("Notiz1"), QStringLiteral("Minimiert")), QStringLiteral("1"));
    QCOMPARE(ini.value(QStringLiteral("Notiz1"), QStringLiteral("Normalsize")), QStringLiteral("250"));
    // Edit mode cannot be entered while minimised.
    note->NotizBearbeiten();
    QVERIFY(!note->isEditMode());

    // The second double-click restores the 250 stored in Normalsize and lifts the height limits
    // again. The minimum width of 70 stays set.
    QTest::mouseDClick(title, Qt::LeftButton, {}, title->rect().center());
    QVERIFY(!note->isMinimised());
    QCOMPARE(note->height(), 250);
    QCOMPARE(note->minimumHeight(), 0);
    QCOMPARE(note->maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(note->minimumWidth(), 70);
    QCOMPARE(ini.value(QStringLiteral("Notiz1"), QStringLiteral("Minimiert")), QStringLiteral("0"));
}

void TNotizTest::hideWritesSichtbar()
{
    // With animation on, hiding takes time, so the note goes away only later; QTRY_VERIFY waits
    // for that.
    m_settings.animation = 60;
    QPointer<TNotiz> note = newNote(QStringLiteral("versteckt"));
    note->show();
    note->resize(320, 240);
    // Sichtbar 0 is in the image at once, before the animation ends.
    note->NotizVerstecken();
    IniImage &ini = m_store->image();
    QCOMPARE(ini.value(QStringLiteral("Notiz1"), QStringLiteral("Sichtbar")), QStringLiteral("0"));
    // The QPointer turns null when the note has deleted itself after hiding.
    QTRY_VERIFY(note.isNull());
    // The record keeps the size the note had, not the one it shrank to.
    QCOMPARE(ini.value(QStringLiteral("Notiz1"), QStringLiteral("width")), QStringLiteral("320"));
    QCOMPARE(ini.value(QStringLiteral("Notiz1"), QStringLiteral("height")), QStringLiteral("240"));
    // The body text must have reached the file by the time the note is gone.
    QVERIFY(TestSupport::readFile(QStringLiteral("Notiz1.rtf")).contains("versteckt"));
}

void TNotizTest::translucentWhileThePointerIsOutside()
{
    // With transparency on, the note shows at 150 of 255 while the pointer is outside. Multiplying
    // by 255 and rounding compares whole steps instead of floating-point opacities.
    m_settings.transparenz = true;
    TNotiz *note = newNote();
    note->show();
    QCOMPARE(qRound(note->windowOpacity() * 255), 150);
    // Synthetic enter and leave events are sent straight to the note, so no real pointer movement
    // is needed for this check.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(note, &enter);
    QCOMPARE(note->windowOpacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(note, &leave);
    QCOMPARE(qRound(note->windowOpacity() * 255), 150);
}

void TNotizTest::mouseContactBringsForward_data()
{
    QTest::addColumn<bool>("mouseSensitive");
    QTest::addColumn<bool>("dialogOpen");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("forward");
    // Only a pointer on the body brings the note forward, and only with MouseSensitive on and no
    // dialog open; the title bar and the tool bar never do.
    QTest::newRow("body") << true << false << "Memo" << true;
    QTest::newRow("MouseSensitive off") << false << false << "Memo" << false;
    QTest::newRow("a dialog is open") << true << true << "Memo" << false;
    QTest::newRow("title bar") << true << false << "lbNotizTitel" << false;
    QTest::newRow("tool bar") << true << false << "StandardButtons" << false;
}

void TNotizTest::mouseContactBringsForward()
{
    QFETCH(bool, mouseSensitive);
    QFETCH(bool, dialogOpen);
    QFETCH(QString, entered);
    QFETCH(bool, forward);
    m_settings.mouseSensitive = mouseSensitive;
    TNotiz *back = newNote(QStringLiteral("hinten"));
    QVERIFY(back->NotizSpeichern());
    back->show();
    // A second note, number 2, is made active so that the note at the back starts out inactive.
    auto *front = new TNotiz(*m_context, 2);
    front->setUpAsNewNote(QStringLiteral("vorne"));
    front->show();
    front->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(front));
    // dialogOpened marks a dialog as open in the shared context. It is paired with dialogClosed at
    // the end of the test.
    if (dialogOpen)
        m_context->dialogOpened();

    QWidget *target = back->findChild<QWidget *>(entered);
    QVERIFY(target);
    // Pointer events of the editor arrive at its viewport, so the enter event goes there, not to
    // the editor widget.
    if (auto *body = qobject_cast<NoteEditor *>(target))
        target = body->viewport();
    // A pointer that really moved onto that part of the note.
    static int step = 0;
    // The static counter makes the x offset alternate between rows: (++step) % 2 gives 1 for the
    // first row and 0 for the second, so x is 4 and then 3. The real cursor is therefore at a new
    // spot for each row.
    QCursor::setPos(target->mapToGlobal(QPoint(3 + ++step % 2, 3)));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(target, &enter);
    QApplication::processEvents();
    // A row that expects the note forward waits up to QTRY's timeout. A row that does not expects
    // it to stay inactive for the whole 200 ms.
    if (forward)
        QTRY_VERIFY(back->isActiveWindow());
    else
        QVERIFY(!QTest::qWaitFor([back] { return back->isActiveWindow(); }, 200));
    if (dialogOpen)
        m_context->dialogClosed();
}

void TNotizTest::alwaysOnTopKeepsGeometry()
{
    TNotiz *note = newNote();
    note->show();
    note->setGeometry(120, 80, 310, 220);
    const QRect before = note->geometry();
    auto *pin = note->findChild<TitleButton *>(QStringLiteral("PnImmerSichtbar"));
    // The pin is toggled twice, on and then off. Each time, the geometry must stay the same while
    // the button, the menu check, the window flag and the record's ImmerSichtbar all follow.
    for (bool on : { true, false }) {
        note->NotizImmerSichtbar();
        QCOMPARE(note->isAlwaysOnTop(), on);
        QCOMPARE(note->geometry(), before);
        QCOMPARE(pin->isLowered(), on);
        QCOMPARE(action(note, "MnImmerSichtbar")->isChecked(), on);
        QCOMPARE(bool(note->windowFlags() & Qt::WindowStaysOnTopHint), on);
        QCOMPARE(m_store->image().value(QStringLiteral("Notiz1"), QStringLiteral("ImmerSichtbar")),
            on ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void TNotizTest::failedWriteKeepsEditMode_data()
{
    QTest::addColumn<QString>("path");
    // Each row names one way of leaving edit mode, the screen or the current size; "Ueberschrift"
    // is the F2 headline format.
    for (const char *path : { "Speichern", "Doppelklick", "Minimieren", "Verstecken", "Schliessen",
             "Hoehe anpassen", "Ueberschrift" })
        QTest::newRow(path) << QString::fromLatin1(path);
}

// Every way out of edit mode, off the screen or into a new size writes the text first; when it
// cannot, the note says so and stays as it was, text and all.
void TNotizTest::failedWriteKeepsEditMode()
{
    QFETCH(QString, path);
    QPointer<TNotiz> note = newNote(QStringLiteral("nicht verlieren"));
    note->show();
    note->resize(300, 250);
    // A folder in the file's place makes every write fail.
    QVERIFY(QDir().mkdir(QStringLiteral("Notiz1.rtf")));
    QStringList messages;
    // Every 10 ms the timer looks for an open modal message box, records its text and closes it.
    // The failing paths show their box in its own event loop, where this timer still fires.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&messages] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            messages << box->text();
            box->close();
        }
    });
    closer.start(10);

    // Exactly one path runs per row. Speichern and Schliessen must also report failure through
    // their return values.
    if (path == QLatin1String("Speichern"))
        QVERIFY(!note->NotizSpeichern());
    else if (path == QLatin1String("Doppelklick"))
        QTest::mouseDClick(note->body()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    else if (path == QLatin1String("Minimieren"))
        note->NotizMinimieren();
    else if (path == QLatin1String("Verstecken"))
        note->NotizVerstecken();
    else if (path == QLatin1String("Schliessen"))
        QVERIFY(!note->close());
    else if (path == QLatin1String("Hoehe anpassen"))
        note->MnNotizHoeheAnpassenClick();
    else
        note->AllesfettFormatierenActionExecute();
    // Lets any queued work run before the state is checked.
    QApplication::processEvents();

    QVERIFY(!note.isNull());
    // Each failing path must give exactly one message, with the text that the note could not be
    // saved.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("konnte nicht gespeichert werden")),
        qPrintable(messages.first()));
    QVERIFY(note->isVisible());
    QVERIFY(note->isEditMode());
    QVERIFY(!note->isMinimised());
    QCOMPARE(note->body()->toPlainText(), QStringLiteral("nicht verlieren"));
    // The record must not say the note is hidden, even on the Verstecken path.
    QVERIFY(
        m_store->image().value(QStringLiteral("Notiz1"), QStringLiteral("Sichtbar")) != QLatin1String("0"));
}

void TNotizTest::formattingOnSelection_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("property");
    QTest::newRow("Fett") << "MnFett" << int(QTextFormat::FontWeight);
    QTest::newRow("Kursiv") << "MnKursiv" << int(QTextFormat::FontItalic);
    QTest::newRow("Unterstrichen") << "MnUnterstrichen" << int(QTextFormat::TextUnderlineStyle);
    QTest::newRow("Durchgestrichen") << "MnDurchgestrichen" << int(QTextFormat::FontStrikeOut);
}

void TNotizTest::formattingOnSelection()
{
    QFETCH(QString, item);
    QFETCH(int, property);
    TNotiz *note = newNote(QStringLiteral("Hallo Welt"));
    // Selects "Hallo", positions 0 to 5. Position 3 lies inside the selection and position 8, in
    // "Welt", outside it.
    QTextCursor cursor(note->body()->document());
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    note->body()->setTextCursor(cursor);
    const auto formatAt = [note](int position) {
        QTextCursor at(note->body()->document());
        at.setPosition(position);
        return at.charFormat();
    };
    // True for any of the four styles, so the check that the format at 8 is not styled also
    // catches the wrong style spreading past the selection.
    const auto styled = [](const QTextCharFormat &f) {
        return f.fontWeight() > QFont::Normal || f.fontItalic() || f.fontUnderline() || f.fontStrikeOut();
    };
    QAction *toggle = action(note, item.toLatin1().constData());
    toggle->trigger();
    // The format at 3 must carry this row's own property, not just some style.
    QVERIFY(formatAt(3).hasProperty(property));
    QVERIFY(styled(formatAt(3)));
    QVERIFY(!styled(formatAt(8)));
    // The second click takes the style away again.
    QVERIFY(toggle->isChecked());
    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!styled(formatAt(3)));
}

void TNotizTest::fontDialogAppliesOnlyChanges_data()
{
    QTest::addColumn<QString>("family"); // empty: as shown
    QTest::addColumn<int>("size"); // 0: as shown
    QTest::addColumn<QColor>("color"); // invalid: as shown
    QTest::newRow("colour only") << QString() << 0 << QColor(Qt::red);
    QTest::newRow("size only") << QString() << 14 << QColor();
    QTest::newRow("family only") << QStringLiteral("Times New Roman") << 0 << QColor();
    QTest::newRow("nothing") << QString() << 0 << QColor();
}

// A selection of two fonts keeps both where the user changed only something else.
void TNotizTest::fontDialogAppliesOnlyChanges()
{
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(QColor, color);
    // A bare NoteEditor is enough: fontChange is a static function and the merge works on the
    // editor alone.
    NoteEditor editor;
    editor.setPlainText(QStringLiteral("Arial Courier"));
    const auto setFont = [&editor](int from, int to, const QString &name, int points) {
        QTextCursor cursor(editor.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontFamilies({ name });
        format.setFontPointSize(points);
        cursor.mergeCharFormat(format);
    };
    // "Arial", positions 0 to 5, gets Arial at 10 pt; "Courier", positions 6 to 13, gets Courier
    // New at 12 pt.
    setFont(0, 5, QStringLiteral("Arial"), 10);
    setFont(6, 13, QStringLiteral("Courier New"), 12);
    editor.selectAll();
    // shown is the font a dialog would start from: the selection's current format, resolved
    // against the document's default font.
    const QFont shown = editor.currentCharFormat().font().resolve(editor.document()->defaultFont());
    const QColor shownColor(Qt::black);
    QFont chosen = shown;
    if (!family.isEmpty())
        chosen.setFamily(family);
    if (size)
        chosen.setPointSize(size);
    // fontChange gives a format holding only what differs between shown and chosen, merged over
    // the whole selection. For the "size only" row, 14 pt replaces both 10 and 12 while the two
    // families stay.
    editor.mergeCurrentCharFormat(
        NoteEditor::fontChange(shown, shownColor, chosen, color.isValid() ? color : shownColor));

    // Position 2 lies in the first word and position 10 in the second, one point for each font.
    const struct
    {
        int position;
        const char *family;
        int size;
    } words[] = { { 2, "Arial", 10 }, { 10, "Courier New", 12 } };
    for (const auto &word : words) {
        QTextCursor at(editor.document());
        at.setPosition(word.position);
        const QTextCharFormat format = at.charFormat();
        QCOMPARE(format.fontFamilies().toStringList().value(0),
            family.isEmpty() ? QString::fromLatin1(word.family) : family);
        QCOMPARE(qRound(format.fontPointSize()), size ? size : word.size);
        // A foreground is set only when the row chose a colour. The "nothing" row leaves family,
        // size and colour as they were.
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), color.isValid());
        if (color.isValid())
            QCOMPARE(format.foreground().color(), color);
    }
}

void TNotizTest::fontDialogOffersTheColour()
{
    TNotiz *note = newNote(QStringLiteral("Schrift"));
    note->show();
    note->body()->selectAll();
    // A family this machine lacks: the dialog shows a substitute, the text keeps its name.
    QTextCharFormat missing;
    missing.setFontFamilies({ QStringLiteral("Nirgends Installiert") });
    note->body()->mergeCurrentCharFormat(missing);
    bool seen = false;
    // A zero-time single shot runs inside the dialog's own event loop, once the trigger below has
    // opened the dialog and is waiting in it.
    QTimer::singleShot(0, this, [&seen] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // The modal widget is a dialog that holds a QFontDialog and further buttons, one of which
        // must read "&Farbe...".
        auto *fonts = dialog->findChild<QFontDialog *>();
        QVERIFY(fonts && fonts->isVisible());
        QFont font = fonts->currentFont();
        // 20 pt is chosen and accepted. The family the dialog showed stood in for one this machine
        // lacks, and the text must keep the name it had.
        font.setPointSize(20);
        fonts->setCurrentFont(font);
        const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
        QVERIFY(std::any_of(buttons.cbegin(), buttons.cend(),
            [](const QPushButton *b) { return b->text() == QLatin1String("&Farbe..."); }));
        seen = true;
        // Accepting ends the dialog, so the trigger returns and the test goes on.
        static_cast<QDialog *>(dialog)->accept();
    });
    action(note, "MnZeichen")->trigger();
    QVERIFY(seen);
    // Escape anywhere in it ends the dialog and changes nothing.
    QTimer::singleShot(0, this, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // Escape goes to a line edit inside the QFontDialog. The whole modal dialog must be gone
        // right afterwards.
        QTest::keyClick(dialog->findChild<QFontDialog *>()->findChild<QLineEdit *>(), Qt::Key_Escape);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    });
    action(note, "MnZeichen")->trigger();
    // The context's dialog-open flag must be cleared again after both runs.
    QVERIFY(!m_context->dialogOpen());
    QTextCursor at(note->body()->document());
    at.setPosition(3);
    // The size is still the 20 pt from the first run; Escape changed nothing.
    QCOMPARE(qRound(at.charFormat().fontPointSize()), 20);
    QCOMPARE(at.charFormat().fontFamilies().toStringList(), QStringList { QStringLiteral("Nirgends Installiert") });
}

// Enter in a field or list of the font dialog takes the font, as OK does.
void TNotizTest::enterInTheFontDialogTakesTheFont()
{
    TNotiz *note = newNote(QStringLiteral("Schrift"));
    note->show();
    note->body()->selectAll();
    bool seen = false;
    // The same single-shot pattern as above, acting from inside the dialog's loop.
    QTimer::singleShot(0, this, [&seen] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        auto *fonts = dialog->findChild<QFontDialog *>();
        QVERIFY(fonts);
        QFont font = fonts->currentFont();
        font.setPointSize(22);
        fonts->setCurrentFont(font);
        const QList<QLineEdit *> fields = fonts->findChildren<QLineEdit *>();
        // After setCurrentFont, the size field shows "22"; that field is found by its text and
        // gets the Return key.
        const auto size = std::find_if(
            fields.cbegin(), fields.cend(), [](const QLineEdit *field) { return field->text() == u"22"; });
        QVERIFY(size != fields.cend());
        (*size)->setFocus();
        QTest::keyClick(*size, Qt::Key_Return);
        seen = true;
        const bool closed = QApplication::activeModalWidget() == nullptr;
        if (!closed)
            static_cast<QDialog *>(dialog)->reject(); // so that the test goes on
        QVERIFY(closed);
    });
    action(note, "MnZeichen")->trigger();
    QVERIFY(seen);
    QVERIFY(!m_context->dialogOpen());
    QTextCursor at(note->body()->document());
    at.setPosition(3);
    QCOMPARE(qRound(at.charFormat().fontPointSize()), 22);
}

void TNotizTest::colourDialogs_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("Notizhintergrund") << "MnNotizHintergrund";
    QTest::newRow("Zeichenhintergrund") << "MnZeichenHintergrund";
}

// The colour commands open the colour dialog with the dialog-open flag set, and apply its colour.
void TNotizTest::colourDialogs()
{
    QFETCH(QString, item);
    TNotiz *note = newNote(QStringLiteral("Hallo Welt"));
    note->show();
    QTextCursor hallo(note->body()->document());
    // Anchor 0 and position 5 select "Hallo".
    hallo.setPosition(5, QTextCursor::KeepAnchor);
    note->body()->setTextCursor(hallo);
    const QColor chosen(10, 120, 230);
    bool flagWhileOpen = false;
    // Inside the colour dialog's loop: note the flag while the dialog is open, set the colour,
    // accept.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        flagWhileOpen = m_context->dialogOpen();
        dialog->setCurrentColor(chosen);
        dialog->accept();
    });
    action(note, item.toLatin1().constData())->trigger();
    QVERIFY(flagWhileOpen);
    QVERIFY(!m_context->dialogOpen());
    const auto backgroundAt = [note](int position) {
        QTextCursor at(note->body()->document());
        at.setPosition(position);
        return at.charFormat().background();
    };
    // For the note's background, the colour must show as the stored note colour, as the editor's
    // Base palette colour and as the record's Color value in the form of colorRefFromQColor. The
    // character checks below do not apply to this row.
    if (item == QLatin1String("MnNotizHintergrund")) {
        QCOMPARE(colorRefToQColor(note->noteColor()), chosen);
        QCOMPARE(note->body()->palette().color(QPalette::Base), chosen);
        QCOMPARE(m_store->image().value(QStringLiteral("Notiz1"), QStringLiteral("Color")),
            QString::number(colorRefFromQColor(chosen)));
        return;
    }
    // The character background covers the selection only: position 3 has the colour, position 8
    // has no brush.
    QCOMPARE(backgroundAt(3).color(), chosen);
    QCOMPARE(backgroundAt(8).style(), Qt::NoBrush);
    // "zurücksetzen" lets the note colour show through again.
    action(note, "MnZeichenHintergrundZuruecksetzen")->trigger();
    QCOMPARE(backgroundAt(3).style(), Qt::NoBrush);
}

void TNotizTest::fontSizeSteps_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");
    QTest::newRow("10 up") << 10 << 1 << 11;
    QTest::newRow("10 down") << 10 << -1 << 9;
    QTest::newRow("72 up stays") << 72 << 1 << 72;
    QTest::newRow("6 down stays") << 6 << -1 << 6;
    QTest::newRow("13 not listed") << 13 << 1 << 13;
}

void TNotizTest::fontSizeSteps()
{
    QFETCH(int, size);
    QFETCH(int, step);
    QFETCH(int, expected);
    // The list of sizes is passed in. A step moves to the neighbouring entry; at 72 or 6 there is
    // none, and 13 is not in the list. stepFontSize returns true exactly when the size changed,
    // hence the comparison with expected != size.
    const QVector<int> sizes { 6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
    NoteEditor editor;
    editor.setPlainText(QStringLiteral("Text"));
    editor.selectAll();
    QTextCharFormat format;
    format.setFontPointSize(size);
    editor.mergeCurrentCharFormat(format);
    QCOMPARE(editor.stepFontSize(sizes, step), expected != size);
    QCOMPARE(qRound(editor.currentCharFormat().fontPointSize()), expected);
}

void TNotizTest::selectionBarSelectsLines()
{
    TNotiz *note = newNote(QStringLiteral("eins\nzwei\ndrei"));
    note->show();
    QVERIFY(note->NotizSpeichern()); // view mode selects lines too
    NoteEditor *body = note->body();
    // The y coordinate is the middle of the second line's caret rectangle, moved by the viewport's
    // offset, because the click goes to the editor, not the viewport. x = 2 lies left of the text,
    // in the selection bar.
    const int y = body->viewport()->y()
        + body->cursorRect(QTextCursor(body->document()->findBlockByNumber(1))).center().y();
    QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(2, y));
    // A middle line is selected with its paragraph separator. The last line, clicked next, has
    // none after it.
    QCOMPARE(body->textCursor().selectedText(), QStringLiteral("zwei") + QChar(QChar::ParagraphSeparator));
    const int last = body->viewport()->y()
        + body->cursorRect(QTextCursor(body->document()->findBlockByNumber(2))).center().y();
    QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(2, last));
    QCOMPARE(body->textCursor().selectedText(), QStringLiteral("drei"));
}

void TNotizTest::lineMoves_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The usual keys are Ctrl+Alt with an arrow.
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // The second keys, for desktops that take Ctrl+Alt+arrow for switching workspaces.
    const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
    // A line at either end cannot move past it: text and caret stay as they were.
    QTest::newRow("first up") << 0 << int(Qt::Key_Up) << "A\nB\nC" << 0 << ctrlAlt;
    QTest::newRow("last down") << 2 << int(Qt::Key_Down) << "A\nB\nC" << 2 << ctrlAlt;
    QTest::newRow("middle up") << 1 << int(Qt::Key_Up) << "B\nA\nC" << 0 << ctrlAlt;
    QTest::newRow("middle down") << 1 << int(Qt::Key_Down) << "A\nC\nB" << 2 << ctrlAlt;
    QTest::newRow("middle up, Alt+Shift") << 1 << int(Qt::Key_Up) << "B\nA\nC" << 0 << altShift;
    QTest::newRow("middle down, Alt+Shift") << 1 << int(Qt::Key_Down) << "A\nC\nB" << 2 << altShift;
    QTest::newRow("Alt alone moves nothing")
        << 1 << int(Qt::Key_Up) << "A\nB\nC" << 1 << Qt::KeyboardModifiers(Qt::AltModifier);
}

void TNotizTest::lineMoves()
{
    QFETCH(int, line);
    QFETCH(int, key);
    QFETCH(QString, expected);
    QFETCH(int, caretLine);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    NoteEditor editor;
    editor.setPlainText(QStringLiteral("A\nB\nC"));
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(line)));
    QTest::keyClick(&editor, Qt::Key(key), modifiers);
    QCOMPARE(editor.toPlainText(), expected);
    QCOMPARE(editor.textCursor().blockNumber(), caretLine);
    // In view mode the keys only move the caret.
    editor.setReadOnly(true);
    QTest::keyClick(&editor, Qt::Key(key), modifiers);
    QCOMPARE(editor.toPlainText(), expected);
}

void TNotizTest::lineMovesInTheEditMenu()
{
    TNotiz *note = newNote(QStringLiteral("A\nB\nC"));
    NoteEditor *body = note->body();
    body->setTextCursor(QTextCursor(body->document()->findBlockByNumber(1)));
    QAction *up = note->findChild<QAction *>(QStringLiteral("moveLineUp"));
    QVERIFY(up);
    // Both keys are shown, the one desktops take and the one they leave.
    QVERIFY2(
        up->text().contains(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up).toString(QKeySequence::NativeText))
            && up->text().contains(
                QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up).toString(QKeySequence::NativeText)),
        qPrintable(up->text()));
    // The item is enabled in edit mode and disabled once saving has left it.
    QVERIFY(up->isEnabled());
    up->trigger();
    QCOMPARE(body->toPlainText(), QStringLiteral("B\nA\nC"));
    note->NotizSpeichern();
    QVERIFY(!up->isEnabled());
}

void TNotizTest::pinnedNoteStepsBackWhileAModalWindowIsOpen()
{
    TNotiz *note = newNote(QStringLiteral("Text"));
    note->show();
    note->NotizImmerSichtbar();
    QVERIFY(note->isAlwaysOnTop());
    // This reads the platform window's flag. isAlwaysOnTop, checked beside it, is the note's own
    // setting.
    const auto onTop = [note] { return note->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
    QVERIFY(onTop());

    // A dialog such as the alarm dialog comes above the note, which stays pinned.
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // The flag drops some time after the dialog shows, so QTRY waits for it, while the note still
    // counts as pinned.
    QTRY_VERIFY(!onTop());
    QVERIFY(note->isAlwaysOnTop());
    note->applyAlwaysOnTop(); // nothing raises it over the dialog meanwhile
    dialog.hide();
    // After the dialog hides, the flag returns, and the store still records the note as pinned.
    QTRY_VERIFY(onTop());
    QVERIFY(note->isAlwaysOnTop());
    QCOMPARE(m_store->isAlwaysOnTop(1), true);
}

void TNotizTest::bulletsAndIndentRule()
{
    TNotiz *note = newNote(QStringLiteral("Punkt\nNormal"));
    NoteEditor *body = note->body();
    body->setTextCursor(QTextCursor(body->document()->findBlockByNumber(0)));
    action(note, "MnListe")->trigger();
    const QTextBlock first = body->document()->findBlockByNumber(0);
    QVERIFY(first.textList());
    QCOMPARE(first.blockFormat().leftMargin(), NoteEditor::pointsToPixels(2 * NoteEditor::BulletIndentPt));
    QVERIFY(action(note, "MnListe")->isChecked());
    QVERIFY(action(note, "SbListe")->isChecked());

    // Indent without a bullet goes as soon as the caret comes by.
    QTextCursor second(body->document()->findBlockByNumber(1));
    QTextBlockFormat indented;
    indented.setLeftMargin(30);
    indented.setTextIndent(10);
    second.mergeBlockFormat(indented);
    body->setTextCursor(second);
    QCOMPARE(body->document()->findBlockByNumber(1).blockFormat().leftMargin(), 0.0);
    QCOMPARE(body->document()->findBlockByNumber(1).blockFormat().textIndent(), 0.0);
    QVERIFY(!action(note, "MnListe")->isChecked());
    QVERIFY(body->document()->findBlockByNumber(0).textList());

    body->setTextCursor(QTextCursor(body->document()->findBlockByNumber(0)));
    action(note, "MnListe")->trigger();
    const QTextBlock plain = body->document()->findBlockByNumber(0);
    QVERIFY(!plain.textList());
    QCOMPARE(plain.blockFormat().leftMargin(), 0.0);
}

void TNotizTest::pictureByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // empty: bytes that are no picture
    QTest::addColumn<int>("result");
    // Inserted only for jpg, jpeg, gif and bmp, whatever the case of the extension. A png is
    // Ignored, and a .jpg holding no picture Failed.
    const int inserted = int(NoteEditor::PictureResult::Inserted);
    QTest::newRow("jpg") << "a.jpg" << QByteArray("JPEG") << inserted;
    QTest::newRow("JPG capitals") << "b.JPG" << QByteArray("JPEG") << inserted;
    QTest::newRow("jpeg") << "c.jpeg" << QByteArray("JPEG") << inserted;
    QTest::newRow("gif") << "d.gif" << QByteArray("GIF") << inserted;
    QTest::newRow("bmp") << "e.bmp" << QByteArray("BMP") << inserted;
    QTest::newRow("png ignored") << "f.png" << QByteArray("PNG") << int(NoteEditor::PictureResult::Ignored);
    QTest::newRow("broken jpg") << "g.jpg" << QByteArray() << int(NoteEditor::PictureResult::Failed);
}

void TNotizTest::pictureByExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, result);
    const QString path = m_dir->filePath(name);
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    // The empty format writes bytes that are no picture. The GIF row writes fixed bytes, and every
    // other row saves the red image in its format.
    if (format.isEmpty())
        QVERIFY(TestSupport::writeFile(path, "no picture at all"));
    else if (format == "GIF")
        QVERIFY(TestSupport::writeFile(
            path, QByteArray::fromBase64("R0lGODlhAQABAIAAAP8AAP///yH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==")));
    else
        QVERIFY(image.save(path, format.constData()));

    NoteEditor editor;
    editor.setPlainText(QStringLiteral("vor nach"));
    QTextCursor caret(editor.document());
    // The caret stands at 4, between "vor " and "nach".
    caret.setPosition(4);
    editor.setTextCursor(caret);
    QCOMPARE(int(editor.insertPictureFile(path)), result);
    // U+FFFC marks an embedded object in the plain text. It must be there exactly when the result
    // is Inserted.
    const bool embedded = editor.toPlainText().contains(QChar::ObjectReplacementCharacter);
    QCOMPARE(embedded, result == int(NoteEditor::PictureResult::Inserted));
    // An inserted picture must be written into the RTF as a \pict group.
    if (embedded)
        QVERIFY(Rtf::write(editor.document()).contains("\\pict"));
    // An embedded object is any picture file, whatever its extension.
    NoteEditor object;
    // insertImageFile accepts the png too; it fails only for bytes that are no picture.
    QCOMPARE(object.insertImageFile(path), !format.isEmpty());
    QCOMPARE(object.toPlainText().contains(QChar::ObjectReplacementCharacter), !format.isEmpty());
}

void TNotizTest::pictureSurvivesCopyToAnotherNote()
{
    // A PNG picture read from a body and a JPEG file keep their own bytes through copy and
    // paste: the pasted note writes them as they came, never decoded and encoded again.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer pngBuffer(&png);
    QVERIFY(pngBuffer.open(QIODevice::WriteOnly));
    // Stored without compression, unlike any PNG the program would encode again.
    QVERIFY(image.save(&pngBuffer, "PNG", 100));
    const QString jpegPath = m_dir->filePath(QStringLiteral("copied.jpg"));
    QVERIFY(image.save(jpegPath, "JPEG"));
    const QByteArray jpeg = TestSupport::readFile(jpegPath);

    NoteEditor source;
    // Three pictures come from three sources: a PNG read from RTF as hex, a QImage inserted
    // directly, and the JPEG file. The body then holds three U+FFFC.
    Rtf::read("{\\rtf1 {\\pict\\pngblip\\picw8\\pich8 " + png.toHex() + "}}", source.document());
    source.moveCursor(QTextCursor::End);
    source.insertImage(image);
    QCOMPARE(source.insertPictureFile(jpegPath), NoteEditor::PictureResult::Inserted);
    QCOMPARE(source.toPlainText().count(QChar::ObjectReplacementCharacter), 3);
    source.selectAll();
    source.copy();
    // copy must put text/rtf on the clipboard; the target's paste reads it from there.
    QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf")));
    NoteEditor target;
    target.paste();
    QCOMPARE(target.toPlainText().count(QChar::ObjectReplacementCharacter), 3);
    QByteArray written = Rtf::write(target.document());
    QCOMPARE(written.count("\\pict"), 3);
    // The written RTF is stripped of its CRLF line breaks, so hex data split over several lines
    // can be found as one run.
    written.replace("\r\n", "");
    // The PNG's and the JPEG's own bytes must appear as hex. Decoding and encoding again would
    // give other bytes.
    QVERIFY(written.contains(png.toHex()));
    QVERIFY(written.contains(jpeg.toHex()));
}

void TNotizTest::pasteForms()
{
    using Form = NoteEditor::PasteForm;
    QMimeData data;
    // Data holding only text offers a single form, plain text.
    data.setText(QStringLiteral("nur Text"));
    QCOMPARE(NoteEditor::pasteForms(&data), QList<Form> { Form::PlainText });
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    data.setImageData(image);
    data.setHtml(QStringLiteral("<b>fett</b>"));
    // With text, an image and HTML, all four forms are offered, in this order.
    QCOMPARE(NoteEditor::pasteForms(&data),
        (QList<Form> { Form::RichText, Form::RichTextWithoutPictures, Form::PlainText, Form::Picture }));

    // Rich text without pictures keeps the formatted text and drops the pictures.
    NoteEditor source;
    source.insertPlainText(QStringLiteral("Bild:"));
    source.insertImage(image);
    source.selectAll();
    source.copy();
    NoteEditor target;
    // The clipboard data comes from source.copy(). Without pictures the target gets "Bild:" alone;
    // the rich paste that follows adds the object.
    target.pasteAs(QApplication::clipboard()->mimeData(), Form::RichTextWithoutPictures);
    QCOMPARE(target.toPlainText(), QStringLiteral("Bild:"));
    target.pasteAs(QApplication::clipboard()->mimeData(), Form::RichText);
    QVERIFY(target.toPlainText().contains(QChar::ObjectReplacementCharacter));

    // "unformatiert einfügen" puts the clipboard's text in place of the selection, without its
    // formatting.
    TNotiz *note = newNote(QStringLiteral("[alt]"));
    // setMimeData hands the QMimeData to the clipboard, which owns it from then on.
    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>fett</b>"));
    rich->setText(QStringLiteral("fett"));
    QApplication::clipboard()->setMimeData(rich);
    // Selects "alt", positions 1 to 4 in "[alt]".
    QTextCursor selection(note->body()->document());
    selection.setPosition(1);
    selection.setPosition(4, QTextCursor::KeepAnchor);
    note->body()->setTextCursor(selection);
    action(note, "MnUnformatiertEinfuegen")->trigger();
    QCOMPARE(note->body()->toPlainText(), QStringLiteral("[fett]"));
    QTextCursor at(note->body()->document());
    at.setPosition(3);
    QVERIFY(at.charFormat().fontWeight() < QFont::Bold);
    // The caret ends after the pasted text: 1 + 4 = 5, just before "]".
    QCOMPARE(note->body()->textCursor().position(), 5);
}

void TNotizTest::dateAndTimeReplaceTheSelection_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("Datum") << "MnDatumEinfuegen";
    QTest::newRow("Zeit") << "MnZeitEinfuegen";
    QTest::newRow("Datum und Zeit") << "MnDatumUndZeitEinfuegen";
}

void TNotizTest::dateAndTimeReplaceTheSelection()
{
    QFETCH(QString, item);
    // Builds the expected text with the same formatting functions for the date, the time or both.
    const auto now = [&item] {
        const QDateTime at = QDateTime::currentDateTime();
        if (item == QLatin1String("MnDatumEinfuegen"))
            return shortDateText(at.date());
        if (item == QLatin1String("MnZeitEinfuegen"))
            return longTimeText(at.time());
        return dateTimeText(at);
    };
    TNotiz *note = newNote(QStringLiteral("[alt]"));
    QTextCursor selection(note->body()->document());
    selection.setPosition(1);
    selection.setPosition(4, QTextCursor::KeepAnchor);
    note->body()->setTextCursor(selection);
    // Taking the text before and after the command covers a clock tick in between; either text
    // counts.
    const QString before = now();
    action(note, item.toLatin1().constData())->trigger();
    const QString after = now();
    const QString text = note->body()->toPlainText();
    QVERIFY2(text == QLatin1Char('[') + before + QLatin1Char(']')
            || text == QLatin1Char('[') + after + QLatin1Char(']'),
        qPrintable(text));
    // The caret ends just after the inserted text, before "]", the last character, with no
    // selection left.
    QCOMPARE(note->body()->textCursor().position(), text.size() - 1);
    QVERIFY(!note->body()->textCursor().hasSelection());
}

void TNotizTest::undoTakesThreeSteps()
{
    TNotiz *note = newNote(QStringLiteral("x"));
    NoteEditor *body = note->body();
    // The undo history is cleared, so only the four edits below are on it.
    body->document()->clearUndoRedoStacks();
    QTextCursor cursor(body->document());
    cursor.movePosition(QTextCursor::End);
    // The four edits: "1" at the end, bold over all, "2" at the start, italic over all.
    cursor.insertText(QStringLiteral("1"));
    const QString afterFirst = body->toPlainText();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(bold);
    cursor.setPosition(0);
    cursor.insertText(QStringLiteral("2"));
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(italic);
    // A single MnRueckgaengig must reach the text after the first edit, "x1", so italic, "2" and
    // bold are all undone.
    action(note, "MnRueckgaengig")->trigger();
    QCOMPARE(body->toPlainText(), afterFirst);
    QTextCursor at(body->document());
    at.setPosition(1);
    // Position 1 no longer bold shows the bold step was undone too.
    QVERIFY(at.charFormat().fontWeight() < QFont::Bold);
}

// Notes in edit mode are written when the program loses the focus only if their body differs
// from the file; an undo back past a save makes it differ.
void TNotizTest::modifiedMeansUnlikeTheFile()
{
    TNotiz *note = newNote(QStringLiteral("alt"));
    QTextDocument *body = note->body()->document();
    // The history is cleared, so the undo below can only take back "neu ".
    body->clearUndoRedoStacks();
    QVERIFY(note->NotizSpeichern());
    QVERIFY(!body->isModified());
    note->NotizBearbeiten();
    QTextCursor(body).insertText(QStringLiteral("neu "));
    // The second save writes "neu alt" and clears the modified flag.
    QVERIFY(note->NotizSpeichern());
    QVERIFY(!body->isModified());
    note->NotizBearbeiten();
    // Undoing back to "alt" gives a body unlike the file, which now holds "neu alt", so the flag
    // must be set again.
    action(note, "MnRueckgaengig")->trigger();
    QCOMPARE(note->body()->toPlainText(), QStringLiteral("alt"));
    QVERIFY(body->isModified());
}

void TNotizTest::headlineOnF2()
{
    TNotiz *note = newNote(QStringLiteral("Titelzeile\nText"));
    QVERIFY(note->NotizSpeichern());
    note->show();
    // F2 runs in view mode; the first line gets the headline format.
    note->AllesfettFormatierenActionExecute();
    QTextCursor at(note->body()->document());
    // Position 8 lies inside "Titelzeile", the first line.
    at.setPosition(8);
    QCOMPARE(at.charFormat().fontFamilies().toStringList(), QStringList { QStringLiteral("Arial Black") });
    QCOMPARE(at.charFormat().fontPointSize(), 26.0);
    QVERIFY(at.charFormat().fontWeight() >= QFont::Bold);
    // The caret ends at 1 with no selection, the note becomes 350 wide, and the new family has
    // reached the file.
    QCOMPARE(note->body()->textCursor().position(), 1);
    QVERIFY(!note->body()->textCursor().hasSelection());
    QCOMPARE(note->width(), 350);
    QVERIFY(TestSupport::readFile(note->rtfPath()).contains("Arial Black"));
}

void TNotizTest::importFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rtf") << "a.rtf" << QByteArray("{\\rtf1\\ansi Fertig\\par}") << "Fertig";
    // ".wpq" is no known extension, and its RTF is written in capitals: it is recognised by its
    // content alone.
    QTest::newRow("RTF in capitals") << "b.wpq" << QByteArray("{\\RTF1\\ansi Alt\\par}") << "Alt";
    // A .txt file is read as text even when it holds RTF.
    QTest::newRow("txt is always text") << "c.txt" << QByteArray("{\\rtf1 roh}") << "{\\rtf1 roh}";
    // Bytes in Windows-1252 and in UTF-8 must both give the same text, and a byte order mark
    // before RTF must not stop it being read as RTF.
    QTest::newRow("text in Windows-1252") << "d.rtf"
                                          << QByteArray("Gr\xFC\xDF"
                                                        "e")
                                          << "Grüße";
    QTest::newRow("text in UTF-8") << "e.txt"
                                   << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                 "e")
                                   << "Grüße";
    QTest::newRow("RTF after a byte order mark")
        << "f.rtf" << QByteArray("\xEF\xBB\xBF{\\rtf1\\ansi BOM\\par}") << "BOM";
}

void TNotizTest::importFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = m_dir->filePath(name);
    QVERIFY(TestSupport::writeFile(path, bytes));
    NoteEditor editor;
    editor.setPlainText(QStringLiteral("vorher"));
    // The flag is cleared, so the check after the import proves the import set it.
    editor.document()->setModified(false);
    QVERIFY(editor.importFile(path));
    QCOMPARE(editor.toPlainText().trimmed(), expected);
    // The imported text still has to reach the body file.
    QVERIFY(editor.document()->isModified());
    // A file that does not exist makes importFile return false.
    QVERIFY(!editor.importFile(m_dir->filePath(QStringLiteral("fehlt.rtf"))));
}

void TNotizTest::fileLink()
{
    // A local path becomes a file URL with three slashes, its spaces written as %20.
    QCOMPARE(NoteEditor::fileLink(QStringLiteral("/home/eva/Eigene Dateien/a b.txt")),
        QStringLiteral("file:///home/eva/Eigene%20Dateien/a%20b.txt"));
    // findLinks gives start and length pairs. The file URL starts at 6, after "siehe ", and is 21
    // long. The web address starts at 34, which is 6 + 21 plus the 7 characters of ", oder ", and
    // is 15 long, without the full stop after it.
    QCOMPARE(NoteEditor::findLinks(QStringLiteral("siehe file:///tmp/a%20b.txt, oder www.example.org.")),
        (QList<QPair<int, int>> { { 6, 21 }, { 34, 15 } }));
}

void TNotizTest::linkOpensWithTheDesktop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("expected");
    // A bare web address opens as http. The file URL opens as a local file, its %20 turned back
    // into a space.
    QTest::newRow("web") << "siehe www.example.org/a hier"
                         << QUrl(QStringLiteral("http://www.example.org/a"));
    QTest::newRow("file") << "siehe file:///tmp/a%20b.txt hier"
                          << QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"));
}

// A click on a detected link hands it to the desktop's handler for its kind; in both modes.
void TNotizTest::linkOpensWithTheDesktop()
{
    QFETCH(QString, text);
    QFETCH(QUrl, expected);
    UrlCatcher catcher;
    // Sends URLs of this scheme to the catcher's open slot instead of the desktop.
    QDesktopServices::setUrlHandler(expected.scheme(), &catcher, "open");
    TNotiz *note = newNote(text);
    note->show();
    QVERIFY(QTest::qWaitForWindowExposed(note));
    NoteEditor *body = note->body();
    QTextCursor inLink(body->document());
    // Position 10 lies inside the link in both texts, after the 6 characters of "siehe ".
    inLink.setPosition(10);
    const QPoint point = body->cursorRect(inLink).center();
    // Link detection may finish after the window is shown, so the test waits for a link under the
    // point.
    QTRY_VERIFY(!body->linkAt(point).isEmpty());
    // One click in edit mode and one in view mode after saving; each must hand over the URL once.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, point);
    QVERIFY(note->NotizSpeichern());
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, point);
    // Past the word, beside the text, nothing opens.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(body->viewport()->width() - 3, 60));
    // The handler is removed before the comparison, so it is gone even when the comparison fails.
    QDesktopServices::unsetUrlHandler(expected.scheme());
    // Two equal URLs, one per mode; the click beside the text adds none.
    QCOMPARE(catcher.urls, (QList<QUrl> { expected, expected }));
}

// Moving the caret sets the checks of the style items and of the alignment.
void TNotizTest::selectionSetsTheChecks()
{
    TNotiz *note = newNote(QStringLiteral("fett\nmitte\nrechts"));
    NoteEditor *body = note->body();
    const auto block = [body](int n) { return QTextCursor(body->document()->findBlockByNumber(n)); };
    QTextCursor bold = block(0);
    bold.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setFontItalic(true);
    bold.mergeCharFormat(format);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    block(1).mergeBlockFormat(centre);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    block(2).mergeBlockFormat(right);

    const struct
    {
        int block;
        bool bold;
        const char *menuItem, *button;
    } rows[] = { { 0, true, "MnLinksbuendig", "SbLinksBuendig" }, { 1, false, "MnZentriert", "SbZentriert" },
        { 2, false, "MnRechtsbuendig", "SbRechts" }, { 0, true, "MnLinksbuendig", "SbLinksBuendig" } };
    for (const auto &row : rows) {
        QTextCursor caret = block(row.block);
        // One step right puts the caret after the first character, so the checks read that
        // character's format rather than the block's start.
        caret.movePosition(QTextCursor::Right);
        body->setTextCursor(caret);
        QCOMPARE(action(note, "MnFett")->isChecked(), row.bold);
        QCOMPARE(action(note, "MnKursiv")->isChecked(), row.bold);
        // Underline was never set on any line.
        QVERIFY(!action(note, "MnUnterstrichen")->isChecked());
        QVERIFY(action(note, row.menuItem)->isChecked());
        QVERIFY(action(note, row.button)->isChecked());
    }
}

void TNotizTest::uneditedBodyIsNeverRewritten_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<bool>("editable");
    // A group the editor cannot show, marked with \*, must stay in the file.
    QTest::newRow("group the editor cannot show")
        << QByteArray("{\\rtf1\\ansi Sichtbar{\\*\\fremdgruppe bleibt}\\par}") << true;
    // Groups nested deeper than the reader goes are not shown: such a note is never edited, so
    // that no save drops them.
    QTest::newRow("beyond the reader's bounds")
        << "{\\rtf1\\ansi Sichtbar " + QByteArray(Rtf::Limits().maxGroupDepth + 1, '{') + "tief"
            + QByteArray(Rtf::Limits().maxGroupDepth + 1, '}') + "\\par}"
        << false;
}

void TNotizTest::uneditedBodyIsNeverRewritten()
{
    QFETCH(QByteArray, original);
    QFETCH(bool, editable);
    // What the editor cannot show must survive everything but an edit.
    QVERIFY(TestSupport::writeFile(QStringLiteral("Notiz3.rtf"), original));
    // The body file is written before the record is parsed, so loadFromRecord reads both. crlf
    // gives the record the line ends the parser reads.
    m_store->image().parse(TestSupport::crlf("[Notiz3]\nlbNotizTitel_Caption=Alt\n"));
    auto *note = new TNotiz(*m_context, 3);
    note->loadFromRecord();
    // Minimising twice goes there and back, then the height is fitted. None of these may rewrite
    // the body.
    note->NotizMinimieren();
    note->NotizMinimieren();
    note->MnNotizHoeheAnpassenClick();
    int messages = 0;
    QTimer closer;
    // As above, the timer counts and closes modal message boxes.
    connect(&closer, &QTimer::timeout, this, [&messages] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++messages;
            box->close();
        }
    });
    closer.start(10);
    // The row with the foreign group enters edit mode without a message. The row past the bounds
    // refuses with exactly one.
    note->NotizBearbeiten();
    QCOMPARE(note->isEditMode(), editable);
    QCOMPARE(messages, editable ? 0 : 1);
    // A body shown in part says so in the note, and refuses the headline format (F2) as well.
    auto *notice = note->findChild<QLabel *>(QStringLiteral("partialBodyNotice"));
    // The notice exists and is visible only for the body shown in part.
    QCOMPARE(notice && notice->isVisibleTo(note), !editable);
    if (!editable) {
        // F2 is refused with a second message and leaves the document unmodified.
        note->AllesfettFormatierenActionExecute();
        QCOMPARE(messages, 2);
        QVERIFY(!note->body()->document()->isModified());
    }
    closer.stop();
    // The trash takes the file itself.
    QByteArray forTrash;
    // bodyForTrash returns false for this note.
    QVERIFY(!note->bodyForTrash(forTrash));
    // The note is saved, hidden and deleted; after all that, the file's bytes must be exactly what
    // was written.
    QVERIFY(note->NotizSpeichern());
    QPointer<TNotiz> guard(note);
    note->NotizVerstecken();
    QTRY_VERIFY(!guard);
    QCOMPARE(TestSupport::readFile(QStringLiteral("Notiz3.rtf")), original);
}

void TNotizTest::typedTextIsWrittenInEditMode()
{
    const QByteArray original = "{\\rtf1 Alt}";
    QVERIFY(TestSupport::writeFile(QStringLiteral("Notiz3.rtf"), original));
    m_store->image().parse(TestSupport::crlf("[Notiz3]\nlbNotizTitel_Caption=Alt\n"));
    auto *note = new TNotiz(*m_context, 3);
    note->loadFromRecord();
    note->NotizBearbeiten();
    const auto inFile = [] {
        QTextDocument written;
        Rtf::read(TestSupport::readFile(QStringLiteral("Notiz3.rtf")), &written);
        return written.toPlainText();
    };

    // Nothing changed, nothing written.
    QTest::qWait(TNotiz::AutosaveDelayMs + 500);
    // After waiting past the autosave delay without any change, the file is unchanged byte for
    // byte.
    QCOMPARE(TestSupport::readFile(QStringLiteral("Notiz3.rtf")), original);

    // Typing without a pause is written meanwhile, not only once it stops; the note stays in
    // edit mode, and the last keys follow a moment later.
    QElapsedTimer typing;
    typing.start();
    bool writtenWhileTyping = false;
    // An X goes in every 100 ms for twice the delay plus a second. At some check during that time,
    // the file must already start with "xx".
    while (typing.elapsed() < 2 * TNotiz::AutosaveDelayMs + 1000) {
        QTest::keyClick(note->body(), Qt::Key_X);
        QTest::qWait(100);
        writtenWhileTyping = writtenWhileTyping || inFile().startsWith(QStringLiteral("xx"));
    }
    QVERIFY(writtenWhileTyping);
    QVERIFY(note->isEditMode());
    // Once typing stops, the file catches up with the body within the timeout, the modified flag
    // is cleared, and the note stays in edit mode.
    QTRY_COMPARE_WITH_TIMEOUT(inFile(), note->body()->toPlainText(), 2 * TNotiz::AutosaveDelayMs + 2000);
    QVERIFY(!note->body()->document()->isModified());
    QVERIFY(note->isEditMode());

    // Discarding goes back to the text before editing, in the file and in the window, past the
    // autosaves and the write when the program loses the focus.
    QTest::keyClick(note->body(), Qt::Key_Y);
    // writeChangedBody writes the changed body as losing the focus would, so the file holds the
    // "y" before discarding.
    QVERIFY(note->writeChangedBody());
    QVERIFY(inFile().contains(QLatin1Char('y')));
    // Discarding puts back the original bytes, the text "Alt" and view mode, past the autosaves
    // and that write.
    action(note, "MnAenderungenVerwerfen")->trigger();
    QCOMPARE(TestSupport::readFile(QStringLiteral("Notiz3.rtf")), original);
    QCOMPARE(note->body()->toPlainText(), QStringLiteral("Alt"));
    QVERIFY(!note->isEditMode());
    QVERIFY(!note->body()->document()->isModified());

    // A new note had no file: discarding empties it, on the disk too, and it stays in edit mode.
    TNotiz *fresh = newNote();
    // newNote gives note 1, which had no file. One key makes the autosave create it.
    QTest::keyClick(fresh->body(), Qt::Key_Z);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(fresh->rtfPath()), TNotiz::AutosaveDelayMs + 2000);
    // Discarding empties the body and its file, and the note stays in edit mode.
    action(fresh, "MnAenderungenVerwerfen")->trigger();
    QVERIFY(fresh->body()->toPlainText().isEmpty());
    QVERIFY(fresh->isEditMode());
    QTextDocument emptied;
    Rtf::read(TestSupport::readFile(fresh->rtfPath()), &emptied);
    QVERIFY(emptied.toPlainText().isEmpty());
    // Note 3 is in view mode after discarding; it goes back into edit mode so the save below
    // leaves edit mode with a write.
    note->NotizBearbeiten();

    // In view mode a change (the headline format) is the command's own business, not typing.
    QVERIFY(note->NotizSpeichern());
    const QByteArray saved = TestSupport::readFile(QStringLiteral("Notiz3.rtf"));
    note->body()->selectAll();
    // Bold set through the editor in view mode must not trigger the autosave.
    note->body()->setFontWeight(QFont::Bold);
    QTest::qWait(TNotiz::AutosaveDelayMs + 500);
    QCOMPARE(TestSupport::readFile(QStringLiteral("Notiz3.rtf")), saved);
}

void TNotizTest::longBodyOpensAtItsBeginning()
{
    // A long body must not hold up the start: the note shows its beginning at once and lays out
    // the rest in the background, and the caret is not carried to the end by the read.
    QByteArray rtf = "{\\rtf1\\ansi ";
    // 5000 lines of RTF make the body long.
    for (int i = 0; i < 5000; ++i)
        rtf += "Zeile mit etwas Text\\par\r\n";
    QVERIFY(TestSupport::writeFile(QStringLiteral("Notiz3.rtf"), rtf + "}"));
    m_store->image().parse(TestSupport::crlf("[Notiz3]\nlbNotizTitel_Caption=Lang\n"));
    auto *note = new TNotiz(*m_context, 3);
    note->loadFromRecord();
    QTextDocument *document = note->body()->document();
    QCOMPARE(note->body()->textCursor().position(), 0);
    QVERIFY(!note->body()->textCursor().hasSelection());
    // Right after loadFromRecord, the first block is laid out while the block before the last has
    // no lines yet. The test then waits for the background layout to reach it.
    QVERIFY(document->firstBlock().layout()->lineCount() > 0);
    QCOMPARE(document->lastBlock().previous().layout()->lineCount(), 0);
    QTRY_VERIFY(document->lastBlock().previous().layout()->lineCount() > 0);
    // The caret stays at 0 after the layout finishes.
    QCOMPARE(note->body()->textCursor().position(), 0);
    delete note;
}

void TNotizTest::textsFromFilesArePlain()
{
    // The title holds markup-like text, and an active alarm gives the note its alarm label.
    m_store->image().parse(
        TestSupport::crlf("[Notiz3]\nlbNotizTitel_Caption=<b>fett</b> <font color=red>rot</font>\n"
                          "JvAlarms1_Active=TRUE\n"));
    auto *note = new TNotiz(*m_context, 3);
    note->loadFromRecord();
    auto *title = note->findChild<QLabel *>(QStringLiteral("lbNotizTitel"));
    // Both labels use Qt::PlainText, so the markup shows as typed.
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(title->text(), QStringLiteral("<b>fett</b> <font color=red>rot</font>"));
    auto *alarm = note->findChild<QLabel *>(QStringLiteral("LbAlarmZeitAnzeige"));
    QVERIFY(alarm);
    QCOMPARE(alarm->textFormat(), Qt::PlainText);
}

void TNotizTest::placeOnScreens_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QRect>("expected");
    // Two screens side by side: 1920 x 1050 available, and 1280 x 1024 to its right.
    QTest::newRow("on the screen") << QRect(100, 100, 400, 300) << true << QRect(100, 100, 400, 300);
    QTest::newRow("on the second screen") << QRect(2000, 500, 400, 300) << true << QRect(2000, 500, 400, 300);
    QTest::newRow("huge size") << QRect(0, 0, 100000, 100000) << true << QRect(0, 0, 1920, 1050);
    // Far away ends at x = 3200 - 400 = 2800, the right edge of the second area, and y = 0.
    QTest::newRow("far away") << QRect(100000, -100000, 400, 300) << true << QRect(2800, 0, 400, 300);
    QTest::newRow("title above the screen") << QRect(100, -20, 400, 300) << true << QRect(100, 0, 400, 300);
    // A note that fits the screen is shown wholly, not just its title bar at the edge.
    QTest::newRow("title below the screen")
        << QRect(100, 1040, 400, 300) << true << QRect(100, 750, 400, 300);
    // Here 750 = 1050 - 300, so the whole 300 high note fits on the first screen.
    QTest::newRow("body below the screen") << QRect(100, 900, 400, 300) << true << QRect(100, 750, 400, 300);
    QTest::newRow("screen on the left gone")
        << QRect(-1500, 200, 400, 300) << true << QRect(0, 200, 400, 300);
    QTest::newRow("title half off the right")
        << QRect(3000, 500, 400, 300) << true << QRect(2800, 500, 400, 300);
    QTest::newRow("across both screens") << QRect(1800, 100, 400, 300) << true << QRect(1800, 100, 400, 300);
    // 724 = 1024 - 300, the bottom of the smaller screen.
    QTest::newRow("below the smaller screen")
        << QRect(2000, 1030, 400, 300) << true << QRect(2000, 724, 400, 300);
    // A note never placed goes near the middle of the first area.
    QTest::newRow("not placed") << QRect(5, 5, 400, 300) << false << QRect(759, 374, 400, 300);
    // A size of 1 by -5 is raised to the 70 by 18 minimum.
    QTest::newRow("too small") << QRect(100, 100, 1, -5) << true << QRect(100, 100, 70, 18);
}

void TNotizTest::placeOnScreens()
{
    QFETCH(QRect, wanted);
    QFETCH(bool, placed);
    QFETCH(QRect, expected);
    // The same two work areas as in the rows.
    const QList<QRect> areas { QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024) };
    QCOMPARE(TNotiz::placeOnScreens(wanted, areas, placed), expected);
}

void TNotizTest::loadFromRecord()
{
    QVERIFY(TestSupport::writeFile(QStringLiteral("Notiz3.rtf"), "{\\rtf1\\ansi Gespeicherter Text\\par}"));
    // The record is parsed and serialised into the store's image, so it arrives in the form the
    // store reads.
    IniImage file;
    file.parse(TestSupport::crlf("[Notiz3]\nColor=16777215\nMinimiert=1\nNormalsize=222\nImmerSichtbar=1\n"
                                 "lbNotizTitel_Caption=Geladen\n"));
    m_store->image().parse(file.serialize());
    auto *note = new TNotiz(*m_context, 3);
    note->loadFromRecord();
    QVERIFY(note->isVisible());
    QVERIFY(!note->isEditMode());
    QVERIFY(note->body()->toPlainText().contains(QStringLiteral("Gespeicherter Text")));
    // Color is read as a number; 16777215 must come back unchanged.
    QCOMPARE(note->noteColor(), 16777215);
    QCOMPARE(note->title(), QStringLiteral("Geladen"));
    QCOMPARE(note->windowHandle()->title(), QStringLiteral("Geladen"));
    QVERIFY(note->isMinimised());
    // Minimiert=1 opens the note at MinimisedHeight; toggling gives back the 222 from Normalsize.
    QCOMPARE(note->height(), TNotiz::MinimisedHeight);
    QVERIFY(note->isAlwaysOnTop());
    note->NotizMinimieren();
    QCOMPARE(note->height(), 222);
}

void TNotizTest::captionIsTheTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption"); // as window lists read it
    QTest::newRow("title") << QStringLiteral("Einkauf") << QStringLiteral("Einkauf");
    // An empty title gives the caption "Notiz".
    QTest::newRow("no title") << QString() << QStringLiteral("Notiz");
    // Qt's mark of a modified window is text like any other here.
    QTest::newRow("modified mark") << QStringLiteral("Plan [*] B") << QStringLiteral("Plan [*] B");
    // Marks of Qt's modified window stay as plain text, even two of them.
    QTest::newRow("two marks") << QStringLiteral("[*][*]") << QStringLiteral("[*][*]");
}

void TNotizTest::captionIsTheTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, caption);
    TNotiz *note = newNote();
    // winId creates the native window, so windowHandle is not null.
    note->winId();
    note->setTitle(title);
    QCOMPARE(note->windowHandle()->title(), caption);
}

void TNotizTest::storedToolBarVisibility_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<bool>("viewBar");
    QTest::addColumn<bool>("editBar");
    // With nothing stored, the view bar shows and the edit bar is hidden.
    QTest::newRow("none stored") << QByteArray() << true << false;
    // The stored FALSE hides the view bar.
    QTest::newRow("view bar hidden") << QByteArray("StandardButtons_Visible=FALSE\n") << false << false;
    // Closed in edit mode: the note comes back in view mode with the bars of view mode.
    QTest::newRow("stored in edit mode")
        << QByteArray("StandardButtons_Visible=FALSE\nBearbeitenButtons_Visible=TRUE\n") << true << false;
}

// The tool bars a note had when it was stored come back with it, whatever the menu checks say,
// as far as they belong to view mode, the mode every note opens in.
void TNotizTest::storedToolBarVisibility()
{
    QFETCH(QByteArray, keys);
    QFETCH(bool, viewBar);
    QFETCH(bool, editBar);
    IniImage file;
    // The row's keys are added to a record whose only other entry is the title.
    file.parse(TestSupport::crlf("[Notiz3]\nlbNotizTitel_Caption=Geladen\n" + keys));
    m_store->image().parse(file.serialize());
    auto *note = new TNotiz(*m_context, 3);
    note->loadFromRecord();
    const auto shown = [note](const char *name) {
        auto *bar = note->findChild<QToolBar *>(QLatin1String(name));
        return bar && bar->isVisible();
    };
    // The note opens read-only, in view mode.
    QVERIFY(note->body()->isReadOnly());
    QCOMPARE(shown("StandardButtons"), viewBar);
    QCOMPARE(shown("BearbeitenButtons"), editBar);
    // A change of mode hands the tool bars back to the mode and the checks.
    note->NotizBearbeiten();
    // Entering edit mode hides the view bar and shows the edit bar, whatever was stored.
    QVERIFY(!shown("StandardButtons"));
    QVERIFY(shown("BearbeitenButtons"));
}

void TNotizTest::lazyUiWorksOnFirstUse_data()
{
    QTest::addColumn<QString>("firstUse");
    QTest::newRow("focus") << "focus";
    QTest::newRow("body menu") << "body menu";
    QTest::newRow("title menu") << "title menu";
    QTest::newRow("edit button") << "edit button";
}

// A note loaded at start-up has no menus, actions, keys or edit tool bar until it first needs
// them; whichever way that comes, they then show the note's state and work at once, and only
// the note the user turned to holds the keys.
void TNotizTest::lazyUiWorksOnFirstUse()
{
    QFETCH(QString, firstUse);
    // The first line is centred and bold, and the second plain.
    QVERIFY(TestSupport::writeFile(QStringLiteral("Notiz3.rtf"),
        "{\\rtf1\\ansi\\pard\\qc\\b Fett und mittig\\b0\\par\\pard Normal\\par}"));
    IniImage file;
    // The record pins the note and turns the second tool bar's check off.
    file.parse(TestSupport::crlf("[Notiz3]\nImmerSichtbar=1\nMnButtonsSichtbar2_Checked=FALSE\n"
                                 "lbNotizTitel_Caption=Geladen\n"));
    m_store->image().parse(file.serialize());
    auto *note = new TNotiz(*m_context, 3);
    note->loadFromRecord();
    // (The test platform activates every window it shows, once events run: look before that.)
    for (const char *name : { "view_menu", "bearbeiten_menu", "titelmenu" })
        QVERIFY(!note->findChild<QMenu *>(QLatin1String(name)));
    QVERIFY(!note->findChild<QToolBar *>(QStringLiteral("BearbeitenButtons")));
    const QList<QAction *> none = note->actions();
    // No action carries a shortcut before the interface is built.
    QVERIFY(std::none_of(none.cbegin(), none.cend(), [](QAction *a) { return !a->shortcut().isEmpty(); }));
    // The caret moves while nothing shows its format yet.
    QTextCursor caret(note->body()->document());
    caret.setPosition(3);
    note->body()->setTextCursor(caret);

    // Each row builds the interface another way: by focus, by the edit button, or by one of the
    // two context menus.
    if (firstUse == QLatin1String("focus")) {
        note->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(note));
    } else if (firstUse == QLatin1String("edit button")) {
        auto *button = note->findChild<QToolButton *>(QStringLiteral("SbNotizBearbeiten"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(note->isEditMode());
        QVERIFY(note->findChild<QToolBar *>(QStringLiteral("BearbeitenButtons")));
    } else {
        const bool title = firstUse == QLatin1String("title menu");
        QWidget *owner = title
            ? static_cast<QWidget *>(note->findChild<QLabel *>(QStringLiteral("lbNotizTitel")))
            : note->body();
        // The signal is emitted as a right click would emit it; the menu is built on that demand.
        Q_EMIT owner->customContextMenuRequested(QPoint(5, 5));
        auto *menu = note->findChild<QMenu *>(QLatin1String(title ? "titelmenu" : "view_menu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(!menu->actions().isEmpty());
        menu->close();
    }
    const bool edit = note->isEditMode();
    using A = TNotiz::Action;
    // Pinned and the second check off come from the record; MnButtonsSichtbar is checked without
    // any stored value; bold and centred come from position 3 in the first line.
    QVERIFY(note->action(A::MnImmerSichtbar)->isChecked());
    QVERIFY(note->action(A::MnButtonsSichtbar)->isChecked());
    QVERIFY(!note->action(A::MnButtonsSichtbar2)->isChecked());
    QVERIFY(note->action(A::MnFett)->isChecked());
    QVERIFY(note->action(A::MnZentriert)->isChecked());

    // The first key press acts.
    note->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(note));
    note->body()->setFocus();
    // Ctrl+K belongs to MnKursiv in edit mode and Ctrl+A to MnAllesMarkieren2 in view mode, as in
    // shortcutOwnership.
    const A keyOwner = edit ? A::MnKursiv : A::MnAllesMarkieren2;
    QSignalSpy pressed(note->action(keyOwner), &QAction::triggered);
    QTest::keySequence(
        note->body(), QKeySequence(edit ? QStringLiteral("Ctrl+K") : QStringLiteral("Ctrl+A")));
    QCOMPARE(pressed.count(), 1);

    // A note whose menus came the other way, at the start of editing, in the same mode: every
    // item is usable alike.
    TNotiz *other = newNote(QStringLiteral("andere"));
    if (!edit)
        QVERIFY(other->NotizSpeichern());
    // Every id up to Count is compared, so each action must be enabled or disabled alike on both
    // notes.
    const QMetaEnum actions = QMetaEnum::fromType<A>();
    for (int i = 0; i < int(A::Count); ++i) {
        const auto id = A(i);
        QVERIFY2(note->action(id)->isEnabled() == other->action(id)->isEnabled(), actions.valueToKey(i));
    }
    // The keys stay with the active note until the user turns to another one.
    const auto holdsKeys = [](TNotiz *n) {
        const QList<QAction *> all = n->actions();
        return std::any_of(all.cbegin(), all.cend(), [](QAction *a) { return !a->shortcut().isEmpty(); });
    };
    // The other note, not yet shown or active, holds no keys.
    QVERIFY(holdsKeys(note) && !holdsKeys(other));
    other->show();
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other));
    // Activating the other note moves the keys to it; turning back moves them back.
    QVERIFY(holdsKeys(other) && !holdsKeys(note));
    note->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(note));
    QVERIFY(holdsKeys(note) && !holdsKeys(other));
    note->body()->setFocus();
    QTest::keySequence(
        note->body(), QKeySequence(edit ? QStringLiteral("Ctrl+K") : QStringLiteral("Ctrl+A")));
    // The second press counts too, after the keys have moved away and come back.
    QCOMPARE(pressed.count(), 2);
}

void TNotizTest::fitHeightShowsWholeText()
{
    QStringList lines;
    // Forty lines overflow a note 200 pixels high.
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("Zeile %1").arg(i);
    TNotiz *note = newNote(lines.join(QLatin1Char('\n')));
    note->show();
    note->resize(300, 200);
    // Fitting the height must grow the note until the scroll bar has nothing left to scroll, and
    // it writes the body.
    note->MnNotizHoeheAnpassenClick();
    QVERIFY(note->height() > 200);
    QTRY_COMPARE(note->body()->verticalScrollBar()->maximum(), 0);
    QVERIFY(TestSupport::readFile(note->rtfPath()).contains("Zeile 39"));
}

void TNotizTest::snapToWorkArea_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");
    // In a 1000 by 800 area, a note closer than 20 pixels to an edge snaps to it.
    QTest::newRow("far from the edges") << QRect(100, 100, 200, 100) << QPoint(100, 100);
    QTest::newRow("near left and top") << QRect(19, 5, 200, 100) << QPoint(0, 0);
    // 20 pixels away is not near, so nothing snaps.
    QTest::newRow("20 px is not near") << QRect(20, 20, 200, 100) << QPoint(20, 20);
    // Right edge 790 + 200 = 990 is 10 from 1000, so x becomes 800. Bottom edge 690 + 100 = 790 is
    // 10 from 800, so y becomes 700.
    QTest::newRow("near right and bottom") << QRect(790, 690, 200, 100) << QPoint(800, 700);
    // A note beyond the left edge comes back to 0.
    QTest::newRow("beyond the left edge") << QRect(-15, 300, 200, 100) << QPoint(0, 300);
}

void TNotizTest::snapToWorkArea()
{
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);
    QCOMPARE(TNotiz::snapToArea(window, QRect(0, 0, 1000, 800)), expected);
}

void TNotizTest::resizeWithoutWindowManager_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    const int l = Qt::LeftEdge, t = Qt::TopEdge, r = Qt::RightEdge, b = Qt::BottomEdge;
    // Window 200 × 100 at (100, 100) in a work area of 1000 × 800.
    QTest::newRow("bottom right grows") << (r | b) << QPoint(50, 30) << QRect(100, 100, 250, 130);
    // The right edge stays at 300 while the width stops at the minimum 70, so x = 230.
    QTest::newRow("left shrinks to the minimum") << l << QPoint(500, 0) << QRect(230, 100, 70, 100);
    // The bottom stays at 200 while the height stops at the minimum 19, so y = 181.
    QTest::newRow("top stops at the minimum") << t << QPoint(0, 300) << QRect(100, 181, 200, 19);
    // 200 + 690 puts the right edge at 990, 10 from the area's 1000, so it snaps and the width
    // becomes 900.
    QTest::newRow("right snaps to the area") << r << QPoint(690, 0) << QRect(100, 100, 900, 100);
    // The corner moves to (15, 10), near both edges, so it snaps to (0, 0) while the right and
    // bottom stay at 300 and 200.
    QTest::newRow("top left snaps") << (l | t) << QPoint(-85, -90) << QRect(0, 0, 300, 200);
}

// Without a window manager the frame still resizes the note, by the pointer.
void TNotizTest::resizeWithoutWindowManager()
{
    QFETCH(int, edges);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    // The minimum size is 70 by 19 and the work area 1000 by 800.
    QCOMPARE(TNotiz::resizedGeometry(QRect(100, 100, 200, 100), Qt::Edges(edges), delta, QSize(70, 19),
                 QRect(0, 0, 1000, 800)),
        expected);
}

// The offscreen platform has no system resize either: the note does it itself.
void TNotizTest::resizeByThePointer()
{
    TNotiz *note = newNote();
    note->show();
    note->setGeometry(100, 100, 200, 100);
    const QRect before = note->geometry();
    // The bottom-right pixel lies in the frame. Dragging it by (40, 25) must grow the note by that
    // much and leave its position alone.
    const QPoint corner(before.width() - 1, before.height() - 1);
    QTest::mousePress(note, Qt::LeftButton, {}, corner);
    QTest::mouseMove(note, corner + QPoint(40, 25));
    QTest::mouseRelease(note, Qt::LeftButton, {}, corner + QPoint(40, 25));
    QCOMPARE(note->size(), before.size() + QSize(40, 25));
    QCOMPARE(note->pos(), before.topLeft());
}

void TNotizTest::hitTestZones_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("edges");
    const int l = Qt::LeftEdge, t = Qt::TopEdge, r = Qt::RightEdge, b = Qt::BottomEdge;
    // Window 200 × 100 with a 2-pixel frame: the frame and the outer client pixels grab.
    QTest::newRow("top left") << QPoint(0, 0) << (l | t);
    // The band that grabs is 4 pixels wide: x 3 is still the left edge, x 4 is inside.
    QTest::newRow("left, first client pixels") << QPoint(3, 50) << l;
    QTest::newRow("inside") << QPoint(4, 50) << 0;
    // On the top right, y = 1 lies in the top frame.
    QTest::newRow("top right") << QPoint(199, 1) << (r | t);
    // x = 197 lies within the last four columns, 196 to 199.
    QTest::newRow("right") << QPoint(197, 50) << r;
    QTest::newRow("bottom") << QPoint(100, 99) << b;
    // (198, 98) lies in the right and the bottom bands at once.
    QTest::newRow("bottom right") << QPoint(198, 98) << (r | b);
    // Inside the title, clear of the frame, nothing grabs.
    QTest::newRow("title middle") << QPoint(100, 8) << 0;
}

void TNotizTest::hitTestZones()
{
    QFETCH(QPoint, pos);
    QFETCH(int, edges);
    QCOMPARE(int(TNotiz::hitTest(pos, QSize(200, 100), TNotiz::FrameWidth)), edges);
}

// QTEST_MAIN creates the application and runs the tests. The moc include is needed because classes
// with Q_OBJECT are declared in this source file.
QTEST_MAIN(TNotizTest)
#include "tnotiztest.moc"
