/*
 * Tests the shared yes/no dialog: its fixed texts and window flags, the title that falls back to
 * "Frage" when prepare() gets none, the answer each way of closing gives, and the "nicht mehr
 * fragen" tick. Each answer comes from an action queued before ask() and run while ask() waits, so
 * no real user is needed.
 */
#include "core/trueckfragedialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Needed so that Antwort can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TRueckfrageDialog::Antwort)

// The shared yes/no question: its texts, its answers and the tick that outlives a question.
class TRueckfrageDialogTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsAndCaption();
    void answers_data();
    void answers();
    void tickOutlivesTheQuestion();

private:
    // Runs one question and answers it with action while it is shown.
    static TRueckfrageDialog::Antwort ask(TRueckfrageDialog &dialog, const std::function<void()> &action);
};

TRueckfrageDialog::Antwort TRueckfrageDialogTest::ask(
    TRueckfrageDialog &dialog, const std::function<void()> &action)
{
    // The zero-delay timer can only fire once ask() is handling events while it waits, so the
    // action runs on the dialog already on screen.
    QTimer::singleShot(0, &dialog, action);
    return dialog.ask();
}

void TRueckfrageDialogTest::textsAndCaption()
{
    TRueckfrageDialog dialog;
    dialog.prepare(QStringLiteral("Wollen Sie?"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Frage"));
    QCOMPARE(dialog.LbMeldungsText()->text(), QStringLiteral("Wollen Sie?"));
    QVERIFY(dialog.LbMeldungsText()->wordWrap());
    QCOMPARE(dialog.BtJa()->text(), QStringLiteral("&Ja"));
    QCOMPARE(dialog.BtNein()->text(), QStringLiteral("&nein"));
    QCOMPARE(dialog.CbNichtMehrFragen()->text(), QStringLiteral("nicht mehr fragen"));
    QVERIFY(dialog.BtJa()->isDefault());
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(dialog.testAttribute(Qt::WA_ShowWithoutActivating));

    // A second argument to prepare() becomes the window title; the next call without one must fall
    // back to "Frage" and not keep it.
    dialog.prepare(QStringLiteral("Neu starten?"), QStringLiteral("Merkflitzer NG neu starten?"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Merkflitzer NG neu starten?"));
    dialog.prepare(QStringLiteral("Löschen?"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Frage"));
}

void TRueckfrageDialogTest::answers_data()
{
    using Antwort = TRueckfrageDialog::Antwort;
    QTest::addColumn<int>("way");
    QTest::addColumn<Antwort>("expected");
    // The switch in answers() tests the plain numbers 0 to 4, so these names must stay in this
    // order.
    enum Way { ClickJa, ClickNein, Escape, Enter, CloseBox };
    QTest::newRow("click Ja") << int(ClickJa) << Antwort::Ja;
    QTest::newRow("click nein") << int(ClickNein) << Antwort::Nein;
    QTest::newRow("Esc") << int(Escape) << Antwort::Nein;
    QTest::newRow("Enter") << int(Enter) << Antwort::Ja;
    // Closing without an answer must not count as "nein": the exit question deletes the
    // autostart entry only on a real "nein".
    QTest::newRow("close box") << int(CloseBox) << Antwort::Keine;
}

void TRueckfrageDialogTest::answers()
{
    QFETCH(int, way);
    QFETCH(TRueckfrageDialog::Antwort, expected);
    TRueckfrageDialog dialog;
    dialog.prepare(QStringLiteral("Wollen Sie?"));
    const TRueckfrageDialog::Antwort answer = ask(dialog, [&] {
        switch (way) {
        case 0:
            QTest::mouseClick(dialog.BtJa(), Qt::LeftButton);
            break;
        case 1:
            QTest::mouseClick(dialog.BtNein(), Qt::LeftButton);
            break;
        case 2:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case 3:
            QTest::keyClick(&dialog, Qt::Key_Return);
            break;
        default:
            // Closing through the window, not a button, is the CloseBox row and must give Keine.
            dialog.close();
        }
    });
    QCOMPARE(answer, expected);
}

// The tick is set on one question answered with Esc, then must survive prepare() for a different
// question and a later "Ja".
void TRueckfrageDialogTest::tickOutlivesTheQuestion()
{
    TRueckfrageDialog dialog;
    dialog.prepare(QStringLiteral("Notiz löschen?"));
    QCOMPARE(ask(dialog,
                 [&] {
                     QTest::mouseClick(dialog.CbNichtMehrFragen(), Qt::LeftButton);
                     QTest::keyClick(&dialog, Qt::Key_Escape);
                 }),
        TRueckfrageDialog::Antwort::Nein);
    dialog.prepare(QStringLiteral("Neu starten?"), QStringLiteral("Merkflitzer NG neu starten?"));
    QVERIFY(dialog.nichtMehrFragen());
    QCOMPARE(ask(dialog, [&] { QTest::mouseClick(dialog.BtJa(), Qt::LeftButton); }),
        TRueckfrageDialog::Antwort::Ja);
    QVERIFY(dialog.nichtMehrFragen());
}

QTEST_MAIN(TRueckfrageDialogTest)
#include "trueckfragedialogtest.moc"
