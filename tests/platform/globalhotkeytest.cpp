/*
 * Tests GlobalHotkey on a real X display, with keys typed by xdotool. The same executable also
 * serves as a second X client. Started with --hold and a key sequence, it grabs that sequence,
 * prints whether it could, and keeps it until killed. This lets one test meet a combination that
 * another client already holds. The other tests check activation with lock keys on, and that a new
 * shortcut releases the old one.
 */
#include "platform/globalhotkey.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace {

constexpr char HoldMode[] = "--hold";

// The child side: another X client that holds the given combination until it is killed.
int holdShortcut(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const auto hotkey = GlobalHotkey::create();
    // Argument 2 is the sequence after --hold. The line is flushed at once because the parent
    // blocks on readyRead until it arrives. exec then keeps the grab alive until the process is
    // killed.
    const bool held = hotkey->setShortcut(QKeySequence(app.arguments().value(2)));
    std::printf("%s\n", held ? "held" : "failed");
    std::fflush(stdout);
    return app.exec();
}

bool pressKeys(const QStringList &keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), QStringList { QStringLiteral("key") } + keys) == 0;
}

} // namespace

// The global hotkey against a real X server, pressed with xdotool.
class GlobalHotkeyTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pressActivates_data();
    void pressActivates();
    void changedShortcutReplacesTheOldOne();
    void keyHeldByAnotherClientIsReportedTaken();
};

void GlobalHotkeyTest::pressActivates_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("plain") << QStringList { "ctrl+alt+k" };
    // Caps Lock or Num Lock is switched on before the press and off after it, so the grab must
    // also match under those modifier states.
    QTest::newRow("caps lock on") << QStringList { "Caps_Lock", "ctrl+alt+k", "Caps_Lock" };
    QTest::newRow("num lock on") << QStringList { "Num_Lock", "ctrl+alt+k", "Num_Lock" };
}

void GlobalHotkeyTest::pressActivates()
{
    QFETCH(QStringList, keys);
    const auto hotkey = GlobalHotkey::create();
    QVERIFY(hotkey->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+K"))));
    QSignalSpy spy(hotkey.get(), &GlobalHotkey::activated);
    QVERIFY(pressKeys(keys));
    QTRY_COMPARE(spy.count(), 1);
}

void GlobalHotkeyTest::changedShortcutReplacesTheOldOne()
{
    const auto hotkey = GlobalHotkey::create();
    QVERIFY(hotkey->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+K"))));
    QVERIFY(hotkey->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+1"))));
    QCOMPARE(hotkey->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+1")));
    QSignalSpy spy(hotkey.get(), &GlobalHotkey::activated);
    QVERIFY(pressKeys({ "ctrl+alt+k" }));
    QVERIFY(pressKeys({ "ctrl+alt+1" }));
    QTRY_COMPARE(spy.count(), 1);
    // After the first signal, a short wait gives a stray second activation from the old Ctrl+Alt+K
    // grab time to show up.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 1);
}

void GlobalHotkeyTest::keyHeldByAnotherClientIsReportedTaken()
{
    QProcess other;
    other.start(
        QCoreApplication::applicationFilePath(), { QLatin1String(HoldMode), QStringLiteral("Ctrl+Alt+J") });
    QVERIFY(other.waitForReadyRead(5000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("held"));

    const auto hotkey = GlobalHotkey::create();
    // A refused setShortcut leaves no shortcut at all; it does not keep the requested one.
    QVERIFY(!hotkey->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+J"))));
    QVERIFY(hotkey->shortcut().isEmpty());

    other.kill();
    QVERIFY(other.waitForFinished(5000));
    // The X server lets go of the other client's grab once it has seen the connection close,
    // which may come a moment after the process has ended.
    QTRY_VERIFY(hotkey->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+J"))));
}

int main(int argc, char **argv)
{
    // The hold mode needs argv[2]. Any other start runs the test suite.
    if (argc >= 3 && qstrcmp(argv[1], HoldMode) == 0)
        return holdShortcut(argc, argv);
    QGuiApplication app(argc, argv);
    GlobalHotkeyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "globalhotkeytest.moc"
