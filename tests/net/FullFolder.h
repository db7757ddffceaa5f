// A folder on a filesystem of its own that is full: a tmpfs of a few pages, mounted for the test and
// filled up, where every writer must fail without harm. Mounting needs root, which CI is; elsewhere
// the folder is not Mounted() and a test skips.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

class TFullFolder
{
  public:
    TFullFolder()
    {
        std::string path = "/tmp/sollentra-full-XXXXXX";
        if (!::mkdtemp(path.data()))
            return;
        if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
            ::rmdir(path.c_str());
            return;
        }
        FPath = path;
    }
    TFullFolder(const TFullFolder&) = delete;
    TFullFolder& operator=(const TFullFolder&) = delete;
    ~TFullFolder()
    {
        if (FPath.empty())
            return;
        ::umount2(FPath.c_str(), MNT_DETACH);
        ::rmdir(FPath.c_str());
    }

    bool Mounted() const { return !FPath.empty(); }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

    // Takes every block that is left.
    void Fill() const
    {
        const int file = ::open(File("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::vector<char> block(4096, 'x');
        while (file >= 0 && ::write(file, block.data(), block.size()) > 0) {
        }
        // The last partial block too.
        while (file >= 0 && ::write(file, block.data(), 1) > 0) {
        }
        if (file >= 0)
            ::close(file);
    }

  private:
    std::string FPath;
};
