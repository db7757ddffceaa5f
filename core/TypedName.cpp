/*
 * Checks a name the user typed and either gives it back unchanged, trimmed only, or refuses it
 * with one message. It refuses a blank, anything holding a dot, and any character other than a
 * letter, digit, hyphen or, with patterns on, a star. Non-ASCII text is refused unless
 * international names are on. Last, the name with its stars filled in must still pass CleanWord.
 */
#include "TypedName.h"

#include <algorithm>
#include <cctype>

#include "Candidates.h"
#include "myutils.h"

TTypedName ParseTypedName(std::string_view typed, bool international, bool patterns)
{
    const std::string text(TrimBlanks(typed));
    const auto refused = [](std::string why) { return TTypedName{{}, std::move(why)}; };
    if (text.empty())
        return refused("Domain name cannot be blank.");
    if (text.find('.') != std::string::npos)
        return refused(text +
                       " is a domain: type the name without its suffix, and choose the suffixes apart.");
    const bool plain = std::all_of(text.begin(), text.end(), [patterns](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass here as parts of UTF-8 letters; the ascii test below still
        // refuses them when international names are off.
        return byte >= 0x80 || std::isalnum(byte) || c == '-' || (patterns && c == '*');
    });
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!plain || (!ascii && !international))
        return refused(
            text + " cannot be asked as typed: a name holds " +
            (international ? "letters, digits and hyphens" : "the letters a to z, digits and hyphens") +
            " only.");
    // Each star stands for a letter: the name is valid when it is with one there.
    std::string asked = text;
    std::replace(asked.begin(), asked.end(), '*', 'a');
    // An empty Name from CleanWord is the only sign of refusal taken here; the name returned keeps
    // its stars and its letter case.
    if (CleanWord(asked, AllowedChars(false, false), international).Name.empty())
        return refused(text +
                       " is no valid name: a hyphen first or last, two in the third and fourth places, "
                       "over 63 characters, or letters a registry cannot take.");
    return {text, {}};
}
