// sollentra-cli run as a process, as a script runs it, against a loopback registry named in its own
// settings file: the formats, the exit statuses, standard input, --only, --no-cache, an interrupt
// in the middle, and what it refuses; on a terminal, in cli_terminal_test.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "CliCommands.h"
#include "Descriptor.h"
#include "FullFolder.h"
#include "HttpTestServer.h"
#include "WhoisTestServer.h"

namespace {
const std::string EndOfRecord = ">>> Last update of whois database: 2026-12-11T12:00:00Z <<<\r\n";
// Taken is the server's default answer and reads as registered; Free, given to single names in
// SetUp, reads as available, as the rows alpha, bravo, charlie in the first format test show.
const std::string Taken = "   Domain Name: {DOMAIN}\r\n   Registrar: Example Registrar\r\n" + EndOfRecord;
const std::string Free = "No match for \"{DOMAIN}\".\r\n" + EndOfRecord;

// Filled by Run from the finished process: its exit code and all it wrote to standard output and
// to standard error.
struct TRun
{
    int Status = -1;
    std::string Out, Err;
};

class CliTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // alpha and charlie are free; every other name is taken.
        Server.AnswerFor({{"alpha.com", Free}, {"charlie.com", Free}, {"alpha.net", Free}});
        // Both .com and .net send WHOIS to the loopback server, with RDAP left empty and a spacing
        // of 0, so the suffix list shows only the loopback WHOIS for .com and questions go out
        // without a pause.
        WriteFile("Sollentra.ini", "[Servers]\nwhois.com=127.0.0.1:" + std::to_string(Server.Port()) +
                                       "\nrdap.com=\nspacing.com=0\nwhois.net=127.0.0.1:" +
                                       std::to_string(Server.Port()) + "\nrdap.net=\nspacing.net=0\n");
        WriteFile("words.txt", "alpha bravo\ncharlie\n");
    }
    void WriteFile(const char* name, const std::string& text)
    {
        QFile file(Folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
    }
    std::string ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(none)");
    }
    // Where the .com cache lands under XDG_DATA_HOME; the cache test shows it holds only
    // registered names, one per line with CRLF, so after words.txt it reads "bravo\r\n".
    QString CacheFile() const { return Folder.filePath("data/Sollentra/regi.com.cnf"); }
    // The program with its settings and data in the test's folder, and no display.
    void Prepare(QProcess& process, const QStringList& arguments,
                 const QStringList& command = {"check", "--no-dns"})
    {
        // The XDG variables put settings, cache, token and budgets in this test's own folder, so
        // no run sees another test's state; the display variables are removed so the program runs
        // as a script without a desktop would.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", Folder.path());
        environment.insert("XDG_DATA_HOME", Folder.filePath("data"));
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(Folder.path());
        process.start(SOLLENTRA_CLI, command + arguments);
    }
    TRun Run(const QStringList& arguments, const QByteArray& input = {},
             const QStringList& command = {"check", "--no-dns"})
    {
        QProcess process;
        Prepare(process, arguments, command);
        process.write(input);
        // Closing the write channel gives the program end of input, even when input is empty; a
        // "-" source would otherwise never end and the wait would run out.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(20000)) << "still running";
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    // The agent server over HTTP on a loopback port of its choosing, started in server, with at most
    // descriptors open files where given; the port, or 0 when it did not say it serves.
    int StartAgentServer(QProcess& server, int descriptors = 0)
    {
        // The server announces itself on standard error, so waitForReadyRead has to watch that
        // channel.
        server.setReadChannel(QProcess::StandardError);
        if (descriptors)
            server.setChildProcessModifier([descriptors] {
                const rlimit limit{rlim_t(descriptors), rlim_t(descriptors)};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        Prepare(server, {"--no-dns", "--http", "127.0.0.1:0"}, {"mcp"});
        std::string said;
        // Reads until the announcement ending in "/mcp with" has come, or 10 s pass with nothing
        // new; the announcement may arrive in several pieces.
        while (said.find("/mcp with") == std::string::npos && server.waitForReadyRead(10000))
            said += server.readAllStandardError().toStdString();
        const std::size_t at = said.find("serving MCP at http://127.0.0.1:");
        return at == std::string::npos ? 0 : std::stoi(said.substr(at + 32));
    }

    QTemporaryDir Folder;
    // Its single script answers Taken to any name that SetUp or a test has not given an answer of
    // its own.
    TWhoisTestServer Server{{TWhoisTestServer::Answer(Taken)}};
};

TEST_F(CliTest, EachFormatWritesEveryDomainWithItsVerdict)
{
    // This run, without --recheck, fills the cache; the later runs pass --recheck so bravo is
    // asked again and its source stays the registry rather than "cache".
    const TRun text = Run({"words.txt"});
    EXPECT_EQ(text.Status, 0) << text.Err;
    // Verdicts are padded to 14 characters: "available" plus five spaces, "registered" plus four.
    EXPECT_EQ(text.Out, "available     alpha.com\nregistered    bravo.com\navailable     charlie.com\n");
    EXPECT_EQ(text.Err, "");

    const TRun csv = Run({"--format", "csv", "--recheck", "words.txt"});
    const QStringList lines = QString::fromStdString(csv.Out).split("\r\n");
    // CSV lines end in CRLF, so the header, three rows and the empty piece after the last CRLF
    // make 5.
    ASSERT_EQ(lines.size(), 5) << csv.Out;
    EXPECT_EQ(
        lines[0],
        "domain,name,suffix,verdict,reason,source,checked_at,seen,signal,signal_detail,expires,drops_on,"
        "grade,note");
    // The third line is bravo's row: the reason column is empty and the source column names the
    // registry's host, followed by checked_at.
    EXPECT_TRUE(lines[2].startsWith("bravo.com,bravo,.com,registered,,127.0.0.1,2026-")) << csv.Out;

    const TRun json = Run({"--format", "json", "--recheck", "words.txt"});
    const QJsonArray array = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).array();
    // One array whose objects keep the input order, so index 0 is alpha and index 1 bravo.
    ASSERT_EQ(array.size(), 3) << json.Out;
    EXPECT_EQ(array[0].toObject()["verdict"].toString(), "available");
    EXPECT_EQ(array[1].toObject()["domain"].toString(), "bravo.com");

    const TRun jsonl = Run({"-f", "jsonl", "--recheck", "words.txt"});
    const QStringList objects = QString::fromStdString(jsonl.Out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(objects.size(), 3) << jsonl.Out;
    for (const QString& object : objects)
        EXPECT_TRUE(QJsonDocument::fromJson(object.toUtf8()).isObject()) << object.toStdString();
}

TEST_F(CliTest, StandardInputSeveralSuffixesAndOnlyOneVerdict)
{
    // "com" without its dot is accepted beside ".net", and "-" names standard input; two names
    // under two suffixes make four questions, of which --only keeps the two free ones.
    const TRun run = Run({"--suffix", "com,.net", "--only", "available", "-"}, "alpha\nbravo\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    QStringList lines = QString::fromStdString(run.Out).split('\n', Qt::SkipEmptyParts);
    // Sorted, since rows of different suffixes need not come in a fixed order.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"available     alpha.com", "available     alpha.net"}));
}

TEST_F(CliTest, TheCacheIsKeptBetweenRunsUnlessTurnedOff)
{
    EXPECT_EQ(Run({"--no-cache", "words.txt"}).Status, 0);
    // With the cache off nothing is written; the next run writes it with bravo, the only
    // registered name.
    EXPECT_FALSE(QFile::exists(CacheFile())) << "--no-cache writes no cache";
    EXPECT_EQ(Run({"words.txt"}).Status, 0);
    EXPECT_EQ(ReadFile(CacheFile()), "bravo\r\n");

    // The counts below hold only if SetScripts starts the received log afresh: after the cached
    // run just alpha and charlie were asked (2), after the --no-cache run all three (3).
    Server.SetScripts({TWhoisTestServer::Answer(Taken)});
    const TRun cached = Run({"-f", "csv", "words.txt"});
    EXPECT_NE(cached.Out.find("bravo.com,bravo,.com,registered,,cache,"), std::string::npos) << cached.Out;
    EXPECT_EQ(Server.Received().size(), 2u) << "bravo came from the cache";
    Server.SetScripts({TWhoisTestServer::Answer(Taken)});
    EXPECT_EQ(Run({"--no-cache", "words.txt"}).Status, 0);
    EXPECT_EQ(Server.Received().size(), 3u) << "--no-cache reads no cache either";

    // A line that is no name is left out of the cache and said, the file kept beside it.
    WriteFile("data/Sollentra/regi.com.cnf", "bravo\r\n\x01\xff\x02\r\n");
    const TRun broken = Run({"words.txt"});
    EXPECT_NE(broken.Err.find("held 1 line that is no name; the file was kept as"), std::string::npos)
        << broken.Err;
    // The cache is rewritten without the bad line, bravo alone surviving, and the old file is kept
    // beside it with ".broken" added.
    EXPECT_EQ(ReadFile(CacheFile()), "bravo\r\n");
    EXPECT_TRUE(QFile::exists(CacheFile() + ".broken"));
}

TEST_F(CliTest, SomeNotAnsweredEndsWithOneAndTheirCount)
{
    // An answer in no form the program knows: bravo goes unanswered, the run ends with 1, and
    // standard error gives the count.
    Server.AnswerFor({{"bravo.com", "Something else entirely."}});
    const TRun run = Run({"words.txt"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("not-answered  bravo.com  (unrecognised)"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "sollentra-cli: 1 domain was not answered\n");
}

TEST_F(CliTest, BadUsageAndUnreadableInputEndWithTwoAndNameTheCulprit)
{
    const struct
    {
        QStringList Arguments;
        const char* Named;
    } cases[] = {
        {{"missing.txt"}, "missing.txt"},
        {{"data"}, "data"},
        {{"--suffix", ".nosuchsuffix", "words.txt"}, ".nosuchsuffix"},
        {{"--format", "xml", "words.txt"}, "xml"},
        {{"--only", "free", "words.txt"}, "free"},
        {{"--min", "zero", "words.txt"}, "--min"},
        {{"--bogus", "words.txt"}, "bogus"},
        {{}, "nothing to check"},
        {{"--dns-server", "notanaddress", "words.txt"}, "notanaddress"},
        {{"--dns-server", "127.0.0.1:99999", "words.txt"}, "127.0.0.1:99999"},
        {{"--name", "alpha.com"}, "alpha.com"},
    };
    // A folder named data exists, so the "data" case is refused as a folder rather than as a
    // missing file.
    QDir(Folder.path()).mkpath("data");
    for (const auto& one : cases) {
        // -o is added to every case: a refusal has to come before the output file is made, which
        // the check that out.txt is absent proves.
        const TRun run = Run(one.Arguments + QStringList{"-o", "out.txt"});
        EXPECT_EQ(run.Status, 2) << one.Named;
        EXPECT_NE(run.Err.find(one.Named), std::string::npos) << run.Err;
        EXPECT_FALSE(QFile::exists(Folder.filePath("out.txt"))) << one.Named;
    }
    // No case got as far as asking the registry.
    EXPECT_TRUE(Server.Received().empty());
}

TEST_F(CliTest, ABootstrapAddressThatIsNoAddressIsBadUsage)
{
    QProcess process;
    // update-suffixes with an address that is no URL ends with 2 and names the address.
    Prepare(process, {"--bootstrap-url", "notaurl"}, {"update-suffixes"});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_NE(process.readAllStandardError().indexOf("notaurl"), -1);
}

TEST_F(CliTest, TheSuffixListNamesEveryServiceInTheOrderAsked)
{
    QProcess process;
    Prepare(process, {"--filter", "co.uk"}, {"suffixes"});
    ASSERT_TRUE(process.waitForFinished(20000));
    const std::string out = process.readAllStandardOutput().toStdString();
    // For .co.uk the list gives WHOIS first, then RDAP, the order in which they are asked.
    EXPECT_NE(out.find(".co.uk              WHOIS whois.nic.uk:43, then RDAP https://rdap.nominet.uk/uk/\n"),
              std::string::npos)
        << out;
    QProcess ours;
    Prepare(ours, {"--filter", ".com"}, {"suffixes"});
    ASSERT_TRUE(ours.waitForFinished(20000));
    // .com shows only the loopback WHOIS, since its RDAP entry in the settings is empty.
    EXPECT_NE(ours.readAllStandardOutput().indexOf(
                  QString(".com                WHOIS 127.0.0.1:%1\n").arg(Server.Port()).toUtf8()),
              -1)
        << "the settings' own server";
}

// A registry's refusal was told twice: once as it refused, once for the names held back after it.
TEST_F(CliTest, ARegistryThatRefusesForItsLimitIsToldOfOnce)
{
    Server.SetScripts({TWhoisTestServer::Answer("Error for \"{DOMAIN}\".\r\n\r\nthe WHOIS query quota for "
                                                "127.0.0.1 has been exceeded\r\nand will be replenished "
                                                "in 3600 seconds\r\n")});
    // With no answers for single names left, alpha and charlie get the refusal too; after that
    // first refusal the registry is asked nothing more, so all three rows read limited and the
    // error counts one refusal.
    Server.AnswerFor({});
    const TRun run = Run({"words.txt"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "not-answered  alpha.com  (limited)\nnot-answered  bravo.com  (limited)\n"
                       "not-answered  charlie.com  (limited)\n");
    EXPECT_EQ(run.Err,
              "sollentra-cli: 127.0.0.1:" + std::to_string(Server.Port()) +
                  " refused 1 question in a row for its limit (the last asked for "
                  "a wait of 3600 s). Its other names in this run were not asked; the next run asks them "
                  "again.\nsollentra-cli: 3 domains were not answered\n");
}

TEST_F(CliTest, OfTwoSwitchesThatUndoEachOtherTheLastHolds)
{
    WriteFile("words.txt", "alpha2\n");
    // The later of two opposite switches wins: the first run strips the digit and asks alpha.com,
    // the second keeps it and asks alpha2.com, as the received list shows in run order.
    EXPECT_EQ(Run({"--recheck", "--keep-numbers", "--strip-numbers", "words.txt"}).Status, 0);
    EXPECT_EQ(Run({"--recheck", "--strip-numbers", "--keep-numbers", "words.txt"}).Status, 0);
    EXPECT_EQ(Server.Received(), (std::vector<std::string>{"alpha.com\r\n", "alpha2.com\r\n"}));
}

// Standard output whose reader is gone before the first row: the check ends at once, and says
// so by its status alone.
TEST_F(CliTest, AClosedPipeEndsTheCheckAtOnceWith141)
{
    for (const char* format : {"csv", "json", "text"}) {
        int ends[2];
        // The read end is closed before the child starts, so no reader exists and the first write
        // of output raises SIGPIPE, giving 128 + 13 = 141.
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        QProcess process;
        // dup2 runs in the child, making the pipe its standard output; the parent then closes its
        // own copy of the write end.
        process.setChildProcessModifier([&] { ::dup2(ends[1], STDOUT_FILENO); });
        Prepare(process, {"-f", format, "--recheck", "words.txt"});
        ::close(ends[1]);
        ASSERT_TRUE(process.waitForFinished(10000)) << format << ": it hangs";
        EXPECT_EQ(process.exitCode(), 141) << format;
        EXPECT_EQ(process.readAllStandardError().toStdString(), "") << format;
    }
}

TEST_F(CliTest, AnOutputThatIsNoRegularFileIsWrittenAsItIs)
{
    // A device node stays a device node.
    const TRun null = Run({"-o", "/dev/null", "words.txt"});
    EXPECT_EQ(null.Status, 0) << null.Err;
    struct stat device
    {
    };
    ASSERT_EQ(::stat("/dev/null", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));

    // Standard output named as a file is standard output, appended to where the shell appends.
    WriteFile("log.txt", "earlier\n");
    QProcess process;
    // Standard output opened for appending stands for the shell's >>; writing through /dev/stdout
    // must keep "earlier" and add the rows after it.
    process.setStandardOutputFile(Folder.filePath("log.txt"), QIODevice::Append);
    Prepare(process, {"--recheck", "-o", "/dev/stdout", "words.txt"});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(ReadFile(Folder.filePath("log.txt")),
              "earlier\navailable     alpha.com\nregistered    bravo.com\navailable     charlie.com\n");

    const TRun dash = Run({"--recheck", "-o", "-", "words.txt"});
    EXPECT_EQ(dash.Out, "available     alpha.com\nregistered    bravo.com\navailable     charlie.com\n");
}

// Standard input was read in whole blocks, so every row came at its end.
TEST_F(CliTest, StandardInputIsCheckedAsItsLinesArrive)
{
    QProcess process;
    Prepare(process, {"-f", "jsonl", "--recheck", "-"});
    // The write channel stays open, so the first row must come while more input may still follow.
    ASSERT_TRUE(process.waitForStarted());
    process.write("alpha\n");
    std::string first;
    // Waits up to 100 rounds of 50 ms, 5 s in all, for alpha's row.
    for (int i = 0; i < 100 && first.empty(); ++i) {
        process.waitForReadyRead(50);
        first += process.readAllStandardOutput().toStdString();
    }
    EXPECT_NE(first.find("\"alpha.com\""), std::string::npos) << "a row before the input ends: " << first;
    process.write("charlie\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_NE(process.readAllStandardOutput().indexOf("charlie.com"), -1);
}

TEST_F(CliTest, ANamedPipeIsWaitedForAndADeviceThatNeverEndsIsRefused)
{
    // A FIFO whose writer starts a second late: 0 names were checked, status 0.
    const QString fifo = Folder.filePath("words.fifo");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // The writer opens the FIFO only after a second, so the program has to wait for it rather than
    // take the FIFO as an empty list.
    std::thread late([&fifo] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int file = ::open(fifo.toLocal8Bit().constData(), O_WRONLY);
        if (file >= 0) {
            (void)!::write(file, "alpha bravo\n", 12);
            ::close(file);
        }
    });
    const TRun waited = Run({fifo});
    late.join();
    EXPECT_EQ(waited.Status, 0) << waited.Err;
    EXPECT_EQ(waited.Out, "available     alpha.com\nregistered    bravo.com\n");

    // One nobody writes to is waited for (the open blocked for ever, deaf to signals, before), and
    // SIGTERM ends the wait at once.
    QProcess waiting;
    Prepare(waiting, {fifo});
    ASSERT_TRUE(waiting.waitForStarted());
    // Half a second on, the program must still be waiting for a writer.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(waiting.state(), QProcess::Running);
    ::kill(pid_t(waiting.processId()), SIGTERM);
    ASSERT_TRUE(waiting.waitForFinished(2000));
    // SIGTERM during the wait ends with 130, the same status the interrupt test expects after
    // SIGINT.
    EXPECT_EQ(waiting.exitCode(), 130);

    // A device that never ends is refused, as the window refuses it.
    const std::size_t asked = Server.Received().size();
    const TRun zero = Run({"/dev/zero"});
    EXPECT_EQ(zero.Status, 2);
    EXPECT_NE(zero.Err.find("/dev/zero: it is a device"), std::string::npos) << zero.Err;
    EXPECT_EQ(Server.Received().size(), asked);
}

// On a full disk the output was left empty, and the check ended as if all had gone well.
TEST_F(CliTest, AFullDiskLeavesTheOldOutputWholeAndEndsWithTwo)
{
    const TFullFolder full;
    // TFullFolder needs a small tmpfs mount; without one the test is skipped.
    if (!full.Mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString out = QString::fromStdString(full.File("out.json"));
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[]\n");
    }
    // The old output is written before the folder is filled, so the new output's write fails for
    // lack of space while the old bytes exist.
    full.Fill();
    const TRun run = Run({"-f", "json", "--recheck", "-o", out, "words.txt"});
    EXPECT_EQ(run.Status, 2) << run.Err;
    EXPECT_NE(run.Err.find("cannot write " + out.toStdString()), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile(out), "[]\n") << "the old file stays whole";
}

// Three runs asked Nominet 2,778 times in a day against its 1,000, and nothing warned.
TEST_F(CliTest, ARunThatMayPassARegistrysDailyBudgetIsRefusedUnlessAllowed)
{
    const std::string registry = "127.0.0.1:" + std::to_string(Server.Port());
    WriteFile("Sollentra.ini", "[Servers]\nwhois.co.uk=" + registry + "\nrdap.co.uk=\nspacing.co.uk=0\n");
    QDir(Folder.path()).mkpath("data/Sollentra");
    // One line: the registry, today as whole days since the epoch (time / 86400), then 999
    // questions asked and a last field of 0; with a daily limit of 1000 one question is left, but
    // words.txt needs three.
    WriteFile("data/Sollentra/budgets.txt",
              registry + " " + std::to_string(std::time(nullptr) / 86400) + " 999 0\n");
    const TRun refused = Run({"--suffix", ".co.uk", "words.txt"});
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Err.find("more than the 1 of its 1000 daily questions left today"), std::string::npos)
        << refused.Err;
    EXPECT_NE(refused.Err.find("--over-budget"), std::string::npos) << refused.Err;
    // The refusal comes before any question is sent.
    EXPECT_TRUE(Server.Received().empty());

    const TRun allowed = Run({"--suffix", ".co.uk", "--over-budget", "words.txt"});
    // With --over-budget all three are asked; 0 or 1 is accepted, depending only on the answers.
    EXPECT_LE(allowed.Status, 1) << allowed.Err;
    EXPECT_EQ(Server.Received().size(), 3u);
}

// A zone file imported settles the names it delegates without a question; one that is no zone
// leaves the index in use as it was.
TEST_F(CliTest, AZoneImportedSettlesItsNamesWithoutAQuestion)
{
    const QStringList zone{"zone"};
    EXPECT_EQ(Run({"status"}, {}, zone).Out,
              "No zone is imported: sollentra-cli zone import SUFFIX FILE imports one.\n");
    // bravo's two NS lines, the second continuing bravo's owner by its leading blank, make one
    // delegation, and alpha.net. lies outside .com, so the import counts 1 name.
    WriteFile("com.zone",
              "$ORIGIN com.\n@ SOA a. b. (1 2 3 4 5)\nbravo NS ns1.x.\n  NS ns2.x.\nalpha.net. NS x.\n");
    const TRun imported = Run({"import", ".com", Folder.filePath("com.zone")}, {}, zone);
    EXPECT_EQ(imported.Status, 0) << imported.Err;
    EXPECT_NE(imported.Out.find(".com: 1 delegated names imported from"), std::string::npos) << imported.Out;
    EXPECT_NE(Run({"status"}, {}, zone).Out.find(".com      1 names, imported "), std::string::npos);

    const TRun run = Run({"-f", "csv", "words.txt"});
    EXPECT_NE(run.Out.find("bravo.com,bravo,.com,registered,,zone index (20"), std::string::npos) << run.Out;
    // bravo came from the zone index, so only alpha and charlie reached the registry.
    EXPECT_EQ(Server.Received(), (std::vector<std::string>{"alpha.com\r\n", "charlie.com\r\n"}));

    WriteFile("bad.zone", "$INCLUDE /etc/passwd\n");
    // A zone with $INCLUDE is refused with 2 and the index already imported stays in use; an
    // import under an unknown suffix is refused as well.
    const TRun refused = Run({"import", ".com", Folder.filePath("bad.zone")}, {}, zone);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Err.find("$INCLUDE is refused"), std::string::npos) << refused.Err;
    EXPECT_NE(Run({"status"}, {}, zone).Out.find("1 names"), std::string::npos) << "the index in use stays";
    EXPECT_EQ(Run({"import", ".zzz", Folder.filePath("bad.zone")}, {}, zone).Status, 2);

    // After a single import the drops cannot be known yet: status 1.
    const TRun once = Run({"drops", ".com"}, {}, zone);
    EXPECT_EQ(once.Status, 1);
    EXPECT_NE(once.Err.find("known after the next import"), std::string::npos) << once.Err;
    WriteFile("com.zone", "$ORIGIN com.\ncharlie NS ns1.x.\ndelta NS ns1.x.\n");
    // Against the first import's bravo, the new zone's charlie and delta make 1 dropped and 2 new,
    // which drops and new then list.
    const TRun next = Run({"import", ".com", Folder.filePath("com.zone")}, {}, zone);
    EXPECT_NE(next.Out.find("since the last import: 1 dropped, 2 new"), std::string::npos) << next.Out;
    EXPECT_EQ(Run({"drops", ".com"}, {}, zone).Out, "bravo.com\n");
    EXPECT_EQ(Run({"new", ".com"}, {}, zone).Out, "charlie.com\ndelta.com\n");
    EXPECT_EQ(Run({"drops", ".net"}, {}, zone).Status, 1) << "nothing imported";

    const TRun nowhere = Run({"update", ".org"}, {}, zone);
    EXPECT_EQ(nowhere.Status, 2);
    EXPECT_NE(nowhere.Err.find("no zone of .org was imported and no transfer of it is known"),
              std::string::npos)
        << nowhere.Err;
    // account reads a user and a password from standard input and keeps them in a file no group or
    // other may read; a user line alone ends with 2.
    const TRun kept = Run({"account"}, "user\nsecret\n", zone);
    EXPECT_EQ(kept.Status, 0) << kept.Err;
    const QFileInfo account(Folder.filePath("data/Sollentra/czds-account"));
    EXPECT_EQ(ReadFile(account.filePath()), "user\nsecret\n");
    EXPECT_EQ(account.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0) << "the user's alone";
    EXPECT_EQ(Run({"account"}, "user\n", zone).Status, 2) << "no password";
}

TEST_F(CliTest, AnOutputFileAppearsWhole)
{
    const TRun run = Run({"-f", "json", "-o", "out.json", "words.txt"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(Folder.filePath("out.json"))))
                  .array()
                  .size(),
              3);
}

TEST_F(CliTest, AnInterruptWritesWhatSettledSavesTheCacheAndEndsWith130)
{
    // Two names settle, then the registry keeps the third waiting.
    Server.SetScripts(
        {TWhoisTestServer::Answer(Taken), TWhoisTestServer::Answer(Taken), TWhoisTestServer::Silent()});
    Server.AnswerFor({});
    WriteFile("words.txt", "bravo delta echo foxtrot\n");
    QProcess process;
    Prepare(process, {"-f", "json", "-o", "out.json", "words.txt"});
    ASSERT_TRUE(process.waitForStarted());
    // Polls up to 200 times 25 ms, 5 s, for the third question, then allows 100 ms for the first
    // two answers to be handled before SIGINT.
    for (int i = 0; i < 200 && Server.Received().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(Server.Received().size(), 3u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 130);
    const QJsonArray settled =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(Folder.filePath("out.json")))).array();
    // Only the two settled names are written, in input order, so delta.com is second.
    ASSERT_EQ(settled.size(), 2);
    EXPECT_EQ(settled[1].toObject()["domain"].toString(), "delta.com");
    // Both names are registered and cached; the sizes are compared so their two lines may come in
    // either order.
    EXPECT_EQ(ReadFile(CacheFile()).size(), std::string("bravo\r\ndelta\r\n").size());
}

TEST_F(CliTest, AWebPageIsCheckedAsItsTextAndOneThatFailsIsNamed)
{
    // The replies are served in turn: the first run gets the page, the second a 404. Only alpha
    // and bravo are expected, so the style's text is not read as words and &nbsp; separates the
    // two.
    THttpTestServer web(
        {THttpTestServer::Reply(200, "<html><style>p{font:x}</style><p>alpha&nbsp;bravo</p></html>"),
         THttpTestServer::Reply(404, "<p>charlie</p>")});
    const QString page = QString::fromStdString(web.Base() + "words.htm");
    const TRun run = Run({page});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "available     alpha.com\nregistered    bravo.com\n");
    const TRun missing = Run({page});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_NE(missing.Err.find(page.toStdString()), std::string::npos) << missing.Err;
    EXPECT_NE(missing.Err.find("404"), std::string::npos) << missing.Err;
}

TEST_F(CliTest, ABinaryFileAsksOnlyWhatItsWordsMake)
{
    // Every byte but Ctrl-Z, which ends a text file.
    std::string binary(64 * 1024, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) % 251 == 26 ? 27 : (i * 7919) % 251);
    WriteFile("binary.bin", binary + "\nalpha\n");
    const TRun run = Run({"--only", "available", "binary.bin"});
    // Words made from the binary bytes may be asked and go unanswered, so 0 and 1 are both
    // accepted; alpha after the binary part must still be found.
    EXPECT_LE(run.Status, 1) << run.Err;
    EXPECT_NE(run.Out.find("available     alpha.com"), std::string::npos) << run.Out;
}

TEST_F(CliTest, TypedNamesAreCheckedAsTheQuickSearchDoes)
{
    const TRun run = Run({"--name", "alph*", "--only", "available"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // With --only available, alpha.com is the one row written.
    EXPECT_EQ(run.Out, "available     alpha.com\n");
}

// The instant text from a terminal: every name under the favourite suffixes, or those given.
TEST_F(CliTest, SearchShowsEachNameUnderEverySuffix)
{
    const QStringList search = {"search", "--no-dns"};
    // Each name is shown under each given suffix, the rows going by name, then by suffix in the
    // order listed.
    const TRun given = Run({"alpha", "bravo", "--suffix", ".com,.net"}, {}, search);
    EXPECT_EQ(given.Status, 0) << given.Err;
    EXPECT_EQ(given.Out, "available     alpha.com\navailable     alpha.net\n"
                         "registered    bravo.com\nregistered    bravo.net\n");

    // Appends favourites .net and .com to the settings; without --suffix alpha is searched under
    // both, giving two JSON lines, one for alpha.net.
    WriteFile("Sollentra.ini",
              ReadFile(Folder.filePath("Sollentra.ini")) + "[Favourites]\nF0=.net\nF1=.com\n");
    const TRun favourites = Run({"alpha", "--format", "jsonl"}, {}, search);
    EXPECT_EQ(favourites.Status, 0) << favourites.Err;
    EXPECT_NE(favourites.Out.find("\"domain\":\"alpha.net\""), std::string::npos) << favourites.Out;
    EXPECT_EQ(std::count(favourites.Out.begin(), favourites.Out.end(), '\n'), 2);

    EXPECT_EQ(Run({}, {}, search).Status, 2);
}

// A typed name reads the same in every front end: asked as typed ("alpha24" under Strip Numbers),
// or refused with the message the window and the agent server give.
TEST_F(CliTest, ATypedNameIsAskedAsTypedOrRefusedAsEverywhere)
{
    const struct
    {
        QStringList arguments;
        QStringList command;
        int status;
        const char* says; // on standard error, or the row written
    } cases[] = {
        {{"alpha.com"}, {"search", "--no-dns"}, 2, "alpha.com is a domain: type the name without its suffix"},
        {{"--name", "alpha.com"}, {"check", "--no-dns"}, 2, "alpha.com is a domain: type the name without"},
        {{"garden shop"}, {"search", "--no-dns"}, 2, "garden shop cannot be asked as typed"},
        {{"alpha24", "--suffix", ".com", "--strip-numbers"}, {"search", "--no-dns"}, 0, "alpha24.com"},
        {{"--name", "alpha24", "--strip-numbers"}, {"check", "--no-dns"}, 0, "alpha24.com"},
    };
    // A refused name must be named on standard error with status 2; an asked one must appear as a
    // row, "alpha24.com" showing the digits kept despite --strip-numbers.
    for (const auto& c : cases) {
        const TRun run = Run(c.arguments, {}, c.command);
        EXPECT_EQ(run.Status, c.status) << c.arguments.join(' ').toStdString() << ": " << run.Err;
        EXPECT_NE((c.status == 0 ? run.Out : run.Err).find(c.says), std::string::npos)
            << c.arguments.join(' ').toStdString() << ": " << run.Out << run.Err;
    }
}

TEST_F(CliTest, IdeasAreWrittenBestFirstAndCheckIdeasChecksThem)
{
    const QStringList ideas = {"ideas"};
    // combine joins the two words both ways; rows hold the name, the generator and its origin
    // separated by tabs, and standard error counts the ideas made and kept.
    const TRun combined = Run({"alpha+charlie", "--generator", "combine", "--max", "20"}, {}, ideas);
    EXPECT_EQ(combined.Status, 0) << combined.Err;
    EXPECT_EQ(combined.Out,
              "alphacharlie\tcombine\talpha + charlie\ncharliealpha\tcombine\tcharlie + alpha\n");
    EXPECT_NE(combined.Err.find("2 ideas made, 2 kept"), std::string::npos) << combined.Err;

    const TRun pattern = Run({"ab\\l\\l\\l\\l", "--generator", "patterns"}, {}, ideas);
    // A pattern this large is only described until --yes is given; with --yes and --count 2 just
    // the first two names are written.
    EXPECT_NE(pattern.Err.find("the pattern ab\\l\\l\\l\\l makes 456976 names"), std::string::npos)
        << pattern.Err;
    EXPECT_NE(pattern.Err.find("runs only once you say yes"), std::string::npos) << pattern.Err;
    EXPECT_EQ(pattern.Out, "");
    EXPECT_EQ(Run({"ab\\l\\l\\l\\l", "--generator", "patterns", "--yes", "--count", "2"}, {}, ideas).Out,
              "abaaaa\tpatterns\tpattern ab\\l\\l\\l\\l\nabaaab\tpatterns\tpattern ab\\l\\l\\l\\l\n");

    // An unknown generator and an empty command line both end with 2.
    for (const QStringList& wrong : {QStringList{"sun", "--generator", "magic"}, QStringList{}})
        EXPECT_EQ(Run(wrong, {}, ideas).Status, 2) << wrong.join(' ').toStdString();

    // Checked as a list's words are: the cache first, then the registry.
    const TRun checked = Run({"--ideas", "--generator", "mutations", "--count", "3", "--max", "6", "alphas"});
    EXPECT_EQ(checked.Status, 0) << checked.Err;
    EXPECT_EQ(checked.Out, "available     alpha.com\nregistered    alphs.com\n");
}

} // namespace

TEST_F(CliTest, WatchedDomainsAreAskedWhenDueAndAChangeIsToldOnce)
{
    const QStringList watch{"watch"};
    // Adding ignores case, so ALPHA.com is watched already, said on standard error with status 0;
    // a name without a dot and an unknown action end with 2.
    EXPECT_EQ(Run({"add", "alpha.com", "bravo.com"}, {}, watch).Status, 0);
    const TRun twice = Run({"add", "ALPHA.com"}, {}, watch);
    EXPECT_EQ(twice.Status, 0);
    EXPECT_NE(twice.Err.find("watched already"), std::string::npos) << twice.Err;
    EXPECT_EQ(Run({"add", "nodot"}, {}, watch).Status, 2);
    EXPECT_EQ(Run({"frobnicate"}, {}, watch).Status, 2);

    const TRun first = Run({"check"}, {}, watch);
    // A first check that finds changes ends with 3 and tells each; the second, on the same day,
    // asks nothing and writes nothing.
    EXPECT_EQ(first.Status, 3) << first.Err;
    EXPECT_EQ(first.Out, "alpha.com: first seen -> available\nbravo.com: first seen -> registered\n");
    const std::size_t asked = Server.Received().size();
    const TRun next = Run({"check"}, {}, watch);
    EXPECT_EQ(next.Status, 0) << next.Err;
    EXPECT_EQ(next.Out, "");
    EXPECT_EQ(Server.Received().size(), asked) << "a name is asked once a day";

    const TRun list = Run({"list"}, {}, watch);
    EXPECT_NE(list.Out.find("alpha.com"), std::string::npos);
    EXPECT_NE(list.Out.find("available (checked "), std::string::npos) << list.Out;
    EXPECT_EQ(Run({"remove", "alpha.com"}, {}, watch).Status, 0);
    EXPECT_EQ(Run({"list"}, {}, watch).Out.find("alpha.com"), std::string::npos);
    // rfind from position 0 is a prefix test: the calendar must begin with BEGIN:VCALENDAR and
    // CRLF.
    EXPECT_EQ(Run({"calendar"}, {}, watch).Out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
}

namespace {
// What a client of the agent server's HTTP transport gets back for bytes, sent whole (a body of
// its own included): everything the server wrote before it hung up.
std::string Exchange(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Ten-second send and receive timeouts keep a server that neither reads nor closes from
    // holding the test.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            // MSG_NOSIGNAL turns a reset into an error rather than SIGPIPE in the test process; a
            // failed send stops sending, but whatever the server wrote is still read.
            const ssize_t now = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (now <= 0)
                break;
            sent += std::size_t(now);
        }
        char block[4096];
        // Reads until the server closes, an error, or the timeout; a failed connect leaves the
        // answer empty.
        for (ssize_t got; (got = ::recv(fd, block, sizeof block, 0)) > 0;)
            answer.append(block, std::size_t(got));
    }
    ::close(fd);
    return answer;
}
} // namespace

// Anyone who can connect to the agent server: four bytes aborted it, a big body without a token was
// read whole before the refusal, and a big body with it got a reset instead of its 413.
TEST_F(CliTest, TheAgentServerOverHttpAnswersAnyBytesAndStaysUp)
{
    QProcess server;
    // The server may hold only 128 files, so the 400 idle connections made later outnumber its
    // descriptors.
    const int port = StartAgentServer(server, 128);
    ASSERT_NE(port, 0);
    const std::string token = ReadFile(Folder.filePath("data/Sollentra/mcp-token"));
    // The token is the file's first line; requests that must pass the token check carry it as a
    // bearer header.
    const std::string bearer = "Authorization: Bearer " + token.substr(0, token.find('\n')) + "\r\n";
    const std::string big(5 * 1024 * 1024, 'x');

    const struct
    {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"a request line without a space", "X\r\n\r\n", "HTTP/1.1 400 "},
        {"a field without a colon", "POST /mcp HTTP/1.1\r\nnonsense\r\n\r\n", "HTTP/1.1 400 "},
        {"a chunked body", "POST /mcp HTTP/1.1\r\n" + bearer + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 501 "},
        {"no token, a body never sent", "POST /mcp HTTP/1.1\r\nContent-Length: 4000000\r\n\r\n",
         "HTTP/1.1 401 "},
        {"a body past the limit, sent whole",
         "POST /mcp HTTP/1.1\r\n" + bearer + "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" +
             big,
         "HTTP/1.1 413 "},
    };
    for (const auto& c : cases) {
        const std::string answer = Exchange(port, c.request);
        EXPECT_TRUE(answer.starts_with(c.status)) << c.what << ": " << answer.substr(0, 80);
        // Each malformed request must get its own status while the server stays up.
        EXPECT_EQ(server.state(), QProcess::Running) << c.what;
    }

    // 1,100 idle connections at a desktop's 1,024 descriptors made it spin on a failing accept and
    // serve nobody: past its room, or the system's, the idle ones give way, and a client that asks is
    // answered.
    std::vector<TDescriptor> idle;
    // 400 connections that never send a byte; those whose connect fails are not kept.
    for (int i = 0; i < 400; ++i) {
        TDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            idle.push_back(std::move(socket));
    }
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const std::string answer =
        Exchange(port, "POST /mcp HTTP/1.1\r\n" + bearer +
                           "Content-Type: application/json\r\nAccept: application/json, "
                           "text/event-stream\r\nContent-Length: " +
                           std::to_string(ping.size()) + "\r\n\r\n" + ping);
    // The ping must get 200 while the idle connections are still open.
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 80);
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
}

// The token is the server's password: one others may read is refused, an empty one replaced.
TEST_F(CliTest, TheAgentServersTokenFileIsTheUsersAlone)
{
    ASSERT_TRUE(QDir(Folder.path()).mkpath("data/Sollentra"));
    const QString tokenFile = Folder.filePath("data/Sollentra/mcp-token");
    WriteFile("data/Sollentra/mcp-token", "0123\n");
    ::chmod(tokenFile.toLocal8Bit().constData(), 0644);
    const TRun shared = Run({"--no-dns", "--http", "127.0.0.1:0"}, {}, {"mcp"});
    // A token file that group and others may read makes mcp end with 2.
    EXPECT_EQ(shared.Status, 2);
    EXPECT_NE(shared.Err.find("may be read by others"), std::string::npos) << shared.Err;

    WriteFile("data/Sollentra/mcp-token", "");
    ::chmod(tokenFile.toLocal8Bit().constData(), 0600);
    QProcess server;
    EXPECT_NE(StartAgentServer(server), 0);
    const std::string token = ReadFile(tokenFile);
    // The empty file is replaced by a new token of 65 bytes: a 64-character line and its newline.
    EXPECT_EQ(token.size(), 65u) << "a new token in place of the empty one";
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
}

// The commands' help, their refusals of other commands' options and the man page and completion all
// follow one table: --help left out zone and four of its actions, search --help printed the global
// help, help search was refused, ideas --filter xyz passed silently.
TEST_F(CliTest, EveryCommandFollowsTheOneTable)
{
    const TRun global = Run({"--help"}, {}, {});
    EXPECT_EQ(global.Status, 0);
    std::string manPage, completion;
    {
        std::ifstream man(SOLLENTRA_SOURCE "/app/sollentra-cli.1"),
            bash(SOLLENTRA_SOURCE "/app/sollentra-cli.bash");
        manPage.assign(std::istreambuf_iterator<char>(man), std::istreambuf_iterator<char>());
        completion.assign(std::istreambuf_iterator<char>(bash), std::istreambuf_iterator<char>());
    }
    for (const TCliCommand& row : CliCommands()) {
        const std::string name(row.Name);
        EXPECT_NE(global.Out.find("  " + name), std::string::npos) << name << " in --help";
        const QStringList words = QString::fromStdString(name).split(' ');
        const TRun own = Run(words + QStringList{"--help"}, {}, {});
        EXPECT_EQ(own.Status, 0) << name;
        // Each command's own help must begin with its usage line and name every option in its row.
        EXPECT_TRUE(own.Out.starts_with("Usage: sollentra-cli " + name)) << own.Out;
        for (const std::string_view option : row.Options)
            EXPECT_NE(own.Out.find("--" + std::string(option)), std::string::npos) << name << " --" << option;
        // help followed by a command's words must print exactly what that command's --help prints.
        EXPECT_EQ(Run(QStringList{"help"} + words, {}, {}).Out, own.Out) << "help " << name;
        for (const QString& word : words)
            EXPECT_NE(completion.find(word.toStdString()), std::string::npos)
                << word.toStdString() << " in the completion";
        // For two-word commands such as zone import the action is looked for in the man page; for
        // others the name.
        const std::string action = words.size() > 1 ? words[1].toStdString() : name;
        EXPECT_NE(manPage.find(action), std::string::npos) << name << " in the man page";
        for (const std::string_view option : row.Options) {
            EXPECT_NE(completion.find("--" + std::string(option)), std::string::npos) << "--" << option;
            // The man page's roff source writes hyphens as \-, so --x is looked for as \-\-x.
            EXPECT_NE(manPage.find("\\-\\-" + std::string(option)), std::string::npos) << "--" << option;
        }
    }
    const struct
    {
        QStringList arguments;
        const char* says;
    } refused[] = {
        {{"ideas", "--filter", "xyz", "sun"}, "--filter is no option of ideas"},
        {{"suffixes", "--format", "json"}, "--format is no option of suffixes"},
        {{"watch", "list", "--only", "available"}, "--only is no option of watch list"},
        {{"frobnicate"}, "unknown command frobnicate; there are check, search, ideas, watch, mcp, zone"},
        {{}, "name a command: check, search, ideas, watch, mcp, zone, suffixes or update-suffixes"},
        {{"help", "frobnicate"}, "no command frobnicate"},
    };
    for (const auto& c : refused) {
        const TRun run = Run(c.arguments, {}, {});
        EXPECT_EQ(run.Status, 2) << c.arguments.join(' ').toStdString();
        EXPECT_NE(run.Err.find(c.says), std::string::npos) << run.Err;
    }

    // suffixes --filter uk matched fukushima.jp: a label begins with it, or the suffix itself.
    const TRun uk = Run({"suffixes", "--filter", "uk"}, {}, {});
    EXPECT_EQ(uk.Status, 0);
    // Only a label beginning with uk, or the suffix itself, matches: .co.uk does, fukushima.jp
    // does not.
    EXPECT_NE(uk.Out.find(".co.uk "), std::string::npos) << uk.Out.substr(0, 500);
    EXPECT_EQ(uk.Out.find("fukushima"), std::string::npos);
}

// A full device or a reader that went away: every command that writes says so in its status.
TEST_F(CliTest, AnOutputThatCannotBeWrittenEndsWithItsStatus)
{
    for (const QStringList& command :
         {QStringList{"suffixes"}, QStringList{"--help"}, QStringList{"zone", "status"},
          QStringList{"watch", "list"}, QStringList{"ideas", "sun", "--count", "50"}}) {
        QProcess process;
        // /dev/full opens and fails every write for lack of space, so each command's first write
        // fails.
        process.setStandardOutputFile("/dev/full");
        Prepare(process, command, {});
        ASSERT_TRUE(process.waitForFinished(20000));
        if (command[0] == "watch" || command[0] == "zone") // these may write nothing at all to a full device
            EXPECT_NE(process.exitCode(), 1) << command.join(' ').toStdString();
        else
            EXPECT_EQ(process.exitCode(), 2) << command.join(' ').toStdString();
    }
    // ideas … | head -1 ended with 2 in six runs of ten, never 141.
    QProcess piped;
    piped.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // 17,576 ideas, more than a pipe holds: the reader leaves while they are written.
    piped.start("bash",
                {"-c", QString("XDG_CONFIG_HOME=%1 XDG_DATA_HOME=%1/data %2 ideas '\\l\\l\\l' --count 20000 "
                               "--generator patterns --max 3 --min 3 | head -c 1 >/dev/null; "
                               "echo ${PIPESTATUS[0]}")
                           .arg(Folder.path(), SOLLENTRA_CLI)});
    ASSERT_TRUE(piped.waitForFinished(20000));
    // head -c 1 leaves after one byte while ideas is still writing; PIPESTATUS[0] is the status of
    // ideas itself, which must be 141 from SIGPIPE.
    EXPECT_EQ(QString::fromLocal8Bit(piped.readAllStandardOutput()).trimmed().toStdString(), "141");
}
