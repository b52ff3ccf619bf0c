#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mbus/crypto.h"
#include "mbus/decoder.h"

namespace core::mbus {

enum class TRadioModule { rmTelit, rmRadioCrafts };

// A wireless meter heard during a scan. A plain value: the receive thread updates the list under
// the engine's lock and hands copies to the window.
struct TSlave_wMBus {
    std::uint8_t Message_Type = 0;
    std::uint16_t LLA_Manufacturer = 0;
    std::string LLA_Manu_str;
    std::int32_t LLA_Address = 0;
    std::uint8_t LLA_Version = 0;
    std::uint8_t LLA_DeviceType = 0;
    std::uint16_t ALA_Manufacturer = 0;
    std::string ALA_Manu_str;
    std::int32_t ALA_Address = 0;
    std::uint8_t ALA_Version = 0;
    std::uint8_t ALA_DeviceType = 0;
    std::int8_t RSSI = 0;
    std::chrono::system_clock::time_point DateTime{};
    bool Cripted = false;
    bool Enable = true;
    bool Enable_Key = false;
    Aes_Key Key{};
    std::int32_t RadioCrafts_Ind_Tab_Decript = -1;
    std::vector<TVariable_MBus> List_Var;
};

using wMBus_List = std::vector<TSlave_wMBus>;

// A datagram is a telegram when its length is L + 3 (Telit) or L + 1 (RadioCrafts).
bool Datagram_Is_Telegram(std::span<const std::uint8_t> datagram, TRadioModule module);

// Signal strength from the module's RSSI byte (the datagram's last byte).
std::int8_t Rssi_From_Byte(std::uint8_t b, TRadioModule module);

// End (exclusive) of the telegram bytes inside a datagram: the module's trailer is left out.
std::size_t Telegram_End(std::size_t datagram_size, TRadioModule module);

// How the telegram's bytes after the CI field are laid out.
enum class Plain_Rule : std::uint8_t {
    Always,                 // no transport header, nothing encrypted
    Mode0_Or_Mode5_Filler,  // plain in mode 0, or in mode 5 when the data starts with 2F 2F
    Mode0_Or_Filler,        // plain in mode 0, or whenever the data starts with 2F 2F
    Filler_Only,            // plain when the data starts with 2F 2F
};

struct Telegram_Layout {
    std::uint8_t ci = 0;
    std::uint8_t inner_ci = 0;  // 0 when the layout has none
    std::size_t cf_pos = 0;     // position of the configuration field's low byte, 0 when none
    std::size_t records_start = 0;
    Plain_Rule rule = Plain_Rule::Always;
};

// The layout of a telegram (bytes up to Telegram_End), or nullopt for a CI without a known
// layout (always taken as encrypted).
std::optional<Telegram_Layout> Layout_Of(std::span<const std::uint8_t> telegram);

// True when the telegram can be read as it is.
bool Is_Plain(std::span<const std::uint8_t> telegram);

// The 16 bytes that AES-CMAC turns into the mode-7 encryption key.
Aes_Block Mode7_Kdf_Input(std::span<const std::uint8_t, 4> message_counter,
                          std::span<const std::uint8_t, 4> ident);

enum class Decrypt_Outcome {
    Not_Tried,  // the telegram is not of the kind
    Skipped,    // a mode-7 header that cannot be used: nothing decrypted, processing goes on
    Decrypted,
    Failed,  // mode 7 without 2F 2F: the meter stays as it was
};

// Security mode 5 (CI 8C with inner CI 7A), in place.
Decrypt_Outcome Decrypt_Mode5(std::vector<std::uint8_t>& telegram, const Aes_Key& key);
// Security mode 5 of a telegram's own transport header (CI 7A or 72), in place, with the initial
// vector from the header's address (the link layer's for CI 7A). The converter's radio module
// does this itself for the meters whose keys it holds; a telegram taken by any other receiver
// still carries it. Not tried when the data already starts with 2F 2F.
Decrypt_Outcome Decrypt_Tpl_Mode5(std::span<std::uint8_t> telegram, const Aes_Key& key);
// Security mode 7 (CI 8C with the authentication and fragmentation layer), in place.
Decrypt_Outcome Decrypt_Mode7(std::vector<std::uint8_t>& telegram, const Aes_Key& key);

// Processes one received datagram: matches the meter by its application-layer address (a new
// meter is appended), decrypts with the meter's key, classifies and decodes the records.
// Returns the meter's list index, or nullopt when the datagram is not a telegram of the module.
std::optional<std::size_t> Process_Datagram(wMBus_List& list,
                                            std::span<const std::uint8_t> datagram,
                                            TRadioModule module,
                                            std::chrono::system_clock::time_point now,
                                            const DecodeOptions& options = {});

}  // namespace core::mbus
