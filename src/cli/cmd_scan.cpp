#include "cli/cmd_scan.h"

#include <asio/ip/address_v4.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "cli/cli_text_table.h"
#include "cli/mbus_json.h"
#include "common/number.h"
#include "mbus/scan_engine.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;
using namespace core::mbus;
using namespace std::chrono_literals;

constexpr int kTextAnalyzerNotFound = 2129;
constexpr std::array<std::int32_t, 8> kBaudRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};

struct Mode_Name {
    std::string_view name;
    std::int32_t code;
};
constexpr std::array<Mode_Name, 5> kModes = {
    {{"S", 1}, {"T", 5}, {"N1", 15}, {"N2", 17}, {"C", 11}}};

constexpr std::string_view kScanUsage =
    "usage: scan-mbus --address IP [--secondary] [--baud N] [--parity none|even|odd] [--snd-nke]\n"
    "                 [--app-reset] [--cut-after N] [--fixed-c 0x5X|0x7X] [--remote]\n"
    "                 [--clock-speed N]\n";
constexpr std::string_view kListenUsage =
    "usage: listen-wmbus --address IP [--port N] --mode S|T|N1|N2|C [--channel N] --seconds N\n"
    "                    [--key ID=HEX ...] [--remote] [--clock-speed N]\n";

int usage(Io io, std::string_view usage_text, std::string_view why) {
    io.err << why << '\n' << usage_text;
    return kExitUsage;
}

bool is_ip(std::string_view text) {
    asio::error_code ec;
    asio::ip::make_address_v4(std::string(text), ec);
    return !ec;
}

// A whole number in [low, high], or nullopt.
std::optional<std::int32_t> number(std::string_view text, std::int32_t low, std::int32_t high) {
    const int n = core::Str_To_Int_Def(std::string(text));
    if (n < low || n > high) {
        return std::nullopt;
    }
    return n;
}

int print(const Json& j, Io io) {
    // Texts taken from telegrams may hold any bytes: show them, never fail on them.
    io.out << j.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    return io.out.good() ? kExitOk : kExitFailed;
}

int analyzer_not_found(Io io) {
    io.err << Text_Table()[kTextAnalyzerNotFound] << '\n';
    return kExitFailed;
}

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

}  // namespace

int Scan_MBus(std::span<const std::string_view> args, Io io) {
    std::string address;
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
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--address" && has_value) {
            address = args[++i];
            if (!is_ip(address)) {
                return usage(io, kScanUsage, "scan-mbus: --address needs an IPv4 address");
            }
        } else if (arg == "--secondary") {
            type = TScanType::saSecondaryAddress;
        } else if (arg == "--baud" && has_value) {
            const auto n = number(args[++i], 300, 38400);
            if (!n || std::find(kBaudRates.begin(), kBaudRates.end(), *n) == kBaudRates.end()) {
                return usage(io, kScanUsage,
                             "scan-mbus: --baud needs 300, 600, 1200, 2400, "
                             "4800, 9600, 19200 or 38400");
            }
            baud = *n;
        } else if (arg == "--parity" && has_value) {
            const auto p = args[++i];
            if (p != "none" && p != "even" && p != "odd") {
                return usage(io, kScanUsage, "scan-mbus: --parity needs none, even or odd");
            }
            parity = p == "none" ? 0 : p == "even" ? 1 : 2;
        } else if (arg == "--snd-nke") {
            snd_nke = true;
        } else if (arg == "--app-reset") {
            app_reset = true;
        } else if (arg == "--cut-after" && has_value) {
            const auto n = number(args[++i], 1, 250);
            if (!n) {
                return usage(io, kScanUsage, "scan-mbus: --cut-after needs a number from 1 to 250");
            }
            cut_after = *n;
        } else if (arg == "--fixed-c" && has_value) {
            const auto c = args[++i];
            if (c != "0x5X" && c != "0x7X") {
                return usage(io, kScanUsage, "scan-mbus: --fixed-c needs 0x5X or 0x7X");
            }
            fix_c = true;
            fix_c_value = c == "0x5X" ? 0 : 1;
        } else if (arg == "--remote") {
            remote = true;
        } else if (arg == "--clock-speed" && has_value) {
            const auto n = number(args[++i], 1, 1000);
            if (!n) {
                return usage(io, kScanUsage,
                             "scan-mbus: --clock-speed needs a number from 1 to 1000");
            }
            speed = *n;
        } else {
            return usage(io, kScanUsage, "scan-mbus: unexpected argument " + std::string(arg));
        }
    }
    if (address.empty()) {
        return usage(io, kScanUsage, "scan-mbus: --address is required");
    }

    Scanned_Meters lists;
    TMBusScanDecode engine(lists, Scan_Clock(speed));
    engine.Event_Run().Set();
    if (!engine.Start_Scan(type, TSelectHard::shEthernet, {}, remote, fix_c_value, fix_c, cut_after,
                           snd_nke, app_reset, parity, baud, address)) {
        io.err << "scan-mbus: cannot open a UDP socket\n";
        return kExitFailed;
    }
    // A secondary search on a full bus is long, but ends by itself; the limit only guards
    // against a converter that keeps answering wrongly for ever.
    wait_end(engine, std::chrono::hours(24));
    if (engine.FResult() == 2) {
        return analyzer_not_found(io);
    }
    Json meters = Json::array();
    for (const auto& m : lists.Wired()) {
        meters.push_back(Wired_Meter_Json(m));
    }
    return print({{"ScanType", type == TScanType::saPrimaryAddress ? "primary" : "secondary"},
                  {"FResult", engine.FResult()},
                  {"meters", meters}},
                 io);
}

int Listen_WMBus(std::span<const std::string_view> args, Io io) {
    std::string address;
    std::int32_t port = 502;
    std::optional<std::int32_t> mode;
    std::int32_t channel = 0;
    std::optional<std::int32_t> seconds;
    bool remote = false;
    double speed = 1.0;
    std::map<std::int32_t, Aes_Key> keys;  // by application-layer identification number
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--address" && has_value) {
            address = args[++i];
            if (!is_ip(address)) {
                return usage(io, kListenUsage, "listen-wmbus: --address needs an IPv4 address");
            }
        } else if (arg == "--port" && has_value) {
            const auto n = number(args[++i], 0, 65535);
            if (!n) {
                return usage(io, kListenUsage, "listen-wmbus: --port needs 0 to 65535");
            }
            port = *n;
        } else if (arg == "--mode" && has_value) {
            const auto name = args[++i];
            const auto it = std::find_if(kModes.begin(), kModes.end(),
                                         [&](const Mode_Name& m) { return m.name == name; });
            if (it == kModes.end()) {
                return usage(io, kListenUsage, "listen-wmbus: --mode needs S, T, N1, N2 or C");
            }
            mode = it->code;
        } else if (arg == "--channel" && has_value) {
            const auto n = number(args[++i], 0, 8);
            if (!n) {
                return usage(io, kListenUsage, "listen-wmbus: --channel needs 0 to 8");
            }
            channel = *n;
        } else if (arg == "--seconds" && has_value) {
            seconds = number(args[++i], 1, 86400);
            if (!seconds) {
                return usage(io, kListenUsage, "listen-wmbus: --seconds needs 1 to 86400");
            }
        } else if (arg == "--key" && has_value) {
            const auto key_arg = args[++i];
            const auto eq = key_arg.find('=');
            const auto id = eq == 8 ? hex_number(key_arg.substr(0, 8), 8) : std::nullopt;
            const auto key =
                eq == std::string_view::npos ? std::nullopt : parse_key(key_arg.substr(eq + 1));
            if (!id || !key) {
                return usage(io, kListenUsage,
                             "listen-wmbus: --key needs ID=HEX: the meter's identification "
                             "number in 8 hexadecimal digits and 32 hexadecimal key digits");
            }
            keys[static_cast<std::int32_t>(*id)] = *key;
        } else if (arg == "--remote") {
            remote = true;
        } else if (arg == "--clock-speed" && has_value) {
            const auto n = number(args[++i], 1, 1000);
            if (!n) {
                return usage(io, kListenUsage,
                             "listen-wmbus: --clock-speed needs a number from 1 to 1000");
            }
            speed = *n;
        } else {
            return usage(io, kListenUsage, "listen-wmbus: unexpected argument " + std::string(arg));
        }
    }
    if (address.empty() || !mode || !seconds) {
        return usage(io, kListenUsage,
                     "listen-wmbus: --address, --mode and --seconds are required");
    }

    Scanned_Meters lists;
    TMBusScanDecode engine(lists, Scan_Clock(speed));
    engine.Event_Run().Set();
    if (!engine.Start_Scan_Wireless(TSelectHard::shEthernet, address, {}, remote, channel, *mode,
                                    static_cast<std::uint16_t>(port))) {
        io.err << "listen-wmbus: cannot bind UDP port " << port << '\n';
        return kExitFailed;
    }
    // Keys go to their meters once they are heard and the module is receiving again.
    std::map<std::int32_t, bool> installed;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
    while (engine.FInScan() && std::chrono::steady_clock::now() < end) {
        const auto heard = lists.Wireless();
        for (std::size_t i = 0; i < heard.size(); ++i) {
            const auto key = keys.find(heard[i].ALA_Address);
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
    if (engine.FResult() == 2) {
        return analyzer_not_found(io);
    }
    Json meters = Json::array();
    for (const auto& m : lists.Wireless()) {
        meters.push_back(Wireless_Meter_Json(m));
    }
    return print(
        {{"RadioModule", engine.RadioModule() == TRadioModule::rmTelit ? "Telit" : "RadioCrafts"},
         {"FResult", engine.FResult()},
         {"meters", meters}},
        io);
}

}  // namespace cli
