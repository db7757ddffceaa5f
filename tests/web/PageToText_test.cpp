// A page reduced to the scan file's lines, and the update check's decision.
#include "PageToText.h"
#include "UpdateCheck.h"

#include <gtest/gtest.h>

TEST(ConvertPageToText, KeepsOneLinePerRunOfTextThatIsNotBlank)
{
    using namespace std::string_literals;
    // Each kept run ends in CR LF. A run closed by the page's end rather than by a tag carries a
    // trailing space, and line ends inside a run become spaces, as in "one two three four ".
    const struct
    {
        const char* what;
        // A std::string, so the "s literal in the NUL case keeps the bytes after the NUL for the
        // converter to cut.
        std::string page;
        std::string scanFile;
    } cases[] = {
        {"text before the first tag", "Intro text<p>para</p>", "Intro text\r\npara\r\n"},
        {"plain text: one line, its line ends folded", "one\r\ntwo\nthree\rfour", "one two three four \r\n"},
        {"only tags", "<html><body></body></html>", ""},
        {"blank runs between tags", "<p> </p>\r\n<p>\t</p>", ""},
        {"a script of several lines", "before<script>\r\nvar a;\r\n</script>after", "after \r\n"},
        {"references", "Fish &amp; Chips&nbsp;Ltd", "Fish & Chips Ltd \r\n"},
        {"a NUL ends the page", "kept\0gone"s, "kept \r\n"},
        {"an empty page", "", ""},
        {"text after a closing inline tag, with a space", "<p>Grow <b>plants</b> rosemary&nbsp;thyme</p>",
         "Grow \r\nplants\r\n rosemary thyme\r\n"},
        {"a style sheet", "<style>\r\nbody { font-family: sans-serif }\r\n</style><p>shown</p>", "shown\r\n"},
        {"a script on one line", "a<script>var hidden = 1;</script>b", "a\r\nb \r\n"},
        {"a noscript block", "<noscript>Enable scripts</noscript>kept", "kept \r\n"},
        {"a comment holding tags", "one<!-- <b>gone</b> > gone -->two", "onetwo \r\n"},
        {"a comment over lines", "one\r\n<!--\r\ngone\r\n-->\r\ntwo", "one two \r\n"},
        {"an unclosed comment", "kept<!-- gone", "kept \r\n"},
    };
    // The contents of script, style, noscript and comments never reach the output, and &amp; and
    // &nbsp; become & and a space.
    for (const auto& c : cases)
        EXPECT_EQ(ConvertPageToText(c.page), c.scanFile) << c.what;
}

TEST(UpdateQuestionNeeded, AsksWhenTheFirstLineLacksTheVersion)
{
    // There is no question when the first line holds "2.15" anywhere, even inside "12.150"; there
    // is one when that line is empty, reads "2.16" or reads "2.1.5".
    const struct
    {
        const char* text;
        bool ask;
    } cases[] = {
        {"2.15", false},   {"Version 2.15 beta\r\nmore", false},
        {"12.150", false}, {"2.16\n2.15", true},
        {"\n2.15", true},  {"2.1.5", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateQuestionNeeded(c.text), c.ask) << c.text;
}

TEST(UpdateCheck, TheAddressesAreOnTheMakersSite)
{
    // These are exact strings, so any change to an address fails here.
    EXPECT_EQ(VersionFileAddress(), "http://www.kavimor.example/verno.txt");
    EXPECT_EQ(DownloadPageAddress(), "http://www.kavimor.example/download.htm");
    EXPECT_EQ(MakerWebAddress(), "http://www.kavimor.example");
}
