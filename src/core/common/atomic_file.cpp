#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace core {

namespace {

// mkstemp replaces these six characters with letters and digits.
constexpr std::string_view kTempSuffix = "XXXXXX";

std::string errno_text(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

std::string temp_prefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

bool is_temp_name(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + kTempSuffix.size() && name.starts_with(prefix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

int lock(int fd, int how) {
    int rc = 0;
    while ((rc = ::flock(fd, how)) != 0 && errno == EINTR) {
    }
    return rc;
}

}  // namespace

int Remove_Stale_Temporaries(const std::filesystem::path& target) {
    const std::string prefix = temp_prefix(target);
    std::vector<std::filesystem::path> candidates;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_of(target), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (is_temp_name(it->path().filename().string(), prefix)) {
            candidates.push_back(it->path());
        }
    }
    int removed = 0;
    for (const auto& path : candidates) {
        // Non-blocking and without following links: only a regular file can be a leftover.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat held {};
        struct stat named {};
        // A live writer holds its temporary locked; a killed one's lock went with it.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && lock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino && ::unlink(path.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

Staged_File::Staged_File(const std::filesystem::path& target, std::string_view bytes)
    : target_(target) {
    Remove_Stale_Temporaries(target);
    const std::string pattern =
        (folder_of(target) / (temp_prefix(target) + std::string(kTempSuffix))).string();
    // A cleaner may take a temporary for a leftover between its creation and its lock; the
    // name is then gone (no link left) and another one is made.
    for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            failure_ = errno_text("cannot create a temporary file");
            return;
        }
        struct stat st {};
        if (lock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
            failure_ = errno_text("cannot lock the temporary file");
            ::unlink(name.data());
            ::close(fd);
            return;
        }
        if (st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        temp_ = name.data();
    }
    if (fd_ < 0) {
        failure_ = "cannot create a temporary file";
        return;
    }

    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure_ = errno_text("cannot write");
            Discard();
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkstemp creates 0600: keep the mode of the file being replaced, else an ordinary 0644.
    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd_, mode) != 0) {
        failure_ = errno_text("cannot set permissions");
        Discard();
        return;
    }
    if (::fsync(fd_) != 0) {
        failure_ = errno_text("cannot flush");
        Discard();
    }
}

Staged_File::~Staged_File() {
    Discard();
}

void Staged_File::Discard() {
    if (fd_ >= 0) {
        // Removed while still locked, so no cleaner can meet it half gone.
        ::unlink(temp_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
}

std::string Staged_File::Commit() {
    if (!failure_.empty()) {
        return failure_;
    }
    if (fd_ < 0) {
        return "nothing staged";
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        std::string reason = errno_text("cannot replace the file");
        Discard();
        return reason;
    }
    // The bytes were flushed before the rename; the lock ends with the descriptor.
    ::close(fd_);
    fd_ = -1;
    return {};
}

std::string Write_File_Atomic(const std::filesystem::path& target, std::string_view bytes) {
    Staged_File staged(target, bytes);
    return staged.Commit();
}

}  // namespace core
