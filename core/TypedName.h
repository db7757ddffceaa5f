// A name the user typed (the instant field, Quick Search, the command line's search and --name, the
// agent server's search_name) is read one way everywhere: asked as typed, or refused with one
// message. The cleaning and the strip switches are for the words of files and pages, never for it:
// "garden24" is not "garden", and "alpha.com" is no name.
#pragma once

#include <string>
#include <string_view>

struct TTypedName
{
    std::string Name;  // the text as typed, without its outer blanks; empty when refused
    std::string Error; // why it cannot be asked as typed; empty when it can
};

// Reads typed: letters (of any script with international names on), digits and hyphens, and with
// patterns the star that stands for each letter a to z.
TTypedName ParseTypedName(std::string_view typed, bool international, bool patterns = false);
