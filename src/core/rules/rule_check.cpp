/*
 * Builds rule checks and runs them over the rule lists of a window's grids. The factory functions
 * capture column numbers and limits into `test` closures made through `make`. The modifiers wrap
 * an existing check's `applies` or `test` and return the changed check. Run_Checks hands every
 * check a RowContext for the rule and turns the first non-null tail into a RuleFailure. The
 * context carries a reference to a running total that lives for one grid, which is how Byte_Budget
 * adds up across rules.
 */
#include "rules/rule_check.h"

#include <algorithm>

#include "common/number.h"

namespace core::rules {

int RowContext::Int(int col) const {
    return Str_To_Int_Def(Text(col));
}

bool RowContext::Is(int col, std::string_view value) const {
    return Same_Text(Text(col), value);
}

namespace {

// Puts the limit as decimal text first (when `tail.limit` is set), then the suffix text. Example:
// with limit set, 255 and no suffix, the result is "255"; with limit unset, only the suffix text
// is returned.
std::string tail_text(const RowContext& ctx, Tail tail, long long limit) {
    std::string text;
    if (tail.limit) {
        text = std::to_string(limit);
    }
    if (tail.suffix != kNoText) {
        text += ctx.texts[tail.suffix];
    }
    return text;
}

RuleCheck make(int col, int text, std::function<std::optional<std::string>(RowContext&)> test) {
    RuleCheck check;
    check.column = col;
    check.text = text;
    check.test = std::move(test);
    return check;
}

}  // namespace

std::optional<RuleFailure> Run_Checks(const std::vector<GridChecks>& grids,
                                      const lang::TextTable& texts) {
    for (std::size_t g = 0; g < grids.size(); ++g) {
        const GridChecks& grid = grids[g];
        const RuleTable& table = *grid.table;
        // The total restarts at zero for each grid, so a byte budget never carries from one grid
        // into the next.
        long long total = 0;
        // With enable_before_key every row below the header is walked, and the loop itself stops
        // at the first enabled rule with a blank key. Otherwise Rule_Count already ends the list
        // at the first blank key, whether that rule is enabled or not.
        const int rules = grid.enable_before_key ? table.Rows() - 1 : table.Rule_Count();
        for (int r = 1; r <= rules; ++r) {
            // A disabled rule runs no checks, so it adds nothing to a byte budget.
            if (!table.Enabled(r)) {
                continue;
            }
            if (grid.enable_before_key && table.Key_Blank(r)) {
                break;
            }
            RowContext ctx{table, r, texts, total};
            for (const RuleCheck& check : grid.checks) {
                // `applies` is asked before `test`, so a check that does not apply leaves the
                // running total alone.
                if (check.applies && !check.applies(ctx)) {
                    continue;
                }
                auto tail = check.test(ctx);
                if (!tail) {
                    continue;
                }
                // The message is the row prefix text, the row number, the check's text and then
                // the tail. For row 3 that is prefix + "3" + text + tail, or only text + tail when
                // row_prefix is false.
                std::string message;
                if (check.row_prefix) {
                    message = texts[grid.row_prefix] + std::to_string(r);
                }
                message += texts[check.text] + *tail;
                // Returning here skips the rule's later checks and every later rule and grid.
                return RuleFailure{check.text, std::move(message), static_cast<int>(g), r,
                                   check.column};
            }
        }
    }
    return std::nullopt;
}

RuleCheck Int_Range(int col, int low, int high, int text, Tail tail) {
    // The fixed bound is wrapped in a Limit that ignores the rule, so both overloads share one
    // test.
    return Int_Range(col, low, Limit([high](const RowContext&) { return high; }), text, tail);
}

RuleCheck Int_Range(int col, int low, Limit high, int text, Tail tail) {
    return make(
        col, text,
        [col, low, high = std::move(high), tail](RowContext& ctx) -> std::optional<std::string> {
            // A cell that is not a whole number reads as -1, so it fails whenever low is 0 or
            // more. Example: low 0, limit 100 and cell "150" fails, with tail "100" under
            // kPlusLimit.
            const int limit = high(ctx);
            const int v = ctx.Int(col);
            if (v >= low && v <= limit) {
                return std::nullopt;
            }
            return tail_text(ctx, tail, limit);
        });
}

RuleCheck One_Of(int col, std::initializer_list<int> values, int text) {
    return make(
        col, text,
        [col, values = std::vector<int>(values)](RowContext& ctx) -> std::optional<std::string> {
            if (std::find(values.begin(), values.end(), ctx.Int(col)) != values.end()) {
                return std::nullopt;
            }
            return std::string();
        });
}

RuleCheck Not_Empty(int col, int text, bool trim) {
    return make(col, text, [col, trim](RowContext& ctx) -> std::optional<std::string> {
        const std::string_view cell = ctx.Text(col);
        if (!(trim ? Trim(cell) : cell).empty()) {
            return std::nullopt;
        }
        return std::string();
    });
}

RuleCheck Valid_Text(int col, int text, std::function<bool(std::string_view)> valid) {
    return make(col, text,
                [col, valid = std::move(valid)](RowContext& ctx) -> std::optional<std::string> {
                    if (valid(ctx.Text(col))) {
                        return std::nullopt;
                    }
                    return std::string();
                });
}

RuleCheck Rule_Test(int col, int text, std::function<bool(const RowContext&)> passes, Tail tail) {
    return make(col, text,
                [passes = std::move(passes), tail](RowContext& ctx) -> std::optional<std::string> {
                    if (passes(ctx)) {
                        return std::nullopt;
                    }
                    return tail_text(ctx, tail, 0);
                });
}

RuleCheck End_Below(int col, int text, Limit end, Limit size) {
    return make(col, text,
                [end = std::move(end),
                 size = std::move(size)](RowContext& ctx) -> std::optional<std::string> {
                    // The comparison is strict: end 15 with size 16 passes, while end 16 fails.
                    if (end(ctx) < size(ctx)) {
                        return std::nullopt;
                    }
                    return std::string();
                });
}

RuleCheck At_Most(int col, int text, Limit value, Limit limit) {
    return make(col, text,
                [value = std::move(value),
                 limit = std::move(limit)](RowContext& ctx) -> std::optional<std::string> {
                    const long long most = limit(ctx);
                    if (value(ctx) <= most) {
                        return std::nullopt;
                    }
                    return std::to_string(most);
                });
}

RuleCheck Byte_Budget(int col, int text, Limit count, int maximum) {
    RuleCheck check =
        make(col, text,
             [count = std::move(count), maximum](RowContext& ctx) -> std::optional<std::string> {
                 // `ctx.total` is the grid's running total, so every rule that reaches this check
                 // adds its count. Example: maximum 100 and counts 40, 40, 30 give totals 40, 80,
                 // 110, and the third rule fails with tail "100".
                 ctx.total += count(ctx);
                 if (ctx.total <= maximum) {
                     return std::nullopt;
                 }
                 return std::to_string(maximum);
             });
    check.row_prefix = false;
    return check;
}

RuleCheck Only_If(RuleCheck check, std::function<bool(const RowContext&)> when) {
    if (check.applies) {
        // The existing condition is asked first and the new one only when it holds, so stacked
        // modifiers must all hold.
        check.applies = [first = std::move(check.applies), when = std::move(when)](
                            const RowContext& ctx) { return first(ctx) && when(ctx); };
    } else {
        check.applies = std::move(when);
    }
    return check;
}

RuleCheck Only_Visible(RuleCheck check, int col) {
    return Only_If(std::move(check), [col](const RowContext& ctx) { return ctx.Visible(col); });
}

RuleCheck Only_Checked(RuleCheck check, int col) {
    return Only_If(std::move(check), [col](const RowContext& ctx) { return ctx.Checked(col); });
}

RuleCheck Also_Accept(RuleCheck check, std::vector<std::string> values) {
    const int col = check.column;
    // The column is taken when the check is wrapped. Listed values pass before the inner test
    // runs, so a Byte_Budget inside adds nothing for them.
    check.test = [col, values = std::move(values),
                  inner = std::move(check.test)](RowContext& ctx) -> std::optional<std::string> {
        for (const auto& v : values) {
            if (ctx.Is(col, v)) {
                return std::nullopt;
            }
        }
        return inner(ctx);
    };
    return check;
}

RuleCheck No_Row_Prefix(RuleCheck check) {
    check.row_prefix = false;
    return check;
}

}  // namespace core::rules
