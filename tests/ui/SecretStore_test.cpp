// The zone service's account in the desktop's secret store: a real gnome-keyring on a D-Bus session
// bus of the test's own, its keyring in a folder of the test's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "SecretStore.h"
#include "TempFolder.h"

TEST(SecretStore, KeepsTheAccountAndSaysWhenNoStoreAnswers)
{
    if (std::system("command -v dbus-daemon >/dev/null && command -v gnome-keyring-daemon >/dev/null") != 0)
        GTEST_SKIP() << "dbus-daemon and gnome-keyring are needed for a secret store";
    TTempFolder folder;
    const std::string bus = "unix:path=" + folder.File("no-bus");
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    std::string why;
    EXPECT_FALSE(SecretCzdsAccount(why));
    EXPECT_EQ(why.rfind("The desktop's secret store did not answer: ", 0), 0u) << why;
    EXPECT_FALSE(KeepSecretCzdsAccount({"user", "secret"}, why));

    // The bus, then the keyring: its login keyring made with a password of the test's.
    setenv("XDG_DATA_HOME", folder.File("data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.File("run").c_str(), 1);
    setenv("HOME", folder.File("").c_str(), 1);
    ASSERT_EQ(std::system(("mkdir -p -m 700 " + folder.File("data") + " " + folder.File("run") +
                           " && dbus-daemon --session --fork --print-address=3 --print-pid=4 3>" +
                           folder.File("address") + " 4>" + folder.File("pid"))
                              .c_str()),
              0);
    std::string address, pid;
    std::getline(std::ifstream(folder.File("address")), address);
    std::getline(std::ifstream(folder.File("pid")), pid);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ASSERT_EQ(
        std::system("printf test | gnome-keyring-daemon --daemonize --login --components=secrets >/dev/null "
                    "&& gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1"),
        0);

    EXPECT_FALSE(SecretCzdsAccount(why)) << "none kept yet";
    EXPECT_EQ(why, "No account of ICANN's zone service is kept in the desktop's secret store");
    ASSERT_TRUE(KeepSecretCzdsAccount({"user", "first"}, why)) << why;
    ASSERT_TRUE(KeepSecretCzdsAccount({"user@example.org", "pass\nword with a line feed"}, why)) << why;
    const std::optional<TCzdsAccount> kept = SecretCzdsAccount(why);
    ASSERT_TRUE(kept) << why;
    EXPECT_EQ(kept->Username, "user@example.org") << "the second replaced the first";
    EXPECT_EQ(kept->Password, "pass\nword with a line feed");
    ::kill(std::stoi(pid), SIGTERM); // the keyring ends with its bus
}
