// The three result lists as the window left them at its close, kept in the data folder for its
// next start: one JSON object a line, each entry with the fields of the export and its note, in
// list order; the first line says whether the Available list held names not yet saved. A line
// that cannot be read costs only itself.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "ResultList.h"

// The lists by TListKind: Registered, Available, Not answered.
using TListSet = std::array<TResultList*, 3>;

// Replaces fileName with the entries of lists; throws std::runtime_error naming the file, leaving
// the old one whole.
void KeepLists(const std::string& fileName, const TListSet& lists, bool unsaved);

struct TRestoredLists
{
    bool Unsaved = false;       // the Available list held names not yet saved
    std::size_t Unreadable = 0; // lines that were no entry
};

// Adds the entries kept in fileName to lists, each to the list its verdict files it in; nothing for
// a missing file. Throws std::runtime_error naming the file when it cannot be read.
TRestoredLists RestoreLists(const std::string& fileName, const TListSet& lists);
