// The seven domain suffixes and everything that depends on one: the WHOIS server that is
// asked, how its answer is trimmed before it is shown, and whether it says the name is free.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "RegistryTable.h"

inline constexpr std::array<std::string_view, 7> Suffixes{".com",   ".net", ".org", ".co.uk",
                                                          ".me.uk", ".biz", ".info"};

// Every suffix with its registry's servers as they are in 2026.
TWhoisServerTable DefaultWhoisServers();

// Cuts the registry's fixed header and footer off an answer. Blind by design: it counts
// characters and never looks at them, so it trims error texts the same way.
std::string TrimAnswer(std::string_view answer, std::string_view suffix);

// True when a trimmed answer carries a "free" marker at its fixed place for the suffix.
// An empty answer, an error text or anything unmarked counts as registered.
bool IsAvailableAnswer(std::string_view trimmedAnswer, std::string_view suffix);
