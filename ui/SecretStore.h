// The account of ICANN's zone data service in the desktop's secret store (the Secret Service, by
// libsecret), so that the window keeps no password in a file. The command line, which may run
// where no desktop is, keeps it in a file of the data folder instead.
#pragma once

#include <optional>
#include <string>

#include "CzdsClient.h"

// The account kept; none when none is kept, or no secret store answers (why says which).
std::optional<TCzdsAccount> SecretCzdsAccount(std::string& why);
// Keeps account, in place of the one kept before; false, with why, when no secret store takes it.
bool KeepSecretCzdsAccount(const TCzdsAccount& account, std::string& why);
