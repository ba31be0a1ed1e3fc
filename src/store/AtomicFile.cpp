// Writing a file through a temporary file and a rename (POSIX).
#include "store/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace mv {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, const unsigned char* p, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates a new, empty temporary file next to `target`; returns its
// descriptor (or -1) and its path.
int CreateTemporary(const fs::path& target, fs::path& tmp)
{
    static std::atomic<unsigned> counter{0};
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const std::string base = "." + target.filename().string() + ".~" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = dir / (base + std::to_string(counter++));
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void SyncDirectory(const fs::path& file)
{
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);  // best effort: the rename itself has succeeded
    ::close(fd);
}

// Writes data to a fresh temporary file beside target and syncs it; returns
// false (and removes it) on failure.
bool WriteTemporary(const fs::path& target, const void* data, std::size_t size, const struct stat* like, fs::path& tmp)
{
    const int fd = CreateTemporary(target, tmp);
    if (fd < 0) return false;
    bool ok = true;
    if (like != nullptr) {
        ok = ::fchmod(fd, like->st_mode & 07777) == 0;
        if (ok && ::geteuid() == 0 && ::fchown(fd, like->st_uid, like->st_gid) != 0) {
            // A foreign owner that cannot be kept is not worth losing the save.
        }
    }
    ok = ok && WriteAll(fd, static_cast<const unsigned char*>(data), size);
    ok = ok && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

bool ReplaceFileContents(const fs::path& fileName, const void* data, std::size_t size)
{
    std::error_code ec;
    fs::path target = fileName;
    if (fs::is_symlink(fileName, ec)) {
        target = fs::weakly_canonical(fileName, ec);
        if (ec) return false;
    }
    struct stat st {};
    const bool existed = ::stat(target.c_str(), &st) == 0;
    if (existed && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) return false;

    fs::path tmp;
    if (!WriteTemporary(target, data, size, existed ? &st : nullptr, tmp)) return false;
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncDirectory(target);
    return true;
}

bool CopyFileIfAbsent(const fs::path& source, const fs::path& target, bool& failed)
{
    failed = false;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) return false;

    std::vector<unsigned char> bytes;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        failed = true;
        return false;
    }
    unsigned char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(in);
            failed = true;
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(in);

    fs::path tmp;
    if (!WriteTemporary(target, bytes.data(), bytes.size(), nullptr, tmp)) {
        failed = true;
        return false;
    }
    // link() fails when the target has appeared meanwhile: never replace it.
    const int linked = ::link(tmp.c_str(), target.c_str());
    const int err = errno;
    if (linked == 0) {
        ::unlink(tmp.c_str());
    } else if ((err == EPERM || err == EOPNOTSUPP || err == ENOSYS) && !fs::exists(fs::symlink_status(target, ec))) {
        // A file system without hard links: a rename, after one more look.
        if (::rename(tmp.c_str(), target.c_str()) != 0) {
            ::unlink(tmp.c_str());
            failed = true;
            return false;
        }
    } else {
        const bool appeared = err == EEXIST;
        ::unlink(tmp.c_str());
        failed = !appeared;
        return false;
    }
    SyncDirectory(target);
    return true;
}

}  // namespace mv
