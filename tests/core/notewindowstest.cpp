/*
 * Tests the window layer through a fresh NoteWindowsFixture that init makes and cleanup drops, so
 * each test function starts with an empty scratch folder, a store over it and no windows. Each
 * test drives NoteWindows or NoteContext directly and then checks the TNotiz widgets, the store or
 * the files it wrote. Notes come from createNew, which the tests show places a note at the given
 * point, shows it in edit mode, lists it in windows() and writes its record.
 */
#include "core/notewindows.h"
#include "note/notecontext.h"
#include "note/noteeditor.h"
#include "note/titlebutton.h"
#include "note/tnotiz.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "testsupport.h"
#include "notewindowsfixture.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The window layer on its own: one creation for every creator, and what is done to all notes.
class NoteWindowsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void createNewWritesTheRecord();
    void hideAllThenShowTheSameAgain();
    void releasingTheMouseOnOneNoteWritesTheNotesInEditMode();
    void changedSettingsReachOpenNotes();
    void dialogsAreCounted();
    void destroyAllSavesEveryRecord();
    void changedScreensBringNotesBackWithinReach();

private:
    // Held by pointer so init can build a new fixture and cleanup can destroy it before the next
    // test function; the fixture's members then go in reverse order, the windows before the
    // context and store they use.
    std::unique_ptr<NoteWindowsFixture> m_fixture;
};

void NoteWindowsTest::init()
{
    m_fixture = std::make_unique<NoteWindowsFixture>();
    // A folder that could not be made fails the test here, before any note writes into it.
    QVERIFY(m_fixture->dir.isValid());
}

void NoteWindowsTest::cleanup()
{
    // Destroying the fixture here closes every window of this test before the next init builds new
    // ones.
    m_fixture.reset();
}

void NoteWindowsTest::createNewWritesTheRecord()
{
    // Number 3 becomes the section "Notiz3" in merki.ini, and the title goes into its caption key.
    TNotiz *note = m_fixture->windows.createNew(3, QStringLiteral("Einkauf"), QPoint(40, 50));
    QVERIFY(note->isVisible());
    QVERIFY(note->isEditMode());
    QCOMPARE(note->pos(), QPoint(40, 50));
    QCOMPARE(m_fixture->windows.windows(), QList<TNotiz *> { note });
    // On disk at once: a crash right after creation keeps the note.
    const QByteArray ini = TestSupport::readFile(m_fixture->dir.filePath(QStringLiteral("merki.ini")));
    // The ini file uses CRLF line ends, so the checks match "\r\n" exactly.
    QVERIFY(ini.contains("[Notiz3]\r\n"));
    QVERIFY(ini.contains("lbNotizTitel_Caption=Einkauf\r\n"));
    // A new note takes its colour from the settings.
    QCOMPARE(m_fixture->store.color(3), m_fixture->settings.notizfarbe);
    QVERIFY(m_fixture->store.created(3).isValid());
}

void NoteWindowsTest::hideAllThenShowTheSameAgain()
{
    TNotiz *first = m_fixture->windows.createNew(1, QStringLiteral("eins"), QPoint(10, 10));
    TNotiz *second = m_fixture->windows.createNew(2, QStringLiteral("zwei"), QPoint(300, 10));
    TNotiz *closed = m_fixture->windows.createNew(3, QStringLiteral("drei"), QPoint(600, 10));
    // Hidden by hand before the command, so it is not among the notes the command hides and must
    // stay hidden when they come back.
    closed->hide();
    // The first call hides the visible notes and sets hiddenByCommand; the second call shows again
    // only the notes it hid.
    m_fixture->windows.hideAllOrShowAgain();
    QVERIFY(m_fixture->windows.hiddenByCommand());
    QVERIFY(!first->isVisible() && !second->isVisible());
    // A note that goes meanwhile is simply not shown again.
    delete second;
    m_fixture->windows.hideAllOrShowAgain();
    QVERIFY(!m_fixture->windows.hiddenByCommand());
    QVERIFY(first->isVisible());
    QVERIFY(!closed->isVisible());
    // The deleted note has left the list, which keeps first and closed.
    QCOMPARE(m_fixture->windows.windows().size(), 2);
}

void NoteWindowsTest::releasingTheMouseOnOneNoteWritesTheNotesInEditMode()
{
    TNotiz *viewed = m_fixture->windows.createNew(1, QStringLiteral("eins"), QPoint(10, 10));
    // Saving the first note leaves the second as the only one with text not yet on disk.
    QVERIFY(viewed->NotizSpeichern());
    TNotiz *edited = m_fixture->windows.createNew(2, QStringLiteral("zwei"), QPoint(300, 10));
    edited->body()->setPlainText(QStringLiteral("Nicht verlieren"));
    // Typing alone writes nothing: note 2 has no body in the store yet.
    QVERIFY(!m_fixture->store.hasBody(2));
    // A mouse release on the other note is enough to write note 2's body, and note 2 stays in edit
    // mode.
    QTest::mouseRelease(viewed, Qt::LeftButton, {}, QPoint(viewed->width() / 2, viewed->height() / 2));
    QVERIFY(TestSupport::readFile(m_fixture->store.bodyPath(2)).contains("Nicht verlieren"));
    QVERIFY(edited->isEditMode());
}

void NoteWindowsTest::changedSettingsReachOpenNotes()
{
    TNotiz *note = m_fixture->windows.createNew(1, QStringLiteral("eins"), QPoint(10, 10));
    // The hide button is found by its object name "PnVerstecken".
    auto *hide = note->findChild<TitleButton *>(QStringLiteral("PnVerstecken"));
    QVERIFY(hide && hide->isVisible());
    m_fixture->settings.titelLeistenButtonsAnzeigen = false;
    m_fixture->settings.transparenz = true;
    // applySettings pushes the changed settings to every open note; the note keeps its old look
    // until it is called.
    m_fixture->windows.applySettings();
    QVERIFY(!hide->isVisible());
    // Opacity is scaled back to whole steps of 255 and rounded, so 150 of 255 (about 0.59)
    // compares without float error.
    QCOMPARE(qRound(note->windowOpacity() * 255), 150);
    m_fixture->settings.titelLeistenButtonsAnzeigen = true;
    m_fixture->settings.transparenz = false;
    m_fixture->windows.applySettings();
    QVERIFY(hide->isVisible());
    QCOMPARE(note->windowOpacity(), 1.0);
}

void NoteWindowsTest::dialogsAreCounted()
{
    // A message box over the exit question must not end the guard of the question.
    QVERIFY(!m_fixture->context.dialogOpen());
    {
        // Each DialogScope counts one open dialog while it lives; with two nested, the guard holds
        // until both have ended.
        const NoteContext::DialogScope outer(m_fixture->context);
        {
            const NoteContext::DialogScope inner(m_fixture->context);
            QVERIFY(m_fixture->context.dialogOpen());
        }
        QVERIFY(m_fixture->context.dialogOpen());
    }
    QVERIFY(!m_fixture->context.dialogOpen());
    m_fixture->context.dialogClosed(); // one close too many does not open the guard for ever
    // One open and one close after the surplus close must leave no dialog counted.
    m_fixture->context.dialogOpened();
    m_fixture->context.dialogClosed();
    QVERIFY(!m_fixture->context.dialogOpen());
}

void NoteWindowsTest::destroyAllSavesEveryRecord()
{
    TNotiz *note = m_fixture->windows.createNew(1, QStringLiteral("eins"), QPoint(10, 10));
    // Saved first, so the move after it is the change destroyAll has to write.
    QVERIFY(note->NotizSpeichern());
    note->move(120, 130);
    // destroyAll writes each note's record as it closes the window and leaves the list empty.
    m_fixture->windows.destroyAll();
    QVERIFY(m_fixture->windows.windows().isEmpty());
    // NormPos holds comma-separated fields; the first two are x and y, here 120 and 130.
    QCOMPARE(m_fixture->store.image()
                 .value(QStringLiteral("Notiz1"), QStringLiteral("NormPos"))
                 .section(QLatin1Char(','), 0, 1),
        QStringLiteral("120,130"));
}

void NoteWindowsTest::changedScreensBringNotesBackWithinReach()
{
    // A note left where a screen was (the screens changed under it) and one on the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TNotiz *gone = m_fixture->windows.createNew(1, QStringLiteral("weg"), QPoint(20, 20));
    TNotiz *seen = m_fixture->windows.createNew(2, QStringLiteral("da"), QPoint(30, 40));
    // Well beyond the bottom-right corner of the primary screen's available area.
    gone->move(area.right() + 500, area.bottom() + 500);
    m_fixture->windows.keepOnScreens();
    // The note ends flush with the bottom-right corner; QRect::right() is left plus width minus 1,
    // hence the +1, so for an area 1920 wide from 0 and a window 200 wide, x is 1720.
    QCOMPARE(gone->pos(), QPoint(area.right() + 1 - gone->width(), area.bottom() + 1 - gone->height()));
    // A note already within reach is left where it is.
    QCOMPARE(seen->pos(), QPoint(30, 40));
}

QTEST_MAIN(NoteWindowsTest)
#include "notewindowstest.moc"
