// Socket errors as the numbers, names and texts users and event handlers see: the WinSock codes,
// translated from the errno values the POSIX socket calls report. One table holds every fact about
// them; the WHOIS client's error answers and the ping's error box both read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The WinSock number for errno value `err`; an errno without a WinSock counterpart is returned
// unchanged, so it matches no WinSock name.
int32_t WinsockErrorFromErrno(int err);

// "WSAECONNREFUSED" for 10061; none for a number the table lacks.
std::optional<std::string_view> WinsockErrorName(int32_t number);

// The number named name ("WSAECONNREFUSED"); none for a name the table lacks.
std::optional<int32_t> WinsockErrorNumber(std::string_view name);

// The short description of number ("Connection refused."); for a number the table lacks (an errno
// passed through), the system's text for it.
std::string WinsockErrorDescription(int32_t number);
