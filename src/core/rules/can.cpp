#include "rules/can.h"

#include "common/number.h"

namespace core::rules::can {

using app::CellKind;
using app::GridSchema;

namespace {

constexpr std::string_view kByteAttributes[8] = {"Byte1", "Byte2", "Byte3", "Byte4",
                                                 "Byte5", "Byte6", "Byte7", "Byte8"};

void add_bytes(GridSchema& g, int first_header, int first_hint, int max_byte, int hint_break = 8,
               int later_hint = app::kNoText) {
    for (int k = 0; k < 8; ++k) {
        const int hint = k < hint_break ? first_hint + k : later_hint + (k - hint_break);
        g.columns.push_back(Column(first_header + k, hint, CellKind::DropDown, kByteAttributes[k],
                                   "", 60, Number_Items(max_byte, "None")));
    }
}

GridSchema make_receive() {
    GridSchema g;
    g.name = "ACG_ReceiveCAN";
    g.key_column = kRxCobID;
    g.rows = 513;
    g.columns = {
        Column(3314, app::kNoText, CellKind::RowNumber, "", "", 40),
        Column(3315, 3329, CellKind::CheckBox, "Enable", "Y", 60),
        Column(3316, 3330, CellKind::Text, "COBID", "", 90),
        Column(3317, 3331, CellKind::DropDown, "CAN_Type", "", 110,
               {std::string(kType11), std::string(kType29)}),
        Column(3318, 3332, CellKind::Text, "Dim", "", 70),
        Column(3319, 3333, CellKind::Text, "TimeOut", "0", 80),
    };
    add_bytes(g, 3320, 3334, kReceiveMaxByte);
    g.columns.push_back(Column(3328, 3342, CellKind::Text, "Mnemonic", "", 200));
    return g;
}

GridSchema make_transmit() {
    GridSchema g;
    g.name = "ACG_TransmitCAN";
    g.key_column = kTxCobID;
    g.rows = 513;
    g.columns = {
        Column(3414, app::kNoText, CellKind::RowNumber, "", "", 40),
        Column(3415, 3432, CellKind::CheckBox, "Enable", "Y", 60),
        Column(3416, 3433, CellKind::Text, "COBID", "", 90),
        Column(3417, 3434, CellKind::DropDown, "CAN_Type", kType11, 110,
               {std::string(kType11), std::string(kType29)}),
        Column(3418, 3435, CellKind::Text, "Dim", "", 70),
        Column(3419, 3436, CellKind::CheckBox, "OnChange", "Y", 80),
        Column(3420, 3437, CellKind::CheckBox, "OnCMD", "N", 80),
        Column(3421, 3438, CellKind::CheckBox, "OnTimer", "N", 80),
        Column(3422, 3439, CellKind::Text, "Time", "", 80),
    };
    // The block's numbers run out before Byte8's hint; it and the Mnemonic hint follow the
    // window's messages.
    add_bytes(g, 3423, 3440, kTransmitMaxByte, 7, 3462);
    g.columns.push_back(Column(3431, 3463, CellKind::Text, "Mnemonic", "", 200));
    return g;
}

// What sets the two windows' checks apart.
struct Variant {
    int prefix;
    int cobid_11;  // CobID out of the 11-bit range
    int cobid_29;
    int dimension;
    int time;  // TimeOut or Time
    int time_col;
    int timer_col;  // the time is checked only while this cell is "Y"; -1: always
    int byte1;      // "!! Byte1 must be between 0 and "
    int byte2;      // Byte2 .. Byte8 follow in order
    int or_none;
    int first_byte_col;
    int max_byte;
};

constexpr Variant kReceive{3344, 3345, 3346, 3347, 3348,     kRxTimeOut,
                           -1,   3349, 3351, 3350, kRxByte1, kReceiveMaxByte};
constexpr Variant kTransmit{3447,       3448, 3449, 3450, 3451,     kTxTime,
                            kTxOnTimer, 3452, 3454, 3453, kTxByte1, kTransmitMaxByte};

std::optional<CheckFailure> check(const MemberRules& rules, const Variant& v,
                                  const lang::TextTable& texts) {
    const auto& t = rules.Table(0);
    const FailureText fail(texts, v.prefix);
    const int n = t.Rule_Count();
    for (int r = 1; r <= n; ++r) {
        if (Trim(t.Cell(1, r)) != "Y") {
            continue;
        }
        const bool bits11 = Trim(t.Cell(kRxType, r)) == kType11;
        if (!In_Range(t, kRxCobID, r, 0, bits11 ? 2047 : 536870911)) {
            return fail.Row(0, r, kRxCobID, bits11 ? v.cobid_11 : v.cobid_29);
        }
        if (!In_Range(t, kRxDimension, r, 1, 8)) {
            return fail.Row(0, r, kRxDimension, v.dimension);
        }
        if ((v.timer_col < 0 || t.Checked(v.timer_col, r)) &&
            !In_Range(t, v.time_col, r, 0, 100000000)) {
            return fail.Row(0, r, v.time_col, v.time);
        }
        const int dimension = Cell_Int(t, kRxDimension, r);
        for (int k = 0; k < dimension; ++k) {
            const int col = v.first_byte_col + k;
            const auto cell = Trim(t.Cell(col, r));
            if (cell.empty() || cell == "None" || In_Range(t, col, r, 0, v.max_byte - 1)) {
                continue;
            }
            const int text = k == 0 ? v.byte1 : v.byte2 + (k - 1);
            return fail.Row(0, r, col, text, std::to_string(v.max_byte - 1) + texts[v.or_none]);
        }
    }
    return std::nullopt;
}

}  // namespace

const MemberSchema& Receive_Member() {
    static const GridSchema grid = make_receive();
    static const MemberSchema member{
        "TFReceiveCAN", kReceiveFile, {"Receive_Frames", "1.000"}, {&grid}, "Y"};
    return member;
}

const MemberSchema& Transmit_Member() {
    static const GridSchema grid = make_transmit();
    static const MemberSchema member{
        "TFTransmitCAN", kTransmitFile, {"Transmit_Frames", "1.000"}, {&grid}, "Y"};
    return member;
}

app::RuleLoadReport Load_Receive(MemberRules& rules, const std::filesystem::path& file) {
    return rules.Load(file);
}

app::RuleLoadReport Load_Transmit(MemberRules& rules, const std::filesystem::path& file) {
    auto report = rules.Load(file);
    auto& t = rules.Table(0);
    Walk_File_Rows(file, {}, t.Rows(), [&t](int row, const Attribute& attribute) {
        if (!attribute("Time")) {
            t.Set_Cell(kTxTime, row, t.Checked(kTxOnTimer, row) ? "0" : "");
        }
    });
    return report;
}

std::optional<CheckFailure> Check_Receive(const MemberRules& rules, const lang::TextTable& texts) {
    return check(rules, kReceive, texts);
}

std::optional<CheckFailure> Check_Transmit(const MemberRules& rules, const lang::TextTable& texts) {
    return check(rules, kTransmit, texts);
}

}  // namespace core::rules::can
