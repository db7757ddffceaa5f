// A desktop notification through the freedesktop notification service on the session bus: the one
// way the program tells the user of something that happened while nobody was looking at the window.
#pragma once

#include <QString>

// Asks the session bus's notification service to show summary and body; false when there is no
// session bus or no such service on it (nothing is shown then). Returns without waiting for the
// service's answer.
bool NotifyDesktop(const QString& summary, const QString& body);
