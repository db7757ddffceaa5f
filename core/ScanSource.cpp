/*
 * Reads the lines of several sources one after another, as if they were one text. Open turns a
 * source of any kind into a TScanFileReader; a web page is fetched whole through FFetch and then
 * read as text. ReadLine keeps at most one reader open, made when needed, and when a reader runs
 * dry adds its bytes to FBefore before moving on. KnownSize gives a total only when every source
 * is a text or a regular file.
 */
#include "ScanSource.h"

#include <sys/stat.h>

#include <stdexcept>

TSourceReader::TSourceReader(std::vector<TScanSource> sources, TPageFetcher fetch, const TStopSignal& stop)
    : FSources(std::move(sources)), FFetch(std::move(fetch)), FStop(stop)
{
}

TSourceReader::~TSourceReader() = default;

std::unique_ptr<TScanFileReader> TSourceReader::Open(const TScanSource& source) const
{
    switch (source.Kind) {
    case TSourceKind::File:
        // Files and standard input take the stop by address, so the TStopSignal must outlive this
        // reader.
        return std::make_unique<TScanFileReader>(source.Value, TScanFileReader::TEnd::AtCtrlZ, &FStop);
    case TSourceKind::StandardInput:
        return std::make_unique<TScanFileReader>("/dev/stdin", TScanFileReader::TEnd::AtCtrlZ, &FStop);
    case TSourceKind::WebPage:
        if (!FFetch)
            throw std::runtime_error("The web page " + source.Value + " cannot be read here.");
        return TScanFileReader::FromText(FFetch(source.Value, FStop));
    case TSourceKind::Text:
        return TScanFileReader::FromText(source.Value);
    }
    throw std::logic_error("unknown kind of source");
}

bool TSourceReader::ReadLine(std::string& line)
{
    // A source that yields no line, such as an empty text, is opened, found empty and passed over
    // in the same call.
    for (;;) {
        if (!FReader) {
            if (FNext == FSources.size())
                return false;
            FReader = Open(FSources[FNext++]);
        }
        if (FReader->ReadLine(line))
            return true;
        // Its bytes are added before the reader is dropped, so Consumed never goes back between
        // sources.
        FBefore += FReader->Consumed();
        FReader.reset();
    }
}

std::uint64_t TSourceReader::Consumed() const
{
    // With a first source of 100 bytes read whole and 10 bytes of the second read so far, this
    // gives 110.
    return FBefore + (FReader ? FReader->Consumed() : 0);
}

std::optional<std::uint64_t> TSourceReader::KnownSize(const std::vector<TScanSource>& sources)
{
    std::uint64_t bytes = 0;
    for (const TScanSource& source : sources) {
        struct stat file
        {
        };
        // Standard input and web pages always give none, as do files that cannot be examined or
        // are not regular, such as a pipe.
        if (source.Kind == TSourceKind::Text)
            bytes += source.Value.size();
        else if (source.Kind == TSourceKind::File && ::stat(source.Value.c_str(), &file) == 0 &&
                 S_ISREG(file.st_mode))
            bytes += std::uint64_t(file.st_size);
        else
            return std::nullopt;
    }
    return bytes;
}
