/*
 * Maps between POSIX errno values and WinSock error numbers, names and descriptions through one
 * constant table of 51 rows. Each lookup scans the table in order. Find searches by number and
 * WinsockErrorNumber by name; WinsockErrorFromErrno searches by errno, and the first row listing
 * that errno wins. A number outside the table is described by the system's own text for it as an
 * errno.
 */
#include "WinsockError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {
// One table row holds the WinSock number, its name, its description ending in a period, and up to
// two errno values that translate to it.
struct TSocketError
{
    int32_t Number;
    std::string_view Name;
    std::string_view Description;
    // The errno values reported as this number; 0 where fewer.
    std::array<int, 2> Errnos;
};

// Row order matters to WinsockErrorFromErrno: an errno listed in two rows maps to the first. Rows
// whose errno slots are both 0 can be reached only by number or name, never from an errno.
constexpr std::array<TSocketError, 51> SocketErrors{{
    {10004, "WSAEINTR", "Interrupted function call.", {EINTR, 0}},
    {10009, "WSAEBADF", "File handle is not valid.", {EBADF, 0}},
    {10013, "WSAEACCES", "Access denied.", {EACCES, EPERM}},
    {10014, "WSAEFAULT", "Bad address.", {EFAULT, 0}},
    {10022, "WSAEINVAL", "Invalid argument.", {EINVAL, 0}},
    {10024, "WSAEMFILE", "Too many open files.", {EMFILE, ENFILE}},
    {10035, "WSAEWOULDBLOCK", "Resource temporarily unavailable.", {EWOULDBLOCK, 0}},
    {10036, "WSAEINPROGRESS", "Operation now in progress.", {EINPROGRESS, 0}},
    {10037, "WSAEALREADY", "Operation already in progress.", {EALREADY, 0}},
    {10038, "WSAENOTSOCK", "Socket operation on nonsocket.", {ENOTSOCK, 0}},
    {10039, "WSAEDESTADDRREQ", "Destination address required.", {EDESTADDRREQ, 0}},
    {10040, "WSAEMSGSIZE", "Message too long.", {EMSGSIZE, 0}},
    {10041, "WSAEPROTOTYPE", "Protocol wrong type for socket.", {EPROTOTYPE, 0}},
    {10042, "WSAENOPROTOOPT", "Bad protocol option.", {ENOPROTOOPT, 0}},
    {10043, "WSAEPROTONOSUPPORT", "Protocol not supported.", {EPROTONOSUPPORT, 0}},
    {10044, "WSAESOCKTNOSUPPORT", "Socket type not supported.", {ESOCKTNOSUPPORT, 0}},
    {10045, "WSAEOPNOTSUPP", "Operation not supported.", {EOPNOTSUPP, 0}},
    {10046, "WSAEPFNOSUPPORT", "Protocol family not supported.", {EPFNOSUPPORT, 0}},
    {10047, "WSAEAFNOSUPPORT", "Address family not supported by protocol family.", {EAFNOSUPPORT, 0}},
    {10048, "WSAEADDRINUSE", "Address already in use.", {EADDRINUSE, 0}},
    {10049, "WSAEADDRNOTAVAIL", "Cannot assign requested address.", {EADDRNOTAVAIL, 0}},
    {10050, "WSAENETDOWN", "Network is down.", {ENETDOWN, 0}},
    {10051, "WSAENETUNREACH", "Network is unreachable.", {ENETUNREACH, 0}},
    {10052, "WSAENETRESET", "Network dropped connection on reset.", {ENETRESET, 0}},
    {10053, "WSAECONNABORTED", "Software caused connection abort.", {ECONNABORTED, 0}},
    {10054, "WSAECONNRESET", "Connection reset by peer.", {ECONNRESET, 0}},
    {10055, "WSAENOBUFS", "No buffer space available.", {ENOBUFS, ENOMEM}},
    {10056, "WSAEISCONN", "Socket is already connected.", {EISCONN, 0}},
    {10057, "WSAENOTCONN", "Socket is not connected.", {ENOTCONN, 0}},
    // Writing after the connection was shut down.
    {10058, "WSAESHUTDOWN", "Cannot send after socket shutdown.", {ESHUTDOWN, EPIPE}},
    {10059, "WSAETOOMANYREFS", "Too many references.", {ETOOMANYREFS, 0}},
    {10060, "WSAETIMEDOUT", "Connection timed out.", {ETIMEDOUT, 0}},
    {10061, "WSAECONNREFUSED", "Connection refused.", {ECONNREFUSED, 0}},
    {10062, "WSAELOOP", "Cannot translate name.", {ELOOP, 0}},
    {10063, "WSAENAMETOOLONG", "Name too long.", {ENAMETOOLONG, 0}},
    {10064, "WSAEHOSTDOWN", "Host is down.", {EHOSTDOWN, 0}},
    {10065, "WSAEHOSTUNREACH", "No route to host.", {EHOSTUNREACH, 0}},
    {10066, "WSAENOTEMPTY", "Directory not empty.", {ENOTEMPTY, 0}},
    {10067, "WSAEPROCLIM", "Too many processes.", {0, 0}},
    {10068, "WSAEUSERS", "User quota exceeded.", {EUSERS, 0}},
    {10069, "WSAEDQUOT", "Disk quota exceeded.", {EDQUOT, 0}},
    {10070, "WSAESTALE", "Stale file handle reference.", {ESTALE, 0}},
    {10071, "WSAEREMOTE", "Item is remote.", {EREMOTE, 0}},
    {10091, "WSASYSNOTREADY", "Network subsystem is unavailable.", {0, 0}},
    {10092, "WSAVERNOTSUPPORTED", "Winsock.dll version out of range.", {0, 0}},
    {10093, "WSANOTINITIALISED", "Successful WSAStartup not yet performed.", {0, 0}},
    {10101, "WSAEDISCON", "Graceful shutdown in progress.", {0, 0}},
    // The resolver's answers: a name that is not known, or known without an address.
    {11001, "WSAHOST_NOT_FOUND", "Host not found.", {0, 0}},
    {11002, "WSATRY_AGAIN", "Nonauthoritative host not found.", {0, 0}},
    {11003, "WSANO_RECOVERY", "This is a nonrecoverable error.", {0, 0}},
    {11004, "WSANO_DATA", "Valid name, no data record of requested type.", {0, 0}},
}};

// Linear search by number. It returns null for a number not in the table, which lets the
// description fall back to strerror.
const TSocketError* Find(int32_t number)
{
    const auto found = std::find_if(SocketErrors.begin(), SocketErrors.end(),
                                    [number](const TSocketError& error) { return error.Number == number; });
    return found == SocketErrors.end() ? nullptr : &*found;
}
} // namespace

int32_t WinsockErrorFromErrno(int err)
{
    // 0 means no error and maps to 0. Returning early also stops the 0 padding in the Errnos slots
    // from matching.
    if (err == 0)
        return 0;
    // Both slots are checked, so ECONNREFUSED gives 10061 and EPIPE gives 10058 through the second
    // slot.
    for (const TSocketError& error : SocketErrors)
        if (error.Errnos[0] == err || error.Errnos[1] == err)
            return error.Number;
    // An errno with no row is returned as it is. WinsockErrorDescription later finds no row for it
    // and uses strerror instead.
    return err;
}

std::optional<std::string_view> WinsockErrorName(int32_t number)
{
    if (const TSocketError* error = Find(number))
        return error->Name;
    return std::nullopt;
}

std::optional<int32_t> WinsockErrorNumber(std::string_view name)
{
    // The name comparison is exact and case-sensitive, so "wsaeconnrefused" is not found.
    for (const TSocketError& error : SocketErrors)
        if (error.Name == name)
            return error.Number;
    return std::nullopt;
}

std::string WinsockErrorDescription(int32_t number)
{
    if (const TSocketError* error = Find(number))
        return std::string(error->Description);
    // strerror's text gains a closing period to match the table's descriptions. An empty text
    // stays empty.
    std::string text = std::strerror(number);
    return text.empty() ? text : text + ".";
}
