// Files the program keeps (the caches, the registries' budgets) are replaced whole: written to a
// temporary file beside the old one, put on disk, then renamed over it, so that a failed or cut
// short save leaves the old file as it was. Copies of the program that save the same file take
// turns through an advisory lock beside it.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

struct TFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// Throws std::runtime_error: what, the file name in quotes, and the system's text for error.
[[noreturn]] void ThrowFileError(const char* what, const std::string& fileName, int error);

// Holds the lock on fileName + ".lock" while it lives; a failure throws, told as what.
class TSaveLock
{
  public:
    TSaveLock(const std::string& fileName, const char* what);
    TSaveLock(const TSaveLock&) = delete;
    TSaveLock& operator=(const TSaveLock&) = delete;
    ~TSaveLock(); // closing releases the lock

  private:
    int FFile;
};

// Replaces fileName with what write puts into the file it is handed (false for a failed write);
// the temporary file is fileName + "." and six characters until it is renamed. A failure throws,
// told as what, and leaves fileName as it was.
void ReplaceFile(const std::string& fileName, const std::function<bool(std::FILE*)>& write, const char* what);
