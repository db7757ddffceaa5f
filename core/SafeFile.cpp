/*
 * Replaces a kept file whole: it writes a temporary file beside the target, flushes and syncs it,
 * then renames it over the target. Processes that save the same file take turns through an
 * exclusive flock on a companion .lock file. TTemporaryFile deletes the temporary on every exit
 * before the rename succeeds, and TSaveLock holds its lock until its descriptor is closed.
 */
#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Removes the temporary file, once created, unless the save got as far as renaming it.
class TTemporaryFile
{
  public:
    explicit TTemporaryFile(std::string name) : FName(std::move(name)) {}
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile()
    {
        if (!FRenamed)
            std::remove(FName.c_str());
    }
    const std::string& Name() const { return FName; }
    void Renamed() { FRenamed = true; }

  private:
    std::string FName;
    bool FRenamed = false;
};
} // namespace

void ThrowFileError(const char* what, const std::string& fileName, int error)
{
    throw std::runtime_error(std::string(what) + " \"" + fileName + "\": " + std::strerror(error));
}

TSaveLock::TSaveLock(const std::string& fileName, const char* what)
    : FFile(::open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
{
    if (FFile < 0)
        ThrowFileError(what, fileName, errno);
    // flock blocks until other holders let go; a signal that interrupts the wait gives EINTR, and
    // the wait is simply taken again.
    while (::flock(FFile, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(FFile);
            ThrowFileError(what, fileName, error);
        }
    }
}

TSaveLock::~TSaveLock()
{
    ::close(FFile);
}

void ReplaceFile(const std::string& fileName, const std::function<bool(std::FILE*)>& write, const char* what)
{
    std::string temporaryName = fileName + ".XXXXXX";
    // mkostemp swaps the six X's for unique characters and creates the file exclusively, so two
    // savers never share a temporary.
    const int descriptor = ::mkostemp(temporaryName.data(), O_CLOEXEC);
    if (descriptor < 0)
        ThrowFileError(what, fileName, errno);
    TTemporaryFile temporary(temporaryName);
    ::fchmod(descriptor, 0644);
    TFileHandle file(::fdopen(descriptor, "wb"));
    if (!file) {
        const int error = errno;
        ::close(descriptor);
        ThrowFileError(what, fileName, error);
    }
    bool written = write(file.get());
    // The data must be on disk before the rename, or a crash could leave an empty file in its place.
    written = written && std::fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
    const int writeError = errno;
    // release hands the stream to fclose, so TFileHandle does not close it a second time. A
    // failing close counts as a failed save, and its own errno is reported only when the writing
    // itself succeeded.
    if (std::fclose(file.release()) != 0 || !written)
        ThrowFileError(what, fileName, written ? errno : writeError);
    if (std::rename(temporary.Name().c_str(), fileName.c_str()) != 0)
        ThrowFileError(what, fileName, errno);
    temporary.Renamed();
}
