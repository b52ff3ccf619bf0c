/*
 * Builds the configuration data segment of an EtherNet/IP connection from an EDS text.
 * DecodeTargetConf finds the assembly named by the connection's TargetConfFormat in the [Assembly]
 * section and turns each of its member pairs into a TTC_ParamObj. It fills each parameter's
 * description and enumeration from the [Params] section through find_entry and entry_fields. The
 * editor then sets Value of those parameters, Check_Value tests the typed texts against Min and
 * Max, and GetConfigStrData turns the values into the comma-separated byte list. Both of those
 * read only what DecodeTargetConf filled, plus Size.
 */
#include "readers/eds_target_config.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>
#include <unordered_map>

#include "common/number.h"
#include "readers/eds_text.h"

namespace core::readers {

namespace {

bool is_name_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// True when the line holds `key` as a whole name followed by a blank or "=", and holds "=".
bool starts_entry(std::string_view line, std::string_view key) {
    // A line without "=" cannot start an entry, whatever it names.
    if (key.empty() || line.find('=') == std::string_view::npos) {
        return false;
    }
    // Every occurrence of the key is tried until one is whole. With key Param1, "Param12 = 1"
    // fails because '2' follows the match, while "Param1 = 1" and "Param1= 1" pass. The key may
    // not end the line: a character must follow it.
    for (auto pos = line.find(key); pos != std::string_view::npos; pos = line.find(key, pos + 1)) {
        const std::size_t after = pos + key.size();
        const bool head_ok = pos == 0 || !is_name_char(line[pos - 1]);
        const bool tail_ok = after < line.size() &&
                             (line[after] == '=' || line[after] == ' ' || line[after] == '\t');
        if (head_ok && tail_ok) {
            return true;
        }
    }
    return false;
}

bool is_section_header(std::string_view line) {
    return line.starts_with('[') && line.find(']') != std::string_view::npos;
}

// The lines of the section whose header line contains `header`, up to the next header.
std::span<const std::string_view> section_lines(std::span<const std::string_view> lines,
                                                std::string_view header) {
    // The header may stand anywhere inside a line, and the first such line wins. The span leaves
    // out the header line itself and stops before the next line that starts with '['. No such line
    // gives an empty span.
    auto first = std::find_if(lines.begin(), lines.end(), [&](std::string_view line) {
        return line.find(header) != std::string_view::npos;
    });
    if (first == lines.end()) {
        return {};
    }
    ++first;
    const auto last = std::find_if(first, lines.end(), is_section_header);
    return {first, last};
}

enum class EntryEnd { LineEndsWithSemicolon, LineHoldsSemicolon };

// The text of the entry `key` in `lines`: what follows the "=" of its first line, and the
// following lines up to the one that ends it.
std::optional<std::string> find_entry(std::span<const std::string_view> lines, std::string_view key,
                                      EntryEnd end_rule) {
    // Parameter entries use the first rule, which needs the joined text to end in ';' after
    // trimming. Assembly and enumeration entries use the second, which a ';' anywhere satisfies.
    const auto ends = [end_rule](std::string_view text) {
        return end_rule == EntryEnd::LineEndsWithSemicolon
                   ? Trim(text).ends_with(';')
                   : text.find(';') != std::string_view::npos;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!starts_entry(lines[i], key)) {
            continue;
        }
        // find('=') cannot fail here, because starts_entry is true only for a line that holds '='.
        std::string text(lines[i].substr(lines[i].find('=') + 1));
        // Following lines are appended with no separator until the joined text meets the end rule.
        // An entry that never ends takes every line left in the span. Only the first line that
        // starts the entry is used.
        for (std::size_t j = i + 1; !ends(text) && j < lines.size(); ++j) {
            text += lines[j];
        }
        return text;
    }
    return std::nullopt;
}

// The fields of an entry text: cut at its first ";" outside quotes, split at ",", unquoted.
std::vector<std::string> entry_fields(std::string_view text) {
    // A ';' inside quotes, such as in a description, does not end the entry.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == ';' && !quoted) {
            text = text.substr(0, i);
            break;
        }
    }
    return Split_Unquoted(text);
}

void read_param(std::span<const std::string_view> params, TTC_ParamObj& param) {
    if (const auto entry = find_entry(params, param.ParamName, EntryEnd::LineEndsWithSemicolon)) {
        const auto f = entry_fields(*entry);
        // field(n) is 1-based. A field beyond the list reads as empty, which Eds_Int and Eds_Int32
        // turn into 0.
        const auto field = [&f](std::size_t n) -> std::string_view {
            return n <= f.size() ? std::string_view(f[n - 1]) : std::string_view{};
        };
        // Field positions: 5 data type, 6 size in bytes, 7 name, 10 minimum, 11 maximum, 12
        // default; Value starts at Default. Without a parameter entry all of these keep their
        // earlier values.
        param.Name = std::string(field(7));
        param.DataSizeByte = Eds_Int32(field(6), 0);
        param.DataType = Eds_Int32(field(5), 0);
        param.Min = Eds_Int(field(10), 0);
        param.Max = Eds_Int(field(11), 0);
        param.Default = Eds_Int(field(12), 0);
        param.Value = param.Default;
    }
    // Reset first, so a name without an Enum entry leaves Enum false and both lists empty.
    param.Enum = false;
    param.ListEnum.clear();
    param.EnumString.clear();
    // Only parameters have enumerations; "Param12" has "Enum12".
    if (!param.ParamName.starts_with("Param")) {
        return;
    }
    const std::string enum_key = "Enum" + param.ParamName.substr(5);
    const auto entry = find_entry(params, enum_key, EntryEnd::LineHoldsSemicolon);
    if (!entry) {
        return;
    }
    // Enum becomes true whenever the entry exists, even with no items. Fields pair as value and
    // description, and an odd last field is dropped: 0,"Off",1,"On" gives the items 0/Off and
    // 1/On.
    param.Enum = true;
    const auto f = entry_fields(*entry);
    for (std::size_t i = 0; i + 1 < f.size(); i += 2) {
        TTC_EnumObj item{Eds_Int32(f[i], 0), std::string(Trim(f[i + 1]))};
        param.EnumString.push_back(item.Description);
        param.ListEnum.push_back(std::move(item));
    }
}

// A whole decimal number as the user typed it; nothing for anything else. A text that is not
// a number must not pass as -1: that lies inside the range of every signed parameter and
// would reach the configuration data as FF bytes.
std::optional<std::int64_t> typed_number(std::string_view text) {
    // A '+' is allowed only before digits: "+5" gives 5 and "+-5" nothing. from_chars itself takes
    // a '-' but no '+'.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and stops at a non-digit, so " 5", "5x" and "0x10" fail the ptr
    // check. "" and a lone "+" fail as empty, and values outside 64 bits fail through ec.
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string TTC_ParamObj::GetEnumString() const {
    const auto it = std::find_if(ListEnum.begin(), ListEnum.end(),
                                 [this](const TTC_EnumObj& e) { return e.Value == Value; });
    return it == ListEnum.end() ? std::string{} : it->Description;
}

std::int64_t TTC_ParamObj::SetValueFromEnum(std::string_view description) const {
    const auto it =
        std::find_if(ListEnum.begin(), ListEnum.end(),
                     [description](const TTC_EnumObj& e) { return e.Description == description; });
    return it == ListEnum.end() ? Default : it->Value;
}

void DecodeTargetConf(TTargetConfig& config) {
    std::string bytes;
    // A file that cannot be read clears the decoded fields, just as a missing assembly does.
    if (!Read_Text_File(config.FileName, bytes).empty()) {
        config.AO_Name.clear();
        config.AO_SizeBit.clear();
        config.ListParamObject.clear();
        return;
    }
    DecodeTargetConf(config, bytes);
}

void DecodeTargetConf(TTargetConfig& config, std::string_view eds_text) {
    // Cleared first, so a format without an assembly entry leaves an empty configuration rather
    // than the previous one.
    config.AO_Name.clear();
    config.AO_SizeBit.clear();
    config.ListParamObject.clear();

    const auto lines = Eds_Lines(eds_text);
    const auto assembly =
        find_entry(section_lines(lines, "[Assembly]"), config.Format, EntryEnd::LineHoldsSemicolon);
    if (!assembly) {
        return;
    }
    // Assembly fields are 0 name, 2 size in bits, and from 6 onward pairs of member bit size and
    // member reference. Fewer than 7 fields means no members, and a trailing unpaired field is
    // ignored.
    const auto fields = entry_fields(*assembly);
    if (fields.size() >= 1) {
        config.AO_Name = fields[0];
    }
    if (fields.size() >= 3) {
        config.AO_SizeBit = fields[2];
    }
    if (fields.size() < 7) {
        return;
    }
    const auto params = section_lines(lines, "[Params]");
    // Maps each member reference to the index of its first occurrence in ListParamObject.
    std::unordered_map<std::string, std::size_t> first_with_reference;
    for (std::size_t i = 6; i + 1 < fields.size(); i += 2) {
        TTC_ParamObj param;
        param.BitSize = fields[i];
        param.ParamName = fields[i + 1];
        if (param.ParamName.empty()) {
            // A padding member: its bits are sent as zero bytes, so that the members after it
            // keep their place in the configuration data.
            const std::int64_t bits = std::clamp<std::int64_t>(
                Eds_Int(param.BitSize, 0), 0, static_cast<std::int64_t>(kMaxConfigDataBytes) * 8);
            param.DataSizeByte = static_cast<std::int32_t>((bits + 7) / 8);
            config.ListParamObject.push_back(std::move(param));
            continue;
        }
        const auto earlier = first_with_reference.find(param.ParamName);
        if (earlier != first_with_reference.end()) {
            // A member repeated in the assembly shares its description, not its identity.
            TTC_ParamObj copy = config.ListParamObject[earlier->second];
            copy.BitSize = std::move(param.BitSize);
            param = std::move(copy);
        } else {
            read_param(params, param);
            // The recorded index is the one this parameter takes at the push_back below.
            first_with_reference.emplace(param.ParamName, config.ListParamObject.size());
        }
        config.ListParamObject.push_back(std::move(param));
    }
}

std::string GetConfigStrData(const TTargetConfig& config) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    std::size_t written = 0;
    // add writes "0x" and two uppercase hexadecimal digits, with a comma before every byte but the
    // first.
    const auto add = [&](std::uint8_t byte) {
        if (written > 0) {
            text += ',';
        }
        text += {'0', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
        ++written;
    };
    for (const auto& param : config.ListParamObject) {
        // The cast keeps the two's-complement bits, so Value -2 with DataSizeByte 2 gives
        // 0xFE,0xFF. Bytes past the eighth are 0x00, and nothing more is written once
        // kMaxConfigDataBytes bytes exist.
        const auto value = static_cast<std::uint64_t>(param.Value);
        for (std::int32_t j = 0; j < param.DataSizeByte && written < kMaxConfigDataBytes; ++j) {
            add(j < 8 ? static_cast<std::uint8_t>((value >> (8 * j)) & 0xFF) : 0);
        }
    }
    // Padding only lengthens the list: with Size "10" and 4 parameter bytes, six 0x00 follow. A
    // Size smaller than the bytes written, or not a number, adds none.
    const std::int64_t size = Eds_Int(config.Size, 0);
    while (size > 0 && written < static_cast<std::uint64_t>(size) &&
           written < kMaxConfigDataBytes) {
        add(0);
    }
    return text;
}

TTargetConfig CopyTargetConf(const TTargetConfig& config) {
    return config;
}

std::optional<ValueCheckFailure> Check_Value(const TTargetConfig& config,
                                             std::span<const std::string> value_texts,
                                             const lang::TextTable& texts) {
    // Parameters are checked in order and the first failure ends the check. Enumeration parameters
    // are skipped, since their value comes from an item.
    for (std::size_t i = 0; i < config.ListParamObject.size(); ++i) {
        const auto& param = config.ListParamObject[i];
        if (param.Enum) {
            continue;
        }
        const auto value =
            typed_number(i < value_texts.size() ? std::string_view(value_texts[i]) : "");
        if (!value || *value < param.Min || *value > param.Max) {
            const int row = static_cast<int>(i + 1);
            // The arguments are row, Min and Max in that order, filling the "%d" places of the
            // text.
            const std::array<std::int64_t, 3> args = {row, param.Min, param.Max};
            return ValueCheckFailure{row, kTextValueRange,
                                     Format_Numbers(texts[kTextValueRange], args)};
        }
    }
    return std::nullopt;
}

std::string Format_Numbers(std::string_view pattern, std::span<const std::int64_t> values) {
    std::string out;
    std::size_t next = 0;
    // A "%d" with no value left, or a '%' not followed by 'd', is copied as it stands: with values
    // {3}, "%d of %d" gives "3 of %d".
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd' &&
            next < values.size()) {
            out += std::to_string(values[next++]);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace core::readers
