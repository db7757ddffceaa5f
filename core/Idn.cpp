#include "Idn.h"

#include <idn2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {
struct TFree
{
    void operator()(char* text) const { std::free(text); }
};
using TIdnText = std::unique_ptr<char, TFree>;

// The length of the UTF-8 sequence that starts with byte, 0 for a byte no sequence starts with.
std::size_t SequenceLength(unsigned char byte)
{
    if (byte < 0x80)
        return 1;
    if (byte >= 0xc2 && byte <= 0xdf)
        return 2;
    if (byte >= 0xe0 && byte <= 0xef)
        return 3;
    if (byte >= 0xf0 && byte <= 0xf4)
        return 4;
    return 0;
}

// Whether the character (one UTF-8 sequence) may stand in a domain name label: IDNA maps and accepts
// it on its own. Asked once per character, as a text holds few distinct ones.
bool MayStandInName(std::string_view character)
{
    static std::mutex lock;
    static std::unordered_map<std::string, bool> known;
    const std::lock_guard guard(lock);
    const auto found = known.find(std::string(character));
    if (found != known.end())
        return found->second;
    char* ascii = nullptr;
    const int status = idn2_to_ascii_8z(std::string(character).c_str(), &ascii,
                                        IDN2_NONTRANSITIONAL | IDN2_USE_STD3_ASCII_RULES);
    const TIdnText owned(ascii);
    // A character mapped to nothing (a soft hyphen, a joiner) or to a dot is no letter.
    const bool allowed =
        status == IDN2_OK && ascii && *ascii && std::string_view(ascii).find('.') == std::string_view::npos;
    known.emplace(std::string(character), allowed);
    return allowed;
}
// A mark that combines with the letter before it (a diaeresis written apart from its "a"): IDNA
// refuses it alone and takes it after a letter.
bool IsCombiningMark(std::string_view character)
{
    return !MayStandInName(character) && MayStandInName("a" + std::string(character));
}

// ZERO WIDTH NON-JOINER and JOINER: refused alone, but part of words of scripts such as Persian
// and Devanagari, where IDNA 2008 allows them by context.
bool IsJoiner(std::string_view character)
{
    return character == "\u200c" || character == "\u200d";
}

std::string WithoutJoiners(std::string text)
{
    for (const std::string_view joiner : {"\u200c", "\u200d"})
        for (std::size_t at; (at = text.find(joiner)) != std::string::npos;)
            text.erase(at, joiner.size());
    return text;
}

char32_t CodePoint(std::string_view character)
{
    const auto byte = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(character[i])); };
    switch (character.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1f) << 6 | (byte(1) & 0x3f);
    case 3:
        return (byte(0) & 0x0f) << 12 | (byte(1) & 0x3f) << 6 | (byte(2) & 0x3f);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3f) << 12 | (byte(2) & 0x3f) << 6 | (byte(3) & 0x3f);
    }
}

// The scripts whose letters look alike: a name mixing them ("pаypal" with a Cyrillic "а") is a
// look-alike no registry takes.
enum class TScript
{
    Other,
    Latin,
    Greek,
    Cyrillic,
};

TScript ScriptOf(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xc0 && c <= 0x24f) || (c >= 0x1e00 && c <= 0x1eff))
        return TScript::Latin;
    if ((c >= 0x370 && c <= 0x3ff) || (c >= 0x1f00 && c <= 0x1fff))
        return TScript::Greek;
    if (c >= 0x400 && c <= 0x52f)
        return TScript::Cyrillic;
    return TScript::Other;
}

bool MixesLookAlikeScripts(std::string_view utf8)
{
    TScript seen = TScript::Other;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length =
            std::max<std::size_t>(SequenceLength(static_cast<unsigned char>(utf8[at])), 1);
        const TScript script = ScriptOf(CodePoint(utf8.substr(at, length)));
        at += length;
        if (script == TScript::Other)
            continue;
        if (seen != TScript::Other && script != seen)
            return true;
        seen = script;
    }
    return false;
}
} // namespace

bool IsUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
        if (length == 0 || at + length > text.size())
            return false;
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
                return false;
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const unsigned char next = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0;
        // Overlong three-byte forms, UTF-16 surrogates, and beyond U+10FFFF.
        if ((lead == 0xe0 && next < 0xa0) || (lead == 0xed && next >= 0xa0) ||
            (lead == 0xf0 && next < 0x90) || (lead == 0xf4 && next >= 0x90))
            return false;
        at += length;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text)
{
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += char(0xc0 | (byte >> 6));
            utf8 += char(0x80 | (byte & 0x3f));
        }
    }
    return utf8;
}

std::string AsUtf8(std::string_view text)
{
    return IsUtf8(text) ? std::string(text) : Latin1ToUtf8(text);
}

std::size_t CharacterCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return count;
}

std::optional<std::string> ToAscii(std::string_view utf8)
{
    char* ascii = nullptr;
    const int status = idn2_to_ascii_8z(std::string(utf8).c_str(), &ascii, IDN2_NONTRANSITIONAL);
    const TIdnText owned(ascii);
    if (status != IDN2_OK || !ascii)
        return std::nullopt;
    return std::string(ascii);
}

std::string ToUnicode(std::string_view ascii)
{
    if (ascii.find("xn--") == std::string_view::npos)
        return std::string(ascii);
    char* unicode = nullptr;
    const int status = idn2_to_unicode_8z8z(std::string(ascii).c_str(), &unicode, 0);
    const TIdnText owned(unicode);
    return status == IDN2_OK && unicode ? std::string(unicode) : std::string(ascii);
}

bool IsHostLabel(std::string_view label)
{
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (const char c : label)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    if (label.size() < 4 || label.substr(2, 2) != "--")
        return true;
    std::string lower(label);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (!lower.starts_with("xn--"))
        return false;
    char* unicode = nullptr;
    const int status = idn2_to_unicode_8z8z(lower.c_str(), &unicode, 0);
    const TIdnText owned(unicode);
    return status == IDN2_OK && unicode && ToAscii(unicode) == lower;
}

std::optional<TInternationalName> CleanInternational(std::string_view utf8Word, bool stripNumbers,
                                                     bool stripHashes)
{
    const std::size_t possessive = utf8Word.find("'s");
    std::string kept;
    for (std::size_t at = 0; at < utf8Word.size();) {
        if (at == possessive) {
            at += 2;
            continue;
        }
        const char c = utf8Word[at];
        const std::size_t length = std::max<std::size_t>(SequenceLength(static_cast<unsigned char>(c)), 1);
        const std::string_view character = utf8Word.substr(at, length);
        at += length;
        if (length == 1) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (letter || (!stripNumbers && c >= '0' && c <= '9') || (!stripHashes && c == '-'))
                kept += c;
        } else if (MayStandInName(character) ||
                   (!kept.empty() && (IsJoiner(character) || IsCombiningMark(character)))) {
            kept += character;
        }
    }
    // A joiner where the context rules do not allow it goes, as every other character IDNA refuses.
    std::optional<std::string> ascii = ToAscii(kept);
    if (!ascii && (kept.find("\u200c") != std::string::npos || kept.find("\u200d") != std::string::npos))
        ascii = ToAscii(kept = WithoutJoiners(std::move(kept)));
    if (kept.empty() || !ascii)
        return std::nullopt;
    std::string shown = ToUnicode(*ascii);
    const auto stripped = [&](char c) {
        return (stripNumbers && c >= '0' && c <= '9') || (stripHashes && c == '-');
    };
    if (std::any_of(shown.begin(), shown.end(), stripped)) {
        shown.erase(std::remove_if(shown.begin(), shown.end(), stripped), shown.end());
        if (shown.empty() || !(ascii = ToAscii(shown)))
            return std::nullopt;
        shown = ToUnicode(*ascii);
    }
    if (MixesLookAlikeScripts(shown))
        return std::nullopt;
    return TInternationalName{std::move(shown), *ascii};
}
