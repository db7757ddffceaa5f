/*
 * Imports a zone file into the zone index through two threads that share a lock, a condition
 * variable, a queue of at most four inflated blocks and the flags inflated and stopped. The
 * inflater thread gzreads 1 MiB blocks into the queue. The calling thread takes each block in
 * order, checks the stop signal and feeds the block to TZoneReader, whose callback adds each
 * delegated label to both the builder and the names writer. Only once every block is fed are the
 * inflater's error, Finish and the SOA owner checked, and only then does KeepZoneImport receive
 * the builder and names.
 */
#include "ZoneImport.h"

#include <zlib.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SafeFile.h"
#include "ZoneFile.h"

namespace {
// Deleter for the unique_ptr, so gzclose runs on every way out of ImportZoneFile.
struct TGzClose
{
    void operator()(gzFile file) const { gzclose(file); }
};
} // namespace

TZoneImported ImportZoneFile(const std::string& zoneFile, const std::string& suffix,
                             const std::string& indexFile, const std::function<void(std::uint64_t)>& progress,
                             const TStopSignal* stop, const std::string& source, bool mayShrink)
{
    // gzread reads a plain file as it is.
    const std::unique_ptr<gzFile_s, TGzClose> file(gzopen(zoneFile.c_str(), "rb"));
    // zlib may fail for want of memory without setting errno, so an errno of zero is reported as
    // ENOMEM.
    if (!file)
        ThrowFileError("Cannot read the zone file", zoneFile, errno ? errno : ENOMEM);
    // Sets zlib's own 1 MiB buffer; zlib takes this only before the first read.
    gzbuffer(file.get(), 1 << 20);
    TZoneIndexBuilder builder;
    TZoneNamesWriter names(indexFile);
    // substr(1) drops the suffix's leading dot: ".com" gives the apex "com". The callback runs on
    // this thread, inside Feed.
    TZoneReader reader(suffix.substr(1), [&](std::string_view label) {
        builder.Add(label);
        names.Add(label);
    });
    // A thread of its own inflates the next blocks while this one reads them: two cores, one file.
    struct TBlock
    {
        std::vector<char> Bytes;
        // gzoffset counts compressed bytes, so progress can be measured against the file's size on
        // disk.
        std::uint64_t Offset = 0; // of the compressed file, after the block
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<TBlock> ready;
    bool inflated = false, stopped = false;
    std::string failure;
    // Joined however the reading ends, before the file closes.
    std::jthread inflater([&] {
        for (;;) {
            TBlock block{std::vector<char>(1 << 20)};
            const int got = gzread(file.get(), block.Bytes.data(), unsigned(block.Bytes.size()));
            std::unique_lock held(lock);
            if (got <= 0) {
                // A gzip file cut short reads as an end (its stream and trailer unfinished): only
                // its error tells.
                int error = 0;
                const char* why = gzerror(file.get(), &error);
                // got 0 with Z_OK is a clean end; any other outcome leaves a message in failure.
                if (got < 0 || error != Z_OK)
                    failure = "Cannot read the zone file " + zoneFile + ": " +
                              (error == Z_ERRNO ? std::string(std::strerror(errno))
                               : error == Z_BUF_ERROR
                                   ? std::string("it is cut short (its compressed data ends early)")
                                   : std::string(why));
                inflated = true;
                changed.notify_all();
                return;
            }
            block.Bytes.resize(std::size_t(got));
            block.Offset = std::uint64_t(gzoffset(file.get()));
            // Holds at most four blocks ahead of the reader. stopped also ends the wait, so the
            // jthread's join never blocks on a reader that has given up.
            changed.wait(held, [&] { return ready.size() < 4 || stopped; });
            if (stopped)
                return;
            ready.push_back(std::move(block));
            changed.notify_all();
        }
    });
    // Used only when reading throws; on a normal end the inflater has already returned.
    const auto endInflating = [&] {
        const std::lock_guard held(lock);
        stopped = true;
        changed.notify_all();
    };
    try {
        for (;;) {
            TBlock block;
            {
                std::unique_lock held(lock);
                changed.wait(held, [&] { return !ready.empty() || inflated; });
                // ready is empty only after inflated is set, so blocks queued before an inflate
                // error are still fed.
                if (ready.empty())
                    break;
                block = std::move(ready.front());
                ready.pop_front();
                // Wakes the inflater if it is waiting for room in the queue.
                changed.notify_all();
            }
            if (stop && stop->Raised())
                throw TZoneStopped();
            reader.Feed(std::string_view(block.Bytes.data(), block.Bytes.size()));
            if (progress)
                progress(block.Offset);
        }
    } catch (...) {
        endInflating();
        throw;
    }
    // An inflate error is raised only after the blocks before it are fed; a reader fault in them
    // is thrown first.
    if (!failure.empty())
        throw TZoneError(failure);
    reader.Finish();
    // A file without an SOA passes; one whose SOA owner differs from the apex is refused.
    if (!reader.SoaOwner().empty() && reader.SoaOwner() != reader.Apex())
        throw TZoneError("The zone file is the zone of " + reader.SoaOwner() + ", not of " + suffix);
    TZoneImported imported{{suffix, source.empty() ? zoneFile : source, std::time(nullptr), 0}, {}};
    // Names is taken from the builder after KeepZoneImport runs.
    imported.Changes = KeepZoneImport(builder, names, indexFile, imported.Info, mayShrink);
    imported.Info.Names = builder.Size();
    return imported;
}
