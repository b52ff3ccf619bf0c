/*
 * Turns the M-Bus command-line options into an options record and then into running services. The
 * main parser calls Parse_Mbus_Option once per argument it does not know, and it consumes that
 * option and its value. Start_Mbus_Services later reads the meter and telegram files and builds
 * the serial, analyzer and configuration services from the record. File and parse problems surface
 * as exceptions that carry the file name, for the caller to catch.
 */
#include "mbus_options.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "common/number.h"
#include "serial_service.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened throws rather than giving empty
// text.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

bool Parse_Mbus_Option(int argc, char** argv, int& i, Mbus_Options& o, std::string& error) {
    const std::string_view arg = argv[i];
    // Consumes the next argument by advancing i; at the end of argv it yields an empty string,
    // which the option checks treat as missing.
    const auto value = [&]() -> std::string {
        return i + 1 < argc ? std::string(argv[++i]) : std::string();
    };
    // Always returns true, since the option itself is known; an out-of-range value sets error and
    // leaves the field as it was, e.g. --analyzer-port 70000 keeps 10000 and reports "from 0 to
    // 65535".
    const auto number = [&](int low, int high, int& out) {
        const int n = core::Str_To_Int_Def(value());
        if (n < low || n > high) {
            error = std::string(arg) + " needs a number from " + std::to_string(low) + " to " +
                    std::to_string(high);
        } else {
            out = n;
        }
        return true;
    };
    if (arg == "--analyzer") {
        o.analyzer = true;
    } else if (arg == "--meters") {
        o.meters_file = value();
        // A meter file implies the analyzer mode.
        o.analyzer = true;
        if (o.meters_file.empty()) {
            error = "--meters needs a file name";
        }
    } else if (arg == "--analyzer-port") {
        return number(0, 65535, o.analyzer_port);
    } else if (arg == "--radio") {
        const auto kind = value();
        if (kind == "telit") {
            o.radio = sim::Module_Kind::Telit;
        } else if (kind == "radiocrafts") {
            o.radio = sim::Module_Kind::RadioCrafts;
        } else {
            error = "--radio needs telit or radiocrafts";
        }
    } else if (arg == "--config-port") {
        return number(0, 65535, o.config_port);
    } else if (arg == "--telegrams") {
        o.telegrams_file = value();
        if (o.telegrams_file.empty()) {
            error = "--telegrams needs a file name";
        }
    } else if (arg == "--telegram-interval") {
        return number(1, 60000, o.telegram_interval);
    } else if (arg == "--mbus-silent") {
        o.faults.silent = true;
    } else if (arg == "--mbus-wrong-answer") {
        return number(1, 1000000, o.faults.wrong_answer_at);
    } else if (arg == "--mbus-silent-after") {
        return number(1, 1000000, o.faults.silent_after);
    } else if (arg == "--mbus-garbage-after") {
        return number(1, 1000000, o.faults.garbage_after);
    } else if (arg == "--mbus-drop-every") {
        return number(2, 1000000, o.faults.drop_every);
    } else if (arg == "--mbus-serial") {
        o.serial_link = value();
        if (o.serial_link.empty()) {
            error = "--mbus-serial needs a path for the line's device";
        }
    } else if (arg == "--trace") {
        o.faults.trace = true;
    } else {
        // Not an M-Bus option: i and error are left untouched, so the main parser goes on to
        // report it as unknown.
        return false;
    }
    return true;
}

std::vector<std::unique_ptr<Service>> Start_Mbus_Services(
    asio::io_context& io, const std::optional<asio::ip::address_v4>& address,
    const Mbus_Options& o) {
    std::vector<std::unique_ptr<Service>> services;
    std::string error;
    std::vector<sim::Sim_Meter> meters;
    // Meters are parsed once, even when both the serial line and the analyzer use them.
    if (!o.meters_file.empty()) {
        auto parsed = sim::Parse_Meters(read_file(o.meters_file), error);
        if (!parsed) {
            throw std::runtime_error(o.meters_file + ": " + error);
        }
        meters = std::move(*parsed);
    }
    if (!o.serial_link.empty()) {
        // The serial service takes a copy of the meters, which is why it is built before the
        // analyzer, which moves them away.
        services.push_back(std::make_unique<Serial_Service>(io, o.serial_link, meters, o.faults));
    }
    // Without an address only the serial line runs; --analyzer, --meters and --radio then start
    // nothing over UDP.
    if (!address) {
        return services;
    }
    if (o.analyzer) {
        services.push_back(std::make_unique<Analyzer_Service>(
            io, asio::ip::udp::endpoint(*address, static_cast<std::uint16_t>(o.analyzer_port)),
            std::move(meters), o.faults));
    }
    if (o.radio) {
        std::vector<sim::Bytes> telegrams;
        // Without a telegram file the module is built with an empty list of recorded telegrams.
        if (!o.telegrams_file.empty()) {
            auto parsed = sim::Parse_Telegrams(read_file(o.telegrams_file), error);
            if (!parsed) {
                throw std::runtime_error(o.telegrams_file + ": " + error);
            }
            telegrams = std::move(*parsed);
        }
        services.push_back(std::make_unique<Configuration_Service>(
            io, asio::ip::udp::endpoint(*address, static_cast<std::uint16_t>(o.config_port)),
            *o.radio, std::move(telegrams), o.telegram_interval, o.faults));
    }
    return services;
}
