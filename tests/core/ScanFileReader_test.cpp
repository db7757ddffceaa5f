// Reading scan files line by line.
#include "ScanFileReader.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Pairs the raw bytes written to the file with the lines ReadLine must give; CountLines must count
// the same number of lines.
struct TLineCase
{
    std::string Bytes;
    std::vector<std::string> Lines;
};

TEST(ScanFileReader, SplitsLinesAndCountsThem)
{
    // Traced: CR LF and LF each end a line, but a lone CR is dropped inside one ("a\rb" gives
    // "ab"); a last line without an end still counts; the 0x1A byte (Ctrl-Z) ends the file even
    // mid-line, so a file that starts with it has no lines; a NUL is kept, so that string is built
    // with its length.
    const TLineCase cases[] = {
        {"", {}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\r\ntwo", {"one", "two"}},
        {"a\rb\r\nc", {"ab", "c"}},
        {"\n\r\n\n", {"", "", ""}},
        {"one\ntwo\x1a"
         "three\n",
         {"one", "two"}},
        {"one\n\x1a", {"one"}},
        {"\x1a"
         "one\n",
         {}},
        {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}},
        {"\xef\xbb\xbfword\n", {"word"}}, // a UTF-8 byte-order mark is no part of the first word
        {"word\xef\xbb\xbf\n", {"word\xef\xbb\xbf"}},
    };
    // One file is rewritten for every case; a new reader is opened after each write.
    TTempFolder folder;
    const std::string fileName = folder.File("scan.txt");
    for (const TLineCase& c : cases) {
        WriteFile(fileName, c.Bytes);
        TScanFileReader reader(fileName);
        std::vector<std::string> lines;
        std::string line;
        while (reader.ReadLine(line)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.Lines) << testing::PrintToString(c.Bytes);
        // Reading again after the end must keep returning false and must not throw.
        EXPECT_FALSE(reader.ReadLine(line)) << "the end must stay the end";
        // CountLines needs only the file name and must match ReadLine case by case, Ctrl-Z and
        // byte-order-mark rules included.
        EXPECT_EQ(TScanFileReader::CountLines(fileName), c.Lines.size()) << testing::PrintToString(c.Bytes);
    }
}

TEST(ScanFileReader, LinesMayCrossBlockBoundaries)
{
    // Longer than one read block, with a CR LF split across the boundary.
    const std::string longLine(64 * 1024 - 1, 'x');
    TTempFolder folder;
    const std::string fileName = folder.File("long.txt");
    // With 65535 x's, the CR is byte 65536 and the LF byte 65537, so a 65536-byte block ends
    // between them; the second line is 131070 bytes and spans several blocks.
    WriteFile(fileName, longLine + "\r\n" + longLine + longLine + "\nend");
    TScanFileReader reader(fileName);
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, longLine);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, longLine + longLine);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "end");
    // "end" has no line end, yet it is given, and only then does ReadLine report the end.
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(ScanFileReader, FileErrorsNameTheFile)
{
    TTempFolder folder;
    // A missing file fails at opening; a folder opens but fails at reading.
    for (const std::string& fileName : {folder.File("missing.txt"), folder.File("")}) {
        try {
            TScanFileReader reader(fileName);
            std::string line;
            reader.ReadLine(line);
            // Reached only if neither the constructor nor the first ReadLine threw.
            ADD_FAILURE() << "read " << fileName;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(fileName), std::string::npos) << error.what();
        }
    }
}

// UTF-16 text was asked as garbage; a file cut short while a run read it ended the run as if whole.
TEST(ScanFileReader, Utf16IsRefusedAndAFileCutShortSaysSo)
{
    TTempFolder folder;
    const std::string fileName = folder.File("scan.txt");
    // The two UTF-16 byte-order marks, little-endian then big-endian, each followed by "word" in
    // two bytes a letter.
    for (const char* mark : {"\xff\xfe", "\xfe\xff"}) {
        WriteFile(fileName, std::string(mark) + std::string("w\0o\0r\0d\0", 8));
        TScanFileReader reader(fileName);
        std::string line;
        try {
            // The constructor is outside the try, so the refusal must come at the first ReadLine,
            // not when the file is opened.
            reader.ReadLine(line);
            ADD_FAILURE() << "read as text";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("is UTF-16 text"), std::string::npos) << error.what();
        }
    }

    // About 188,890 bytes: ten 6-byte lines, ninety 7-byte, 900 8-byte, 9000 9-byte and 10,000
    // 10-byte lines.
    std::string lines;
    for (int i = 0; i < 20000; ++i)
        lines += "line" + std::to_string(i) + "\n";
    WriteFile(fileName, lines);
    TScanFileReader reader(fileName);
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    // Cut to 70000 bytes after the first line is read, so the reader finds less than the file held
    // when it started.
    std::filesystem::resize_file(fileName, 70000);
    EXPECT_THROW(
        {
            while (reader.ReadLine(line)) {
            }
        },
        TSourceCutShort);
}

} // namespace

// A file without line ends used to be read whole into one string.
TEST(ScanFileReader, AnOverlongLineGoesOnAsTheNextLine)
{
    TTempFolder folder;
    const std::string fileName = folder.File("long.txt");
    const std::size_t max = TScanFileReader::MaxLineBytes;
    // 3 × MaxLineBytes + 10 w's and then CR LF are given as three full pieces, a 10-byte rest, and
    // then "next".
    WriteFile(fileName, std::string(3 * max + 10, 'w') + "\r\nnext\r\n");
    TScanFileReader reader(fileName);
    std::string line;
    std::vector<std::size_t> lengths;
    while (reader.ReadLine(line))
        lengths.push_back(line.size());
    EXPECT_EQ(lengths, (std::vector<std::size_t>{max, max, max, 10, 4}));
    // CountLines treats each piece of the overlong line as a line of its own: 4 pieces plus
    // "next".
    EXPECT_EQ(TScanFileReader::CountLines(fileName), 5u);
}

TEST(ScanFileReader, MeasuresTheWordsARunReadsBetweenBlanks)
{
    TTempFolder folder;
    const std::string fileName = folder.File("words.txt");
    // Lines: "  alpha  beta", the empty one, "gamma\tdelta " and "last" without an end, 4 in all;
    // words split only at spaces, so alpha, beta, "gamma\tdelta" and last make 4.
    WriteFile(fileName, "  alpha  beta\r\n\r\ngamma\tdelta \nlast");
    const std::optional<TScanFileReader::TSize> size = TScanFileReader::Measure(fileName);
    // Guards the dereference below.
    ASSERT_TRUE(size);
    EXPECT_EQ(size->Lines, 4u);
    EXPECT_EQ(size->Words, 4u) << "a tab is no blank: \"gamma\\tdelta\" is one word";
}
