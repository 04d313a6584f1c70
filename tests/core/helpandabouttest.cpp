/*
 * Checks the built program and its sources for several things. Each help topic number the code
 * uses must have a German page with a heading in the build's help folder. The quick guide PDF must
 * exist and name its chapters. The tray's help item and F1 in four windows must open the right
 * topic. The about box must open only once and show the data folder, and the user must be told the
 * path when nothing can open a file. UrlCatcher takes the desktop's place for file, http and https
 * addresses, so the tests read back what was opened instead of launching anything.
 */
#include "alarms/talarmdialog.h"
#include "core/aboutbox.h"
#include "core/mainmenu.h"
#include "core/tstart.h"
#include "net/tnotizsenden.h"
#include "store/notestore.h"
#include "testsupport.h"
#include "trash/tpapierkorb.h"
#include "trash/trashstore.h"
#include "update/updatecheck.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <QtTest>
#include <algorithm>

namespace {

// Receives the addresses the program hands to the desktop instead of a browser.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public:
    // The slot is passed by its name "open", so it must stay declared under Q_SLOTS with that name
    // for QDesktopServices to reach it.
    UrlCatcher()
    {
        for (const char *scheme : { "file", "https", "http" })
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Removes the three handlers again, so addresses opened after this object is gone no longer go
    // to it.
    ~UrlCatcher() override
    {
        for (const char *scheme : { "file", "https", "http" })
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // Kept in the order the program opened them; the tests check them by position.
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// Every help topic number the program's sources hand to the help.
QSet<int> topicsInSources()
{
    // Matches an assignment to HelpContext or HelpTopic, or a call to helpWanted, helpRequested or
    // showHelp, followed by a four-digit number starting with 1. Capture 1 is that number.
    // "showHelp(1004)" yields 1004 and "HelpTopic = 1009" yields 1009. The trailing \b stops
    // "showHelp(10045)" from yielding 1004. It is static, so it is compiled once.
    static const QRegularExpression use(QStringLiteral(
        R"((?:Help(?:Context|Topic)\s*=\s*|help(?:Wanted|Requested)\(\s*|showHelp\(\s*)(1\d\d\d)\b)"));
    QSet<int> topics;
    // The sources are found relative to the test data folder, and subfolders are searched too.
    QDirIterator files(QStringLiteral(MERKOS_TEST_DATA "/../../src"),
        { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString text = QString::fromUtf8(TestSupport::readFile(files.next()));
        // Every match in a file counts; the set keeps a number used in several places once.
        for (const QRegularExpressionMatch &m : use.globalMatch(text))
            topics.insert(m.captured(1).toInt());
    }
    return topics;
}

} // namespace

// The help pages and the quick guide that the build ships beside the program, the help
// opened at its topic, and the about box.
class HelpAndAboutTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyTopicHasAPage();
    void quickGuideIsBuilt();
    void trayHelpOpensItsTopic();
    void f1OpensTheTopicOfTheWindow_data();
    void f1OpensTheTopicOfTheWindow();
    void aboutBoxOnceAtATime();
    void unopenedFilesAreNamed_data();
    void unopenedFilesAreNamed();
};

void HelpAndAboutTest::everyTopicHasAPage()
{
    const QSet<int> topics = topicsInSources();
    // The topics of the windows that exist for sure; a change of the pattern must not make the
    // search find nothing.
    for (const int known : { 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009, 1010 })
        QVERIFY2(topics.contains(known), qPrintable(QString::number(known)));
    for (const int topic : topics) {
        // For example, topic 1005 is looked for as help/1005.html beside the built program.
        const QString page = QStringLiteral(MERKOS_BIN_DIR "/help/%1.html").arg(topic);
        const QString html = QString::fromUtf8(TestSupport::readFile(page));
        QVERIFY2(html.contains(QLatin1String("<h1>")), qPrintable(page));
        QVERIFY2(html.contains(QLatin1String("lang=\"de\"")), qPrintable(page));
    }
}

void HelpAndAboutTest::quickGuideIsBuilt()
{
    const QString guide = QStringLiteral(MERKOS_BIN_DIR "/Kurzanleitung.pdf");
    // The PDF signature is checked before the skip, so the guide must exist even where pdftotext
    // is missing.
    QVERIFY(TestSupport::readFile(guide).startsWith("%PDF-"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess pdftotext;
    // The output file "-" makes pdftotext write the text to standard output, which is read once
    // the process has finished within 20 seconds.
    pdftotext.start(QStringLiteral("pdftotext"), { guide, QStringLiteral("-") });
    QVERIFY(pdftotext.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // On failure the message shows the first 300 characters of what was extracted.
    QVERIFY2(text.contains(QStringLiteral("Kurzanleitung")), qPrintable(text.left(300)));
    for (const char *heading : { "Notiz erstellen", "Erinnerungen", "Papierkorb", "Netzwerk" })
        QVERIFY2(text.contains(QLatin1String(heading)), heading);
}

void HelpAndAboutTest::trayHelpOpensItsTopic()
{
    UrlCatcher catcher;
    TStart main(StartOptions { QStringLiteral(MERKOS_BIN_DIR "/") });
    main.startUp();
    // startUp hides the main form; the menu is used only after that has happened, within 3
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
    QVERIFY(main.mainMenu()->MnHilfe->isEnabled());
    // The menu's help item is expected to open topic 1001, so three addresses arrive in order:
    // 1001, 1004, then the contents page for 1999.
    main.mainMenu()->MnHilfe->trigger();
    main.showHelp(1004);
    // A topic without a page of its own opens the contents.
    main.showHelp(1999);
    QCOMPARE(catcher.urls.size(), 3);
    QVERIFY(catcher.urls.at(0).toLocalFile().endsWith(QLatin1String("/help/1001.html")));
    QVERIFY(catcher.urls.at(1).toLocalFile().endsWith(QLatin1String("/help/1004.html")));
    QVERIFY(catcher.urls.at(2).toLocalFile().endsWith(QLatin1String("/help/index.html")));
    // Only the first address is also checked on disk; the other two are checked by their ends
    // only.
    QVERIFY(QFile::exists(catcher.urls.at(0).toLocalFile()));
}

void HelpAndAboutTest::f1OpensTheTopicOfTheWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("topic");
    // The window column picks the dialog the test builds: 0 about box, 1 send dialog, 2 alarm
    // dialog, 3 trash window.
    QTest::newRow("about box") << 0 << 1009;
    QTest::newRow("send dialog") << 1 << 1005;
    QTest::newRow("alarm dialog") << 2 << 1008;
    QTest::newRow("trash window") << 3 << 1006;
}

void HelpAndAboutTest::f1OpensTheTopicOfTheWindow()
{
    QFETCH(int, window);
    NoteStore notes;
    TrashStore trash(notes, QDir::tempPath() + QStringLiteral("/Papierkorb/"));
    // Owns whichever dialog is built, so it is deleted when the test returns, failed or not.
    std::unique_ptr<QDialog> dialog;
    // Stays 0 if no help signal comes, which then fails the comparison with the topic column.
    int asked = 0;
    const auto count = [&asked](int topic) { asked = topic; };
    if (window == 0) {
        auto *box = new AboutBox({});
        QObject::connect(box, &AboutBox::helpRequested, count);
        dialog.reset(box);
    } else if (window == 1) {
        auto *send = new TNotizSenden({}, true);
        QObject::connect(send, &TNotizSenden::helpWanted, count);
        dialog.reset(send);
    } else if (window == 2) {
        auto *alarm = new TAlarmdialog(NoteAlarmSetting {});
        QObject::connect(alarm, &TAlarmdialog::helpRequested, count);
        dialog.reset(alarm);
    } else {
        auto *bin = new TPapierkorb(trash, RestoreDefaults {}, 0);
        QObject::connect(bin, &TPapierkorb::helpRequested, count);
        dialog.reset(bin);
    }
    dialog->show();
    // The window must be active before the key, so that F1 goes to the widget that really has the
    // focus; the dialog itself is the fallback when nothing has it.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get();
    QTest::keyClick(focus, Qt::Key_F1);
    QTEST(asked, "topic");
}

void HelpAndAboutTest::aboutBoxOnceAtATime()
{
    UrlCatcher catcher;
    TStart main(StartOptions { QStringLiteral(MERKOS_BIN_DIR "/") });
    main.startUp();
    QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
    main.mainMenu()->MnInfo->trigger();
    AboutBox *box = main.aboutBox();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(main.dialogOpen());
    // A second request while the box is open must return the same box, and exactly one AboutBox
    // may exist among the top-level windows.
    main.ZeigeProgrammInfo();
    QCOMPARE(main.aboutBox(), box);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(
        std::count_if(windows.begin(), windows.end(), [](QWidget *w) { return qobject_cast<AboutBox *>(w); }),
        1);

    // The data folder in use, selectable, and opened in the file manager.
    QCOMPARE(QDir::fromNativeSeparators(box->EdDatenordner->text()), main.dataFolder().dataFolder);
    QVERIFY(box->EdDatenordner->isReadOnly());
    box->BtDatenordnerOeffnen->click();
    // value() yields an empty address when nothing was caught, so a missing open fails the
    // comparison instead of reading past the list.
    QCOMPARE(catcher.urls.value(0), QUrl::fromLocalFile(main.dataFolder().dataFolder));
    box->BtKurzanleitung->click();
    QVERIFY(catcher.urls.value(1).toLocalFile().endsWith(QLatin1String("/Kurzanleitung.pdf")));

    // The little surprise.
    QTest::mouseDClick(box->LbLogo, Qt::LeftButton);
    QVERIFY(box->fluttering());
    // The fluttering started by the double click must end by itself within 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!box->fluttering(), 10000);

    // The update check of the box reports every outcome; without an update host it says where
    // updates come from.
    if (UpdateEndpoints::builtIn().configured())
        QSKIP("this build has an update host");
    box->BtUpdate->click();
    QMessageBox *message = nullptr;
    // The update message is found among the visible top-level windows by its object name.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == QLatin1String("UpdateMeldung"))
            message = qobject_cast<QMessageBox *>(w);
    }
    QVERIFY(message);
    QCOMPARE(message->text(), UpdateCheck::noServerText());
    message->accept();

    box->BtSchliessen->click();
    // The box may be removed after the click has returned, so this waits until aboutBox() gives
    // null; dialogOpen must then be false too.
    QTRY_VERIFY(!main.aboutBox());
    QVERIFY(!main.dialogOpen());
}

void HelpAndAboutTest::unopenedFilesAreNamed_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("path"); // the end of the path the message names
    QTest::newRow("help") << 0 << QStringLiteral("/help/1004.html");
    QTest::newRow("quick guide") << 1 << QStringLiteral("/Kurzanleitung.pdf");
    // The data folder row expects the end of the data folder's path; the other two expect the end
    // of the file's path.
    QTest::newRow("data folder") << 2 << QStringLiteral("/MerkflitzerNG/");
}

// A desktop without a browser, PDF viewer or file manager (the test platform has none): the
// user is told, with the path, instead of a click that does nothing.
void HelpAndAboutTest::unopenedFilesAreNamed()
{
    QFETCH(int, way);
    QFETCH(QString, path);
    TStart main(StartOptions { QStringLiteral(MERKOS_BIN_DIR "/") });
    main.startUp();
    QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
    QString told;
    // The message box runs its own event loop, so a 20 ms timer started before the action reads
    // the active modal box's text and accepts it; otherwise the call below would not return.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&told] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    poll.start(20);
    if (way == 0) {
        main.showHelp(1004);
    } else if (way == 1) {
        main.showGuide();
    } else {
        main.ZeigeProgrammInfo();
        QVERIFY(main.aboutBox());
        main.aboutBox()->BtDatenordnerOeffnen->click();
    }
    QTRY_VERIFY(!told.isEmpty());
    // The path is compared with native separators, as the message shows it that way.
    QVERIFY2(told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
    QVERIFY2(told.contains(QLatin1String("kann nicht")), qPrintable(told));
    // Only the data folder row opened the about box; it is closed so no window is left for the
    // next row.
    if (main.aboutBox())
        main.aboutBox()->BtSchliessen->click();
}

// QTEST_MAIN provides main with a QApplication; the .moc include is needed because the Q_OBJECT
// classes are declared in this .cpp file.
QTEST_MAIN(HelpAndAboutTest)
#include "helpandabouttest.moc"
