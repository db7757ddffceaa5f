// sollentra-cli's name ideas: the options that ask for them, making them over the user's cache, and
// the ideas command that writes them, best first.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "AppCore.h"
#include "Ideas.h"

// How many of a name's best ideas search --suggest shows below it, as the window's grid does.
inline constexpr std::size_t SearchVariants = 24;

// The ideas asked for: the generators named, how many, the seed, a second list for combine.
struct TCliIdeas
{
    TIdeaRequest Request;
    std::size_t Count = 50;
};

// Reads --generator, --count, --seed, --with and --yes over words; nullopt with why for a bad one.
// Says on standard error how many names each pattern makes.
std::optional<TCliIdeas> ReadIdeas(const QCommandLineParser& parser, const QStringList& words,
                                   const TScanOptions& options, std::string& why);
// The ideas made, each dropped that the cache holds as taken under every suffix it would be asked
// under; the notes and counts said on standard error. None when the program's files cannot be read.
std::optional<TIdeaList> MakeCliIdeas(TAppCore& core, const TCliIdeas& ideas, const TScanOptions& options,
                                      const std::vector<std::string>& suffixes);
// The ideas command; the status to exit with.
int Ideas(const QCommandLineParser& parser, const QStringList& words);
