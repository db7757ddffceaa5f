// sollentra-cli's commands, one table: a row per command and per action, with its arguments, what it
// does and the options it takes. The global help's list, each command's own help, the refusal of an
// option another command takes, and the "name a command" message are all made from it; a test holds
// the man page and the bash completion against it.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TCliCommand
{
    std::string_view Name;      // "check", "watch add"
    std::string_view Arguments; // "[FILE|URL|-]..."
    std::string_view Summary;
    std::vector<std::string_view> Options; // the long names of the options it takes
};

// Every row, in the order the help lists them.
const std::vector<TCliCommand>& CliCommands();
// Every option of every command, to add to the parser.
const std::vector<QCommandLineOption>& CliOptions();

// The row of command (and of its action, where it has actions); none for a command no row names.
// action is the action's word when the row is an action's.
const TCliCommand* FindCliCommand(const QString& command, const QString& action = {});
// Whether command has actions ("watch", "zone").
bool HasActions(const QString& command);
// The commands' names, "check, search, …": for the message that asks for one.
std::string CommandNames();
// The actions of command, "import, download, …".
std::string ActionNames(const QString& command);

// The list of commands for the global help.
std::string CommandsHelp();
// A row's own help: its usage, what it does and its options.
std::string CommandHelp(const TCliCommand& row);
// The first option set on parser that row does not take ("--filter is no option of ideas"); none
// when every one is its.
std::optional<std::string> ForeignOption(const QCommandLineParser& parser, const TCliCommand& row);
