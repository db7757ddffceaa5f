// A zone transfer from a real authoritative server: Debian's nsd on a loopback port of the test's
// own, serving a generated zone of 100,000 delegations with transfers allowed to loopback, and a zone
// it refuses to transfer. Skipped where nsd is not installed; CI installs it.
#include "AxfrClient.h"
#include "LoopbackListener.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <sys/socket.h>

namespace {
namespace fs = std::filesystem;

TEST(ZoneTransfer, TheIndexHoldsExactlyTheZonesDelegatedNames)
{
    if (!fs::exists(Nsd))
        GTEST_SKIP() << "nsd is not installed";
    const fs::path folder = fs::temp_directory_path() / ("sollentra-axfr-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    constexpr int Names = 100000;
    {
        std::ofstream zone(folder / "test.zone");
        zone << "$ORIGIN test.\n$TTL 3600\n@ SOA ns.test. hostmaster.test. 1 3600 900 604800 300\n@ NS "
                "ns.test.\n"
                "ns A 127.0.0.1\nwww.d1 A 192.0.2.1\nhost A 192.0.2.2\n";
        for (int i = 0; i < Names; ++i)
            zone << 'd' << i << " NS ns1.hosting.example.\n d" << i << " NS ns2.hosting.example.\n";
    }
    std::ofstream(folder / "closed.zone")
        << "$ORIGIN closed.\n@ SOA ns.closed. h.closed. 1 2 3 4 5\n@ NS ns.closed.\n"
           "a NS x.example.\n";
    std::ofstream(folder / "nsd.conf")
        << NsdConfig(folder, port)
        << "zone:\n  name: test\n  zonefile: test.zone\n  provide-xfr: 127.0.0.1 NOKEY\n"
           "zone:\n  name: closed\n  zonefile: closed.zone\n";
    const TServerProcess nsd({Nsd, "-d", "-c", (folder / "nsd.conf").string()}, folder / "nsd.out");
    ASSERT_TRUE(nsd.Started());

    // nsd takes a moment to load the zone and listen.
    std::string failure = "never tried";
    std::optional<TZoneInfo> info;
    for (int tries = 0; tries < 100 && !info; ++tries) {
        try {
            info = ImportZoneTransfer("127.0.0.1", port, ".test", (folder / "zone.test.idx").string()).Info;
        } catch (const std::runtime_error& error) {
            failure = error.what();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(info) << failure;
    EXPECT_EQ(info->Names, std::uint64_t(Names))
        << "every delegation once; the apex, hosts and deeper names none";
    const auto index = TZoneIndex::Open((folder / "zone.test.idx").string());
    int missing = 0;
    for (int i = 0; i < Names; ++i)
        missing += !index->Contains("d" + std::to_string(i));
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(index->Info().Source, "AXFR 127.0.0.1:" + std::to_string(port));

    try {
        TransferZone("127.0.0.1", port, "closed", [](std::string_view) {});
        ADD_FAILURE() << "a zone the server does not transfer was transferred";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("refuses to transfer closed"), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(TransferZone(
                     "127.0.0.1", FreePort(), "test", [](std::string_view) {}, nullptr, 2000),
                 std::runtime_error)
        << "nothing listens there";
    fs::remove_all(folder);
}

// nsd 4.6.1 answers a zone holding a 28 KB TXT record with its SOA, then messages without a record,
// for ever: the transfer never ended. A run of empty messages ends it.
TEST(ZoneTransfer, AServerThatSendsNothingButEmptyMessagesIsGivenUp)
{
    TLoopbackListener listener;
    std::thread server([&listener] {
        const TDescriptor client = listener.Accept();
        unsigned char query[512];
        if (!client.Valid() || !listener.WaitReadable(client.Get()))
            return;
        const ssize_t got = ::recv(client.Get(), query, sizeof query, 0);
        if (got < 14)
            return;
        // A reply with the zone's SOA, then replies without a record, each with the query's id.
        const auto reply = [&](bool soa) {
            std::vector<unsigned char> message = {query[2], query[3],          0x84, 0, 0, 0,
                                                  0,        std::uint8_t(soa), 0,    0, 0, 0};
            if (soa)
                message.insert(message.end(),
                               {4, 't', 'e', 's', 't', 0, 0, 6, 0,  1,  0,  0,  0,  60, 0,  22, 0,  0,  1,
                                2, 3,   4,   5,   6,   7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
            std::vector<unsigned char> framed = {std::uint8_t(message.size() >> 8),
                                                 std::uint8_t(message.size())};
            framed.insert(framed.end(), message.begin(), message.end());
            return ::send(client.Get(), framed.data(), framed.size(), MSG_NOSIGNAL) == ssize_t(framed.size());
        };
        for (bool first = true; !listener.Stopped() && reply(first); first = false) {
        }
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        TransferZone(
            "127.0.0.1", listener.Port(), "test", [](std::string_view) {}, nullptr, 5000);
        ADD_FAILURE() << "a transfer without progress ended as a whole one";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("messages in a row without a record"), std::string::npos)
            << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    listener.Stop();
    server.join();
}

} // namespace
