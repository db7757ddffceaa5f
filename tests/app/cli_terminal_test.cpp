// sollentra-cli on a pseudo-terminal 60 columns wide, as a user in a narrow terminal sees it: the
// progress line on standard error never wraps and never lands in a row, and sources that are no
// regular file (a process substitution's pipe, a named FIFO) are checked whole.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "WhoisTestServer.h"

namespace {
const std::string EndOfRecord = ">>> Last update of whois database: 2026-12-11T12:00:00Z <<<\r\n";
const std::string Taken = "   Domain Name: {DOMAIN}\r\n" + EndOfRecord;
const std::string Free = "No match for \"{DOMAIN}\".\r\n" + EndOfRecord;
constexpr int Columns = 60;

struct TScreen
{
    int Status = -1;
    std::string Bytes; // all the terminal was sent, standard output and error together
};

class CliTerminalTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Server.AnswerFor({{"alpha.com", Free}});
        Write("Sollentra.ini", "[Servers]\nwhois.com=127.0.0.1:" + std::to_string(Server.Port()) +
                                   "\nrdap.com=\nspacing.com=" + std::to_string(SpacingMs) + "\n");
    }
    void Write(const char* name, const std::string& text)
    {
        QFile file(Folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
    }
    // Runs the program on a terminal of its own; keep is a descriptor the child keeps open.
    TScreen Run(const std::string& source, int keep = -1)
    {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = Columns;
        int terminal = -1;
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
        if (child == 0) {
            ::setenv("XDG_CONFIG_HOME", Folder.path().toLocal8Bit().constData(), 1);
            ::setenv("XDG_DATA_HOME", Folder.filePath("data").toLocal8Bit().constData(), 1);
            ::unsetenv("DISPLAY");
            if (::chdir(Folder.path().toLocal8Bit().constData()) != 0)
                ::_exit(126);
            if (keep >= 0)
                ::fcntl(keep, F_SETFD, 0);
            ::execl(SOLLENTRA_CLI, SOLLENTRA_CLI, "check", "--no-dns", "--recheck", source.c_str(), nullptr);
            ::_exit(127);
        }
        TScreen screen;
        if (child < 0)
            return screen;
        char block[4096];
        for (;;) {
            const ssize_t got = ::read(terminal, block, sizeof block);
            if (got > 0)
                screen.Bytes.append(block, std::size_t(got));
            else if (got < 0 && errno == EINTR)
                continue;
            else
                break; // EIO once the child and its terminal are gone
        }
        ::close(terminal);
        int status = 0;
        ::waitpid(child, &status, 0);
        screen.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return screen;
    }

    static constexpr int SpacingMs = 60;
    QTemporaryDir Folder;
    TWhoisTestServer Server{{TWhoisTestServer::Answer(Taken)}};
};

// The lines the terminal shows at the end: each carriage return starts the line again, and the
// program clears it before it writes over it.
QStringList Shown(const std::string& bytes, QStringList* drawn)
{
    QStringList lines;
    const QRegularExpression controls("\033\\[[0-9;]*[A-Za-z]");
    for (const QString& line : QString::fromStdString(bytes).remove(controls).split("\r\n")) {
        const QStringList parts = line.split('\r');
        *drawn += parts;
        lines << parts.last();
    }
    return lines;
}

TEST_F(CliTerminalTest, TheProgressNeverWrapsNorRunsIntoARow)
{
    std::string words = "alpha\n";
    for (char a = 'a'; a < 'e'; ++a)
        for (char b = 'a'; b < 'k'; ++b)
            words += std::string("taken") + a + b + "\n";
    Write("words.txt", words);
    const TScreen screen = Run("words.txt");
    ASSERT_EQ(screen.Status, 0) << screen.Bytes;

    QStringList drawn;
    const QStringList lines = Shown(screen.Bytes, &drawn);
    for (const QString& text : drawn)
        EXPECT_LT(text.size(), Columns) << text.toStdString();
    const QRegularExpression row("^(available|registered) +[a-z0-9]+\\.com$");
    int rows = 0;
    for (const QString& line : lines)
        if (!line.isEmpty() && !line.contains("settled")) {
            EXPECT_TRUE(row.match(line).hasMatch()) << line.toStdString();
            ++rows;
        }
    EXPECT_EQ(rows, 41);
    // A regular file is read once: how many lines it holds is told from the bytes read.
    EXPECT_TRUE(drawn.filter(QRegularExpression("of (about )?41 lines")).size() > 0) << screen.Bytes;
}

TEST_F(CliTerminalTest, APipeOrAFifoIsCheckedWholeOnATerminal)
{
    // A process substitution: the program is handed /dev/fd/N of a pipe.
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ASSERT_EQ(::write(pipe[1], "alpha\nbravo\n", 12), 12);
    ::close(pipe[1]);
    const TScreen substituted = Run("/dev/fd/" + std::to_string(pipe[0]), pipe[0]);
    ::close(pipe[0]);

    // A named FIFO whose writer comes after the program opened it.
    const QString fifo = Folder.filePath("words.fifo");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    std::thread writer([&fifo] {
        const int file = ::open(fifo.toLocal8Bit().constData(), O_WRONLY);
        if (file >= 0) {
            (void)!::write(file, "alpha\nbravo\n", 12);
            ::close(file);
        }
    });
    const TScreen named = Run(fifo.toStdString());
    writer.join();

    for (const TScreen* screen : {&substituted, &named}) {
        EXPECT_EQ(screen->Status, 0) << screen->Bytes;
        QStringList drawn;
        const QStringList lines = Shown(screen->Bytes, &drawn);
        EXPECT_TRUE(lines.contains("available     alpha.com")) << screen->Bytes;
        EXPECT_TRUE(lines.contains("registered    bravo.com")) << screen->Bytes;
    }
}

} // namespace
