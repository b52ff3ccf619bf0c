/*
 * Describes the KNX rule grid and checks the rows of one KNXRules set. make_grid builds the 19
 * columns, giving header texts 4514 + column and a Priority column that loads unknown values as
 * "Normal". KNXRules::Reset restores the array size, the separator and the Position drop-down
 * items. Controllo_dati captures the array size and separator, then runs address, APCI, priority,
 * factor, timing and position and length checks. The length and end checks depend on the Bit Mode
 * cell and the Extended box.
 */
#include "rules/knx.h"

#include <algorithm>

#include "app/parsers.h"
#include "common/number.h"

namespace core::rules::knx {

namespace {

// Shared by the Priority drop-down, its loader and its check, all of which compare exact,
// case-sensitive spelling.
const std::vector<std::string> kPriorities = {"System", "Urgent", "Normal", "Low"};

// The header of column c is text 4514 + c.
ColumnSchema column(int col, CellKind kind, std::string_view attribute, std::string_view missing,
                    int width, std::vector<std::string> items = {}) {
    // The header depends on col and not on where the column sits in the list; kMnemonic 18 gets
    // 4532.
    return Make_Column(4514 + col, kNoText, kind, attribute, missing, width, std::move(items));
}

// A priority that is none of the four loads as "Normal".
void load_priority(RuleTable& t, int col, int row, std::optional<std::string_view> attribute) {
    // A missing attribute and any spelling outside the four, such as "urgent", load as "Normal".
    const bool known = attribute && std::find(kPriorities.begin(), kPriorities.end(), *attribute) !=
                                        kPriorities.end();
    t.Set_Cell(col, row, known ? std::string(*attribute) : "Normal");
}

GridSchema make_grid() {
    GridSchema g;
    g.name = "ACG_KNX_in_Write";
    g.section = "KNX_in_Write";
    g.rows = kRows;
    g.key_column = kSourceAdd;
    std::vector<std::string> bit_modes = Number_Items(8, "No");
    // The columns are stored by position, so this order must match the k constants used to index
    // them.
    g.columns = {
        column(0, CellKind::RowNumber, "", "", 40),
        column(kEnable, CellKind::CheckBox, "Enable", "Y", 50),
        column(kSourceAdd, CellKind::Text, "Source_Address", "", 80),
        column(kDestAdd, CellKind::Text, "Destination_Address", "", 80),
        column(kAPCI, CellKind::EditableDropDown, "APCI", "", 70, {"Read", "Write"}),
        column(kPriority, CellKind::DropDown, "Priority", "Normal", 70, kPriorities),
        column(kFormat, CellKind::DropDown, "Format", "None", 110,
               {"None", "Swap16", "Swap32", "Swap All", "Int to Float", "Float to Int",
                "Float16 to Float32", "Float16 to Int"}),
        column(kMulFactor, CellKind::Text, "MultiplicationFactor", "", 70),
        column(kExtended, CellKind::CheckBox, "Extended", "", 60),
        column(kReTest, CellKind::CheckBox, "ReTest", "", 60),
        column(kOnCMD, CellKind::CheckBox, "On_Command", "N", 60),
        column(kOnChange, CellKind::CheckBox, "On_Change", "", 70),
        column(kOnTimer, CellKind::CheckBox, "On_Timer", "N", 60),
        column(kPollTime, CellKind::Text, "Poll_Time", "", 70),
        column(kPosition, CellKind::DropDown, "Position", "", 70),
        column(kBitMode, CellKind::DropDown, "Bit_Mode", "", 60, std::move(bit_modes)),
        column(kLength, CellKind::Text, "Length", "", 60),
        column(kTimeOut, CellKind::Text, "TimeOut", "0", 70),
        column(kMnemonic, CellKind::Text, "Mnemonic", "", 200),
    };
    // The four priorities are told apart by their exact spelling.
    g.columns[kPriority].items_ignore_case = false;
    g.columns[kPriority].codec.load = load_priority;
    return g;
}

// A Bit Mode digit 0..7 means the Length counts bits; -1 when the rule works on bytes.
int bit_mode(const RowContext& ctx) {
    // "No" and any value outside 0..7 give -1.
    const int v = ctx.Int(kBitMode);
    return v >= 0 && v <= 7 ? v : -1;
}

bool individual(std::string_view text) {
    return app::Check_KNX_Address(text, false, true);
}

bool group(std::string_view text) {
    return app::Check_KNX_Address(text, true, false);
}

}  // namespace

const GridSchema& Schema() {
    static const GridSchema g = make_grid();
    return g;
}

const RuleFileSchema& File_Schema() {
    static const RuleFileSchema f{"BACnet_to_KNX", "1.002"};
    return f;
}

// Bit limits are the byte limits times eight: 14 bytes or 112 bits, and 255 bytes or 2040 bits
// with Extended.
int Max_Length(bool bit_mode, bool extended) {
    if (bit_mode) {
        return extended ? 2040 : 112;
    }
    return extended ? 255 : 14;
}

KNXRules::KNXRules() : table(Schema()) {
    Reset(',');
}

void KNXRules::Reset(char decimal_separator) {
    table.Reset("Y");
    Max_Num_Byte = kArrayBytes;
    separator = decimal_separator;
    // The Position drop-down offers one item per byte of the array.
    table.Set_Number_Items(kPosition, Max_Num_Byte);
}

void KNXRules::Reset() {
    Reset(app::Decimal_Separator());
}

RuleLoadReport Load_Rules(KNXRules& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.table});
}

std::string Save_Rules(const KNXRules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, File_Schema(), {&set.table});
}

std::optional<RuleFailure> Controllo_dati(const KNXRules& set, const lang::TextTable& texts) {
    const int array_bytes = set.Max_Num_Byte;
    const char separator = set.separator;
    // When Has_No_Dot is false the destination must pass the individual address check (4550);
    // otherwise it must pass the group address check (4551).
    const auto has_dot = [](const RowContext& ctx) { return !app::Has_No_Dot(ctx.Text(kDestAdd)); };
    const auto length_limit = [](const RowContext& ctx) {
        return Max_Length(bit_mode(ctx) >= 0, ctx.Checked(kExtended));
    };
    // Position plus the bytes the rule occupies: Length bits from the Bit Mode bit, or
    // Length bytes.
    const auto end = [](const RowContext& ctx) {
        // In bit mode, Position 10 with Bit Mode 3 and Length 12 gives (12 + 3 + 7) / 8 = 2, so
        // the end is 12. In byte mode, Position 1490 with Length 10 ends at 1500, within 1500
        // bytes, while Length 11 ends at 1501 and fails 4559. The sum is taken in long long before
        // the cast.
        const long long length = ctx.Int(kLength);
        const int bit = bit_mode(ctx);
        return static_cast<int>(ctx.Int(kPosition) + (bit >= 0 ? (length + bit + 7) / 8 : length));
    };
    std::vector<RuleCheck> checks = {
        Valid_Text(kSourceAdd, 4549, individual),
        Only_If(Valid_Text(kDestAdd, 4551, group), std::not_fn(has_dot)),
        Only_If(Valid_Text(kDestAdd, 4550, individual), has_dot),
        Rule_Test(kAPCI, 4552,
                  [](const RowContext& ctx) {
                      // APCI passes as the words READ or WRITE, or as a number 0..1023.
                      const int v = ctx.Int(kAPCI);
                      return ctx.Is(kAPCI, "READ") || ctx.Is(kAPCI, "WRITE") ||
                             (v >= 0 && v <= 1023);
                  }),
        Rule_Test(kPriority, 4553,
                  [](const RowContext& ctx) {
                      return std::find(kPriorities.begin(), kPriorities.end(),
                                       ctx.Text(kPriority)) != kPriorities.end();
                  }),
        Not_Empty(kFormat, 4554),
        Rule_Test(kMulFactor, 4565,
                  [separator](const RowContext& ctx) {
                      // A blank factor is accepted; otherwise it must parse with the set's decimal
                      // separator.
                      return Trim(ctx.Text(kMulFactor)).empty() ||
                             app::Parse_Decimal(ctx.Text(kMulFactor), separator).ok;
                  }),
        Only_Checked(Int_Range(kPollTime, 1, 100000000, 4555), kOnTimer),
        Int_Range(
            kPosition, 0, [array_bytes](const RowContext&) { return array_bytes - 1; }, 4556),
        Rule_Test(
            kBitMode, 4557,
            [](const RowContext& ctx) { return ctx.Is(kBitMode, "NO") || bit_mode(ctx) >= 0; }),
        Int_Range(kLength, 1, length_limit, 4558),
        At_Most(kLength, 4559, end, [array_bytes](const RowContext&) { return array_bytes; }),
        Int_Range(kTimeOut, 0, 100000000, 4566),
    };
    // One table, with 4548 as its list message and the checks in the order listed.
    return Run_Checks({{&set.table, 4548, std::move(checks)}}, texts);
}

}  // namespace core::rules::knx
