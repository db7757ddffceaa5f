// The cache file load: every line of the file that can be a name (no control bytes) is found
// afterwards in any letter case, the names held are those lines counted once ignoring case, a save
// writes back exactly those names, and a file with other lines is first kept whole beside itself.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ScanFileReader.h"
#include "lookupw.h"

namespace {
std::string Folded(std::string_view text, bool upper)
{
    std::string folded(text);
    for (char& c : folded)
        if (upper ? c >= 'a' && c <= 'z' : c >= 'A' && c <= 'Z')
            c = static_cast<char>(c ^ 0x20);
    return folded;
}

// Lines with every other ASCII letter's case turned round.
std::string Mixed(std::string_view text)
{
    std::string mixed(text);
    for (std::size_t i = 0; i < mixed.size(); i += 2)
        if ((mixed[i] | 0x20) >= 'a' && (mixed[i] | 0x20) <= 'z')
            mixed[i] = static_cast<char>(mixed[i] ^ 0x20);
    return mixed;
}

bool IsName(const std::string& line)
{
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

// A cache file is read to its last byte: a Ctrl-Z in it cuts nothing off.
std::vector<std::string> Lines(const std::string& path, bool* others = nullptr)
{
    std::vector<std::string> lines;
    TScanFileReader reader(path, TScanFileReader::TEnd::AtLastByte);
    for (std::string line; reader.ReadLine(line);)
        if (IsName(line))
            lines.push_back(line);
        else if (others)
            *others = true;
    return lines;
}

std::set<std::string> FoldedLines(const std::string& path)
{
    std::set<std::string> names;
    for (const std::string& line : Lines(path))
        names.insert(Folded(line, true));
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("regi.com.cnf", {reinterpret_cast<const char*>(data), size});
    const std::set<std::string> expected = FoldedLines(path);

    bool others = false;
    const std::vector<std::string> names = Lines(path, &others);

    TWhoisCache cache(path);
    FUZZ_CHECK(cache.Load().empty() != others);
    for (const std::string& line : names) {
        FUZZ_CHECK(cache.Contains(line));
        FUZZ_CHECK(cache.Contains(Folded(line, true)));
        FUZZ_CHECK(cache.Contains(Folded(line, false)));
        FUZZ_CHECK(cache.Contains(Mixed(line)));
    }
    // A name that differs from every line by more than letter case is not there.
    const std::string absent = "\x01"
                               "absent";
    FUZZ_CHECK(cache.Contains(absent) == expected.count(Folded(absent, true)) > 0);

    cache.Save();
    FUZZ_CHECK(FoldedLines(path) == expected);
    FUZZ_CHECK(Lines(path).size() == expected.size());
    return 0;
}
