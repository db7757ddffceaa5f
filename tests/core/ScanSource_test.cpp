/*
 * Tests TSourceReader, which reads a list of sources (files, web pages and given texts) as one
 * stream of lines, splitting each kind by the same line rules; the one difference is that Ctrl-Z
 * ends a file but not a given text. Pages come only through the TPageFetcher passed in, together
 * with the TStopSignal, so these tests fake every fetch and never reach the network. The reader
 * also reports how many source bytes it has used, and KnownSize gives a total only when every
 * source's length can be known before reading.
 */
#include "ScanSource.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "Wait.h"

namespace {

// Reads the reader to its end and returns every line.
std::vector<std::string> Lines(TSourceReader& reader)
{
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back(line);
    return lines;
}

TEST(SourceReader, ReadsEveryKindOfSourceInOrderByTheSameLineRules)
{
    TTempFolder folder;
    WriteFile(folder.File("a.txt"), "alpha\r\nbravo\x1a"
                                    "after the end\n");
    std::vector<std::string> fetched;
    // Records each address instead of fetching it; the page address is never contacted.
    const TPageFetcher fetch = [&fetched](const std::string& address, const TStopSignal&) {
        fetched.push_back(address);
        return std::string("charlie delta\necho");
    };
    const std::vector<TScanSource> sources = {{TSourceKind::File, folder.File("a.txt")},
                                              {TSourceKind::WebPage, "http://127.0.0.1:1/words.htm"},
                                              {TSourceKind::Text, "foxtrot\r\n\x1agolf\n"}};
    TStopSignal stop;
    TSourceReader reader(sources, fetch, stop);
    EXPECT_EQ(Lines(reader),
              (std::vector<std::string>{"alpha", "bravo", "charlie delta", "echo", "foxtrot", "\x1agolf"}))
        << "Ctrl-Z ends a file, not a text given whole";
    EXPECT_EQ(fetched, std::vector<std::string>{"http://127.0.0.1:1/words.htm"});
    // The file counts up to and including its Ctrl-Z, 13 bytes, not what follows; then the page's
    // 18 bytes and the text's 15.
    EXPECT_EQ(reader.Consumed(), std::string("alpha\r\nbravo\x1a").size() + 18 + 15);
}

TEST(SourceReader, APageThatCannotBeHadEndsTheReadingWithWhy)
{
    TStopSignal stop;
    // No fetcher is given: the text's line still comes, and the page then fails.
    TSourceReader refused({{TSourceKind::Text, "alpha"}, {TSourceKind::WebPage, "http://127.0.0.1:1/"}}, {},
                          stop);
    std::string line;
    ASSERT_TRUE(refused.ReadLine(line));
    EXPECT_THROW(refused.ReadLine(line), std::runtime_error) << "no way to have a page";

    TSourceReader failing(
        {{TSourceKind::WebPage, "http://127.0.0.1:1/"}},
        [](const std::string&, const TStopSignal&) -> std::string {
            // The fetcher's exception comes out of ReadLine.
            throw std::runtime_error("The web page could not be loaded: 404");
        },
        stop);
    EXPECT_THROW(failing.ReadLine(line), std::runtime_error);
}

TEST(SourceReader, TheSizeIsKnownOnlyWhenEverySourceIsAFileOrAText)
{
    TTempFolder folder;
    WriteFile(folder.File("a.txt"), "alpha\n");
    const TScanSource file{TSourceKind::File, folder.File("a.txt")};
    const TScanSource text{TSourceKind::Text, "bravo"};
    // 6 bytes of file and 5 of text.
    EXPECT_EQ(TSourceReader::KnownSize({file, text}), 11u);
    // Standard input, a web page or a missing file makes the total unknown.
    EXPECT_EQ(TSourceReader::KnownSize({file, {TSourceKind::StandardInput, {}}}), std::nullopt);
    EXPECT_EQ(TSourceReader::KnownSize({text, {TSourceKind::WebPage, "http://127.0.0.1:1/"}}), std::nullopt);
    EXPECT_EQ(TSourceReader::KnownSize({{TSourceKind::File, folder.File("gone.txt")}}), std::nullopt);
}

} // namespace
