// Ethernet_Update: writes the files named in Ethernet_Update.xml into a converter through its
// boot loader (UDP block protocol) and reports progress and the result on its terminal.
//
//   Ethernet_Update                 reads Ethernet_Update.xml beside the executable
//   Ethernet_Update --file PATH     reads PATH instead
//
// Exit status: 0 done, 1 transfer failed, 2 the operations file or a file it names is unusable.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "device/update_client.h"
#include "device/update_job.h"
#include "udp_transport.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUnusable = 2;

int Usage() {
    std::cerr << "usage: Ethernet_Update [--file PATH]\n";
    return kExitUnusable;
}

int Fail(int status, const std::string& why) {
    std::cout << "Update FAILED: " << why << std::endl;
    std::cerr << "Ethernet_Update: " << why << std::endl;
    return status;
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
    std::cout << "Ethernet_Update: " << file.string() << std::endl;
    const auto loaded = core::device::Load_Update_Job(file);
    if (!loaded.job) {
        return Fail(kExitUnusable, file.string() + ": " + loaded.error);
    }
    if (!loaded.job->title.empty()) {
        std::cout << loaded.job->title << std::endl;
    }
    try {
        Udp_Transport transport;
        const auto result = core::device::Run_Update(
            *loaded.job, transport, [](std::string_view line) { std::cout << line << std::endl; });
        if (!result.ok) {
            return Fail(result.transfer_started ? kExitFailed : kExitUnusable, result.message);
        }
        std::cout << "Update OK: " << result.message << std::endl;
        return 0;
    } catch (const std::exception& e) {
        return Fail(kExitFailed, std::string("network error: ") + e.what());
    }
}
