// Shared text routines: splitting a line into words, trimming spaces and unscrambling stored texts.
#include "myutils.h"

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::optional<char> WordDelimiter;

namespace {

std::string_view Trimmed(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool CountsAsSpace(char c)
{
    return c == '"' || c == '\r' || c == '\n';
}

// Reads the field that starts at pos into field (trimmed) and returns the position after its delimiter.
std::size_t ReadField(std::string_view line, std::size_t pos, std::optional<char> delimiterChar,
                      std::string& field)
{
    std::size_t end = line.size();
    if (delimiterChar) {
        const char delimiter = *delimiterChar;
        end = pos;
        while (end < line.size() && (CountsAsSpace(line[end]) ? ' ' : line[end]) != delimiter) {
            ++end;
        }
    }
    field.assign(line.substr(pos, end - pos));
    // With the space as delimiter no byte of a field is or counts as a space: nothing to map or trim.
    if (delimiterChar != ' ') {
        std::replace_if(field.begin(), field.end(), CountsAsSpace, ' ');
        // Trimmed in place: the field buffer is reused for every word of a line.
        const std::string_view kept = Trimmed(field);
        const std::size_t first = kept.empty() ? 0 : static_cast<std::size_t>(kept.data() - field.data());
        field.erase(first + kept.size());
        field.erase(0, first);
    }
    return end < line.size() ? end + 1 : end;
}

} // namespace

std::string TrimSpaces(std::string_view s)
{
    return std::string(Trimmed(s));
}

std::string WordAt(std::string_view line, int n)
{
    std::string field;
    std::size_t pos = 0;
    for (int k = 1; k <= n; ++k) {
        if (pos >= line.size()) {
            return {};
        }
        pos = ReadField(line, pos, WordDelimiter, field);
    }
    return field;
}

std::string Unscramble(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '|') {
            plain.push_back(c);
        }
    }
    return plain;
}

void TFieldWalker::LoadBlock(std::size_t block)
{
    FBlock = block;
    const std::size_t count = std::min(BlockBytes, FLine.size() - std::min(block, FLine.size()));
    const char* bytes = FLine.data() + block;
#if defined(__SSE2__)
    // A line's last block is read from a copy padded with spaces: nothing past the line is touched.
    alignas(16) char padded[BlockBytes];
    if (count < BlockBytes) {
        std::memset(padded, ' ', BlockBytes);
        std::memcpy(padded, bytes, count);
        bytes = padded;
    }
    std::uint64_t ends = 0;
    for (std::size_t part = 0; part < BlockBytes; part += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + part));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')),
                                                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8('"'))),
                                          _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))));
        ends |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(hits))) << part;
    }
    FEnds = ends;
#else
    std::uint64_t ends = ~From(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        ends |= std::uint64_t(c == ' ' || c == '"' || c == '\r' || c == '\n') << i;
    }
    FEnds = ends;
#endif
}

bool TFieldWalker::NextField(std::string_view& word)
{
    while (FPos < FLine.size()) {
        FPos = ReadField(FLine, FPos, FDelimiter, FField);
        word = FField;
        if (!word.empty())
            return true;
    }
    word = {};
    return false;
}

namespace {
// An object rather than a function, so that the algorithms below compare inline: every answer of
// a run is searched for every wording rule.
constexpr auto SameNoCase = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    // Tab, LF, vertical tab, form feed and CR are 9 to 13. Tested inline: every line of every
    // answer is trimmed, and a search of a set costs a call for each byte.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameNoCase);
}

bool StartsNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::size_t FindNoCase(std::string_view text, std::string_view needle)
{
    const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(), SameNoCase);
    return found == text.end() ? std::string_view::npos : std::size_t(found - text.begin());
}

std::string LowerCase(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii);
    return lowered;
}

std::vector<std::string_view> SplitFields(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(separator, at), line.size());
        if (end > at)
            fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

std::string WithoutControls(std::string_view text)
{
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte == '\t' || byte == '\r' || byte == '\n')
            safe += ' ';
        else if (byte < 0x20 || byte == 0x7F || c1) {
            safe += "\uFFFD";
            i += c1;
        } else
            safe += text[i];
    }
    return safe;
}
