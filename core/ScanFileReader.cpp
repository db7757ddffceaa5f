// Streaming line reader for scan files and cache files.
#include "ScanFileReader.h"

#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Wait.h"

namespace {

constexpr std::size_t BlockSize = 64 * 1024;
constexpr char EndOfFileMark = 26;

} // namespace

TScanFileReader::TScanFileReader(const std::string& fileName, TEnd end, const TStopSignal* stop)
    : FFileName(fileName), FFile(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), FStop(stop),
      FBuffer(BlockSize), FEndMark(end == TEnd::AtCtrlZ ? EndOfFileMark : '\n')
{
    if (FFile < 0) {
        throw std::runtime_error("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
    }
    struct stat status
    {
    };
    if (::fstat(FFile, &status) == 0 && S_ISREG(status.st_mode))
        FOpenSize = std::size_t(status.st_size);
    // Opened without waiting for a writer, so that a Stop still works: the first read waits.
    FAwaitingWriter = ::fstat(FFile, &status) == 0 && S_ISFIFO(status.st_mode);
}

TScanFileReader::TScanFileReader(std::string text, TInMemory)
    : FFileName("the text"), FFile(-1), FStop(nullptr), FBuffer(text.begin(), text.end()), FEnd(text.size()),
      FEndMark('\n'), FRead(text.size())
{
}

std::unique_ptr<TScanFileReader> TScanFileReader::FromText(std::string text)
{
    return std::unique_ptr<TScanFileReader>(new TScanFileReader(std::move(text), TInMemory{}));
}

TScanFileReader::~TScanFileReader()
{
    if (FFile >= 0)
        ::close(FFile);
}

void TScanFileReader::SkipByteOrderMark()
{
    const std::string_view start(FBuffer.data(), FEnd);
    if (start.starts_with("\xef\xbb\xbf"))
        FPos = 3;
    else if (start.starts_with("\xff\xfe") || start.starts_with("\xfe\xff"))
        throw std::runtime_error("The file \"" + FFileName +
                                 "\" is UTF-16 text, which cannot be scanned: save it as UTF-8.");
}

bool TScanFileReader::FillBuffer()
{
    FPos = 0;
    FEnd = 0;
    if (FFile < 0)
        return false; // a text is in the buffer from the start
    for (;;) {
        // What has arrived, not a whole block: a line typed or piped in is read when it comes.
        const ssize_t got = ::read(FFile, FBuffer.data(), FBuffer.size());
        if (got == 0 && std::exchange(FAwaitingWriter, false)) {
            // No writer yet (one that starts a second late found 0 names checked): waiting reads
            // once one came, its lines or its end; a writer that came and went before is an end.
            pollfd ready{FFile, POLLIN, 0};
            if (WaitFor({&ready, 1}, TDeadline::max(), FStop) == TWaitResult::Stopped)
                return false;
            continue;
        }
        if (got > 0)
            FAwaitingWriter = false;
        if (got >= 0) {
            FEnd = std::size_t(got);
            if (FRead == 0 && FEndMark == EndOfFileMark)
                SkipByteOrderMark();
            FRead += FEnd;
            if (FEnd == 0 && FOpenSize && FRead < *FOpenSize)
                throw TSourceCutShort("The file \"" + FFileName +
                                      "\" was cut short while it was read: " + std::to_string(FRead) +
                                      " of its " + std::to_string(*FOpenSize) + " bytes were checked.");
            return FEnd > 0;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw std::runtime_error("Cannot read file \"" + FFileName + "\": " + std::strerror(errno));
        pollfd ready{FFile, POLLIN, 0};
        if (WaitFor({&ready, 1}, TDeadline::max(), FStop) == TWaitResult::Stopped)
            return false;
    }
}

bool TScanFileReader::ReadLine(std::string& line)
{
    line.clear();
    bool consumed = false;
    while (!FAtEnd) {
        if (FPos == FEnd && !FillBuffer()) {
            FAtEnd = true;
            break;
        }
        const char* const block = FBuffer.data();
        const std::size_t limit = std::min(FEnd, FPos + (TScanFileReader::MaxLineBytes - line.size()));
        // The nearest of the three marks, each looked for by memchr, which takes many bytes a step,
        // and only before the nearest found so far.
        const char* const from = block + FPos;
        const char* found = block + limit;
        for (const char mark : {'\n', '\r', FEndMark})
            if (const void* at = std::memchr(from, mark, std::size_t(found - from)))
                found = static_cast<const char*>(at);
        const std::size_t stop = std::size_t(found - block);
        line.append(block + FPos, stop - FPos);
        consumed = consumed || stop > FPos;
        FPos = stop;
        if (line.size() == TScanFileReader::MaxLineBytes) {
            return true;
        }
        if (stop == FEnd) {
            continue;
        }
        const char mark = block[FPos++];
        if (mark == '\n') {
            return true;
        }
        if (mark == FEndMark) {
            FAtEnd = true;
            break;
        }
        // A CR is dropped whether or not an LF follows: the LF, when there is one, ends the line.
        consumed = true;
    }
    return consumed;
}

std::optional<std::size_t> TScanFileReader::CountLines(const std::string& fileName, const TStopSignal* stop)
{
    const std::optional<TSize> size = Measure(fileName, stop);
    return size ? std::optional(size->Lines) : std::nullopt;
}

std::optional<TScanFileReader::TSize> TScanFileReader::Measure(const std::string& fileName,
                                                               const TStopSignal* stop)
{
    TScanFileReader reader(fileName, TEnd::AtCtrlZ, stop);
    std::string line;
    TSize size;
    while (reader.ReadLine(line)) {
        // A look at the stop every few thousand lines costs nothing beside the reading.
        if (++size.Lines % 4096 == 0 && stop && stop->Raised())
            return std::nullopt;
        bool inWord = false;
        for (const char c : line) {
            size.Words += c != ' ' && !inWord;
            inWord = c != ' ';
        }
    }
    if (stop && stop->Raised())
        return std::nullopt;
    return size;
}
