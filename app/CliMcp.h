// The "mcp" command of sollentra-cli: the agent server over standard input and output, one JSON-RPC
// message a line, until the input ends.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

// The status to exit with: 0 at the end of the input, 2 bad usage.
int Mcp(const QCommandLineParser& parser, const QStringList& arguments);
