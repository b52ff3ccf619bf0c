#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lang/text_table.h"
#include "rules/fieldbus.h"
#include "rules/rule_check.h"

namespace test {

inline const core::lang::TextTable& Texts() {
    return core::lang::Builtin_Table();
}

// Writes the cells of one grid row from column 1 on.
inline void Fill(core::rules::RuleTable& t, int row, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        t.Set_Cell(static_cast<int>(i) + 1, row, cells[i]);
    }
}

// The message of a check, empty when it passes.
inline std::string Message(const std::optional<core::rules::RuleFailure>& f) {
    return f ? f->message : std::string();
}

}  // namespace test
