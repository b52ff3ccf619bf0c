#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"
#include "rules/rule_table.h"

namespace core::rules {

// The rule a check is looking at, with what the checks of a list share.
struct RowContext {
    const RuleTable& table;
    int row;
    const lang::TextTable& texts;
    long long& total;  // the list's running total, for byte budgets

    const std::string& Text(int col) const { return table.Cell(col, row); }
    // The cell read as a whole decimal number; -1 when it is not one.
    int Int(int col) const;
    // The trimmed cell equals `value` without regard to case (drop-down values).
    bool Is(int col, std::string_view value) const;
    bool Checked(int col) const { return table.Checked(col, row); }
    bool Visible(int col) const { return !table.Hidden(col); }
};

// What follows a failing check's own text: the limit it names ("+ limit") and a further text.
struct Tail {
    bool limit = false;
    int suffix = kNoText;
};
inline constexpr Tail kPlusLimit{true, kNoText};

// One check of a rule. `test` gives nullopt when the rule passes, else what follows the
// message text; `applies` (when set) decides whether the check runs for the rule at all.
struct RuleCheck {
    int column = kNoColumn;  // the cell the window selects on failure
    int text = kNoText;      // the check's own message
    bool row_prefix = true;  // false: the message is shown alone
    std::function<bool(const RowContext&)> applies;
    std::function<std::optional<std::string>(RowContext&)> test;
};

// The checks of one grid, in the order the window runs them over each rule of the list.
// Rules that are not enabled (Enable column not "Y") are skipped; a grid without an Enable
// column checks every rule.
struct GridChecks {
    const RuleTable* table = nullptr;
    int row_prefix = kNoText;  // "Error row " / "Error in row "
    std::vector<RuleCheck> checks;
    // The check looks at a rule's Enable before its key: a disabled rule with a blank key is
    // passed over, and the checked list ends at the first enabled rule with a blank key.
    bool enable_before_key = false;
};

// The first failure of a window's check.
struct RuleFailure {
    int text;             // the check's own text number
    std::string message;  // as the window shows it: row prefix, row number, text, tail
    int grid;             // index into the window's grids
    int row;
    int column;
};

// Runs the grids in order; within a grid every rule of the list in row order, and for each
// rule its checks in order. The first failure wins.
std::optional<RuleFailure> Run_Checks(const std::vector<GridChecks>& grids,
                                      const lang::TextTable& texts);

// The vocabulary members declare their checks with.
using Limit = std::function<int(const RowContext&)>;

// The cell is a whole number in low .. high.
RuleCheck Int_Range(int col, int low, int high, int text, Tail tail = {});
// The upper limit depends on the rule (another cell, or a size set at show time).
RuleCheck Int_Range(int col, int low, Limit high, int text, Tail tail = kPlusLimit);
// The cell is one of the numbers.
RuleCheck One_Of(int col, std::initializer_list<int> values, int text);
// The cell is not empty (after trimming, unless `trim` is false).
RuleCheck Not_Empty(int col, int text, bool trim = true);
// The cell's text satisfies `valid` (an address notation).
RuleCheck Valid_Text(int col, int text, std::function<bool(std::string_view)> valid);
// Anything else a rule must satisfy: `passes` decides, the message has `tail`.
RuleCheck Rule_Test(int col, int text, std::function<bool(const RowContext&)> passes,
                    Tail tail = {});
// An end position (such as the last byte a rule fills) below a size: `end` < `size`.
RuleCheck End_Below(int col, int text, Limit end, Limit size);
// A value of the rule (such as the first byte after the bytes it fills) at most a limit; the
// message has the limit as tail.
RuleCheck At_Most(int col, int text, Limit value, Limit limit);
// Adds the rule's byte count to the list's running total and fails, without row prefix and
// with the maximum as tail, once the total exceeds the maximum.
RuleCheck Byte_Budget(int col, int text, Limit count, int maximum);

// Modifiers.
// The check runs only when `when` holds for the rule.
RuleCheck Only_If(RuleCheck check, std::function<bool(const RowContext&)> when);
// The check runs only while the column is shown.
RuleCheck Only_Visible(RuleCheck check, int col);
// The check runs only when the check-box column is "Y".
RuleCheck Only_Checked(RuleCheck check, int col);
// Texts that pass whatever the check says (trimmed, without regard to case): "", "None".
RuleCheck Also_Accept(RuleCheck check, std::vector<std::string> values);
// The message is shown alone, without the row prefix.
RuleCheck No_Row_Prefix(RuleCheck check);

}  // namespace core::rules
