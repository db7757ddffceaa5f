// Zones downloaded from ICANN's zone data service with the user's account, against a stand-in of
// the service over HTTPS on loopback (node, with a certificate the test makes): a wrong password,
// a zone the account may not download, a download cut short and resumed, and the whole zone
// imported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppCore.h"
#include "ServerProcess.h"
#include "TempFolder.h"
#include "ZoneSources.h"

namespace {
// SetUp skips the whole fixture unless this exact path is executable, so a node installed
// elsewhere does not count.
constexpr const char* Node = "/usr/bin/node";

// Streams the file's whole buffer in binary. A file that is missing or not yet written gives an
// empty string, which lets the port poll below simply try again.
std::string ReadAll(const std::string& file)
{
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

class ZoneDownloadTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (::access(Node, X_OK) != 0 || std::system("command -v openssl >/dev/null") != 0)
            GTEST_SKIP() << "node and openssl are needed for the zone service's stand-in";
        const std::string key = Folder.File("key.pem"), cert = Folder.File("cert.pem");
        ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                               "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                               key + " -out " + cert + " 2>/dev/null")
                                  .c_str()),
                  0);
        // One SOA line and 20000 NS lines named name0 to name19999. The import test expects
        // exactly 20000 names and looks up name19999.
        std::string zone = "$ORIGIN com.\n@ SOA a. b. (1 2 3 4 5)\n";
        for (int i = 0; i < 20000; ++i)
            zone += "name" + std::to_string(i) + " NS ns1.x.\n";
        // The gzip bytes written here are the file the service serves, and the first test compares
        // the downloaded file with them byte for byte.
        gzFile packed = gzopen(Folder.File("com.txt.gz").c_str(), "wb");
        gzwrite(packed, zone.data(), unsigned(zone.size()));
        gzclose(packed);
        // The service runs as node with the script, key, certificate and zone file as arguments.
        // Its output goes to service.out, where the port appears.
        Service = std::make_unique<TServerProcess>(
            std::vector<std::string>{Node, SOLLENTRA_CZDS_STAND_IN, key, cert, Folder.File("com.txt.gz")},
            Folder.File("service.out"));
        // Polls up to 100 times at 50 ms, about five seconds, reading the first
        // whitespace-separated token of the output as the port.
        for (int tries = 0; tries < 100 && Port.empty(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::istringstream(ReadAll(Folder.File("service.out"))) >> Port;
        }
        ASSERT_FALSE(Port.empty()) << "the stand-in did not start";
        // The authenticate URL, the links URL and the certificate used to verify the HTTPS peer.
        Setup.Service = {"https://127.0.0.1:" + Port + "/api/authenticate",
                         "https://127.0.0.1:" + Port + "/czds/downloads/links", cert};
        // The service accepts this pair. The tests show it refuses the password "guess".
        Setup.Account = {"user", "secret"};
    }

    // Folder is declared before Service, so members are destroyed in reverse order and the process
    // object goes before the folder holding its key, certificate and output.
    TTempFolder Folder;
    std::unique_ptr<TServerProcess> Service;
    std::string Port;
    TCzdsAccess Setup;
};
} // namespace

TEST_F(ZoneDownloadTest, SignsInListsDownloadsAndResumesACutDownload)
{
    // A separate client signs in with a wrong password. The error text must join the program's own
    // wording with the service's message exactly.
    TCzdsClient wrong(Setup.Service);
    try {
        wrong.SignIn({"user", "guess"});
        FAIL() << "a wrong password was taken";
    } catch (const TCzdsError& refused) {
        EXPECT_STREQ(refused.what(),
                     "ICANN's zone service refused the username or password: Invalid username or "
                     "password, please try again.");
    }

    TCzdsClient client(Setup.Service);
    client.SignIn(Setup.Account);
    // CzdsLinkOf picks the link for a suffix out of the list. It gives an empty string when the
    // account has no link for that suffix, as with .net here.
    const std::vector<std::string> links = client.Links();
    EXPECT_EQ(CzdsLinkOf(links, ".com"), "https://127.0.0.1:" + Port + "/czds/downloads/com.zone");
    EXPECT_EQ(CzdsLinkOf(links, ".net"), "") << "not approved for this account";
    // Asking for a link the account was not given throws. The final file is never made, and the
    // .part file is left empty, so the refusal page is not kept as zone data.
    EXPECT_THROW(
        client.Download("https://127.0.0.1:" + Port + "/czds/downloads/net.zone", Folder.File("net.gz")),
        TCzdsError);
    EXPECT_FALSE(std::filesystem::exists(Folder.File("net.gz")));
    EXPECT_EQ(std::filesystem::file_size(Folder.File("net.gz.part")), 0u) << "a refusal's page is no zone";

    // The first download is cut off halfway: what came stays as the part, the file is not made.
    const std::string whole = ReadAll(Folder.File("com.txt.gz"));
    // The service cuts the first .com download at half the file. The bytes received stay in
    // com.gz.part, whole.size() / 2 of them, and com.gz is not created.
    try {
        client.Download(CzdsLinkOf(links, ".com"), Folder.File("com.gz"));
        FAIL() << "a download cut short was taken";
    } catch (const TCzdsError& cut) {
        EXPECT_NE(std::string(cut.what()).find("cut short; what came is kept for the next try"),
                  std::string::npos)
            << cut.what();
    }
    EXPECT_FALSE(std::filesystem::exists(Folder.File("com.gz")));
    EXPECT_EQ(std::filesystem::file_size(Folder.File("com.gz.part")), whole.size() / 2);
    std::uint64_t told = 0, size = 0;
    // The second call continues from the part. The progress callback receives (have, all), and its
    // last report counts the whole file, including the half already on disk. On completion the
    // part is renamed or removed, so only com.gz remains.
    client.Download(CzdsLinkOf(links, ".com"), Folder.File("com.gz"),
                    [&](std::uint64_t have, std::uint64_t all) {
                        told = have;
                        size = all;
                    });
    EXPECT_EQ(ReadAll(Folder.File("com.gz")), whole) << "resumed where it was cut";
    EXPECT_EQ(told, whole.size());
    EXPECT_EQ(size, whole.size());
    EXPECT_FALSE(std::filesystem::exists(Folder.File("com.gz.part")));
}

// The account kept in the data folder, readable by the user alone, downloads and imports a zone,
// and the index says where to download it again.
TEST_F(ZoneDownloadTest, AZoneDownloadedWithTheKeptAccountIsImported)
{
    // The core uses a data folder inside the temporary folder and the same service endpoints as
    // the fixture.
    TAppCoreSetup setup;
    setup.DataFolder = QString::fromStdString(Folder.File("data"));
    setup.Czds = Setup.Service;
    TAppCore core(std::move(setup));
    const std::string data = core.DataFolder().toStdString();
    std::filesystem::create_directories(data);
    // With no account saved, asking for a CZDS source for .com throws.
    EXPECT_THROW(CzdsSourceFor(core, ".com"), std::runtime_error) << "no account kept";
    // The account file is written with mode 0600. The check masks the permission bits only.
    SaveCzdsAccount(data, {"user", "guess"});
    struct stat status
    {
    };
    ASSERT_EQ(::stat((data + "/czds-account").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadCzdsAccount(data).Password, "guess");
    // The saved wrong password makes the import fail with the service's refusal.
    EXPECT_THROW(ImportZone(core.Zones(), CzdsSourceFor(core, ".com"), {}), TCzdsError);

    // Overwriting the file with the right password, then opening it to others with 0644, makes
    // ReadCzdsAccount refuse it. It is set back to 0600 before the imports.
    SaveCzdsAccount(data, {"user", "secret"});
    ::chmod((data + "/czds-account").c_str(), 0644);
    EXPECT_THROW(ReadCzdsAccount(data), std::runtime_error) << "others may read it";
    ::chmod((data + "/czds-account").c_str(), 0600);

    // The service cuts the first download: a second try resumes it.
    EXPECT_THROW(ImportZone(core.Zones(), CzdsSourceFor(core, ".com"), {}), TCzdsError);
    // The failed first import leaves no index for .com, even though a part file exists.
    EXPECT_FALSE(core.Zones().Index(".com")) << "nothing imported from a part";
    // done holds the last progress share reported, which must reach exactly 1.0.
    double done = 0;
    const TZoneImported imported =
        ImportZone(core.Zones(), CzdsSourceFor(core, ".com"), [&done](double share) { done = share; });
    // The count matches the 20000 name lines written in SetUp.
    EXPECT_EQ(imported.Info.Names, 20000u);
    EXPECT_EQ(done, 1.0);
    ASSERT_TRUE(core.Zones().Index(".com"));
    EXPECT_TRUE(core.Zones().Index(".com")->Contains("name19999"));
    // The index records "CZDS " followed by the download link as the zone's source.
    EXPECT_EQ(core.Zones().Index(".com")->Info().Source,
              "CZDS https://127.0.0.1:" + Port + "/czds/downloads/com.zone");
    // Rebuilt from the index, the .com source is a CZDS source that carries the saved account's
    // username.
    const std::optional<TZoneSource> again = ZoneSourceFor(core, ".com");
    ASSERT_TRUE(again && again->Czds);
    EXPECT_EQ(again->Czds->Account.Username, "user");
    // The downloaded gzip in the zones folder is deleted once the import is done.
    EXPECT_FALSE(std::filesystem::exists(core.Zones().Folder() / "download.com.gz")) << "the download goes";
}
