#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "mbus/crypto.h"
#include "mbus/wireless.h"

namespace core::mbus {

using Frame = std::vector<std::uint8_t>;

// Addresses and bytes of the bus.
inline constexpr std::uint8_t kBroadcastAddress = 0xFF;
inline constexpr std::uint8_t kSelectedAddress = 0xFD;
inline constexpr std::uint8_t kAcknowledge = 0xE5;
inline constexpr std::int32_t kLastPrimaryAddress = 250;
inline constexpr std::size_t kAnswerBufferSize = 2051;
inline constexpr std::size_t kReceiveBufferSize = 8192;
inline constexpr std::uint16_t kAnalyzerPort = 10000;

// The converter's texts (commands without terminator, answers compared byte for byte).
inline constexpr std::string_view kEnableAnalyzer = "Tolvex_Enable_Analyzer_Mode";
inline constexpr std::string_view kAnalyzerEnabled = "\n\rAnalyzer_Mode Enabled!\n\r";
inline constexpr std::string_view kSetBaudPrefix = "Tolvex_S_M:";
inline constexpr std::string_view kBaudDone = "\n\rDone!";
inline constexpr std::string_view kNoSlave = "NO_SLAVE\n\r";
inline constexpr std::string_view kDisableAnalyzer = "Tolvex_Disable_Analyzer_Mode";
inline constexpr std::string_view kAnalyzerDisabled = "\n\rAnalyzer_Mode Disabled!\n\r";
inline constexpr std::string_view kEnableConfiguration = "Tolvex_Enable_Configuration_Mode";
inline constexpr std::string_view kConfigurationEnabled = "\n\rConfiguration_Mode Enabled!\n\r";
inline constexpr std::string_view kTypeRadioModule = "Tolvex_Type_Radio_Module";
inline constexpr std::string_view kModuleTelit = "\n\rTELIT\n\r";
inline constexpr std::string_view kModuleRadioCrafts = "\n\rRADIOCRAFTS\n\r";
inline constexpr std::string_view kDisableConfiguration = "Tolvex_Disable_Configuration_Mode";
inline constexpr std::string_view kConfigurationDisabled = "\n\rConfiguration_Mode Disabled!\n\r";
inline constexpr std::string_view kTelitOk = "OK\r";

// Waits and pauses, milliseconds.
inline constexpr std::uint32_t kCommandWait = 1000;
inline constexpr std::uint32_t kPrimaryPause = 500;
inline constexpr std::uint32_t kSecondaryPause = 800;
inline constexpr std::uint32_t kRemoteExtraWait = 10000;

Frame Bytes_Of(std::string_view text);
bool Answer_Is(std::span<const std::uint8_t> answer, std::string_view text);
// True for what the converter passes back from the bus in analyzer mode: the acknowledgement,
// "NO_SLAVE\n\r" or a valid telegram. Anything else is a collision of meters, or a converter
// talking nonsense.
bool Is_Bus_Answer(std::span<const std::uint8_t> answer);

// Time-outs of the wired scan at `baud` with `add` extra milliseconds.
std::uint32_t Short_Timeout(std::int32_t baud, std::int32_t add);
std::uint32_t Telegram_Timeout(std::int32_t baud, std::int32_t add);
std::uint32_t Command_Timeout(std::int32_t add);

// Wired frames. `fix_c_value` 0 is "0x5X", 1 "0x7X".
Frame Frame_Snd_Nke(std::uint8_t address);
Frame Frame_Req_Ud2(std::uint8_t address, std::int32_t telegram_count, bool fix_c,
                    std::uint8_t fix_c_value);
Frame Frame_App_Reset(std::uint8_t address, bool fix_c, std::uint8_t fix_c_value);
// The eight identification digits, most significant first, -1 for a wildcard digit.
Frame Frame_Selection(const std::array<std::int32_t, 8>& digits, bool fix_c,
                      std::uint8_t fix_c_value);
// "Tolvex_S_M:", the baud rate in 4 bytes (most significant first), ",", the parity byte.
// `parity` 0 none, 1 even, 2 odd.
Frame Baud_Rate_Command(std::int32_t baud, std::int32_t parity);

// One exchange with the radio module in configuration mode.
enum class Expect : std::uint8_t {
    Exact,         // exactly `answer`
    Prompt_Last,   // exactly `length` bytes, the last one the prompt 3E
    First_Prompt,  // an answer whose first byte is the prompt 3E
    Anything,      // anything, or the time-out
    Nothing,       // no wait: the next state follows at the next pass
};

struct Module_Step {
    Frame send;
    Expect expect = Expect::Exact;
    Frame answer;            // Exact
    std::size_t length = 0;  // Prompt_Last
    std::uint32_t wait_ms = kCommandWait;
};

inline constexpr std::uint8_t kRadioCraftsPrompt = 0x3E;
inline constexpr std::int32_t kRadioCraftsLastPosition = 64;

// Radio mode codes: 1 S, 5 T, 15 N1, 17 N2, 11 C.
bool Is_Mode_N(std::int32_t mode_code);
// The RadioCrafts module's own value for a mode code, 0 when the code is unknown.
std::uint8_t RadioCrafts_Mode_Value(std::int32_t mode_code);

std::vector<Module_Step> Telit_Configuration(std::int32_t mode_code, std::int32_t channel);
std::vector<Module_Step> Telit_Key_Installation(const TSlave_wMBus& meter, const Aes_Key& key);
std::vector<Module_Step> RadioCrafts_Configuration(std::int32_t mode_code);
std::vector<Module_Step> RadioCrafts_Key_Installation(const TSlave_wMBus& meter, const Aes_Key& key,
                                                      std::int32_t position);

// True when `answer` satisfies the step (Anything and Nothing always do).
bool Answer_Fits(const Module_Step& step, std::span<const std::uint8_t> answer);

}  // namespace core::mbus
