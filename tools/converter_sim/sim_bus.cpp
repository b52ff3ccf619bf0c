/*
 * Simulates M-Bus meters answering the primary station's frames. Parse_Meters builds the meters
 * from JSON and reduces each recorded telegram to its data records. Handle_Frame parses a short or
 * long frame, applies it to every addressed meter and collects one answer per meter; telegram_of
 * wraps a meter's current records in a fresh RSP_UD frame. Each meter keeps its telegram index,
 * last FCB and selection between calls, and SND_NKE or an application reset puts the index and FCB
 * back. Broadcasts change state but get no answer, and answers from several meters are merged into
 * one collided reply.
 */
#include "sim_bus.h"

#include "common/hex.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kAck = 0xE5;
constexpr std::uint8_t kSelected = 0xFD;
constexpr std::uint8_t kBroadcast = 0xFF;
// These are C-field bits: FCV says the FCB counts, a toggled FCB asks for the next telegram and a
// repeated one asks for the same again.
constexpr std::uint8_t kFcv = 0x10;
constexpr std::uint8_t kFcb = 0x20;

// Checksum modulo 256, e.g. C 0x5B plus A 0x01 gives 0x5C.
std::uint8_t sum(std::span<const std::uint8_t> bytes) {
    std::uint8_t s = 0;
    for (const auto b : bytes) {
        s = static_cast<std::uint8_t>(s + b);
    }
    return s;
}

struct Parsed_Frame {
    std::uint8_t c = 0;
    std::uint8_t a = 0;
    std::span<const std::uint8_t> data;  // after C and A: CI and on
};

std::optional<Parsed_Frame> parse(std::span<const std::uint8_t> f) {
    // Short frame 10 C A CS 16, e.g. 10 5B 01 5C 16.
    if (f.size() == 5 && f[0] == 0x10 && f[4] == 0x16 && f[3] == sum(f.subspan(1, 2))) {
        return Parsed_Frame{f[1], f[2], {}};
    }
    // Long frame 68 L L 68 C A CI … CS 16. L counts C through the last data byte, the frame is L +
    // 6 bytes and the checksum covers those L bytes. At least 9 bytes means L is 3 or more, so
    // data always holds the CI byte.
    if (f.size() >= 9 && f[0] == 0x68 && f[3] == 0x68 && f[1] == f[2] &&
        f.size() == std::size_t{f[1]} + 6 && f.back() == 0x16 &&
        f[f.size() - 2] == sum(f.subspan(4, f[1]))) {
        return Parsed_Frame{f[4], f[5], f.subspan(6, std::size_t{f[1]} - 2)};
    }
    return std::nullopt;
}

// A selection pattern byte against the meter's byte: each nibble F is a wildcard.
bool bcd_matches(std::uint8_t pattern, std::uint8_t value) {
    // E.g. pattern 0x1F matches 0x12 and 0x19 but not 0x22.
    const bool high = (pattern >> 4) == 0x0F || (pattern >> 4) == (value >> 4);
    const bool low = (pattern & 0x0F) == 0x0F || (pattern & 0x0F) == (value & 0x0F);
    return high && low;
}

bool selection_matches(const Sim_Meter& m, std::span<const std::uint8_t> d) {
    // d: 52 I0 I1 I2 I3 M0 M1 V T
    for (std::size_t i = 0; i < 4; ++i) {
        // Identification bytes arrive least significant first, so d[1] is checked against the low
        // byte of ident, which holds the last two digits.
        if (!bcd_matches(d[1 + i], static_cast<std::uint8_t>(m.ident >> (8 * i)))) {
            return false;
        }
    }
    // The manufacturer is little-endian; 0xFFFF for the manufacturer and 0xFF for version or
    // medium match any meter.
    const std::uint16_t man = static_cast<std::uint16_t>(d[5] | d[6] << 8);
    return (man == 0xFFFF || man == m.manufacturer) && (d[7] == 0xFF || d[7] == m.version) &&
           (d[8] == 0xFF || d[8] == m.medium);
}

void reset(Sim_Meter& m) {
    // An index of -1 makes the next counted REQ_UD2 answer telegram 0, since (-1 + 1) % n is 0,
    // and a last_fcb of -1 makes the first FCB seen always advance.
    m.index = -1;
    m.last_fcb = -1;
}

std::uint32_t bcd_of(std::string_view digits) {
    std::uint32_t v = 0;
    for (const char c : digits) {
        // Packs each digit as a nibble, e.g. "12345678" gives 0x12345678; the caller checks that
        // the text holds only digits.
        v = v << 4 | static_cast<std::uint32_t>(c - '0');
    }
    return v;
}

}  // namespace

std::optional<std::uint16_t> Manufacturer_Code(std::string_view letters) {
    if (letters.size() != 3 ||
        !std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        return std::nullopt;
    }
    // Each letter minus 64 takes five bits, e.g. "ABC" gives 1 << 10 | 2 << 5 | 3 = 0x0443.
    return static_cast<std::uint16_t>((letters[0] - 64) << 10 | (letters[1] - 64) << 5 |
                                      (letters[2] - 64));
}

std::optional<std::vector<Sim_Meter>> Parse_Meters(std::string_view json, std::string& error) {
    // Parses without exceptions, so bad JSON comes back discarded and is reported like a document
    // of the wrong shape.
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("meters") ||
        !doc["meters"].is_array()) {
        error = "expected a JSON object with a \"meters\" array";
        return std::nullopt;
    }
    std::vector<Sim_Meter> meters;
    for (const auto& j : doc["meters"]) {
        const auto fail = [&](const std::string& why) {
            // Meters are numbered from 1: the count already accepted plus one.
            error = "meter " + std::to_string(meters.size() + 1) + ": " + why;
            return std::nullopt;
        };
        if (!j.is_object()) {
            return fail("not an object");
        }
        Sim_Meter m;
        const auto number = [&](const char* key, int high, int fallback) {
            const auto it = j.find(key);
            if (it == j.end()) {
                return fallback;
            }
            // A missing key takes the fallback; a present value of the wrong type or range gives
            // -1, which the check below rejects.
            return it->is_number_integer() && *it >= 0 && *it <= high ? it->get<int>() : -1;
        };
        const int primary = number("primary", 250, 0);
        const int version = number("version", 255, 0);
        const int medium = number("medium", 255, 0);
        if (primary < 0 || version < 0 || medium < 0) {
            return fail("primary must be 0 to 250, version and medium 0 to 255");
        }
        m.primary = static_cast<std::uint8_t>(primary);
        m.version = static_cast<std::uint8_t>(version);
        m.medium = static_cast<std::uint8_t>(medium);
        // A text field, "" when missing or not text.
        const auto text = [&](const char* key, std::string fallback) {
            const auto it = j.find(key);
            if (it == j.end()) {
                return fallback;
            }
            return it->is_string() ? it->get<std::string>() : std::string();
        };
        const auto id = text("id", "");
        if (id.size() != 8 ||
            !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return fail("id must be eight decimal digits");
        }
        m.ident = bcd_of(id);
        // The manufacturer defaults to "ABC" when absent, but a non-text value becomes "" and
        // fails.
        const auto code = Manufacturer_Code(text("manufacturer", "ABC"));
        if (!code) {
            return fail("manufacturer must be three letters A to Z");
        }
        m.manufacturer = *code;
        const auto telegrams = j.find("telegrams");
        if (telegrams == j.end() || !telegrams->is_array() || telegrams->empty()) {
            return fail("needs a non-empty \"telegrams\" array");
        }
        for (const auto& t : *telegrams) {
            auto bytes = t.is_string() ? core::Parse_Hex(t.get<std::string>()) : std::nullopt;
            if (!bytes) {
                return fail("a telegram is not hexadecimal text");
            }
            const auto frame = parse(*bytes);
            // A telegram given as a whole frame with at least 13 bytes from CI on is cut to the
            // records after the CI byte and the 12-byte fixed header (ident 4, manufacturer 2,
            // version, medium, access, status, signature 2); any other hex is kept as records as
            // it stands.
            if (frame && frame->data.size() >= 13) {
                bytes = Bytes(frame->data.begin() + 13, frame->data.end());  // CI and header
            }
            m.telegrams.push_back(std::move(*bytes));
        }
        meters.push_back(std::move(m));
    }
    return meters;
}

Bytes Simulated_Bus::telegram_of(Sim_Meter& m) {
    // An index of -1, as after a reset, still answers with the first telegram.
    const Bytes& records = m.telegrams[static_cast<std::size_t>(std::max(m.index, 0))];
    // C 0x08 (RSP_UD) and CI 0x72 start the body, followed by the fixed header in the same layout
    // Parse_Meters strips; the access number rises with every answer.
    Bytes body = {0x08,
                  m.primary,
                  0x72,
                  static_cast<std::uint8_t>(m.ident),
                  static_cast<std::uint8_t>(m.ident >> 8),
                  static_cast<std::uint8_t>(m.ident >> 16),
                  static_cast<std::uint8_t>(m.ident >> 24),
                  static_cast<std::uint8_t>(m.manufacturer),
                  static_cast<std::uint8_t>(m.manufacturer >> 8),
                  m.version,
                  m.medium,
                  m.access++,
                  0x00,
                  0x00,
                  0x00};
    body.insert(body.end(), records.begin(), records.end());
    // L counts C, A, CI, header and records, and the frame adds six bytes around them.
    const auto length = static_cast<std::uint8_t>(body.size());
    Bytes frame(body.size() + 6);
    frame[0] = 0x68;
    frame[1] = length;
    frame[2] = length;
    frame[3] = 0x68;
    std::copy(body.begin(), body.end(), frame.begin() + 4);
    frame[frame.size() - 2] = sum(body);
    frame[frame.size() - 1] = 0x16;
    return frame;
}

std::optional<Bytes> Simulated_Bus::Handle_Frame(std::span<const std::uint8_t> bytes) {
    const auto f = parse(bytes);
    if (!f) {
        return std::nullopt;
    }
    const auto addressed = [&](const Sim_Meter& m) {
        // The address 0xFD reaches only the meters left selected by a secondary selection.
        return f->a == kBroadcast || (f->a == kSelected ? m.selected : m.primary == f->a);
    };
    std::vector<Bytes> answers;
    // Masks off FCB, FCV and the top bit, e.g. C 0x7B gives 0x4B, REQ_UD2.
    const std::uint8_t function = f->c & 0x4F;  // without FCB and FCV
    const bool is_long = !f->data.empty();
    if (!is_long && function == 0x40) {  // SND_NKE
        for (auto& m : meters_) {
            if (addressed(m)) {
                reset(m);
                // SND_NKE to the selected address also ends the selection.
                if (f->a == kSelected) {
                    m.selected = false;
                }
                answers.push_back({kAck});
            }
        }
    } else if (!is_long && function == 0x4B) {  // REQ_UD2
        for (auto& m : meters_) {
            // Skipping meters without telegrams keeps the modulo below and telegram_of's index
            // valid.
            if (!addressed(m) || m.telegrams.empty()) {
                continue;
            }
            if ((f->c & kFcv) != 0) {
                const int fcb = (f->c & kFcb) != 0 ? 1 : 0;
                // Trace with two telegrams after a reset: C 0x7B gives telegram 0, 0x5B gives 1,
                // 0x5B again repeats 1, and 0x7B then gives 0. Without FCV the index stays where
                // it is.
                if (m.last_fcb < 0 || fcb != m.last_fcb) {
                    m.index = (m.index + 1) % static_cast<int>(m.telegrams.size());
                }
                m.last_fcb = fcb;
            }
            answers.push_back(telegram_of(m));
        }
    } else if (is_long && function == 0x43 && f->data[0] == 0x50) {  // application reset
        for (auto& m : meters_) {
            if (addressed(m)) {
                reset(m);
                answers.push_back({kAck});
            }
        }
    } else if (is_long && function == 0x43 && f->data[0] == 0x52 && f->a == kSelected &&
               f->data.size() == 9) {  // selection by secondary address
        for (auto& m : meters_) {
            // Every meter's selection is rewritten, so a new selection drops the meters chosen by
            // an earlier one.
            m.selected = selection_matches(m, f->data);
            if (m.selected) {
                answers.push_back({kAck});
            }
        }
    }
    // State changes from a broadcast stay in effect; only the reply is withheld.
    if (f->a == kBroadcast || answers.empty()) {
        return std::nullopt;  // nobody answers a broadcast
    }
    if (answers.size() == 1) {
        return answers.front();
    }
    // Several meters at once: the bits mix and the receiver sees a framing error at the end.
    Bytes garbled;
    for (const auto& a : answers) {
        // Collided bytes are ANDed and shorter answers are padded with 0xFF, e.g. two E5 acks give
        // E5, and then the trailing 0x00 stands for the framing error.
        garbled.resize(std::max(garbled.size(), a.size()), 0xFF);
        for (std::size_t i = 0; i < a.size(); ++i) {
            garbled[i] &= a[i];
        }
    }
    garbled.push_back(0x00);
    return garbled;
}

}  // namespace sim
