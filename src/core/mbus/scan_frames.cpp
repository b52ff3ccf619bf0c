/*
 * Builds the bytes the scan engine sends and the checks it applies to answers: wired M-Bus short
 * and long frames with their checksums, the converter's baud-rate command, the wired time-outs,
 * and the scripts that configure a Telit or RadioCrafts radio module or install a meter key in it.
 * A script is a vector of Module_Step, each giving what to send, how to judge the answer and how
 * long to wait, and Answer_Fits applies that judgement. The functions keep no state and return a
 * new Frame or script on each call.
 */
#include "mbus/scan_frames.h"

#include <algorithm>
#include <string>

#include "mbus/wired.h"

namespace core::mbus {

namespace {

// The sum wraps modulo 256 through the cast; for 73 FD 52, 0x73 + 0xFD = 0x170 keeps 0x70, plus
// 0x52 gives 0xC2.
std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (const auto b : bytes) {
        sum = static_cast<std::uint8_t>(sum + b);
    }
    return sum;
}

// A long frame 68 L L 68 C ... CS 16 around `body` (C first).
Frame long_frame(const Frame& body) {
    // L is the body length cut to one byte, so bodies must stay under 256 bytes; the checksum
    // covers only the body, not the 68 L L 68 header.
    const auto l = static_cast<std::uint8_t>(body.size());
    Frame f(body.size() + 6);
    f[0] = 0x68;
    f[1] = l;
    f[2] = l;
    f[3] = 0x68;
    std::copy(body.begin(), body.end(), f.begin() + 4);
    f[f.size() - 2] = checksum(body);
    f[f.size() - 1] = 0x16;
    return f;
}

// The checksum is C plus address, wrapped: SND_NKE to 0xFF gives 0x40 + 0xFF = 0x13F, stored as
// 0x3F.
Frame short_frame(std::uint8_t c, std::uint8_t address) {
    return {0x10, c, address, static_cast<std::uint8_t>(c + address), 0x16};
}

// Only a fixed C value of 0 gives 0x53; a fixed value of 1 and the unfixed case both give 0x73.
std::uint8_t sending_c(bool fix_c, std::uint8_t fix_c_value) {
    return fix_c && fix_c_value == 0 ? 0x53 : 0x73;
}

// Telit configuration registers in sending order; `value` -1 takes the mode code, -2 the
// channel index.
struct Telit_Register {
    int number;
    int value;
    bool skip_in_mode_n;
};
// In mode N (codes 15 and 17) registers 421, 442 and 454 are left out.
constexpr std::array<Telit_Register, 14> kTelitRegisters = {{
    {400, -1, false},
    {401, 0, false},
    {402, 191, false},
    {420, -2, false},
    {421, 0, true},
    {422, 3, false},
    {430, 5, false},
    {431, 5, false},
    {440, 0, false},
    {441, 0, false},
    {442, 0, true},
    {452, 0, false},
    {453, 0, false},
    {454, 0, true},
}};

struct Mode_Value {
    std::int32_t code;
    std::uint8_t radiocrafts;
};
constexpr std::array<Mode_Value, 5> kModes = {{
    {1, 0x03},   // S
    {5, 0x01},   // T
    {11, 0x0A},  // C
    {15, 0x11},  // N1
    {17, 0x10},  // N2
}};

// Register and value pairs after the mode (the first pair).
constexpr std::array<std::uint8_t, 14> kRadioCraftsRegisters = {
    0x04, 0x00, 0x05, 0x01, 0x12, 0x01, 0x16, 0x17, 0x3A, 0x01, 0x3D, 0x02, 0x37, 0x01};

constexpr std::uint32_t kModuleShortWait = 100;
constexpr std::uint32_t kRegisterWait = 500;

// Every Telit step waits up to kCommandWait for exactly "OK\r".
Module_Step telit(const std::string& command) {
    return {Bytes_Of(command), Expect::Exact, Bytes_Of(kTelitOk), 0, kCommandWait};
}

Module_Step prompt(Frame send) {
    return {std::move(send), Expect::Exact, Frame{kRadioCraftsPrompt}, 0, kCommandWait};
}

Module_Step first_prompt(Frame send) {
    return {std::move(send), Expect::First_Prompt, {}, 0, kCommandWait};
}

Module_Step anything(Frame send, std::uint32_t wait) {
    return {std::move(send), Expect::Anything, {}, 0, wait};
}

// Eight bytes: the identification number least significant byte first, the manufacturer low byte
// first, then version and device type.
Frame meter_address(const TSlave_wMBus& m) {
    const auto a = static_cast<std::uint32_t>(m.ALA_Address);
    return {static_cast<std::uint8_t>(a),
            static_cast<std::uint8_t>(a >> 8),
            static_cast<std::uint8_t>(a >> 16),
            static_cast<std::uint8_t>(a >> 24),
            static_cast<std::uint8_t>(m.ALA_Manufacturer),
            static_cast<std::uint8_t>(m.ALA_Manufacturer >> 8),
            m.ALA_Version,
            m.ALA_DeviceType};
}

}  // namespace

Frame Bytes_Of(std::string_view text) {
    return Frame(text.begin(), text.end());
}

// The four-iterator std::equal also requires equal lengths, so a longer answer with the right
// prefix does not match.
bool Answer_Is(std::span<const std::uint8_t> answer, std::string_view text) {
    return std::equal(answer.begin(), answer.end(), text.begin(), text.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

bool Is_Bus_Answer(std::span<const std::uint8_t> answer) {
    return (answer.size() == 1 && answer[0] == kAcknowledge) || Answer_Is(answer, kNoSlave) ||
           Is_Valid_Telegram(answer);
}

// The max guards against division by zero; at 2400 baud this is 330000 / 2400 = 137, plus 450,
// giving 587 ms before `add`.
std::uint32_t Short_Timeout(std::int32_t baud, std::int32_t add) {
    return static_cast<std::uint32_t>(330000 / std::max(baud, 1) + 450 + add);
}

// At 2400 baud: 3245000 / 2400 = 1352, plus 450, giving 1802 ms before `add`.
std::uint32_t Telegram_Timeout(std::int32_t baud, std::int32_t add) {
    return static_cast<std::uint32_t>(3245000 / std::max(baud, 1) + 450 + add);
}

std::uint32_t Command_Timeout(std::int32_t add) {
    return static_cast<std::uint32_t>(add) + kCommandWait;
}

Frame Frame_Snd_Nke(std::uint8_t address) {
    return short_frame(0x40, address);
}

Frame Frame_Req_Ud2(std::uint8_t address, std::int32_t telegram_count, bool fix_c,
                    std::uint8_t fix_c_value) {
    // Without a fixed C the value alternates by telegram count, 0x7B for even counts and 0x5B for
    // odd ones; a fixed C overrides it (0 gives 0x5B, 1 gives 0x7B).
    std::uint8_t c = telegram_count % 2 == 0 ? 0x7B : 0x5B;
    if (fix_c) {
        c = fix_c_value == 0 ? 0x5B : 0x7B;
    }
    return short_frame(c, address);
}

Frame Frame_App_Reset(std::uint8_t address, bool fix_c, std::uint8_t fix_c_value) {
    return long_frame({sending_c(fix_c, fix_c_value), address, 0x50});
}

Frame Frame_Selection(const std::array<std::int32_t, 8>& digits, bool fix_c,
                      std::uint8_t fix_c_value) {
    // Any digit outside 0..9, the wildcard -1 included, becomes the wildcard nibble 0x0F.
    const auto nibble = [&](std::size_t i) {
        const auto d = digits[i];
        return static_cast<std::uint8_t>(d < 0 || d > 9 ? 0x0F : d);
    };
    Frame body = {sending_c(fix_c, fix_c_value), kSelectedAddress, 0x52};
    // Least significant byte first: digits 7 and 8, then 5 and 6, 3 and 4, 1 and 2.
    for (std::size_t pair = 4; pair-- > 0;) {
        body.push_back(static_cast<std::uint8_t>(nibble(2 * pair) << 4 | nibble(2 * pair + 1)));
    }
    body.resize(body.size() + 4, 0xFF);  // manufacturer, version and medium: wildcards
    return long_frame(body);
}

Frame Baud_Rate_Command(std::int32_t baud, std::int32_t parity) {
    // The converter codes odd parity as 1 and even parity as 2.
    static constexpr std::array<std::uint8_t, 3> kParityByte = {0, 2, 1};
    Frame f = Bytes_Of(kSetBaudPrefix);
    const auto b = static_cast<std::uint32_t>(baud);
    // 2400 baud is 0x00000960, sent as 00 00 09 60.
    for (int shift = 24; shift >= 0; shift -= 8) {
        f.push_back(static_cast<std::uint8_t>(b >> shift));
    }
    f.push_back(',');
    f.push_back(parity >= 0 && parity <= 2 ? kParityByte[static_cast<std::size_t>(parity)] : 0);
    return f;
}

bool Is_Mode_N(std::int32_t mode_code) {
    return mode_code == 15 || mode_code == 17;
}

// Linear search of kModes; for example code 11 gives 0x0A.
std::uint8_t RadioCrafts_Mode_Value(std::int32_t mode_code) {
    for (const auto& m : kModes) {
        if (m.code == mode_code) {
            return m.radiocrafts;
        }
    }
    return 0;
}

std::vector<Module_Step> Telit_Configuration(std::int32_t mode_code, std::int32_t channel) {
    // The "+++" and "ATR\r" steps come first and "ATO\r" last, giving 17 steps, or 14 in mode N;
    // mode 1 on channel 3 sends "ATS400=1\r" and "ATS420=3\r".
    std::vector<Module_Step> steps = {telit("+++"), telit("ATR\r")};
    for (const auto& r : kTelitRegisters) {
        if (r.skip_in_mode_n && Is_Mode_N(mode_code)) {
            continue;
        }
        const int value = r.value == -1 ? mode_code : r.value == -2 ? channel : r.value;
        steps.push_back(
            telit("ATS" + std::to_string(r.number) + "=" + std::to_string(value) + "\r"));
    }
    steps.push_back(telit("ATO\r"));
    return steps;
}

std::vector<Module_Step> Telit_Key_Installation(const TSlave_wMBus& meter, const Aes_Key& key) {
    std::vector<Module_Step> steps = {telit("+++")};
    // Values are written as decimal text, so the byte 0xAB goes out as "171".
    const auto set = [&](int reg, unsigned value) {
        steps.push_back(telit("ATS" + std::to_string(reg) + "=" + std::to_string(value) + "\r"));
    };
    // Registers 461 and 462 take the manufacturer, 463 to 466 the identification bytes least
    // significant first, 467 the version, 468 the type and 470 to 485 the 16 key bytes; 460 is set
    // last, before "ATO\r".
    const auto address = meter_address(meter);  // ident 4, manufacturer 2, version, type
    set(461, address[4]);
    set(462, address[5]);
    for (int i = 0; i < 4; ++i) {
        set(463 + i, address[static_cast<std::size_t>(i)]);
    }
    set(467, address[6]);
    set(468, address[7]);
    for (int i = 0; i < 16; ++i) {
        set(470 + i, key[static_cast<std::size_t>(i)]);
    }
    set(460, 5);
    steps.push_back(telit("ATO\r"));
    return steps;
}

std::vector<Module_Step> RadioCrafts_Configuration(std::int32_t mode_code) {
    // The step sending '0' passes only on an answer of exactly 257 bytes ending with the prompt.
    std::vector<Module_Step> steps = {
        prompt({0x00}), {{'0'}, Expect::Prompt_Last, {}, 257, kCommandWait}, prompt({'M'})};
    // 16 bytes: 0x03 with the mode value as the first pair, then the seven fixed pairs; the answer
    // is not checked and the wait is 500 ms.
    Frame registers(2 + kRadioCraftsRegisters.size());
    registers[0] = 0x03;
    registers[1] = RadioCrafts_Mode_Value(mode_code);
    std::copy(kRadioCraftsRegisters.begin(), kRadioCraftsRegisters.end(), registers.begin() + 2);
    steps.push_back(anything(std::move(registers), kRegisterWait));
    steps.push_back(prompt({0xFF}));
    // Three steps for each position 1 to 63, 189 in all: 'B', the position byte, then eight zero
    // bytes answered by a prompt-led reply.
    for (std::uint8_t p = 1; p <= 63; ++p) {
        steps.push_back(prompt({'B'}));
        steps.push_back(anything({p}, kModuleShortWait));
        steps.push_back(first_prompt(Frame(8, 0x00)));
    }
    // 'X' has no wait, so the script ends on the next pass.
    steps.push_back({{'X'}, Expect::Nothing, {}, 0, 0});
    return steps;
}

std::vector<Module_Step> RadioCrafts_Key_Installation(const TSlave_wMBus& meter, const Aes_Key& key,
                                                      std::int32_t position) {
    // The position is sent as one byte, the same one after 'B', 'K' and 'A'.
    const auto p = static_cast<std::uint8_t>(position);
    return {prompt({0x00}),
            prompt({'B'}),
            anything({p}, kModuleShortWait),
            first_prompt(meter_address(meter)),
            prompt({'K'}),
            anything({p}, kModuleShortWait),
            first_prompt(Frame(key.begin(), key.end())),
            prompt({'A'}),
            anything({p}, kModuleShortWait),
            prompt({0x00, 0x40}),
            {{'X'}, Expect::Nothing, {}, 0, 0}};
}

// Exact compares whole lengths; Prompt_Last checks the size before reading the last byte, and
// First_Prompt checks for emptiness before reading the first.
bool Answer_Fits(const Module_Step& step, std::span<const std::uint8_t> answer) {
    switch (step.expect) {
        case Expect::Exact:
            return std::equal(answer.begin(), answer.end(), step.answer.begin(), step.answer.end());
        case Expect::Prompt_Last:
            return answer.size() == step.length && answer.back() == kRadioCraftsPrompt;
        case Expect::First_Prompt:
            return !answer.empty() && answer.front() == kRadioCraftsPrompt;
        case Expect::Anything:
        case Expect::Nothing:
            return true;
    }
    // Reached only for a value outside the enumerators, which never fits.
    return false;
}

}  // namespace core::mbus
