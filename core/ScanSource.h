// Where a run's words come from, as the request names them, and the one reader that turns every
// kind of source into lines: a file, standard input, a web page's text, or text given whole (the
// clipboard's, a typed name). The front ends name their sources; none reads them itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScanFileReader.h"

class TStopSignal;

enum class TSourceKind
{
    File,          // Value: the path
    StandardInput, // Value: unused
    WebPage,       // Value: the address; its text is read
    Text,          // Value: the text itself
};

struct TScanSource
{
    TSourceKind Kind = TSourceKind::File;
    std::string Value;
};

// The words of the page at an address, as text; throws std::runtime_error saying why it could not
// be had. Returns early, with what it has, once stop is raised.
using TPageFetcher = std::function<std::string(const std::string& address, const TStopSignal& stop)>;

class TSourceReader
{
  public:
    // fetch: how a web page is had; none refuses every web page.
    TSourceReader(std::vector<TScanSource> sources, TPageFetcher fetch, const TStopSignal& stop);
    ~TSourceReader();

    // The next line of the sources, in their order, without its line end; false after the last.
    // Throws as TScanFileReader::ReadLine does, and std::runtime_error for a page that cannot be had.
    bool ReadLine(std::string& line);
    // The bytes the lines given so far took, across the sources.
    std::uint64_t Consumed() const;

    // The bytes all sources hold, when every one is known before it is read (a regular file or a
    // text); none otherwise.
    static std::optional<std::uint64_t> KnownSize(const std::vector<TScanSource>& sources);

  private:
    std::unique_ptr<TScanFileReader> Open(const TScanSource& source) const;

    std::vector<TScanSource> FSources;
    TPageFetcher FFetch;
    const TStopSignal& FStop;
    std::size_t FNext = 0;
    std::unique_ptr<TScanFileReader> FReader;
    std::uint64_t FBefore = 0; // the bytes of the sources read whole
};
