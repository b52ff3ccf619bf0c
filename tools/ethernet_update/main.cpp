// Ethernet_Update: writes the files named in Ethernet_Update.xml into a converter through its
// boot loader (UDP block protocol) and reports progress and the result on its terminal, or in
// a small window when started without a terminal (as the configurator starts it).
//
//   Ethernet_Update                 reads Ethernet_Update.xml beside the executable
//   Ethernet_Update --file PATH     reads PATH instead
//
// One update at a time per device address on this computer: a second updater aimed at an
// address that one already updates is refused (lock files in /run/lock, or in the folder named
// by ETHERNET_UPDATE_LOCK_DIR).
//
// Exit status: 0 done, 1 transfer failed or the device is busy with another update, 2 the
// operations file or a file it names is unusable.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "device/udp_transport.h"
#include "device/update_client.h"
#include "device/update_job.h"
#include "device/update_lock.h"
#include "progress_window.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUnusable = 2;

int Usage() {
    std::cerr << "usage: Ethernet_Update [--file PATH]\n";
    return kExitUnusable;
}

int Fail(int status, const std::string& why) {
    std::cerr << "Ethernet_Update: " << why << std::endl;
    return status;
}

int Run(const std::filesystem::path& file, const std::function<void(const std::string&)>& say) {
    say("Ethernet_Update: " + file.string());
    const auto loaded = core::device::Load_Update_Job(file);
    if (!loaded.job) {
        say("Update FAILED: " + file.string() + ": " + loaded.error);
        return Fail(kExitUnusable, file.string() + ": " + loaded.error);
    }
    if (!loaded.job->title.empty()) {
        say(loaded.job->title);
    }
    std::vector<core::device::Ipv4> devices;
    for (const auto& op : loaded.job->operations) {
        devices.push_back(op.ip);
    }
    const core::device::Device_Locks locks(core::device::Update_Lock_Folder(), devices);
    if (!locks.Failure().empty()) {
        say("Update FAILED: " + locks.Failure());
        return Fail(kExitFailed, locks.Failure());
    }
    try {
        core::device::Udp_Transport transport;
        const auto result = core::device::Run_Update(
            *loaded.job, transport, [&](std::string_view line) { say(std::string(line)); });
        if (!result.ok) {
            say("Update FAILED: " + result.message);
            return Fail(result.transfer_started ? kExitFailed : kExitUnusable, result.message);
        }
        say("Update OK: " + result.message);
        return 0;
    } catch (const std::exception& e) {
        say(std::string("Update FAILED: network error: ") + e.what());
        return Fail(kExitFailed, std::string("network error: ") + e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path file = core::app::Executable_Dir() / "Ethernet_Update.xml";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--file" && i + 1 < argc) {
            file = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            return Usage();
        }
    }
    const bool started_by_configurator = argc == 1;
    if (started_by_configurator && Window_Wanted()) {
        return Run_With_Window("Ethernet_Update", [&](const auto& say) { return Run(file, say); });
    }
    return Run(file, [](const std::string& line) { std::cout << line << std::endl; });
}
