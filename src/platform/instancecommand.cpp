/*
 * Maps instance commands to their options and back through one table, Commands, which also sets
 * the order of the help text and the usage line. wireName() and fromWireName() translate between
 * commands and the bytes on the single-instance channel. Start has no row and travels as
 * "--start". parse() walks the arguments once: a help or version option returns at once, and
 * otherwise at most one known command is accepted.
 */
#include "platform/instancecommand.h"

#include <iterator>

namespace {

// One row: the command, its option (also its wire name), and the help line.
struct CommandName
{
    InstanceCommand command;
    const char *option;
    const char *help;
};

// The options and what they do, in the order --help lists them.
const CommandName Commands[] = {
    { InstanceCommand::NewNote, "--new-note", "eine neue Notiz erstellen" },
    { InstanceCommand::ShowNotes, "--show-notes", "ausgeblendete Notizen wieder anzeigen" },
    { InstanceCommand::HideNotes, "--hide-notes", "alle Notizen ausblenden" },
    { InstanceCommand::Overview, "--overview", "die Notiz-Übersicht öffnen" },
    { InstanceCommand::Trash, "--trash", "den Papierkorb anzeigen" },
    { InstanceCommand::Settings, "--settings", "die Grundeinstellungen öffnen" },
};

// Kept out of Commands so that help and usage never list it.
constexpr char StartWireName[] = "--start";

} // namespace

namespace InstanceCommands {

QByteArray wireName(InstanceCommand command)
{
    for (const CommandName &name : Commands) {
        if (name.command == command)
            return name.option;
    }
    // Any command without a row, which means Start, goes over the wire as "--start".
    return StartWireName;
}

std::optional<InstanceCommand> fromWireName(const QByteArray &name)
{
    if (name == StartWireName)
        return InstanceCommand::Start;
    for (const CommandName &known : Commands) {
        if (name == known.option)
            return known.command;
    }
    // Any other bytes name no command.
    return std::nullopt;
}

} // namespace InstanceCommands

CommandLine CommandLine::parse(const QStringList &arguments, bool qtOptionsLeft)
{
    CommandLine result;
    bool commandGiven = false;
    const auto wrong = [](const QString &error) {
        CommandLine usage;
        usage.action = Action::Usage;
        usage.error = error;
        return usage;
    };
    for (const QString &argument : arguments) {
        // These end parsing at once, but only when no earlier argument has already failed: "--foo
        // --help" gives Usage, while "--help --foo" gives Help.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")
            || argument == QLatin1String("--version")) {
            CommandLine answer;
            answer.action = argument == QLatin1String("--version") ? Action::Version : Action::Help;
            return answer;
        }
        // Before Qt has read its options, single-dash ones such as -platform are passed over.
        // Their values are passed over further down, so "-platform xcb --trash" yields Trash.
        if (qtOptionsLeft && argument.startsWith(QLatin1Char('-'))
            && !argument.startsWith(QLatin1String("--")))
            continue;
        // Only double-dash arguments are looked up, so a bare "trash" is unknown.
        const std::optional<InstanceCommand> command = argument.startsWith(QLatin1String("--"))
            ? InstanceCommands::fromWireName(argument.toUtf8())
            : std::nullopt;
        // "--start" is refused like any unknown option, since it is only a wire name.
        if (!command || *command == InstanceCommand::Start) {
            // Qt's own options with their values are gone once Qt has read them; what is left
            // is nothing this program knows.
            if (qtOptionsLeft && !argument.startsWith(QLatin1Char('-')))
                continue;
            return wrong(QStringLiteral("Unbekannte Option: %1").arg(argument));
        }
        // A second command, even the same one repeated as in "--trash --trash", is a usage error.
        if (commandGiven)
            return wrong(QStringLiteral("Bitte nur eine Aktion angeben."));
        commandGiven = true;
        result.command = *command;
    }
    // With no arguments, this is Run with Start.
    return result;
}

QString CommandLine::helpText()
{
    QString text = QStringLiteral("Aufruf: merkos [Option]\n\n"
                                  "Merkflitzer NG, Notizzettel für den Desktop. Läuft merkos schon, führt\n"
                                  "das laufende Programm die Aktion aus; sonst startet es und führt sie\n"
                                  "dann aus.\n\n");
    // leftJustified(14) pads each option into a column; longer names are not cut.
    for (const CommandName &name : Commands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(name.option).leftJustified(14), QString::fromUtf8(name.help));
    text += QStringLiteral("  %1  %2\n")
                .arg(QStringLiteral("--help").leftJustified(14), QStringLiteral("diese Hilfe zeigen"));
    text += QStringLiteral("  %1  %2\n")
                .arg(QStringLiteral("--version").leftJustified(14), QStringLiteral("die Version zeigen"));
    return text;
}

QString CommandLine::usageText(const QString &error)
{
    QStringList options;
    for (const CommandName &name : Commands)
        options.append(QLatin1String(name.option));
    // The alternatives come from the table in its order, followed by --help and --version.
    return QStringLiteral("merkos: %1\nAufruf: merkos [%2 | --help | --version]\n")
        .arg(error, options.join(QStringLiteral(" | ")));
}
