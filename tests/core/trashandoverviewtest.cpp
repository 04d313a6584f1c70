/*
 * Tests TrashAndOverview, which moves notes to a trash folder under the scratch folder and answers
 * the overview's requests, against a NoteWindowsFixture. init builds the fixture, a
 * TRueckfrageDialog for the delete question and the TrashAndOverview over all three; cleanup takes
 * them down in reverse. openNote gives each test a saved note with a window, whose body is "Text
 * von " followed by the title.
 */
#include "core/notewindows.h"
#include "core/trashandoverview.h"
#include "core/trueckfragedialog.h"
#include "note/notecontext.h"
#include "note/noteeditor.h"
#include "note/tnotiz.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "testsupport.h"
#include "notewindowsfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// Deleting notes with and without windows, and what the overview asks of the window layer.
class TrashAndOverviewTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void deleteAsksAndMovesToTheTrash_data();
    void deleteAsksAndMovesToTheTrash();
    void deletedNoteDoesNotComeBackWhenItsWindowGoes();
    void overviewAsksTheWindowLayer();
    void hiddenNoteIsShownAndDeletedWithoutWindow();

private:
    TNotiz *openNote(int number, const QString &title);

    std::unique_ptr<NoteWindowsFixture> m_fixture;
    // Owned here and deleted in cleanup; TrashAndOverview is given it by reference, so it must
    // outlive m_trash.
    TRueckfrageDialog *m_question = nullptr;
    TrashAndOverview *m_trash = nullptr;
};

void TrashAndOverviewTest::init()
{
    m_fixture = std::make_unique<NoteWindowsFixture>();
    QVERIFY(m_fixture->dir.isValid());
    m_question = new TRueckfrageDialog;
    // The trash folder "Papierkorb/" lies inside the scratch folder and goes with it.
    m_trash = new TrashAndOverview(m_fixture->context, m_fixture->windows, *m_question, m_fixture->dir.path() + QStringLiteral("/Papierkorb/"));
}

void TrashAndOverviewTest::cleanup()
{
    // m_trash goes first because it refers to the windows, the dialog and the context.
    delete m_trash;
    // Notes a test left open are closed while the store and dialog still exist.
    m_fixture->windows.destroyAll();
    delete m_question;
    m_fixture.reset();
}

TNotiz *TrashAndOverviewTest::openNote(int number, const QString &title)
{
    // Marked used so that a delete can be seen to free the number.
    m_fixture->store.markNumberUsed(number);
    TNotiz *note = m_fixture->windows.createNew(number, title, QPoint(10 * number, 10));
    note->body()->setPlainText(QStringLiteral("Text von ") + title);
    // Saving puts title and body into the store, so hasNote, the overview and the trash have
    // something to read.
    note->NotizSpeichern();
    return note;
}

void TrashAndOverviewTest::deleteAsksAndMovesToTheTrash_data()
{
    QTest::addColumn<QString>("confirmDelete"); // "" when the key is missing
    QTest::addColumn<int>("answer"); // 1 "&Ja", 0 "&nein", -1 no question expected
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("confirmAfter");
    // With the key missing the question is asked, and a yes without the tick leaves the key
    // missing.
    QTest::newRow("yes") << "" << 1 << false << true << "";
    QTest::newRow("no") << "1" << 0 << false << false << "1";
    // Yes with "nicht mehr fragen" ticked turns ConfirmDelete to "0".
    QTest::newRow("yes, nicht mehr fragen") << "1" << 1 << true << true << "0";
    // "0" skips the question and deletes at once.
    QTest::newRow("no question") << "0" << -1 << false << true << "0";
}

void TrashAndOverviewTest::deleteAsksAndMovesToTheTrash()
{
    QFETCH(QString, confirmDelete);
    QFETCH(int, answer);
    QFETCH(bool, tick);
    QFETCH(bool, deleted);
    QFETCH(QString, confirmAfter);
    // Only non-empty values are written, so the first row runs without the key.
    if (!confirmDelete.isEmpty())
        m_fixture->store.image().setValue(QStringLiteral("Grundeinstellungen"), QStringLiteral("ConfirmDelete"), confirmDelete);
    // The QPointer turns null once the window is deleted, which is how a delete is seen.
    QPointer<TNotiz> note = openNote(2, QStringLiteral("Einkauf"));
    QString asked;
    // Queued so it runs while the question is modal; the modal-widget check makes it do nothing
    // when no question comes.
    QTimer::singleShot(0, this, [&] {
        if (QApplication::activeModalWidget() != m_question)
            return;
        asked = m_question->windowTitle() + QLatin1Char('|') + m_question->LbMeldungsText()->text();
        m_question->CbNichtMehrFragen()->setChecked(tick);
        (answer == 1 ? m_question->BtJa() : m_question->BtNein())->click();
    });
    // Returns once the question is answered, or at once when none is asked.
    m_trash->NotizLoeschen(note);
    // In the no-question row the timer first fires here, finds no modal question and leaves asked
    // empty.
    QCoreApplication::processEvents();
    if (answer >= 0)
        QCOMPARE(asked,
            QStringLiteral("Notiz löschen?|Wollen Sie die Notiz mit dem Titel Einkauf wirklich in den Papierkorb verschieben?"));
    else
        QVERIFY(asked.isEmpty());
    QCOMPARE(note.isNull(), deleted);
    QCOMPARE(m_fixture->store.hasNote(2), !deleted);
    // A deleted note frees its number; a kept one holds it.
    QCOMPARE(m_fixture->store.isNumberUsed(2), !deleted);
    QCOMPARE(m_trash->trash().entries().size(), deleted ? 1 : 0);
    QCOMPARE(m_fixture->store.image().value(QStringLiteral("Grundeinstellungen"), QStringLiteral("ConfirmDelete")), confirmAfter);
    // The dialog count is back to zero whatever the answer.
    QVERIFY(!m_fixture->context.dialogOpen());
}

void TrashAndOverviewTest::deletedNoteDoesNotComeBackWhenItsWindowGoes()
{
    TNotiz *note = openNote(1, QStringLiteral("Weg"));
    note->NotizBearbeiten();
    // Typed over the saved text (setPlainText would count as read from the file).
    note->body()->selectAll();
    // insertPlainText counts as typed, so the window holds text that is not yet saved.
    note->body()->insertPlainText(QStringLiteral("noch nicht gespeichert"));
    QPointer<TNotiz> guard(note);
    QVERIFY(m_trash->NotizLoeschenOhneRueckfrage(note));
    // The text as the window held it went to the trash.
    const TrashEntry entry = m_trash->trash().entries().value(0);
    TrashPreview preview;
    // The trash entry is read back by its id.
    QVERIFY(m_trash->trash().preview(entry.id, preview));
    QVERIFY(preview.body.contains("noch nicht gespeichert"));
    // Runs the window's deferred delete so its going can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    // Once the window is gone, no section of note 1 has come back into the store, and its body
    // file is still gone.
    QVERIFY(m_fixture->store.sectionsOf(1).isEmpty());
    QVERIFY(!QFile::exists(m_fixture->store.bodyPath(1)));
    // flush writes the store out, so merki.ini shows the deletion.
    m_fixture->store.flush();
    QVERIFY(!TestSupport::readFile(m_fixture->dir.filePath(QStringLiteral("merki.ini"))).contains("[Notiz1]"));
}

void TrashAndOverviewTest::overviewAsksTheWindowLayer()
{
    TNotiz *note = openNote(4, QStringLiteral("Offen"));
    // Minimised first, so showNote can be seen to restore it.
    note->NotizMinimieren();
    QVERIFY(note->isMinimised());
    // Whatever a stale row says, a note with a window gets no second window.
    QCOMPARE(m_trash->showNote(4), OverviewStatus::Visible);
    QVERIFY(!note->isMinimised());
    QCOMPARE(m_fixture->windows.windows().size(), 1);
    // And deleting it goes through its window, which goes too.
    QPointer<TNotiz> guard(note);
    m_trash->deleteNote(4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    QVERIFY(!m_fixture->store.hasNote(4));
    // The trash entry keeps the note's title.
    QCOMPARE(m_trash->trash().entries().value(0).title, QStringLiteral("Offen"));
}

void TrashAndOverviewTest::hiddenNoteIsShownAndDeletedWithoutWindow()
{
    // Hiding closes the window; the deferred-delete pass destroys it, so find returns nothing.
    openNote(5, QStringLiteral("Versteckt"))->NotizVerstecken();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_fixture->windows.find(5));
    // The overview reads the hidden note from the store, and its body from the file with a
    // trailing newline.
    QCOMPARE(m_trash->readNotes().value(0).status, OverviewStatus::Hidden);
    QCOMPARE(m_trash->bodyText(5), QStringLiteral("Text von Versteckt\n"));

    // Showing a hidden note makes a window for it and marks it visible in the store.
    QCOMPARE(m_trash->showNote(5), OverviewStatus::Visible);
    QVERIFY(m_fixture->windows.find(5));
    QVERIFY(m_fixture->store.isVisible(5));
    // An unknown number gives an empty string instead of a status.
    QCOMPARE(m_trash->showNote(99), QString()); // no such note

    m_fixture->windows.find(5)->NotizVerstecken();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no window, deleteNote works on the store alone, still moving the note to the trash and
    // freeing its number.
    m_trash->deleteNote(5);
    QVERIFY(!m_fixture->store.hasNote(5));
    QVERIFY(!m_fixture->store.isNumberUsed(5));
    QCOMPARE(m_trash->trash().entries().value(0).title, QStringLiteral("Versteckt"));
    // The overview has no rows left.
    QVERIFY(m_trash->readNotes().isEmpty());
}

QTEST_MAIN(TrashAndOverviewTest)
#include "trashandoverviewtest.moc"
