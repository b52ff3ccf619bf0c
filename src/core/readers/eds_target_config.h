#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"

// The target configuration of an EtherNet/IP connection: the members of its configuration
// assembly with their parameter and enumeration descriptions, and the data segment built
// from their values.
namespace core::readers {

// Most configuration data bytes one target configuration produces; keeps a hostile size field
// or parameter size from asking for gigabytes of text.
inline constexpr std::size_t kMaxConfigDataBytes = 65535;

// Text of the value check message.
inline constexpr int kTextValueRange = 6315;

struct TTC_EnumObj {
    std::int32_t Value = 0;
    std::string Description;

    bool operator==(const TTC_EnumObj&) const = default;
};

struct TTC_ParamObj {
    std::string BitSize;    // member size in bits, as written
    std::string ParamName;  // member reference, such as Param12
    std::string Name;
    std::int32_t DataSizeByte = 0;
    std::int32_t DataType = 0;  // EDS data-type code
    std::int64_t Min = 0;
    std::int64_t Max = 0;
    std::int64_t Default = 0;
    std::int64_t Value = 0;
    bool Enum = false;
    std::vector<TTC_EnumObj> ListEnum;
    std::vector<std::string> EnumString;  // the items' descriptions, in item order

    // Description of the first item whose value equals Value; empty when none.
    std::string GetEnumString() const;
    // Value of the first item whose description equals `description` exactly, else Default.
    std::int64_t SetValueFromEnum(std::string_view description) const;

    bool operator==(const TTC_ParamObj&) const = default;
};

struct TTargetConfig {
    std::string FileName;  // the EDS file
    std::string Size;      // the connection's TargetConfSize
    std::string Format;    // the connection's TargetConfFormat: the assembly's key
    std::string AO_Name;
    std::string AO_SizeBit;
    std::vector<TTC_ParamObj> ListParamObject;  // one per assembly member

    bool operator==(const TTargetConfig&) const = default;
};

// Fills the assembly name, size and parameters of a configuration whose FileName, Size and
// Format are set; a missing file leaves them empty. A padding member (a bit size without a
// member reference) becomes a nameless parameter of that many bits in zero bytes.
void DecodeTargetConf(TTargetConfig& config);

// The same from the text of the EDS file.
void DecodeTargetConf(TTargetConfig& config, std::string_view eds_text);

// The configuration data segment: every byte of every parameter (little-endian, DataSizeByte
// bytes each) as "0xVV", separated by ",", padded with 0x00 bytes up to Size.
std::string GetConfigStrData(const TTargetConfig& config);

// A deep copy for the data-segment editor, enumeration items and descriptions included.
TTargetConfig CopyTargetConf(const TTargetConfig& config);

// First failing parameter of the data-segment editor's check.
struct ValueCheckFailure {
    int row = 0;          // 1-based parameter row
    int text_number = 0;  // kTextValueRange
    std::string message;
};

// Checks the value texts typed for the parameters (one per parameter, in order): every
// parameter without enumeration must hold a whole number between its Min and Max; a text that
// is not a whole number fails whatever the range.
std::optional<ValueCheckFailure> Check_Value(const TTargetConfig& config,
                                             std::span<const std::string> value_texts,
                                             const lang::TextTable& texts);

// Replaces each "%d" of `pattern` with the next of `values`; other text is left alone, so a
// translated text cannot ask for arguments that are not there.
std::string Format_Numbers(std::string_view pattern, std::span<const std::int64_t> values);

}  // namespace core::readers
