/*
 * Tests printing, the title dialog and the export of a TNotiz note window by triggering its
 * actions and filling in the modal dialogs they open. init builds a fresh temporary directory,
 * Settings, NoteStore and NoteContext for each test function, and cleanup deletes the note before
 * the context and store it was built from. Each action is triggered only after onNext has started
 * its polling timer, so the timer fires inside the dialog's own event loop and answers the dialog
 * there. Printed output goes to a PDF whose text and word positions are read back with the
 * external tools pdftotext and pdftoppm.
 */
#include "note/noteeditor.h"
#include "note/notecontext.h"
#include "note/tnotiz.h"
#include "note/ttiteloptionen.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs answer on the next modal dialog of type D as soon as it is open.
template <typename D>
void onNext(const std::function<void(D *)> &answer)
{
    // The timer has no parent; it stops and deletes itself only once it has found a matching
    // dialog.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        // The cast skips any other modal widget, so in marginsWithoutRoomAreRefused the
        // QMessageBox poll keeps waiting while the print dialog is still the active one.
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            poll->stop();
            // deleteLater, because this code runs inside the timer's own timeout slot.
            poll->deleteLater();
            // The timer is stopped before answer runs, so it cannot fire again and answer the same
            // dialog twice while answer is still working.
            answer(dialog);
        }
    });
    poll->start(20);
}

// The text of a PDF file as pdftotext reads it; pages are separated by form feeds.
QString pdfText(const QString &path)
{
    QProcess process;
    // "-layout" keeps the page layout, and "-" sends the text to standard output rather than to a
    // file.
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    // If the tool is missing or takes longer than 20 s, the result is empty and every text check
    // that follows fails.
    if (!process.waitForFinished(20000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Printing and the title dialog of a note window.
class NotizDruckenTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void printToPdf_data();
    void printToPdf();
    void marginsWithoutRoomAreRefused();
    void bulletListKeepsItsIndent();
    void titleDialogChangesTheNote();
    void exportTakesTheFiltersExtension_data();
    void exportTakesTheFiltersExtension();

private:
    TNotiz *newNote(const QString &text);

    // Recreated by init for each test function, so no test sees files written by another.
    std::unique_ptr<QTemporaryDir> m_dir;
    Settings m_settings;
    QVector<int> m_fontSizes { 8, 10, 12 };
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<NoteContext> m_context;
    // Owned by the test and deleted in cleanup.
    TNotiz *m_note = nullptr;
};

void NotizDruckenTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Resets the fields that single tests change, such as titelAusdrucken or the margins, so that
    // no change carries over into the next test.
    m_settings = Settings();
    m_settings.animation = 0;
    m_store = std::make_unique<NoteStore>(m_dir->path() + QLatin1Char('/'));
    m_context = std::make_unique<NoteContext>(m_settings, *m_store, m_fontSizes);
}

void NotizDruckenTest::cleanup()
{
    // The note goes first because it was built from the context, which in turn was built from the
    // store.
    delete m_note;
    m_note = nullptr;
    m_context.reset();
    m_store.reset();
    m_dir.reset();
}

TNotiz *NotizDruckenTest::newNote(const QString &text)
{
    // Id 4 is the one whose files the tests later check through bodyPath(4) and title(4).
    m_note = new TNotiz(*m_context, 4);
    // printToPdf looks for this title in the PDF when printTitle is set.
    m_note->setUpAsNewNote(QStringLiteral("Termin: 12/05"));
    m_note->body()->setPlainText(text);
    m_note->show();
    return m_note;
}

void NotizDruckenTest::printToPdf_data()
{
    QTest::addColumn<bool>("printTitle");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("copies");
    QTest::newRow("with title") << true << 3 << 1;
    QTest::newRow("without title") << false << 3 << 1;
    // 300 lines fill several pages, and two copies double them.
    QTest::newRow("several pages, two copies") << true << 300 << 2;
}

void NotizDruckenTest::printToPdf()
{
    QFETCH(bool, printTitle);
    QFETCH(int, lines);
    QFETCH(int, copies);
    // Set on the same Settings object the context was built from, before the note is created.
    m_settings.titelAusdrucken = printTitle;
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("Zeile %1 der Notiz").arg(i);
    TNotiz *note = newNote(text.join(QLatin1Char('\n')));
    const QString pdf = m_dir->filePath(QStringLiteral("druck.pdf"));
    // Registered before the action is triggered, so the poll is already running when the print
    // dialog opens.
    onNext<QPrintDialog>([pdf, copies](QPrintDialog *dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->printer()->setCopyCount(copies);
        dialog->done(QDialog::Accepted);
    });
    QVERIFY(note->isEditMode());
    QVERIFY(note->action(TNotiz::Action::SbDrucken)->isEnabled());
    // The action opens the print dialog; the answer sends the output to the PDF.
    QMetaObject::invokeMethod(note, [note] { note->action(TNotiz::Action::SbDrucken)->trigger(); });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 10000);
    // A size above zero only shows that writing has begun; the pause lets the file be finished.
    QTest::qWait(200);

    // The note in edit mode was written first.
    QVERIFY(TestSupport::readFile(m_store->bodyPath(4)).contains("Zeile 1 der Notiz"));
    const QString printed = pdfText(pdf);
    QVERIFY2(printed.contains(QStringLiteral("Zeile 1 der Notiz")), qPrintable(printed));
    QVERIFY(printed.contains(QStringLiteral("Zeile %1 der Notiz").arg(lines)));
    QCOMPARE(printed.contains(QStringLiteral("Termin: 12/05")), printTitle);
    // pdftotext ends each page with a form feed, so more than two feeds means more than two pages
    // across both copies.
    if (lines > 100)
        QVERIFY(printed.count(QLatin1Char('\f')) > 2);
}

void NotizDruckenTest::marginsWithoutRoomAreRefused()
{
    // On an A5 page these left and right margins leave no room for text, and the print is expected
    // to be refused with a message that names the margins.
    m_settings.druckLinks = 100;
    m_settings.druckRechts = 100;
    TNotiz *note = newNote(QStringLiteral("Text"));
    const QString pdf = m_dir->filePath(QStringLiteral("druck.pdf"));
    QString message;
    onNext<QPrintDialog>([pdf, &message](QPrintDialog *dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->printer()->setPageSize(QPageSize(QPageSize::A5));
        // Registered from inside the first answer, before done closes the print dialog, so the
        // poll is already running when the message box appears.
        onNext<QMessageBox>([&message](QMessageBox *box) {
            message = box->text();
            box->accept();
        });
        dialog->done(QDialog::Accepted);
    });
    QMetaObject::invokeMethod(note, [note] { note->action(TNotiz::Action::SbDrucken)->trigger(); });
    QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 10000);
    QVERIFY(message.contains(QStringLiteral("Druckränder")));
    // A refused print writes no file at all.
    QVERIFY(!QFileInfo::exists(pdf));
}

// A bullet list prints as the note shows it: its text one indent in from the other paragraphs,
// its bullet inside the page's margins.
void NotizDruckenTest::bulletListKeepsItsIndent()
{
    m_settings.titelAusdrucken = false;
    TNotiz *note = newNote(QStringLiteral("Absatz\nPunkt"));
    // The cursor sits in the last block, "Punkt", so only the second paragraph becomes a list
    // item.
    QTextCursor second(note->body()->document()->lastBlock());
    note->body()->setTextCursor(second);
    note->body()->setBullets(true);
    const QString pdf = m_dir->filePath(QStringLiteral("liste.pdf"));
    onNext<QPrintDialog>([pdf](QPrintDialog *dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->done(QDialog::Accepted);
    });
    QMetaObject::invokeMethod(note, [note] { note->action(TNotiz::Action::SbDrucken)->trigger(); });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 10000);
    QTest::qWait(200);

    // Where the words stand on the page, in points.
    QProcess words;
    // "-bbox" lists each word with its box in PDF points, which the regular expression below
    // reads.
    words.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    QVERIFY(words.waitForFinished(20000));
    const QString boxes = QString::fromUtf8(words.readAllStandardOutput());
    const auto box = [&boxes](const QString &word) {
        const QRegularExpression pattern(
            QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">%1<")
                .arg(word));
        const QRegularExpressionMatch m = pattern.match(boxes);
        return m.hasMatch() ? QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))
                            : QRectF();
    };
    const QRectF paragraph = box(QStringLiteral("Absatz"));
    const QRectF item = box(QStringLiteral("Punkt"));
    QVERIFY2(paragraph.isValid() && item.isValid(), qPrintable(boxes));
    // 20 mm is 20 / 25.4 * 72, about 56.7 pt.
    const qreal margin = 20 / 25.4 * 72; // the default left margin of 20 mm
    QVERIFY2(qAbs(paragraph.left() - margin) < 2, qPrintable(boxes));
    // The item's text is expected two bullet indents to the right of the plain paragraph, within 2
    // pt.
    QVERIFY2(qAbs(item.left() - paragraph.left() - 2 * NoteEditor::BulletIndentPt) < 2, qPrintable(boxes));

    // The bullet: dark pixels between the margin and the item's text, on the item's line.
    QProcess render;
    const QString image = m_dir->filePath(QStringLiteral("liste"));
    // At 72 dpi one pixel is one point, so the bbox coordinates index the image directly;
    // "-singlefile" writes image + ".png" with no page number added.
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), pdf, image });
    QVERIFY(render.waitForFinished(20000));
    const QImage page(image + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    int dark = 0;
    // Scans the rows of the item's line from the margin up to one pixel before its text, counting
    // pixels with a gray value below 128.
    for (int y = qFloor(item.top()); y <= qCeil(item.bottom()); ++y) {
        for (int x = qCeil(margin); x < qFloor(item.left()) - 1; ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    }
    QVERIFY2(dark > 0, "no bullet before the list item");
}

void NotizDruckenTest::titleDialogChangesTheNote()
{
    TNotiz *note = newNote(QStringLiteral("Text"));
    // Enters the new title and clicks OK, as a user would.
    onNext<TTitelOptionen>([](TTitelOptionen *dialog) {
        dialog->EdTitel->setText(QStringLiteral("Neuer Titel"));
        dialog->findChild<QPushButton *>(QStringLiteral("BtOK"))->click();
    });
    QMetaObject::invokeMethod(note, [note] { note->action(TNotiz::Action::MnTitelAendern)->trigger(); });
    QTRY_COMPARE_WITH_TIMEOUT(note->title(), QStringLiteral("Neuer Titel"), 10000);
    // Once the title dialog has closed, the context must no longer report an open dialog.
    QVERIFY(!m_context->dialogOpen());
    // The new title must also reach the store, not just the window.
    QCOMPARE(m_store->title(4), QStringLiteral("Neuer Titel"));
}

void NotizDruckenTest::exportTakesTheFiltersExtension_data()
{
    QTest::addColumn<QString>("filterKeys"); // chosen in the filter list: D down, U up
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("rtf");
    // A name typed without an extension is expected to take the extension of the chosen filter; a
    // typed ".txt" wins over the RTF filter and writes plain text.
    QTest::newRow("RTF filter, no extension") << QString() << "Notiz"
                                              << "Notiz.rtf" << true;
    QTest::newRow("text filter, no extension") << "D"
                                               << "Notiz"
                                               << "Notiz.txt" << false;
    QTest::newRow("text filter, then RTF again") << "DU"
                                                 << "Notiz"
                                                 << "Notiz.rtf" << true;
    QTest::newRow("RTF filter, .txt typed") << QString() << "Notiz.txt"
                                            << "Notiz.txt" << false;
}

void NotizDruckenTest::exportTakesTheFiltersExtension()
{
    QFETCH(QString, filterKeys);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, rtf);
    TNotiz *note = newNote(QStringLiteral("Zeile eins"));
    // Export is a command of the view mode.
    note->action(TNotiz::Action::SbSpeichern)->trigger();
    QVERIFY(!note->isEditMode());
    QVERIFY(note->action(TNotiz::Action::MnExportieren)->isEnabled());
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(folder));
    bool answered = false;
    onNext<QFileDialog>([&](QFileDialog *dialog) {
        dialog->setDirectory(folder);
        auto *filter = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(filter);
        // "DU" moves down to the text filter and back up to RTF, so the extension must follow the
        // filter chosen last.
        for (const QChar key : filterKeys)
            QTest::keyClick(filter, key == u'D' ? Qt::Key_Down : Qt::Key_Up);
        // Typed last, as a user does.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
        answered = true;
        // accept is virtual, so this still runs QFileDialog's own accept, which takes the typed
        // name.
        static_cast<QDialog *>(dialog)->accept(); // as the dialog's own button does
    });
    QMetaObject::invokeMethod(note, [note] { note->action(TNotiz::Action::MnExportieren)->trigger(); });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    // The folder must hold exactly one file, named as expected.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files), QStringList { written }, 10000);
    const QByteArray bytes = TestSupport::readFile(folder + u'/' + written);
    // An export counts as RTF when its bytes begin with the RTF group opener.
    QCOMPARE(bytes.startsWith("{\\rtf"), rtf);
    QVERIFY2(bytes.contains("Zeile eins"), bytes.constData());
}

// Creates a QApplication, which the note windows and dialogs need.
QTEST_MAIN(NotizDruckenTest)
#include "notizdruckentest.moc"
