// International domain names (IDNA 2008 with the UTS #46 mapping, through libidn2): the ASCII form a
// registry is asked ("xn--zrich-kva"), the Unicode form users read ("zürich"), and the text
// handling around them. Words reach here as UTF-8; a line of 8-bit text that is not UTF-8 is read
// as Latin-1, as files and pages of 2001 were written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

bool IsUtf8(std::string_view text);
// Each byte as the Latin-1 character it stands for, in UTF-8.
std::string Latin1ToUtf8(std::string_view text);
// text as UTF-8: itself when it is, else read as Latin-1.
std::string AsUtf8(std::string_view text);
// The characters of UTF-8 text (its code points).
std::size_t CharacterCount(std::string_view utf8);

// The ASCII form of a name or suffix (dots kept), mapped as UTS #46 prescribes; none when IDNA
// refuses it (a character not allowed, a label over 63 octets).
std::optional<std::string> ToAscii(std::string_view utf8);
// The Unicode form of an ASCII name or suffix; the text itself when it has no valid "xn--" label.
std::string ToUnicode(std::string_view ascii);

// Whether an ASCII label is one a registry can hold: 1 to 63 letters, digits and hyphens, no hyphen
// first or last, and "--" in the third and fourth places only in an A-label that decodes to a valid
// name and encodes back to itself ("xn--zrich-kva", not "ab--cd" or "xn--abcd").
bool IsHostLabel(std::string_view label);

// A word made an international candidate name: "'s" dropped, every character that may stand in a
// domain name kept (letters and digits of every script, the joiners where IDNA's context rules take
// them; ASCII digits unless stripNumbers, the hyphen unless stripHashes), and the result mapped as
// UTS #46 prescribes (lower case, composed). The two switches hold for the mapped name too: "x²" maps
// to "x2", whose digit stripNumbers takes out.
struct TInternationalName
{
    std::string Shown; // the Unicode form
    std::string Asked; // the ASCII form
};
// None when nothing is left, or IDNA refuses what is, or it mixes the look-alike scripts (Latin,
// Greek, Cyrillic) as no registry allows.
std::optional<TInternationalName> CleanInternational(std::string_view utf8Word, bool stripNumbers,
                                                     bool stripHashes);
