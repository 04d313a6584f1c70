// The windows of network notes, driven as a user would: the address book dialogs and the whole
// send command against a listener on loopback.

#include "net/addressbook.h"
#include "net/notelistener.h"
#include "net/notesending.h"
#include "net/tnetzwerkempfaenger.h"
#include "net/tnetzwerkempfaengereingabedialog.h"
#include "net/tnotizsenden.h"
#include "samplenote.h"
#include "store/inimage.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>

namespace {

using Action = std::function<void(QWidget *)>;

// Answers the modal windows of a test one after the other, as they open: each action gets the
// next window that becomes the active modal one. The captions it met are kept for the checks.
class ModalDriver final : public QObject
{
public:
    // Polling starts at once, every 10 ms, so the driver must exist before the call that opens the
    // first modal window. The timer also fires inside the nested event loop of a modal exec(),
    // which is how an action reaches a window while the code that opened it is still blocked.
    explicit ModalDriver(std::deque<Action> actions)
        : m_actions(std::move(actions))
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalDriver::poll);
        m_poll.start(10);
    }
    QStringList captions;
    // True once every action has been handed out; it is checked right after the call under test
    // returns.
    bool done() const { return m_actions.empty(); }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // The same window is not answered twice: after its action, the next action waits until
        // another window becomes the active modal one.
        if (!modal || modal == m_last || m_actions.empty())
            return;
        // Remembering the window is what lets the driver come back to a window it met before. When
        // a message box closes, the dialog beneath it becomes active again, differs from m_last
        // and so takes the next action.
        m_last = modal;
        captions << modal->windowTitle();
        const Action action = m_actions.front();
        m_actions.pop_front();
        // From the event loop: an action that opens the next window must not hold the poll.
        QTimer::singleShot(0, modal, [action, modal] { action(modal); });
    }

    std::deque<Action> m_actions;
    // A guarded pointer: once the remembered window is destroyed it reads null, so a new window
    // that happens to get the same address still counts as new.
    QPointer<QWidget> m_last;
    // A member, so polling stops when the driver is destroyed at the end of a test.
    QTimer m_poll;
};

// Looks the button up by object name among the window's children, then clicks it.
Action clickButton(const QString &objectName)
{
    return [objectName](QWidget *w) { w->findChild<QPushButton *>(objectName)->click(); };
}

// The window must be a message box that offers this standard button.
Action answer(QMessageBox::StandardButton button)
{
    return [button](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(button)->click(); };
}

// Fills the entry dialog's name and address fields, then confirms with BtOK.
Action enterEntry(const QString &name, const QString &address)
{
    return [name, address](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("EdName"))->setText(name);
        w->findChild<QLineEdit *>(QStringLiteral("EdIPAdresse"))->setText(address);
        w->findChild<QPushButton *>(QStringLiteral("BtOK"))->click();
    };
}

// Sets the send dialog's recipient text and presses its send button.
Action typeRecipient(const QString &text)
{
    return [text](QWidget *w) {
        w->findChild<QComboBox *>(QStringLiteral("EdEmpfaenger"))->setEditText(text);
        w->findChild<QPushButton *>(QStringLiteral("BtNotizSenden"))->click();
    };
}

// An input box: text to confirm it with, or a null string to cancel it.
Action inputName(const QString &text)
{
    return [text](QWidget *w) {
        auto *input = qobject_cast<QInputDialog *>(w);
        // QString() cancels, while QString("") confirms an empty name; the send rows rely on this
        // difference.
        if (text.isNull()) {
            input->reject();
            return;
        }
        input->setTextValue(text);
        input->accept();
    };
}

// Closes an information or warning box with its OK button.
Action acceptBox()
{
    return [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click(); };
}

using Book = QVector<Recipient>;

} // namespace

// Registered so that the book can serve as a column type of the data tables.
Q_DECLARE_METATYPE(Book)

class NetDialogsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressBookDialog_data();
    void addressBookDialog();
    void entryDialogHasRoomForItsCaption();
    void sendDialogBookButton();
    void sendCommand_data();
    void sendCommand();
    void editingTheBookFromTheSendDialog();
};

// Each case: the rows the dialog opens with, the commands in order (with the answers of the
// windows they open), and the rows it gives back.
void NetDialogsTest::addressBookDialog_data()
{
    QTest::addColumn<Book>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<Action>>("answers");
    QTest::addColumn<Book>("expected");

    const Book two { { QStringLiteral("Büro"), QStringLiteral("10.0.0.2") },
        { QStringLiteral("Lager"), QStringLiteral("lager-pc") } };
    // One default entry: the rows the dialog gives back when its table is empty.
    const Book empty { Recipient {} };

    QTest::newRow("empty table shows one empty row")
        << Book {} << 0 << QString() << QList<Action> {} << empty;
    // On an empty table, add fills the empty row instead of appending a second one.
    QTest::newRow("add fills the empty row")
        << Book {} << 0 << "add"
        << QList<Action> { enterEntry(QStringLiteral("Anna"), QStringLiteral("10.0.0.9")) }
        << Book { { QStringLiteral("Anna"), QStringLiteral("10.0.0.9") } };
    // On a filled table, add appends even an entry with an empty name and address.
    QTest::newRow("add appends, also empty values")
        << two << 0 << "add" << QList<Action> { enterEntry({}, {}) } << (Book(two) << Recipient {});
    QTest::newRow("add cancelled") << two << 0 << "add"
                                   << QList<Action> { clickButton(QStringLiteral("BtAbbrechen")) } << two;
    // Row 1 is selected, so only Lager changes.
    QTest::newRow("edit puts both values back")
        << two << 1 << "edit"
        << QList<Action> { enterEntry(QStringLiteral("Lager 2"), QStringLiteral("10.0.0.3")) }
        << Book { two[0], { QStringLiteral("Lager 2"), QStringLiteral("10.0.0.3") } };
    QTest::newRow("remove, yes") << two << 0 << "remove" << QList<Action> { answer(QMessageBox::Yes) }
                                 << Book { two[1] };
    QTest::newRow("remove, no") << two << 0 << "remove" << QList<Action> { answer(QMessageBox::No) } << two;
    // Removing the only entry leaves the empty row, not an empty list.
    QTest::newRow("remove the last entry leaves the empty row")
        << Book { two[0] } << 0 << "remove" << QList<Action> { answer(QMessageBox::Yes) } << empty;
    // With no entry to remove, no question opens, so the action list stays empty and done() still
    // holds.
    QTest::newRow("remove on an empty table asks nothing")
        << Book {} << 0 << "remove" << QList<Action> {} << empty;
}

void NetDialogsTest::addressBookDialog()
{
    QFETCH(Book, rows);
    QFETCH(int, selected);
    QFETCH(QString, command);
    QFETCH(QList<Action>, answers);
    QFETCH(Book, expected);

    // The dialog takes its rows on construction, and rows() gives them back after the command.
    TNetzwerkEmpfaenger dialog(rows);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Netzwerk-Empfänger bearbeiten"));
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("NetzwerkEmpfaengerListe"));
    QVERIFY(table);
    // The selection picks the row that edit and remove work on.
    table->selectRow(selected);
    ModalDriver driver(std::deque<Action>(answers.cbegin(), answers.cend()));
    if (command == QLatin1String("add"))
        dialog.addEntry();
    else if (command == QLatin1String("edit"))
        dialog.editEntry();
    else if (command == QLatin1String("remove"))
        dialog.removeEntry();
    // The commands return only after their modal windows have closed, so every answer must have
    // been used by now.
    QVERIFY(driver.done());
    QCOMPARE(dialog.rows(), expected);
    // The caption is checked only where remove asked its question.
    if (command == QLatin1String("remove") && !answers.isEmpty())
        QCOMPARE(driver.captions, QStringList { QStringLiteral("Eintrag löschen") });
}

// The window manager shortens a caption that its window is too narrow for ("Neue… nger").
void NetDialogsTest::entryDialogHasRoomForItsCaption()
{
    TNetzwerkempfaengerEingabeDialog dialog(QStringLiteral("Neuer Netzwerkempfänger"), {}, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QFont bold = dialog.font();
    bold.setBold(true);
    // The caption's width in a bold version of the dialog font, taken as the width the frame may
    // need to draw it.
    const int caption = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
    // Beside the caption, the frame's icon and buttons.
    QVERIFY2(dialog.width() >= caption + 4 * dialog.fontMetrics().height(),
        qPrintable(QStringLiteral("%1 for %2").arg(dialog.width()).arg(caption)));
}

void NetDialogsTest::sendDialogBookButton()
{
    // In both cases shown, the second argument decides whether the button that edits the book is
    // enabled.
    TNotizSenden without({}, false);
    QVERIFY(!without.findChild<QPushButton *>(QStringLiteral("BtEmpfaengerBearbeiten"))->isEnabled());
    TNotizSenden with({ QStringLiteral("Büro") }, true);
    QVERIFY(with.findChild<QPushButton *>(QStringLiteral("BtEmpfaengerBearbeiten"))->isEnabled());
    // New names after the book was edited keep what the user has typed.
    auto *combo = with.findChild<QComboBox *>(QStringLiteral("EdEmpfaenger"));
    combo->setEditText(QStringLiteral("10.1"));
    // Replacing the names keeps the typed text, as enteredText shows.
    with.setNames({ QStringLiteral("Lager"), QStringLiteral("Büro") });
    QCOMPARE(combo->count(), 2);
    QCOMPARE(with.enteredText(), QStringLiteral("10.1"));
}

// The whole command against a listener on loopback. The book holds "Büro" at 127.0.0.1 and
// "Lager" at the address "localhost".
void NetDialogsTest::sendCommand_data()
{
    QTest::addColumn<QList<Action>>("answers");
    QTest::addColumn<bool>("toListener"); // false: to a port where nobody listens
    QTest::addColumn<QString>("lastCaption");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<Book>("bookAfter"); // empty: unchanged

    // The message expected after a note has been delivered.
    const QString sent = NoteSending::sentText();
    const Book unchanged;
    QTest::newRow("saved name in capitals") << QList<Action> { typeRecipient(QStringLiteral("BÜRO")) } << true
                                            << "Information" << sent << true << unchanged;
    // localhost is a saved address, so no offer to save is made.
    QTest::newRow("saved address, no offer") << QList<Action> { typeRecipient(QStringLiteral("localhost")) }
                                             << true << "Information" << sent << true << unchanged;
    // An unknown address brings the offer, and answering No still sends the note.
    QTest::newRow("new address, no") << QList<Action> { typeRecipient(QStringLiteral("127.0.0.2")),
        answer(QMessageBox::No) } << true
                                     << "Information" << sent << true << unchanged;
    QTest::newRow("new address, yes, name cancelled") << QList<Action> {
        typeRecipient(QStringLiteral("127.0.0.2")), answer(QMessageBox::Yes), inputName(QString())
    } << true << "Information" << sent << true << unchanged;
    // Entering the default name Empfänger-Name brings a warning, then the name is asked for again.
    // Keller is appended at the end of the book and stored with one flush.
    QTest::newRow("new address, default name warned, then saved")
        << QList<Action> { typeRecipient(QStringLiteral("127.0.0.2")), answer(QMessageBox::Yes),
               inputName(QStringLiteral("Empfänger-Name")), acceptBox(), inputName(QStringLiteral("Keller")) }
        << true << "Information" << sent << true
        << Book { { QStringLiteral("Büro"), QStringLiteral("127.0.0.1") },
               { QStringLiteral("Lager"), QStringLiteral("localhost") },
               { QStringLiteral("Keller"), QStringLiteral("127.0.0.2") } };
    // An empty name, once confirmed, saves nothing, unlike the default name.
    QTest::newRow("new address, yes, empty name saves nothing") << QList<Action> {
        typeRecipient(QStringLiteral("127.0.0.2")), answer(QMessageBox::Yes), inputName(QString(""))
    } << true << "Information" << sent << true << unchanged;
    // Only the error window opens, since an empty address is never offered for saving.
    QTest::newRow("empty address is not found")
        << QList<Action> { typeRecipient(QString()) } << true << "Fehler beim Notiz-Versand"
        << NoteSending::notFoundText(QString()) << false << unchanged;
    // The offer comes before the address fails, since its No is among the answers the driver must
    // use; after that, the part 256 makes the address unknown.
    QTest::newRow("part above 255 is not found")
        << QList<Action> { typeRecipient(QStringLiteral("127.0.0.256")), answer(QMessageBox::No) } << true
        << "Fehler beim Notiz-Versand" << NoteSending::notFoundText(QStringLiteral("127.0.0.256")) << false
        << unchanged;
    QTest::newRow("refused connection")
        << QList<Action> { typeRecipient(QStringLiteral("büro")) } << false << "Fehler"
        << NoteSending::connectionErrorText(QStringLiteral("büro")) << false << unchanged;
}

void NetDialogsTest::sendCommand()
{
    QFETCH(QList<Action>, answers);
    QFETCH(bool, toListener);
    QFETCH(QString, lastCaption);
    QFETCH(QString, lastText);
    QFETCH(bool, delivered);
    QFETCH(Book, bookAfter);

    // The image belongs to a file in a fresh folder, so each row starts from the same two entries.
    QTemporaryDir folder;
    IniImage image(folder.filePath(QStringLiteral("merki.ini")));
    const Book book { { QStringLiteral("Büro"), QStringLiteral("127.0.0.1") },
        { QStringLiteral("Lager"), QStringLiteral("localhost") } };
    writeRecipients(image, book);

    NoteListener listener;
    // Port 0 lets the system pick a free port.
    QVERIFY(listener.listen(0));
    quint16 port = listener.port();
    if (!toListener) {
        // A port that was free a moment ago and is closed again.
        NoteListener gone;
        // gone closes when its block ends, which leaves its port without a listener.
        QVERIFY(gone.listen(0));
        port = gone.port();
    }

    int flushes = 0;
    // The callback counts how often the image is stored; only a changed book should store it.
    NoteSending sending(image, [&flushes] { ++flushes; });
    // The sender gives up after 3 s, before the 5 s wait below runs out.
    sending.sender().setTimeout(3000);
    QSignalSpy finished(&sending, &NoteSending::finished);
    ModalDriver driver(std::deque<Action>(answers.cbegin(), answers.cend()));
    sending.start(sampleNote(QStringLiteral("Einkauf")), true, QString::number(port));
    // wait fails if finished was already emitted during start, so a count of one is accepted too.
    QVERIFY(finished.wait(5000) || finished.count() == 1);
    QVERIFY(driver.done());

    QMessageBox *message = nullptr;
    // The last message is looked up among the top-level windows by its object name, since no
    // action of the driver answered it.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("NoteSendingMessage") && w->isVisible())
            message = qobject_cast<QMessageBox *>(w);
    }
    QVERIFY(message);
    QCOMPARE(message->windowTitle(), lastCaption);
    QCOMPARE(message->text(), lastText);
    // Deleted so that the next row does not find this message.
    delete message;

    // The note may arrive after finished, and QTRY_VERIFY waits for it.
    if (delivered)
        QTRY_VERIFY(listener.hasNote());
    // A short wait, so that a late delivery in a row that expects none would be seen.
    QTest::qWait(100);
    QCOMPARE(listener.hasNote(), delivered);
    if (delivered)
        QCOMPARE(listener.takeNote().title, QStringLiteral("Einkauf"));
    // An empty expected book means the book must be unchanged.
    QCOMPARE(readRecipients(image), bookAfter.isEmpty() ? book : bookAfter);
    QCOMPARE(flushes, bookAfter.isEmpty() ? 0 : 1);
}

// The book edited from the send dialog is stored when saved, and the combo box shows it.
void NetDialogsTest::editingTheBookFromTheSendDialog()
{
    QTemporaryDir folder;
    IniImage image(folder.filePath(QStringLiteral("merki.ini")));
    writeRecipients(image, { { QStringLiteral("Büro"), QStringLiteral("127.0.0.1") } });
    int flushes = 0;
    NoteSending sending(image, [&flushes] { ++flushes; });
    QSignalSpy finished(&sending, &NoteSending::finished);
    QStringList namesShown;
    // The sequence runs like this. The send dialog opens the book, and remove asks its question;
    // Yes removes the only entry. The book dialog then becomes active again and is saved. Finally
    // the send dialog, active once more, records its names and presses Button1.
    ModalDriver driver({
        clickButton(QStringLiteral("BtEmpfaengerBearbeiten")),
        [](QWidget *book) {
            // removeEntry is called from inside the action, so its question opens while this
            // dialog stays open beneath it.
            auto *dialog = qobject_cast<TNetzwerkEmpfaenger *>(book);
            dialog->removeEntry();
        },
        answer(QMessageBox::Yes),
        clickButton(QStringLiteral("BtSpeichern")),
        [&namesShown](QWidget *send) {
            auto *combo = send->findChild<QComboBox *>(QStringLiteral("EdEmpfaenger"));
            for (int i = 0; i < combo->count(); ++i)
                namesShown << combo->itemText(i);
            send->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        },
    });
    // start returns only after the dialogs have closed, so finished can be counted without
    // waiting.
    sending.start(sampleNote(QStringLiteral("x")), true, QStringLiteral("5000"));
    QCOMPARE(finished.count(), 1);
    QVERIFY(driver.done());
    // The emptied book is stored as its one empty row, and the combo box holds one empty item.
    QCOMPARE(flushes, 1);
    QCOMPARE(image.value(QStringLiteral("Grundeinstellungen"), QStringLiteral("Netzwerkempfaenger")),
        QStringLiteral("1"));
    // The combo box holds one empty item.
    QCOMPARE(namesShown, QStringList { QString() });
}

// QTEST_MAIN sets up a QApplication, which the dialogs and widgets here need.
QTEST_MAIN(NetDialogsTest)
#include "netdialogstest.moc"
