/*
 * Runs wired and wireless M-Bus scans from the command line and prints the meters found as JSON.
 * Both commands describe their options as Option records whose apply functions write into local
 * variables, then run them through parse_options and check the required ones. Each then starts a
 * TMBusScanDecode engine over a Scanned_Meters store and polls it. scan-mbus waits until the
 * engine finishes by itself. listen-wmbus listens for a fixed number of seconds, hands configured
 * keys to meters as they are heard, then stops the engine and waits for it to close.
 */
#include "cli/cmd_scan.h"

#include <asio/ip/address_v4.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_text_table.h"
#include "cli/json_output.h"
#include "cli/mbus_json.h"
#include "common/number.h"
#include "mbus/scan_engine.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;
using namespace core::mbus;
using namespace std::chrono_literals;

// Text-table indexes, printed when the engine reports no analyzer and when the converter is lost
// during a wired scan.
constexpr int kTextAnalyzerNotFound = 2129;
constexpr int kTextConverterLost = 1061;
// The only baud rates --baud accepts.
constexpr std::array<std::int32_t, 8> kBaudRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};

struct Mode_Name {
    std::string_view name;
    std::int32_t code;
};
// Names accepted by --mode, each with the code passed to Start_Scan_Wireless as the mode.
constexpr std::array<Mode_Name, 5> kModes = {
    {{"S", 1}, {"T", 5}, {"N1", 15}, {"N2", 17}, {"C", 11}}};

constexpr std::string_view kScanUsage =
    "usage: scan-mbus (--address IP | --serial DEVICE) [--secondary] [--baud N]\n"
    "                 [--parity none|even|odd] [--snd-nke] [--app-reset] [--cut-after N]\n"
    "                 [--fixed-c 0x5X|0x7X] [--remote] [--clock-speed N]\n"
    "       --serial talks to the meters through a local M-Bus level converter at DEVICE,\n"
    "       at --baud (2400) with 8 data bits, --parity (even) and 1 stop bit\n";
constexpr std::string_view kListenUsage =
    "usage: listen-wmbus --address IP [--port N] --mode S|T|N1|N2|C [--channel N] --seconds N\n"
    "                    [--key ID=HEX ...] [--remote] [--clock-speed N]\n";

// Prints the reason, then the command's usage text, and yields kExitUsage.
int usage(Io io, std::string_view usage_text, std::string_view why) {
    io.err << why << '\n' << usage_text;
    return kExitUsage;
}

// Accepts only text that asio parses as an IPv4 address; host names and IPv6 addresses are
// refused.
bool is_ip(std::string_view text) {
    asio::error_code ec;
    asio::ip::make_address_v4(std::string(text), ec);
    return !ec;
}

// A whole number in [low, high], or nullopt.
std::optional<std::int32_t> number(std::string_view text, std::int32_t low, std::int32_t high) {
    // The range check runs on whatever Str_To_Int_Def returns, so the bounds decide acceptance:
    // number("9600", 300, 38400) gives 9600, while number("50000", 300, 38400) gives nullopt.
    const int n = core::Str_To_Int_Def(std::string(text));
    if (n < low || n > high) {
        return std::nullopt;
    }
    return n;
}

int analyzer_not_found(Io io) {
    io.err << Text_Table()[kTextAnalyzerNotFound] << '\n';
    return kExitFailed;
}

// Polls every 10 ms until the engine leaves its scan or the limit passes, blocking the caller, and
// returns whether the scan really ended.
bool wait_end(const TMBusScanDecode& engine, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (engine.FInScan() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    return !engine.FInScan();
}

// Exactly `digits` hexadecimal digits as a number.
std::optional<std::uint32_t> hex_number(std::string_view text, std::size_t digits) {
    std::uint32_t value = 0;
    // The length is checked first, so "ABC" with 4 digits fails. from_chars takes no "0x" prefix
    // or sign and must consume the whole text: "1A2B3C4D" with 8 digits gives 0x1A2B3C4D.
    if (text.size() != digits) {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Aes_Key> parse_key(std::string_view hex) {
    // 32 digits are required; byte i is read from digits 2i and 2i+1, and any non-hex pair refuses
    // the whole key.
    if (hex.size() != 32) {
        return std::nullopt;
    }
    Aes_Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto byte = hex_number(hex.substr(2 * i, 2), 2);
        if (!byte) {
            return std::nullopt;
        }
        key[i] = static_cast<std::uint8_t>(*byte);
    }
    return key;
}

// One command-line option: its name, whether a value follows, and what it does with the value
// (a failure text for bad usage, or nothing).
using Failure = std::optional<std::string>;
// apply receives the following argument for options that take a value, and an empty view for
// flags.
struct Option {
    std::string_view name;
    bool takes_value;
    std::function<Failure(std::string_view)> apply;
};

// Runs the options over the arguments; the first failure, or an unknown argument, is returned.
Failure parse_options(std::span<const std::string_view> args, const std::vector<Option>& options) {
    // Every argument must be an option name, since there are no positional operands. A value
    // option consumes the next argument whatever it is, so "--serial --remote" sets the device to
    // "--remote". A repeated option simply applies again.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto it = std::find_if(options.begin(), options.end(),
                                     [&](const Option& o) { return o.name == args[i]; });
        if (it == options.end() || (it->takes_value && i + 1 >= args.size())) {
            return "unexpected argument " + std::string(args[i]);
        }
        if (auto failure = it->apply(it->takes_value ? args[++i] : std::string_view())) {
            return failure;
        }
    }
    return std::nullopt;
}

// The setter runs once per occurrence of the flag and never fails.
Option flag_option(std::string_view name, std::function<void()> set) {
    return {name, false, [set = std::move(set)](std::string_view) -> Failure {
                set();
                return std::nullopt;
            }};
}

Option number_option(std::string_view name, std::int32_t low, std::int32_t high,
                     std::int32_t& out) {
    // The lambda keeps a reference to out, so the option must not be applied after the variable it
    // fills is gone.
    return {name, true, [name, low, high, &out](std::string_view v) -> Failure {
                const auto n = number(v, low, high);
                if (!n) {
                    return std::string(name) + " needs a number from " + std::to_string(low) +
                           " to " + std::to_string(high);
                }
                out = *n;
                return std::nullopt;
            }};
}

Option address_option(std::string& out) {
    return {"--address", true, [&out](std::string_view v) -> Failure {
                if (!is_ip(v)) {
                    return "--address needs an IPv4 address";
                }
                out = v;
                return std::nullopt;
            }};
}

Option clock_option(double& speed) {
    // The speed is read as a whole number from 1 to 1000 and stored as a double for Scan_Clock.
    return {"--clock-speed", true, [&speed](std::string_view v) -> Failure {
                const auto n = number(v, 1, 1000);
                if (!n) {
                    return "--clock-speed needs a number from 1 to 1000";
                }
                speed = *n;
                return std::nullopt;
            }};
}

}  // namespace

int Scan_MBus(std::span<const std::string_view> args, Io io) {
    // The defaults below match the usage text: primary addressing, 2400 baud, parity code 1 for
    // even, cut after 3, no fixed C value, clock speed 1.
    std::string address;
    std::string serial;
    TScanType type = TScanType::saPrimaryAddress;
    std::int32_t baud = 2400;
    std::int32_t parity = 1;
    bool snd_nke = false;
    bool app_reset = false;
    std::int32_t cut_after = 3;
    bool fix_c = false;
    std::uint8_t fix_c_value = 0;
    bool remote = false;
    double speed = 1.0;
    const std::vector<Option> options = {
        address_option(address),
        {"--serial", true,
         [&](std::string_view v) -> Failure {
             serial = v;
             return std::nullopt;
         }},
        flag_option("--secondary", [&] { type = TScanType::saSecondaryAddress; }),
        {"--baud", true,
         [&](std::string_view v) -> Failure {
             // The range check alone would take 1000; the list lookup then refuses any rate not in
             // kBaudRates.
             const auto n = number(v, 300, 38400);
             if (!n || std::find(kBaudRates.begin(), kBaudRates.end(), *n) == kBaudRates.end()) {
                 return "--baud needs 300, 600, 1200, 2400, 4800, 9600, 19200 or 38400";
             }
             baud = *n;
             return std::nullopt;
         }},
        {"--parity", true,
         [&](std::string_view p) -> Failure {
             if (p != "none" && p != "even" && p != "odd") {
                 return "--parity needs none, even or odd";
             }
             // Parity codes: none is 0, even 1, odd 2.
             parity = p == "none" ? 0 : p == "even" ? 1 : 2;
             return std::nullopt;
         }},
        flag_option("--snd-nke", [&] { snd_nke = true; }),
        flag_option("--app-reset", [&] { app_reset = true; }),
        number_option("--cut-after", 1, 250, cut_after),
        {"--fixed-c", true,
         [&](std::string_view c) -> Failure {
             if (c != "0x5X" && c != "0x7X") {
                 return "--fixed-c needs 0x5X or 0x7X";
             }
             fix_c = true;
             // 0x5X maps to 0 and 0x7X to 1, while fix_c records that a fixed value was chosen at
             // all.
             fix_c_value = c == "0x5X" ? 0 : 1;
             return std::nullopt;
         }},
        flag_option("--remote", [&] { remote = true; }),
        clock_option(speed),
    };
    if (const auto why = parse_options(args, options)) {
        return usage(io, kScanUsage, "scan-mbus: " + *why);
    }
    // Exactly one transport is allowed: both empty or both given is a usage error, and an empty
    // --serial value counts as not given.
    if (address.empty() == serial.empty()) {
        return usage(io, kScanUsage, "scan-mbus: one of --address and --serial is required");
    }

    Scanned_Meters lists;
    TMBusScanDecode engine(lists, Scan_Clock(speed));
    engine.Event_Run().Set();
    const bool on_serial = !serial.empty();
    // The last argument is the serial device on serial and the IPv4 address on Ethernet; parity
    // and baud are passed in both cases.
    if (!engine.Start_Scan(type, on_serial ? TSelectHard::shSerial : TSelectHard::shEthernet, {},
                           remote, fix_c_value, fix_c, cut_after, snd_nke, app_reset, parity, baud,
                           on_serial ? serial : address)) {
        io.err << (on_serial ? "scan-mbus: cannot open the serial port " + serial + "\n"
                             : std::string("scan-mbus: cannot open a UDP socket\n"));
        return kExitFailed;
    }
    // A secondary search on a full bus is long, but ends by itself, and so does a converter
    // that stops answering or answers nonsense; the limit is a last guard.
    wait_end(engine, std::chrono::hours(24));
    // A missing analyzer prints no JSON at all.
    if (engine.FResult() == kResultNoAnalyzer) {
        return analyzer_not_found(io);
    }
    Json meters = Json::array();
    for (const auto& m : lists.Wired()) {
        meters.push_back(Wired_Meter_Json(m));
    }
    // A converter lost during the search leaves the bus partly unsearched: the meters read
    // until then are printed, marked as such, and the scan has failed.
    const bool partial = engine.FResult() == kResultConverterLost;
    // The JSON is printed whenever an analyzer was found; a lost converter then adds its text and
    // turns the exit into kExitFailed.
    const int printed =
        Print_Json({{"ScanType", type == TScanType::saPrimaryAddress ? "primary" : "secondary"},
                    {"FResult", engine.FResult()},
                    {"Partial", partial},
                    {"meters", meters}},
                   io);
    if (partial) {
        io.err << Text_Table()[kTextConverterLost] << '\n';
        return kExitFailed;
    }
    return printed;
}

int Listen_WMBus(std::span<const std::string_view> args, Io io) {
    std::string address;
    // Defaults are port 502, channel 0 and clock speed 1; address, mode and seconds have none and
    // are checked after parsing.
    std::int32_t port = 502;
    std::optional<std::int32_t> mode;
    std::int32_t channel = 0;
    std::optional<std::int32_t> seconds;
    bool remote = false;
    double speed = 1.0;
    std::map<std::int32_t, Aes_Key> keys;  // by application-layer identification number
    const std::vector<Option> options = {
        address_option(address),
        number_option("--port", 0, 65535, port),
        {"--mode", true,
         [&](std::string_view name) -> Failure {
             const auto it = std::find_if(kModes.begin(), kModes.end(),
                                          [&](const Mode_Name& m) { return m.name == name; });
             if (it == kModes.end()) {
                 return "--mode needs S, T, N1, N2 or C";
             }
             mode = it->code;
             return std::nullopt;
         }},
        number_option("--channel", 0, 8, channel),
        {"--seconds", true,
         [&](std::string_view v) -> Failure {
             seconds = number(v, 1, 86400);
             return seconds ? Failure{} : Failure{"--seconds needs a number from 1 to 86400"};
         }},
        {"--key", true,
         [&](std::string_view key_arg) -> Failure {
             const auto eq = key_arg.find('=');
             // The identification number must be the exactly 8 digits before an '=' at position 8.
             // Without '=', or with it elsewhere, the id is refused. "1234ABCD=" followed by 32
             // digits stores the key under 0x1234ABCD.
             const auto id = eq == 8 ? hex_number(key_arg.substr(0, 8), 8) : std::nullopt;
             const auto key =
                 eq == std::string_view::npos ? std::nullopt : parse_key(key_arg.substr(eq + 1));
             if (!id || !key) {
                 return "--key needs ID=HEX: the meter's identification number in 8 "
                        "hexadecimal digits and 32 hexadecimal key digits";
             }
             // A repeated id replaces the earlier key.
             keys[static_cast<std::int32_t>(*id)] = *key;
             return std::nullopt;
         }},
        flag_option("--remote", [&] { remote = true; }),
        clock_option(speed),
    };
    if (const auto why = parse_options(args, options)) {
        return usage(io, kListenUsage, "listen-wmbus: " + *why);
    }
    if (address.empty() || !mode || !seconds) {
        return usage(io, kListenUsage,
                     "listen-wmbus: --address, --mode and --seconds are required");
    }

    Scanned_Meters lists;
    TMBusScanDecode engine(lists, Scan_Clock(speed));
    engine.Event_Run().Set();
    // The listener runs over Ethernet only; the port is narrowed to 16 bits after number_option
    // held it to 0..65535.
    if (!engine.Start_Scan_Wireless(TSelectHard::shEthernet, address, {}, remote, channel, *mode,
                                    static_cast<std::uint16_t>(port))) {
        io.err << "listen-wmbus: cannot bind UDP port " << port << '\n';
        return kExitFailed;
    }
    // Keys go to their meters once they are heard and the module is receiving again.
    std::map<std::int32_t, bool> installed;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
    // The listen ends early if the engine stops scanning by itself.
    while (engine.FInScan() && std::chrono::steady_clock::now() < end) {
        const auto heard = lists.Wireless();
        // i is the meter's position in the list just read, which is what Insert_Wireless_Key
        // takes.
        for (std::size_t i = 0; i < heard.size(); ++i) {
            const auto key = keys.find(heard[i].ALA_Address);
            // A key is marked installed only when the engine accepts it, so a refused insert is
            // retried on the next poll 20 ms later; installed[] adds a false entry on first look.
            if (key != keys.end() && !installed[key->first] &&
                engine.Insert_Wireless_Key(i, key->second)) {
                installed[key->first] = true;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    engine.Stop_Scan();
    // Three closing commands with their waits at most.
    wait_end(engine, std::chrono::seconds(static_cast<int>(3 * (11 + 1) / speed) + 2));
    if (engine.FResult() == kResultNoAnalyzer) {
        return analyzer_not_found(io);
    }
    Json meters = Json::array();
    for (const auto& m : lists.Wireless()) {
        meters.push_back(Wireless_Meter_Json(m));
    }
    // RadioModule reports the module the engine found, and the exit code is that of printing the
    // JSON.
    return Print_Json(
        {{"RadioModule", engine.RadioModule() == TRadioModule::rmTelit ? "Telit" : "RadioCrafts"},
         {"FResult", engine.FResult()},
         {"meters", meters}},
        io);
}

}  // namespace cli
