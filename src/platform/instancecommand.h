#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The commands a start of merkos hands to the running instance, and the command line that
// names them. The single-instance channel carries nothing else.
enum class InstanceCommand {
    Start, // a start without options: the running instance shows the double-start window
    NewNote, // --new-note
    ShowNotes, // --show-notes
    HideNotes, // --hide-notes
    Overview, // --overview
    Trash, // --trash
    Settings, // --settings
};

namespace InstanceCommands {

// The bytes that stand for a command on the single-instance channel.
QByteArray wireName(InstanceCommand command);
// The command the bytes stand for; nothing for any other bytes.
std::optional<InstanceCommand> fromWireName(const QByteArray &name);

} // namespace InstanceCommands

// What the command line asks for.
struct CommandLine
{
    enum class Action {
        Run, // start or hand the command over
        Help, // print the usage, exit 0
        Version, // print the version, exit 0
        Usage, // a wrong command line: print a short usage, exit 2
    };
    Action action = Action::Run;
    InstanceCommand command = InstanceCommand::Start;
    // What was wrong, for Action::Usage.
    QString error;

    // arguments without the program name. Arguments that begin with a single "-" belong to Qt
    // and are skipped when qtOptionsLeft is true (before Qt has taken its own ones out).
    static CommandLine parse(const QStringList &arguments, bool qtOptionsLeft = false);
    static QString helpText();
    static QString usageText(const QString &error);
};
