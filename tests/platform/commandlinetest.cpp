/*
 * Tests CommandLine::parse, which turns an argument list into an action and an InstanceCommand. It
 * also checks that each typed command option appears in the help text and survives a round trip
 * through its wire name. parse also takes a flag that tells it whether Qt options such as
 * -platform are still in the list.
 */
#include "platform/instancecommand.h"

#include <QTest>

// The command line of merkos: what each argument list asks for.
class CommandLineTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("qtOptionsLeft");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<InstanceCommand>("command");

        // Rejected lists report Usage and keep Start as their command.
        const auto run = CommandLine::Action::Run;
        const auto usage = CommandLine::Action::Usage;
        QTest::newRow("none") << QStringList() << false << run << InstanceCommand::Start;
        QTest::newRow("new note") << QStringList { "--new-note" } << false << run << InstanceCommand::NewNote;
        QTest::newRow("show") << QStringList { "--show-notes" } << false << run << InstanceCommand::ShowNotes;
        QTest::newRow("hide") << QStringList { "--hide-notes" } << false << run << InstanceCommand::HideNotes;
        QTest::newRow("overview") << QStringList { "--overview" } << false << run
                                  << InstanceCommand::Overview;
        QTest::newRow("trash") << QStringList { "--trash" } << false << run << InstanceCommand::Trash;
        QTest::newRow("settings") << QStringList { "--settings" } << false << run
                                  << InstanceCommand::Settings;
        // --help outranks a command given beside it. --version likewise yields its own action,
        // with Start as the command.
        QTest::newRow("help wins") << QStringList { "--trash", "--help" } << false
                                   << CommandLine::Action::Help << InstanceCommand::Start;
        QTest::newRow("version") << QStringList { "--version" } << false << CommandLine::Action::Version
                                 << InstanceCommand::Start;
        QTest::newRow("unknown") << QStringList { "--neu" } << false << usage << InstanceCommand::Start;
        // A word that only the instance channel uses is not accepted as a command line option.
        QTest::newRow("channel word is no option")
            << QStringList { "--start" } << false << usage << InstanceCommand::Start;
        // At most one command option is accepted. Two of them give Usage, and so does a bare word
        // that is not an option.
        QTest::newRow("two commands")
            << QStringList { "--new-note", "--trash" } << false << usage << InstanceCommand::Start;
        QTest::newRow("stray word") << QStringList { "notiz" } << false << usage << InstanceCommand::Start;
        // With the flag true, "-platform xcb" is passed over and --overview still counts. With it
        // false, a lone -platform is an unknown option.
        QTest::newRow("qt option left for qt")
            << QStringList { "-platform", "xcb", "--overview" } << true << run << InstanceCommand::Overview;
        QTest::newRow("qt did not know it")
            << QStringList { "-platform" } << false << usage << InstanceCommand::Start;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, qtOptionsLeft);
        QFETCH(CommandLine::Action, action);
        QFETCH(InstanceCommand, command);
        const CommandLine parsed = CommandLine::parse(arguments, qtOptionsLeft);
        QCOMPARE(parsed.action, action);
        QCOMPARE(parsed.command, command);
        // An error message is present exactly when the action is Usage.
        QCOMPARE(parsed.error.isEmpty(), action != CommandLine::Action::Usage);
    }

    void everyOptionIsInTheHelpAndTravelsTheChannel()
    {
        const QString help = CommandLine::helpText();
        // Start is left out: only the six options a user can type are checked here.
        for (const InstanceCommand command :
            { InstanceCommand::NewNote, InstanceCommand::ShowNotes, InstanceCommand::HideNotes,
                InstanceCommand::Overview, InstanceCommand::Trash, InstanceCommand::Settings }) {
            const QByteArray name = InstanceCommands::wireName(command);
            QVERIFY2(help.contains(QString::fromLatin1(name)), name.constData());
            // fromWireName yields an optional, which must hold the same command the name came
            // from.
            QCOMPARE(InstanceCommands::fromWireName(name), command);
        }
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandlinetest.moc"
