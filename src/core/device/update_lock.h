#pragma once

// Two updaters writing into one converter at the same time would interleave their blocks and
// could both report success. Each updater therefore holds an advisory lock (flock) on a lock
// file named after every device address it updates, in one folder shared by the whole
// machine. The kernel drops the lock when the process ends, however it ends, so a killed
// updater never leaves a device locked.

#include <filesystem>
#include <string>
#include <vector>

#include "device/update_job.h"

namespace core::device {

class Device_Locks {
public:
    // Locks every address of `devices` in `folder`, without waiting. When another process
    // holds one of them, or a lock file cannot be used, Failure() says so and none is held.
    Device_Locks(const std::filesystem::path& folder, std::vector<Ipv4> devices);
    ~Device_Locks();
    Device_Locks(const Device_Locks&) = delete;
    Device_Locks& operator=(const Device_Locks&) = delete;

    const std::string& Failure() const { return failure_; }

private:
    std::vector<int> fds_;
    std::string failure_;
};

// The lock file of a device address in `folder`.
std::filesystem::path Device_Lock_File(const std::filesystem::path& folder, const Ipv4& device);

// The machine's folder for lock files (/run/lock) when this user may create files there,
// otherwise the system's temporary folder.
std::filesystem::path Machine_Lock_Folder();

// The folder every update of this computer locks its devices in: the one named by
// ETHERNET_UPDATE_LOCK_DIR when that is set (tests keep their locks to themselves), otherwise
// Machine_Lock_Folder(). The updater and the headless front end must agree on it.
std::filesystem::path Update_Lock_Folder();

}  // namespace core::device
