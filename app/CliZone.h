// The "zone" command of sollentra-cli: imports a zone file into the index runs look names up in
// before the DNS, and tells which zones are imported and how old they are.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

// The status to exit with: 0 done, 2 bad usage or a file that cannot be read or is no zone.
int Zone(const QCommandLineParser& parser, QStringList arguments);
