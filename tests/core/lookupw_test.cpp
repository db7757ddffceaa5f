// The WHOIS result cache: file round trip, saves that fail, two copies sharing a file, the folder it
// is kept in and what start-up tidies there.
#include "ZoneDrops.h"
#include "lookupw.h"

#include "TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class Cache : public testing::Test
{
  protected:
    TTempFolder Folder;
    const std::string ComFile = Folder.File("regi.com.cnf");
    TWhoisCache Com{ComFile};
};

// The lines of a cache file; every one must end in CR LF.
std::multiset<std::string> CacheLines(const std::string& fileName)
{
    const std::string bytes = ReadFile(fileName);
    std::multiset<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "line without CR LF in " << testing::PrintToString(bytes);
            break;
        }
        lines.insert(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void ExpectErrorNaming(const std::string& fileName, const std::function<void()>& operation)
{
    try {
        operation();
        ADD_FAILURE() << "no error for " << fileName;
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(fileName), std::string::npos) << error.what();
    }
}

TEST_F(Cache, NamesMakeTheRoundTripThroughTheFile)
{
    WriteFile(ComFile, "alpha\r\nBeta\n\r\ngamma");
    Com.Load();
    EXPECT_TRUE(Com.Contains("ALPHA"));
    EXPECT_TRUE(Com.Contains("beta"));
    EXPECT_TRUE(Com.Contains("gamma"));
    EXPECT_TRUE(Com.Contains("")) << "a blank line is an empty name";
    EXPECT_FALSE(Com.Contains("delta"));

    Com.Add("Delta");
    Com.Add("GAMMA");
    Com.Save();
    EXPECT_TRUE(Com.Contains("delta")) << "the names stay in memory";
    EXPECT_EQ(CacheLines(ComFile), (std::multiset<std::string>{"alpha", "Beta", "", "gamma", "Delta"}));

    TWhoisCache again(ComFile);
    again.Load();
    EXPECT_TRUE(again.Contains("dELTA"));
}

// A Ctrl-Z ends a text file of DOS, but in a cache it cuts nothing off: the names after a stray
// one, or after a binary tail, used to go at the next save. Lines that are no name are left out of
// the names and kept, with the whole file as it was, beside it; the load says so.
TEST_F(Cache, ACtrlZOrBinaryBytesCutNoNameOffAndTheFileIsKeptAside)
{
    std::string binary;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n')
            binary += char(byte);
    const std::string old = "alpha\r\n\x1a\r\nbravo\r\n" + binary +
                            "\r\ncharlie\r\nstra\xdf"
                            "e\r\n";
    WriteFile(ComFile, old);
    EXPECT_EQ(Com.Load(), "The cache file \"" + ComFile +
                              "\" held 2 lines that are no name; the file was kept as \"" + ComFile +
                              ".broken\".");
    for (const char* name : {"alpha", "bravo", "charlie",
                             "stra\xdf"
                             "e"})
        EXPECT_TRUE(Com.Contains(name)) << name;
    Com.Save();
    EXPECT_EQ(CacheLines(ComFile), (std::multiset<std::string>{"alpha", "bravo", "charlie",
                                                               "stra\xdf"
                                                               "e"}));
    EXPECT_EQ(ReadFile(ComFile + ".broken"), old);
    TWhoisCache again(ComFile);
    EXPECT_EQ(again.Load(), "") << "once saved, the file holds names alone";
}

TEST_F(Cache, AMissingFileIsCreatedEmptyAndNothingIsWrittenBeforeALoad)
{
    Com.Add("early");
    Com.Save();
    EXPECT_FALSE(std::filesystem::exists(ComFile)) << "a cache never loaded writes nothing";
    Com.Load();
    EXPECT_TRUE(std::filesystem::exists(ComFile));
    EXPECT_TRUE(Com.Contains("early")) << "names added before the load stay";
    Com.Save();
    EXPECT_EQ(CacheLines(ComFile), std::multiset<std::string>{"early"});
}

TEST_F(Cache, AFailedSaveKeepsTheOldFileAndTheNames)
{
    WriteFile(ComFile, "one\r\ntwo\r\n");
    Com.Load();
    Com.Add("three");
    // A folder where the save's lock file would go makes the save fail before the old file is touched.
    const std::string obstacle = ComFile + ".lock";
    std::filesystem::create_directory(obstacle);

    ExpectErrorNaming(ComFile, [this] { Com.Save(); });
    EXPECT_EQ(ReadFile(ComFile), "one\r\ntwo\r\n");
    EXPECT_TRUE(Com.Contains("three"));
    EXPECT_TRUE(std::filesystem::is_directory(obstacle)) << "only the save's own file is removed";

    std::filesystem::remove(obstacle);
    Com.Save();
    EXPECT_EQ(CacheLines(ComFile), (std::multiset<std::string>{"one", "two", "three"}));
}

TEST_F(Cache, AFailedLoadLeavesNothingThatASaveCouldWrite)
{
    std::filesystem::create_directory(ComFile); // opens, but cannot be read
    ExpectErrorNaming(ComFile, [this] { Com.Load(); });
    EXPECT_FALSE(Com.Loaded());
    Com.Save();
    EXPECT_TRUE(std::filesystem::is_directory(ComFile));
}

// Two copies of the program saving one cache used to tear it: a fixed temporary name shared by
// both, and each save removing the other's temporary file.
TEST_F(Cache, TwoProcessesSavingOneCacheLoseNothing)
{
    constexpr int Rounds = 15;
    const auto saveInTurns = [this](const char* prefix) {
        for (int round = 0; round < Rounds; ++round) {
            TWhoisCache cache(ComFile);
            cache.Load();
            for (int i = 0; i < 200; ++i)
                cache.Add(prefix + std::to_string(round) + "x" + std::to_string(i));
            cache.Save();
        }
    };
    const pid_t child = fork();
    if (child == 0) {
        try {
            saveInTurns("child");
        } catch (const std::exception&) {
            _exit(1);
        }
        _exit(0);
    }
    EXPECT_NO_THROW(saveInTurns("parent"));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every save of the other copy succeeded";
    const std::multiset<std::string> lines = CacheLines(ComFile);
    EXPECT_EQ(lines.size(), 2u * Rounds * 200);
    EXPECT_EQ(lines.count("child14x199"), 1u);
    EXPECT_EQ(lines.count("parent0x0"), 1u);
}

TEST_F(Cache, ARunWritesItsFindsEveryFewSecondsAndOnlyWhenSomethingChanged)
{
    using Clock = std::chrono::steady_clock;
    Com.Load();
    const Clock::time_point start = Clock::now();
    Com.Add("early");
    EXPECT_TRUE(Com.FlushIfDue(start + std::chrono::seconds(1)));
    EXPECT_EQ(ReadFile(ComFile), "") << "not within the minute";
    EXPECT_TRUE(Com.FlushIfDue(start + TWhoisCache::FlushInterval + std::chrono::seconds(1)));
    EXPECT_EQ(ReadFile(ComFile), "early\r\n") << "written while the run goes on";
    EXPECT_TRUE(Com.Contains("early")) << "and kept in memory";

    WriteFile(ComFile, "early\r\nother\r\n"); // as if another copy had saved meanwhile
    EXPECT_TRUE(Com.FlushIfDue(start + 3 * TWhoisCache::FlushInterval));
    EXPECT_EQ(ReadFile(ComFile), "early\r\nother\r\n") << "nothing new: nothing written";
}

TEST(CacheFolder, CachesLiveInTheUsersDataFolder)
{
    const struct
    {
        const char* dataHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/u", "/data/Sollentra"},
        {"relative", "/home/u", "/home/u/.local/share/Sollentra"},
        {nullptr, "/home/u", "/home/u/.local/share/Sollentra"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserDataFolder(c.dataHome, c.home), c.folder) << (c.dataHome ? c.dataHome : "none");
    EXPECT_EQ(CacheFileFor("/d", ".co.uk"), "/d/regi.co.uk.cnf");
}

// Cache files used to be written into whatever folder the program was started from.
TEST(CacheFolder, CachesOfTheStartUpFolderMoveOnceAndLeftOversOfSavesGo)
{
    TTempFolder startup;
    TTempFolder data;
    WriteFile(startup.File("regi.com.cnf"), "old\r\n");
    WriteFile(startup.File("regi.com.cnf.lock"), "");
    WriteFile(startup.File("regi.net.cnf"), "mine\r\n");
    WriteFile(data.File("regi.net.cnf"), "newer\r\n");
    WriteFile(startup.File("notes.txt"), "kept\r\n");
    WriteFile(startup.File("regi.org.cnf"), "older\r\n");
    WriteFile(data.File("regi.org.cnf"), ""); // made empty as the window came up

    std::vector<std::string> moved = MoveCacheFiles(startup.File(""), data.File(""));
    std::sort(moved.begin(), moved.end()); // in the folder's order
    EXPECT_EQ(moved, (std::vector<std::string>{"regi.com.cnf", "regi.org.cnf"}));
    EXPECT_EQ(ReadFile(data.File("regi.org.cnf")), "older\r\n") << "an empty cache holds nothing to lose";
    EXPECT_EQ(ReadFile(data.File("regi.com.cnf")), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(startup.File("regi.com.cnf")));
    EXPECT_FALSE(std::filesystem::exists(startup.File("regi.com.cnf.lock")));
    EXPECT_EQ(ReadFile(data.File("regi.net.cnf")), "newer\r\n") << "a cache already there is not replaced";
    EXPECT_TRUE(std::filesystem::exists(startup.File("regi.net.cnf")));
    EXPECT_TRUE(std::filesystem::exists(startup.File("notes.txt")));
    EXPECT_TRUE(MoveCacheFiles(startup.File(""), data.File("")).empty()) << "once";

    WriteFile(data.File("regi.com.cnf.Ab12Cd"), "half a save");
    WriteFile(data.File("regi.com.cnf.lock"), "");
    WriteFile(data.File("regi.com.cnf.toolong1"), "not a save's");
    WriteFile(data.File("budgets.txt.Xy34Zw"), "half a save");
    WriteFile(data.File("notes.txt.Xy34Zw"), "not ours");
    EXPECT_EQ(RemoveUnfinishedSaves(data.File("")), 2u);
    EXPECT_FALSE(std::filesystem::exists(data.File("budgets.txt.Xy34Zw")));
    EXPECT_TRUE(std::filesystem::exists(data.File("notes.txt.Xy34Zw")));
    EXPECT_FALSE(std::filesystem::exists(data.File("regi.com.cnf.Ab12Cd")));
    EXPECT_TRUE(std::filesystem::exists(data.File("regi.com.cnf.lock")));
    EXPECT_TRUE(std::filesystem::exists(data.File("regi.com.cnf.toolong1")));
    EXPECT_TRUE(std::filesystem::exists(data.File("regi.com.cnf")));
}

// Killed saves and imports left their temporary files for ever: the lists' and the watch list's
// (30 MB each), a zone's index (400 MB at .com's size) and its names. Each goes at the next start,
// unless a save or an import of its file still runs.
TEST(RemoveUnfinishedSaves, EveryKeptFilesLeftoversGoAndOnlyThose)
{
    TTempFolder data;
    std::filesystem::create_directories(data.File("zones"));
    const struct
    {
        const char* file;
        bool goes;
    } cases[] = {
        {"lists.jsonl.Ab12Cd", true},          {"watch.jsonl.Xy34Zw", true},
        {"zones/zone.com.idx.Ab12Cd", true},   {"zones/zone.com.idx.new", true},
        {"zones/zone.com.names.part", true},   {"zones/zone.com.dropped.txt.Qw12Er", true},
        {"zones/zone.org.idx.Ab12Cd", false}, // its import runs
        {"zones/zone.com.idx", false},         {"zones/zone.com.names", false},
        {"zones/download.com.gz.part", false}, // a download the next try resumes
        {"zones/notes.txt.Ab12Cd", false},     {"lists.jsonl", false},
        {"other.jsonl.Ab12Cd", false},
    };
    for (const auto& c : cases)
        WriteFile(data.File(c.file), "x");
    const TZoneImportLock importing(data.File("zones/zone.org.idx"));
    RemoveUnfinishedSaves(data.File(""));
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(data.File(c.file)), !c.goes) << c.file;
}

} // namespace
