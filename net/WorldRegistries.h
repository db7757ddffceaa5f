// The country registries that offer no RDAP service in IANA's bootstrap: their WHOIS servers, what
// they want sent, the family of wordings their answers are read by, and the pace and limits they
// publish. Registries move their servers; these are the ones that answered in 2026.
#pragma once

#include "RegistryTable.h"

// Every such suffix with its row; a suffix without any service a program could ask (web only, or
// only for addresses the registry authorised) is listed with none, so that it is offered and
// answers "no registry service known" rather than a guess.
TWhoisServerTable WorldRegistries();
