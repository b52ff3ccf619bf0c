/*
 * Takes non-blocking exclusive flock locks on one lock file per device address, holding all of
 * them or none. The descriptors stay open until the Device_Locks object is destroyed, and closing
 * them releases the locks. Update_Lock_Folder picks the shared folder, either from an environment
 * override or through Machine_Lock_Folder, and Device_Lock_File names each file in it.
 */
#include "device/update_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace core::device {

namespace {

int open_lock_file(const std::filesystem::path& file) {
    // O_NOFOLLOW refuses a symbolic link at the lock path, and O_CLOEXEC keeps the lock's
    // descriptor out of programs this process starts.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // Open to every user despite the umask: an updater of another user must be able to
        // take the same lock.
        ::fchmod(fd, 0666);
        return fd;
    }
    // A lock file another user made without write permission still takes a lock.
    return errno == EACCES ? ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : fd;
}

}  // namespace

std::filesystem::path Device_Lock_File(const std::filesystem::path& folder, const Ipv4& device) {
    return folder / ("Ethernet_Update-" + Ipv4_Text(device) + ".lock");
}

std::filesystem::path Machine_Lock_Folder() {
    const std::filesystem::path run_lock = "/run/lock";
    // access checks with the real user id, and both write and search permission are needed to
    // create a file in the folder.
    if (::access(run_lock.c_str(), W_OK | X_OK) == 0) {
        return run_lock;
    }
    std::error_code ec;
    auto temp = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : temp;
}

std::filesystem::path Update_Lock_Folder() {
    // An empty variable counts as unset.
    const char* folder = std::getenv("ETHERNET_UPDATE_LOCK_DIR");
    return folder != nullptr && *folder != '\0' ? std::filesystem::path(folder)
                                                : Machine_Lock_Folder();
}

Device_Locks::Device_Locks(const std::filesystem::path& folder, std::vector<Ipv4> devices) {
    // Duplicates are removed because flock treats each open of a file separately: a second lock by
    // this process on the same address would fail with EWOULDBLOCK and be reported as another
    // update.
    std::sort(devices.begin(), devices.end());
    devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
    for (const auto& device : devices) {
        const auto file = Device_Lock_File(folder, device);
        const int fd = open_lock_file(file);
        // errno is saved at once, before flock or close can change it.
        const int open_error = errno;
        if (fd < 0) {
            failure_ =
                "cannot use the lock file " + file.string() + ": " + std::strerror(open_error);
        } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int lock_error = errno;
            failure_ = lock_error == EWOULDBLOCK
                           ? "another update of the device " + Ipv4_Text(device) +
                                 " is running on this computer (lock file " + file.string() +
                                 "); wait for it to end"
                           : "cannot lock " + file.string() + ": " + std::strerror(lock_error);
            ::close(fd);
        } else {
            fds_.push_back(fd);
            continue;
        }
        // After the first failure, every lock already taken is released and fds_ is cleared, so
        // the destructor does not close those descriptors a second time.
        for (const int held : fds_) {
            ::close(held);
        }
        fds_.clear();
        return;
    }
}

Device_Locks::~Device_Locks() {
    for (const int fd : fds_) {
        ::close(fd);
    }
}

}  // namespace core::device
