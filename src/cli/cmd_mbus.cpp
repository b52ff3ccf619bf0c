/*
 * Decodes single M-Bus telegrams given as hexadecimal text and prints them as JSON. The wired
 * command decodes one long frame with texts from the configured language. It adds the header's
 * access number, signature and whether more records follow. The wireless command checks the
 * datagram against the chosen radio module's length rule and feeds it through the same datagram
 * processing a scan uses. With a key, it then feeds a decrypted copy again so the meter's records
 * are decoded.
 */
#include "cli/cmd_mbus.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_text_table.h"
#include "cli/json_output.h"
#include "cli/mbus_json.h"
#include "common/hex.h"
#include "mbus/decoder.h"
#include "mbus/wired.h"
#include "mbus/wireless.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;
using namespace core::mbus;

// The texts the decoder adds, in the configured language; the table must outlive the options.
DecodeOptions decode_options(const core::lang::TextTable& table) {
    DecodeOptions options;
    options.invalid_text = table[kTextInvalidValue];
    options.manufacturer_vifes_text = table[kTextManufacturerVifes];
    return options;
}

}  // namespace

int Decode_MBus(std::span<const std::string_view> args, Io io) {
    if (args.size() != 1) {
        io.err << "usage: decode-mbus HEX\n";
        return kExitUsage;
    }
    const auto bytes = core::Parse_Hex(args[0]);
    if (!bytes) {
        io.err << "decode-mbus: the telegram is not hexadecimal text\n";
        return kExitFailed;
    }
    const auto table = Text_Table();
    const auto decoded = Decode_Wired_Telegram(*bytes, decode_options(table));
    if (!decoded) {
        io.err << "decode-mbus: not a valid M-Bus telegram (expected 68 L L 68 ... CS 16 with a "
                  "correct checksum, more than 21 bytes)\n";
        return kExitFailed;
    }
    const auto& s = decoded->slave;
    const auto& h = decoded->header;
    Json j = Wired_Meter_Json(s);
    j["Access_Number"] = h.Access_Number;
    j["Signature"] = h.Signature;
    // The decoder marks the last telegram; the JSON reports the opposite, true while the meter has
    // more records to send.
    j["More_Records_Follow"] = !decoded->last_telegram;
    return Print_Json(j, io);
}

int Decode_WMBus(std::span<const std::string_view> args, Io io) {
    constexpr std::string_view kUsage =
        "usage: decode-wmbus HEX [--key HEX] [--module telit|radiocrafts]\n";
    std::optional<std::string_view> hex;
    std::optional<Aes_Key> key;
    TRadioModule module = TRadioModule::rmTelit;
    // The first argument that is neither a known option nor starts with "--" is HEX. A second such
    // argument, an unknown option, or --key or --module without a following value prints the
    // usage.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--key" && i + 1 < args.size()) {
            const auto key_bytes = core::Parse_Hex(args[++i]);
            // Anything Parse_Hex does not turn into exactly 16 bytes is a usage error with
            // kExitUsage, unlike a bad HEX datagram, which exits with kExitFailed.
            if (!key_bytes || key_bytes->size() != 16) {
                io.err << "decode-wmbus: the key must be 16 bytes (32 hexadecimal digits)\n";
                return kExitUsage;
            }
            // A later --key replaces an earlier one.
            key.emplace();
            std::copy(key_bytes->begin(), key_bytes->end(), key->begin());
        } else if (args[i] == "--module" && i + 1 < args.size()) {
            const auto name = args[++i];
            if (name == "telit") {
                module = TRadioModule::rmTelit;
            } else if (name == "radiocrafts") {
                module = TRadioModule::rmRadioCrafts;
            } else {
                io.err << kUsage;
                return kExitUsage;
            }
        } else if (!hex && !args[i].starts_with("--")) {
            hex = args[i];
        } else {
            io.err << kUsage;
            return kExitUsage;
        }
    }
    // Options without HEX count as a usage error, not a decoding failure.
    if (!hex) {
        io.err << kUsage;
        return kExitUsage;
    }
    const auto bytes = core::Parse_Hex(*hex);
    if (!bytes) {
        io.err << "decode-wmbus: the datagram is not hexadecimal text\n";
        return kExitFailed;
    }
    // Both the module's length rule and a Telegram_End beyond ten bytes are required; the message
    // names the module chosen with --module.
    if (!Datagram_Is_Telegram(*bytes, module) || Telegram_End(bytes->size(), module) <= 10) {
        io.err << "decode-wmbus: not a telegram of the "
               << (module == TRadioModule::rmTelit ? "Telit" : "RadioCrafts")
               << " module (its length must be L + " << (module == TRadioModule::rmTelit ? 3 : 1)
               << " bytes with at least the CI field, RSSI byte last)\n";
        return kExitFailed;
    }
    // As in a scan: the first telegram makes the meter known; with a key, the same telegram is
    // taken again as the meter's next one.
    const auto table = Text_Table();
    const auto options = decode_options(table);
    wMBus_List list;
    const auto now = std::chrono::system_clock::now();
    auto index = Process_Datagram(list, *bytes, module, now, options);
    // If the first pass does not take the datagram, the key is never used and the command fails
    // below.
    if (index && key) {
        list[*index].Enable_Key = true;
        list[*index].Key = *key;
        // Only the converter's radio module takes the transport header's mode 5 off before the
        // telegram arrives; a telegram captured by another receiver still carries it.
        std::vector<std::uint8_t> telegram = *bytes;
        // Only the copy is decrypted, over the part up to Telegram_End, so the module's trailing
        // bytes stay as they are and the second pass sees the decrypted records.
        Decrypt_Tpl_Mode5(std::span(telegram).first(Telegram_End(telegram.size(), module)), *key);
        // index now refers to the result of the second pass; if that is empty the command fails,
        // even though the first pass succeeded.
        index = Process_Datagram(list, telegram, module, now, options);
    }
    if (!index) {
        io.err << "decode-wmbus: the datagram was not taken as a telegram\n";
        return kExitFailed;
    }
    const auto& m = list[*index];
    const Json j = Wireless_Meter_Json(m);
    return Print_Json(j, io);
}

}  // namespace cli
