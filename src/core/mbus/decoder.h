#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/builtin_texts.h"

namespace core::mbus {

// One decoded data record of a meter's telegram. A plain value: the scan engine fills lists of
// these on its own threads and hands copies to the window.
struct TVariable_MBus {
    // Defined apart so that a new record in a list is not first cleared to zeros as a whole.
    TVariable_MBus() noexcept;

    std::int32_t dato_A = 0;          // data bytes 0-3, little-endian
    std::int32_t dato_B = 0;          // data bytes 4-7, little-endian
    std::uint8_t dimension = 0;       // data-field code of the DIF
    std::uint16_t function_fild = 0;  // bus coding: 0 inst., 1 max., 2 min., 3 error
    std::int64_t storage_number = 0;
    std::uint32_t tarif = 0;  // up to 20 bits from ten DIFEs
    std::uint16_t device = 0;
    std::int16_t type_data = -1;  // index of the type list, -1 when the VIF names none
    std::int32_t nbyte = 0;
    std::int32_t numdife = 0;
    std::int32_t numvife = 0;
    std::int32_t vifvalue = -1;
    std::int32_t PrinVIFE = 0;
    std::uint8_t casovif = 0;  // 0 primary, 1 FD, 2 FB, 100 manufacturer VIF, 101 plain text
    std::uint8_t VIF = 0;
    std::string VIFE;
    std::string DIF;
    std::string DIFE;
    std::string totdati;
    std::string VIF_ASCII;
    std::int32_t Type_Data_Vife = 0;  // index of the VIFE list, 0 when none
    std::string Desc_Type_Data;
    std::string ValueStr;
    // Texts of fixed tables: views of the decoder's static texts, never freed.
    std::string_view FunctionFieldStr;
    std::string_view DataFieldStr;
    bool Enable = true;
    bool Real_Wireless_Var = true;
    bool Is_BCD = false;

    bool operator==(const TVariable_MBus&) const = default;
};

// `casovif` values.
inline constexpr std::uint8_t kVifPrimary = 0;
inline constexpr std::uint8_t kVifFirstExtension = 1;
inline constexpr std::uint8_t kVifSecondExtension = 2;
inline constexpr std::uint8_t kVifManufacturer = 100;
inline constexpr std::uint8_t kVifPlainText = 101;

// Texts the decoder adds to value texts and descriptions.
inline constexpr int kTextInvalidValue = 1146;
inline constexpr int kTextManufacturerVifes = 1147;

struct DecodeOptions {
    bool wireless = false;  // keep idle fillers as records that are not real records
    char decimal_separator = '.';
    // In the user's language; the views must outlive the decoding (the built-in texts do).
    std::string_view invalid_text = lang::kBuiltinTexts[kTextInvalidValue];
    std::string_view manufacturer_vifes_text = lang::kBuiltinTexts[kTextManufacturerVifes];
};

// Decodes the record area `data` and appends one record per decoded data record. Returns false
// when a DIF 1F (more records follow in the next telegram) was met, true otherwise. Never reads
// beyond `data`: a record cut short ends the decoding and keeps what was decoded before it.
bool Decode_Records(std::vector<TVariable_MBus>& list, std::span<const std::uint8_t> data,
                    const DecodeOptions& options = {});

// The two counters of a fixed data structure answer (CI 73): its status byte, its two medium and
// unit bytes and the eight counter bytes, counter 1 first. Appends two records.
void Decode_Fixed_Counters(std::vector<TVariable_MBus>& list, std::uint8_t status,
                           std::span<const std::uint8_t, 2> medium_unit,
                           std::span<const std::uint8_t, 8> counters,
                           const DecodeOptions& options = {});

// The medium of a fixed data structure: two bits in each medium and unit byte.
std::uint8_t Fixed_Medium(std::span<const std::uint8_t, 2> medium_unit);

// Text of a medium (device type) code.
std::string Medium_Text(std::uint8_t medium);

// The three letters of a manufacturer code, "?" for a letter outside A to Z.
std::string Manufacturer_Letters(std::uint16_t code);

// A value as the tables show it: up to 15 significant digits, shortest form.
std::string Format_Value(double value, char decimal_separator = '.');
// The same, appended to `out`.
void Append_Value(std::string& out, double value, char decimal_separator = '.');

}  // namespace core::mbus
