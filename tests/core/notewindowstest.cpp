#include "core/notewindows.h"
#include "note/notecontext.h"
#include "note/noteeditor.h"
#include "note/titlebutton.h"
#include "note/tnotiz.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "testsupport.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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
    QTemporaryDir *m_dir = nullptr;
    Settings m_settings;
    NoteStore *m_store = nullptr;
    QVector<int> m_fontSizes;
    NoteContext *m_context = nullptr;
    NoteWindows *m_windows = nullptr;
};

void NoteWindowsTest::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_settings = Settings();
    m_settings.animation = 0;
    m_store = new NoteStore(m_dir->path() + QLatin1Char('/'));
    m_context = new NoteContext(m_settings, *m_store, m_fontSizes);
    m_windows = new NoteWindows(*m_context);
}

void NoteWindowsTest::cleanup()
{
    delete m_windows;
    delete m_context;
    delete m_store;
    delete m_dir;
}

void NoteWindowsTest::createNewWritesTheRecord()
{
    TNotiz *note = m_windows->createNew(3, QStringLiteral("Einkauf"), QPoint(40, 50));
    QVERIFY(note->isVisible());
    QVERIFY(note->isEditMode());
    QCOMPARE(note->pos(), QPoint(40, 50));
    QCOMPARE(m_windows->windows(), QList<TNotiz *> { note });
    // On disk at once: a crash right after creation keeps the note.
    const QByteArray ini = TestSupport::readFile(m_dir->filePath(QStringLiteral("merki.ini")));
    QVERIFY(ini.contains("[Notiz3]\r\n"));
    QVERIFY(ini.contains("lbNotizTitel_Caption=Einkauf\r\n"));
    QCOMPARE(m_store->color(3), m_settings.notizfarbe);
    QVERIFY(m_store->created(3).isValid());
}

void NoteWindowsTest::hideAllThenShowTheSameAgain()
{
    TNotiz *first = m_windows->createNew(1, QStringLiteral("eins"), QPoint(10, 10));
    TNotiz *second = m_windows->createNew(2, QStringLiteral("zwei"), QPoint(300, 10));
    TNotiz *closed = m_windows->createNew(3, QStringLiteral("drei"), QPoint(600, 10));
    closed->hide();
    m_windows->hideAllOrShowAgain();
    QVERIFY(m_windows->hiddenByCommand());
    QVERIFY(!first->isVisible() && !second->isVisible());
    // A note that goes meanwhile is simply not shown again.
    delete second;
    m_windows->hideAllOrShowAgain();
    QVERIFY(!m_windows->hiddenByCommand());
    QVERIFY(first->isVisible());
    QVERIFY(!closed->isVisible());
    QCOMPARE(m_windows->windows().size(), 2);
}

void NoteWindowsTest::releasingTheMouseOnOneNoteWritesTheNotesInEditMode()
{
    TNotiz *viewed = m_windows->createNew(1, QStringLiteral("eins"), QPoint(10, 10));
    QVERIFY(viewed->NotizSpeichern());
    TNotiz *edited = m_windows->createNew(2, QStringLiteral("zwei"), QPoint(300, 10));
    edited->body()->setPlainText(QStringLiteral("Nicht verlieren"));
    QVERIFY(!m_store->hasBody(2));
    QTest::mouseRelease(viewed, Qt::LeftButton, {}, QPoint(viewed->width() / 2, viewed->height() / 2));
    QVERIFY(TestSupport::readFile(m_store->bodyPath(2)).contains("Nicht verlieren"));
    QVERIFY(edited->isEditMode());
}

void NoteWindowsTest::changedSettingsReachOpenNotes()
{
    TNotiz *note = m_windows->createNew(1, QStringLiteral("eins"), QPoint(10, 10));
    auto *hide = note->findChild<TitleButton *>(QStringLiteral("PnVerstecken"));
    QVERIFY(hide && hide->isVisible());
    m_settings.titelLeistenButtonsAnzeigen = false;
    m_settings.transparenz = true;
    m_windows->applySettings();
    QVERIFY(!hide->isVisible());
    QCOMPARE(qRound(note->windowOpacity() * 255), 150);
    m_settings.titelLeistenButtonsAnzeigen = true;
    m_settings.transparenz = false;
    m_windows->applySettings();
    QVERIFY(hide->isVisible());
    QCOMPARE(note->windowOpacity(), 1.0);
}

void NoteWindowsTest::dialogsAreCounted()
{
    // A message box over the exit question must not end the guard of the question.
    QVERIFY(!m_context->dialogOpen());
    {
        const NoteContext::DialogScope outer(*m_context);
        {
            const NoteContext::DialogScope inner(*m_context);
            QVERIFY(m_context->dialogOpen());
        }
        QVERIFY(m_context->dialogOpen());
    }
    QVERIFY(!m_context->dialogOpen());
    m_context->dialogClosed(); // one close too many does not open the guard for ever
    m_context->dialogOpened();
    m_context->dialogClosed();
    QVERIFY(!m_context->dialogOpen());
}

void NoteWindowsTest::destroyAllSavesEveryRecord()
{
    TNotiz *note = m_windows->createNew(1, QStringLiteral("eins"), QPoint(10, 10));
    QVERIFY(note->NotizSpeichern());
    note->move(120, 130);
    m_windows->destroyAll();
    QVERIFY(m_windows->windows().isEmpty());
    QCOMPARE(m_store->image()
                 .value(QStringLiteral("Notiz1"), QStringLiteral("NormPos"))
                 .section(QLatin1Char(','), 0, 1),
        QStringLiteral("120,130"));
}

void NoteWindowsTest::changedScreensBringNotesBackWithinReach()
{
    // A note left where a screen was (the screens changed under it) and one on the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TNotiz *gone = m_windows->createNew(1, QStringLiteral("weg"), QPoint(20, 20));
    TNotiz *seen = m_windows->createNew(2, QStringLiteral("da"), QPoint(30, 40));
    gone->move(area.right() + 500, area.bottom() + 500);
    m_windows->keepOnScreens();
    QCOMPARE(
        gone->pos(), QPoint(area.right() + 1 - gone->width(), area.bottom() + 1 - TNotiz::MinimisedHeight));
    QCOMPARE(seen->pos(), QPoint(30, 40));
}

QTEST_MAIN(NoteWindowsTest)
#include "notewindowstest.moc"
