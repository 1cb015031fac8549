// Preloaded into kivo-cli by the tests (LD_PRELOAD) to make syncing fail as a failing disk
// does: fsync and fdatasync return EIO for the descriptors that KIVO_SYNC_FAULT names,
// "file" (regular files) or "folder" (directories), and only below the path in
// KIVO_SYNC_FAULT_UNDER, so that the stores elsewhere sync as usual.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool injected(int fd)
{
    const char* what = std::getenv("KIVO_SYNC_FAULT");
    struct stat st = {};
    if (!what || ::fstat(fd, &st) != 0)
        return false;
    if (std::strcmp(what, S_ISDIR(st.st_mode) ? "folder" : "file") != 0)
        return false;
    const char* under = std::getenv("KIVO_SYNC_FAULT_UNDER");
    if (!under)
        return true;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n < 0)
        return false;
    path[n] = '\0';
    return std::strncmp(path, under, std::strlen(under)) == 0;
}

using SyncCall = int (*)(int);

int call(const char* name, int fd)
{
    if (injected(fd)) {
        errno = EIO;
        return -1;
    }
    const auto real = reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name));
    return real ? real(fd) : 0;
}

} // namespace

extern "C" int fsync(int fd)
{
    return call("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return call("fdatasync", fd);
}
