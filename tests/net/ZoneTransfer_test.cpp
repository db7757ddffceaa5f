// A zone transfer from a real authoritative server: Debian's nsd on a loopback port of the test's
// own, serving a generated zone of 100,000 delegations with transfers allowed to loopback, and a zone
// it refuses to transfer. Skipped where nsd is not installed; CI installs it.
#include "AxfrClient.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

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

} // namespace
