// converter-sim: a converter on a loopback address, for tests and demonstrations. It serves
// the boot loader's block protocol over UDP, keeps the memory written to it and checks the
// configuration when told to start its application.
//
//   converter-sim --address 127.0.0.x [--boot-port N] [--dump FILE] [--state FILE]
//                 [--seconds N] [--corrupt-reads] [--drop-every N]
//   converter-sim --mbus-serial PATH --meters FILE [--trace]
//
// --boot-port 0 takes a free port; the start-up lines name every service's address and port.
// --dump FILE writes what it holds (one line per region: 0xADDRESS LENGTH HEX) on the Dump
// command and at exit; "-" is the terminal. --state FILE loads the memory at start and saves
// it at exit. It stops on SIGINT or SIGTERM, or after --seconds.
//
// The M-Bus options (mbus_options.h) add the analyzer mode with simulated wired meters and the
// configuration mode with a Telit or RadioCrafts radio module.

#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio.hpp>

#include "boot_service.h"
#include "common/atomic_file.h"
#include "common/number.h"
#include "device/boot_device.h"
#include "device/sparse_memory.h"
#include "device/update_protocol.h"
#include "mbus_options.h"
#include "service.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;

struct Options {
    std::optional<asio::ip::address_v4> address;  // none: the serial line alone
    int boot_port = 2008;
    std::string dump_file;
    std::string state_file;
    int seconds = 0;
    bool corrupt_reads = false;
    int drop_every = 0;
    Mbus_Options mbus;
};

int Usage(std::string_view why) {
    std::cerr << "converter-sim: " << why << "\n"
              << "usage: converter-sim --address 127.0.0.x [--boot-port N] [--dump FILE]\n"
                 "                     [--state FILE] [--seconds N] [--corrupt-reads]\n"
                 "                     [--drop-every N]\n"
                 "       converter-sim --mbus-serial PATH --meters FILE [--trace]\n"
              << kMbusOptionsUsage;
    return kExitUsage;
}

std::optional<Options> Parse_Options(int argc, char** argv, std::string& error) {
    Options o;
    bool have_address = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> std::string_view {
            return i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
        };
        const auto number = [&](int low, int high, int& out) {
            const int n = core::Str_To_Int_Def(value());
            if (n < low || n > high) {
                error = std::string(arg) + " needs a number from " + std::to_string(low) + " to " +
                        std::to_string(high);
                return false;
            }
            out = n;
            return true;
        };
        if (arg == "--address") {
            asio::error_code ec;
            const auto address = asio::ip::make_address_v4(std::string(value()), ec);
            // The simulator must never answer on a real network.
            if (ec || !address.is_loopback()) {
                error = "--address needs a loopback address (127.0.0.0/8)";
                return std::nullopt;
            }
            o.address = address;
            have_address = true;
        } else if (arg == "--boot-port") {
            if (!number(0, 65535, o.boot_port)) {
                return std::nullopt;
            }
        } else if (arg == "--seconds") {
            if (!number(1, 86400, o.seconds)) {
                return std::nullopt;
            }
        } else if (arg == "--drop-every") {
            if (!number(2, 1000000, o.drop_every)) {
                return std::nullopt;
            }
        } else if (arg == "--dump" || arg == "--state") {
            const auto file = value();
            if (file.empty()) {
                error = std::string(arg) + " needs a file name";
                return std::nullopt;
            }
            (arg == "--dump" ? o.dump_file : o.state_file) = file;
        } else if (arg == "--corrupt-reads") {
            o.corrupt_reads = true;
        } else if (Parse_Mbus_Option(argc, argv, i, o.mbus, error)) {
            if (!error.empty()) {
                return std::nullopt;
            }
        } else {
            error = "unknown argument " + std::string(arg);
            return std::nullopt;
        }
    }
    if (!have_address && o.mbus.serial_link.empty()) {
        error = "--address is required";
        return std::nullopt;
    }
    return o;
}

bool Write_Memory(const std::string& file, const core::device::Sparse_Memory& memory) {
    const auto text = core::device::Memory_To_Text(memory);
    if (file == "-") {
        std::cout << text << std::flush;
        return true;
    }
    const auto error = core::Write_File_Atomic(file, text);
    if (!error.empty()) {
        std::cerr << "converter-sim: cannot write " << file << ": " << error << std::endl;
        return false;
    }
    return true;
}

void Print_Holdings(const core::device::Sparse_Memory& memory) {
    std::cout << "converter-sim: holds " << memory.Regions().size() << " region(s)" << std::endl;
    for (const auto& [address, bytes] : memory.Regions()) {
        char line[96];
        std::snprintf(line, sizeof line, "  0x%05X  %zu bytes  crc32 0x%08X", address, bytes.size(),
                      core::device::Crc32(bytes));
        std::cout << line << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = Parse_Options(argc, argv, error);
    if (!options) {
        return Usage(error);
    }
    core::device::Sparse_Memory initial;
    if (!options->state_file.empty() && std::filesystem::exists(options->state_file)) {
        std::ifstream in(options->state_file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        auto loaded = core::device::Memory_From_Text(text, &error);
        if (!loaded) {
            std::cerr << "converter-sim: " << options->state_file << ": " << error << std::endl;
            return kExitUsage;
        }
        initial = std::move(*loaded);
    }
    core::device::Boot_Device_Options device_options;
    device_options.corrupt_reads = options->corrupt_reads;
    core::device::Boot_Device device(device_options, std::move(initial));
    if (!options->dump_file.empty()) {
        device.Set_Dump_Action([&] { return Write_Memory(options->dump_file, device.Memory()); });
    }

    asio::io_context io;
    std::vector<std::unique_ptr<Service>> services;
    try {
        if (options->address) {
            services.push_back(std::make_unique<Boot_Service>(
                io,
                asio::ip::udp::endpoint(*options->address,
                                        static_cast<std::uint16_t>(options->boot_port)),
                device, options->drop_every));
        }
        for (auto& service : Start_Mbus_Services(io, options->address, options->mbus)) {
            services.push_back(std::move(service));
        }
    } catch (const std::exception& e) {
        std::cerr << "converter-sim: cannot start: " << e.what() << std::endl;
        return kExitFailed;
    }
    for (const auto& service : services) {
        std::cout << "converter-sim: " << service->Describe() << std::endl;
    }
    std::cout << "converter-sim: ready" << std::endl;

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const asio::error_code& ec, int) {
        if (!ec) {
            io.stop();
        }
    });
    asio::steady_timer life(io);
    if (options->seconds > 0) {
        life.expires_after(std::chrono::seconds(options->seconds));
        life.async_wait([&](const asio::error_code& ec) {
            if (!ec) {
                io.stop();
            }
        });
    }
    io.run();

    services.clear();
    bool saved = true;
    if (!options->dump_file.empty()) {
        saved = Write_Memory(options->dump_file, device.Memory()) && saved;
    }
    if (!options->state_file.empty()) {
        saved = Write_Memory(options->state_file, device.Memory()) && saved;
    }
    Print_Holdings(device.Memory());
    std::cout << "converter-sim: stopped" << std::endl;
    return saved ? 0 : kExitFailed;
}
