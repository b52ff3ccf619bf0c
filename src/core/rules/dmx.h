#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "lang/text_table.h"
#include "rules/fieldbus.h"
#include "rules/rule_check.h"

// The DMX default values: one row per DMX channel, the value the converter sends on that
// channel until data arrives.
namespace core::rules::dmx {

inline constexpr std::string_view kFile = "DMX_Default_Values.xml";
inline constexpr int kDefaultChannels = 512;

enum Column { kChannel, kDefaultValue, kMnemonic };
const MemberSchema& Member();

// `DMX_Num_Channels` of the parameter file; 512 when the file or element is missing, or the
// text is not a channel count of 1 .. 512.
int Channels(const std::filesystem::path& pargen_file);

// One row per channel, each "0" with an empty mnemonic.
void Reset(MemberRules& rules, int channels);
// Resets to `channels` rows and reads the first min(channels, file rows) elements.
RuleLoadReport Load(MemberRules& rules, int channels, const std::filesystem::path& file);
// Every channel's default value is 0..255.
std::optional<RuleFailure> Check(const MemberRules& rules, const lang::TextTable& texts);

}  // namespace core::rules::dmx
