// The "watch" command of sollentra-cli: add, remove and list watched domains, check the ones due
// (for a cron job or a systemd timer), and write their predicted drops as an iCalendar file.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

// The status to exit with: 0 nothing changed, 3 something changed, 1 some were not answered, 2 bad
// usage or a file that cannot be read or written.
int Watch(const QCommandLineParser& parser, QStringList arguments);

// Exit status of a watch check that saw a change.
inline constexpr int CliChanged = 3;
