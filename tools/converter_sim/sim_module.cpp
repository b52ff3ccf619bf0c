/*
 * Emulates the converter's configuration mode and its radio module. Handle takes each datagram
 * from the host and first checks the converter's own enable, disable and type commands. It passes
 * the rest to the Telit text-command parser or to the RadioCrafts byte-sequence state machine. The
 * two paths share the enabled, command-mode and receiving flags: leaving command mode (ATO or X)
 * sets receiving, after which the caller takes recorded telegrams in turn from Next_Datagram.
 * Parse_Telegrams loads those telegrams from a hex-per-line file or a JSON sample file, cutting
 * each to the length its first byte gives.
 */
#include "sim_module.h"

#include "common/hex.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace sim {

namespace {

// The prompt byte the RadioCrafts emulation answers after each accepted step.
constexpr std::uint8_t kPrompt = 0x3E;
constexpr std::uint8_t kTelitRssi = 0x50;        // -82 dBm
constexpr std::uint8_t kRadioCraftsRssi = 0xA1;  // -46 dBm

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// True only when the datagram and the text match byte for byte in the same length, so a command
// with an extra trailing byte does not match.
bool is(std::span<const std::uint8_t> d, std::string_view s) {
    return std::equal(d.begin(), d.end(), s.begin(), s.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

}  // namespace

Configuration_Mode::Configuration_Mode(Module_Kind kind, std::vector<Bytes> telegrams)
    : kind_(kind), telegrams_(std::move(telegrams)) {}

// Needs at least one telegram (see Has_Telegrams). The first byte is overwritten with a length.
// For a 12-byte telegram, Telit sets L = 11 and then appends 0x00 and the RSSI byte, giving 14
// bytes. RadioCrafts sets L = 12, counting the RSSI byte appended next, giving 13 bytes.
Bytes Configuration_Mode::Next_Datagram() {
    Bytes t = telegrams_[next_];
    // Wraps round, so the telegrams repeat in order for as long as the caller asks.
    next_ = (next_ + 1) % telegrams_.size();
    if (t.empty()) {
        return t;
    }
    if (kind_ == Module_Kind::Telit) {
        t[0] = static_cast<std::uint8_t>(t.size() - 1);
        t.push_back(0x00);
        t.push_back(kTelitRssi);
    } else {
        t[0] = static_cast<std::uint8_t>(t.size());
        t.push_back(kRadioCraftsRssi);
    }
    return t;
}

Exchange Configuration_Mode::Handle(std::span<const std::uint8_t> d) {
    // The enable and disable commands are checked before the enabled flag, so they work at any
    // time; disabling also stops reception.
    if (is(d, "Tolvex_Enable_Configuration_Mode")) {
        enabled_ = true;
        return {{text("\n\rConfiguration_Mode Enabled!\n\r")}, {}};
    }
    if (is(d, "Tolvex_Disable_Configuration_Mode")) {
        enabled_ = false;
        receiving_ = false;
        return {{text("\n\rConfiguration_Mode Disabled!\n\r")}, {}};
    }
    if (!enabled_) {
        return {};
    }
    if (is(d, "Tolvex_Type_Radio_Module")) {
        return {{text(kind_ == Module_Kind::Telit ? "\n\rTELIT\n\r" : "\n\rRADIOCRAFTS\n\r")}, {}};
    }
    if (kind_ == Module_Kind::Telit) {
        // Telit commands are text, so the bytes are viewed as characters without copying.
        return telit(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
    }
    return radiocrafts(d);
}

Exchange Configuration_Mode::telit(std::string_view command) {
    // +++ enters command mode from any state and stops forwarding telegrams.
    if (command == "+++") {
        command_mode_ = true;
        receiving_ = false;
        return {{text("OK\r")}, {}};
    }
    if (!command_mode_) {
        return {};  // in transparent mode the module would send it over the air
    }
    Exchange e{{text("OK\r")}, {}};
    // Every accepted command answers OK; ATR forgets all registers written so far.
    if (command == "ATR\r") {
        registers_.clear();
    } else if (command == "ATO\r") {
        command_mode_ = false;
        receiving_ = true;
    } else if (command.starts_with("ATS") && command.ends_with("\r") &&
               command.find('=') != std::string_view::npos) {
        // For ATS460=5 followed by a carriage return, the register number is read from after ATS
        // up to '=', and the value from after '=' up to the closing carriage return. Each must use
        // up its whole span and the value must fit in one byte, or the answer is ERROR and nothing
        // is stored.
        const auto eq = command.find('=');
        int reg = -1;
        int value = -1;
        const auto r1 = std::from_chars(command.data() + 3, command.data() + eq, reg);
        const auto r2 =
            std::from_chars(command.data() + eq + 1, command.data() + command.size() - 1, value);
        if (r1.ec != std::errc() || r2.ec != std::errc() || r1.ptr != command.data() + eq ||
            r2.ptr != command.data() + command.size() - 1 || value < 0 || value > 255) {
            return {{text("ERROR\r")}, {}};
        }
        registers_[reg] = value;
        // Writing 5 to register 460 logs an address gathered from registers 463 to 466, then 461
        // and 462, then 467 and 468, and sixteen key bytes from registers 470 to 485. A register
        // never written reads as 0 because the map's operator[] inserts it.
        if (reg == 460 && value == 5) {
            Bytes address;
            for (const int r : {463, 464, 465, 466, 461, 462, 467, 468}) {
                address.push_back(static_cast<std::uint8_t>(registers_[r]));
            }
            Bytes key;
            for (int r = 470; r <= 485; ++r) {
                key.push_back(static_cast<std::uint8_t>(registers_[r]));
            }
            e.log.push_back("telit key address " + core::To_Hex(address) + " key " +
                            core::To_Hex(key));
        }
    } else {
        return {{text("ERROR\r")}, {}};
    }
    return e;
}

Exchange Configuration_Mode::radiocrafts(std::span<const std::uint8_t> d) {
    const Exchange prompt{{Bytes{kPrompt}}, {}};
    // Outside command mode only a single 0x00 byte is acted on: it enters command mode and answers
    // the prompt.
    if (!command_mode_) {
        if (d.size() == 1 && d[0] == 0x00) {
            command_mode_ = true;
            receiving_ = false;
            expect_ = Rc_Expect::Command;
            return prompt;
        }
        return {};
    }
    // expect_ holds what the previous command asked for. Each data step except the register list
    // returns to Command whatever it receives, so a malformed datagram costs only that step.
    switch (expect_) {
        case Rc_Expect::Registers:
            if (d.size() == 1 && d[0] == 0xFF) {
                expect_ = Rc_Expect::Command;
                return prompt;
            }
            return {};  // register and value pairs are taken silently
        case Rc_Expect::Position:
            if (d.size() != 1) {
                expect_ = Rc_Expect::Command;
                return {};
            }
            // The position byte is kept for the next datagram, which is read as an address, a key
            // or an authentication value according to the letter that opened the sequence.
            position_ = d[0];
            expect_ = position_for_ == 'B'   ? Rc_Expect::Address
                      : position_for_ == 'K' ? Rc_Expect::Key
                                             : Rc_Expect::Authentication;
            return prompt;  // the engine takes any answer here, or waits the short time out
        case Rc_Expect::Address:
            expect_ = Rc_Expect::Command;
            if (d.size() != 8) {
                return {};
            }
            // An address is eight bytes and is stored by position, so a later key at the same
            // position can be logged with it.
            addresses_[position_] = Bytes(d.begin(), d.end());
            return prompt;
        case Rc_Expect::Key: {
            expect_ = Rc_Expect::Command;
            if (d.size() != 16) {
                return {};
            }
            Exchange e = prompt;
            // The key itself is not stored. The log pairs it with the address a 'B' sequence
            // stored under the same position, or with an empty address if none was stored there.
            e.log.push_back("radiocrafts key position " + std::to_string(position_) + " address " +
                            core::To_Hex(addresses_[position_]) + " key " + core::To_Hex(d));
            return e;
        }
        case Rc_Expect::Authentication:
            expect_ = Rc_Expect::Command;
            return d.size() == 2 ? prompt : Exchange{};
        case Rc_Expect::Command:
            break;
    }
    // In the Command state only one-byte commands are recognised; anything longer is ignored
    // without an answer.
    if (d.size() != 1) {
        return {};
    }
    switch (d[0]) {
        case 0x00:
            return prompt;
        case '0': {
            // '0' answers 256 zero bytes followed by the prompt, all in one answer.
            Bytes memory(256, 0x00);
            memory.push_back(kPrompt);
            return {{memory}, {}};
        }
        case 'M':
            expect_ = Rc_Expect::Registers;
            return prompt;
        case 'B':
        case 'K':
        case 'A':
            position_for_ = static_cast<char>(d[0]);
            expect_ = Rc_Expect::Position;
            return prompt;
        case 'X':
            // X leaves command mode and resumes forwarding without answering.
            command_mode_ = false;
            receiving_ = true;
            return {};
        default:
            return {};
    }
}

std::optional<std::vector<Bytes>> Parse_Telegrams(std::string_view content, std::string& error) {
    std::vector<Bytes> telegrams;
    // take rejects telegrams under 11 bytes and cuts the rest to the L field plus the bytes it
    // counts, never lengthening them: 20 bytes starting with 0x0E become 15.
    const auto take = [&](Bytes t) {
        if (t.size() < 11) {
            return false;
        }
        t.resize(std::min<std::size_t>(t.size(), std::size_t{t[0]} + 1));
        telegrams.push_back(std::move(t));
        return true;
    };
    // Content whose first character is '{' is read as JSON; anything else, including JSON after
    // leading spaces, is read as hex lines.
    if (!content.empty() && content.front() == '{') {
        const auto doc = nlohmann::json::parse(content, nullptr, false);
        if (doc.is_discarded() || !doc.contains("telegrams") || !doc["telegrams"].is_array()) {
            error = "expected a JSON object with a \"telegrams\" array";
            return std::nullopt;
        }
        for (const auto& entry : doc["telegrams"]) {
            // An entry's telegram_nocrc_hex is preferred when present; otherwise its telegram_hex
            // is used.
            const auto* key =
                entry.contains("telegram_nocrc_hex") ? "telegram_nocrc_hex" : "telegram_hex";
            const auto hex = entry.is_object() && entry.contains(key) && entry[key].is_string()
                                 ? core::Parse_Hex(entry[key].get<std::string>())
                                 : std::nullopt;
            if (!hex || !take(*hex)) {
                // Every earlier entry was taken, so the size plus one is the failing entry's
                // 1-based number.
                error = "telegram " + std::to_string(telegrams.size() + 1) + " is not usable";
                return std::nullopt;
            }
        }
    } else {
        std::size_t line_no = 0;
        std::size_t start = 0;
        // Using <= lets the last line be read even without a final newline; a trailing newline
        // then yields one more, empty, line.
        while (start <= content.size()) {
            const auto end = std::min(content.find('\n', start), content.size());
            auto line = content.substr(start, end - start);
            start = end + 1;
            ++line_no;
            // Text from '#' onward is a comment.
            line = line.substr(0, line.find('#'));
            const auto hex = core::Parse_Hex(line);
            if (!hex) {
                error = "line " + std::to_string(line_no) + " is not hexadecimal text";
                return std::nullopt;
            }
            // A line that gives no bytes is skipped rather than rejected as too short.
            if (!hex->empty() && !take(*hex)) {
                error = "line " + std::to_string(line_no) + " is too short for a telegram";
                return std::nullopt;
            }
        }
    }
    if (telegrams.empty()) {
        error = "no telegrams";
        return std::nullopt;
    }
    return telegrams;
}

}  // namespace sim
