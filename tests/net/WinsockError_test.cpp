// The one table of socket errors: every number the clients can raise has its name and its text.
#include "WinsockError.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(WinsockError, ErrnoValuesBecomeTheirWinsockNumbersWithNameAndText)
{
    const struct
    {
        int Errno;
        int32_t Number;
        const char* Name;
        const char* Text;
    } cases[] = {
        {ECONNREFUSED, 10061, "WSAECONNREFUSED", "Connection refused."},
        {EPERM, 10013, "WSAEACCES", "Access denied."},
        {EACCES, 10013, "WSAEACCES", "Access denied."},
        {EPIPE, 10058, "WSAESHUTDOWN", "Cannot send after socket shutdown."},
        {ETIMEDOUT, 10060, "WSAETIMEDOUT", "Connection timed out."},
        {ENOMEM, 10055, "WSAENOBUFS", "No buffer space available."},
        {EMSGSIZE, 10040, "WSAEMSGSIZE", "Message too long."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WinsockErrorFromErrno(c.Errno), c.Number) << c.Name;
        EXPECT_EQ(WinsockErrorName(c.Number), c.Name);
        EXPECT_EQ(WinsockErrorNumber(c.Name), c.Number);
        EXPECT_EQ(WinsockErrorDescription(c.Number), c.Text);
    }
}

TEST(WinsockError, EveryNumberTheClientsRaiseHasADescription)
{
    // The resolver's numbers, and everything errno maps to.
    for (const int32_t number : {11001, 11002, 11003, 11004})
        EXPECT_FALSE(WinsockErrorDescription(number).empty()) << number;
    for (int err = 1; err < 134; ++err) {
        const int32_t number = WinsockErrorFromErrno(err);
        EXPECT_FALSE(WinsockErrorDescription(number).empty()) << "errno " << err;
    }
    EXPECT_EQ(WinsockErrorDescription(11001), "Host not found.");
    // An errno without a WinSock number keeps its own, with the system's text.
    EXPECT_EQ(WinsockErrorFromErrno(ENOENT), ENOENT);
    EXPECT_EQ(WinsockErrorName(ENOENT), std::nullopt);
    EXPECT_EQ(WinsockErrorDescription(ENOENT), "No such file or directory.");
}
