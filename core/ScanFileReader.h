// Streaming line reader for scan files and cache files: plain 8-bit text read in fixed-size blocks,
// so a file of any size costs one block plus the longest line in memory. A pipe or terminal is read
// as its lines arrive, and neither opening nor reading it blocks past a stop.
//
// A line ends at LF or CR LF; a CR not followed by LF is dropped; byte 26 (Ctrl-Z) ends a text
// file, as editors of DOS wrote one (a file the program wrote itself is read to its end); a last line
// without a line end still counts. A line longer than MaxLineBytes goes on as the next
// line, so memory stays bounded whatever the file holds (a word across the cut is cut in two).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SafeFile.h"

class TStopSignal;

// A regular file that shrank while it was read: the lines after the cut were never seen.
class TSourceCutShort : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

class TScanFileReader
{
  public:
    static constexpr std::size_t MaxLineBytes = 1024 * 1024;

    enum class TEnd
    {
        AtCtrlZ,   // a text file of any origin
        AtLastByte // a file of the program's own, whose every byte is data
    };

    // Opens fileName for reading; throws std::runtime_error naming the file when it cannot be opened.
    // A wait for a pipe's data ends at stop, as the end of the file.
    explicit TScanFileReader(const std::string& fileName, TEnd end = TEnd::AtCtrlZ,
                             const TStopSignal* stop = nullptr);
    // Reads text held whole in memory, by the same rules; every byte of it is data.
    static std::unique_ptr<TScanFileReader> FromText(std::string text);
    ~TScanFileReader();
    TScanFileReader(const TScanFileReader&) = delete;
    TScanFileReader& operator=(const TScanFileReader&) = delete;

    // Puts the next line, without its line end, into line; false at the end of the file. A text
    // file's UTF-8 byte-order mark is no part of its first line; UTF-16 text is refused. Throws
    // std::runtime_error naming the file on a read error or UTF-16, TSourceCutShort when a regular
    // file ends before the size it had when it was opened.
    bool ReadLine(std::string& line);
    // The bytes of the file the lines given so far took, their line ends included.
    std::uint64_t Consumed() const { return FRead - (FEnd - FPos); }

    // The number of lines ReadLine would give for fileName; none when stop came first. Throws as
    // ReadLine does.
    static std::optional<std::size_t> CountLines(const std::string& fileName,
                                                 const TStopSignal* stop = nullptr);
    struct TSize
    {
        std::size_t Lines = 0;
        std::size_t Words = 0; // runs of characters other than blanks, as a run reads its words
    };
    // The lines and words of fileName; none when stop came first. Throws as ReadLine does.
    static std::optional<TSize> Measure(const std::string& fileName, const TStopSignal* stop = nullptr);

  private:
    struct TInMemory
    {
    };
    TScanFileReader(std::string text, TInMemory);
    bool FillBuffer();
    void SkipByteOrderMark();

    std::string FFileName;
    int FFile; // opened without blocking: a FIFO without a writer must not hold the open; -1 for a text
    const TStopSignal* FStop;
    std::vector<char> FBuffer;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    bool FAtEnd = false;
    char FEndMark;                        // byte 26, or a line end's byte, which never ends the file
    std::size_t FRead = 0;                // bytes read so far
    std::optional<std::size_t> FOpenSize; // of a regular file, when it was opened
    // A named pipe whose writer has not come yet reads as ended: it is waited for, once.
    bool FAwaitingWriter = false;
};
