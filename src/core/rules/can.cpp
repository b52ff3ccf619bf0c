/*
 * Builds the grid layouts of the CAN receive and transmit windows and the checks run on their
 * rules. Both layouts start from one base grid and get the same block of eight byte columns from
 * add_bytes. The two windows' checks differ only in text numbers, the time column and the byte
 * range, which a Variant holds, so one check function serves both. Each member schema is built
 * once, on its first call, and the checks read table 0 of the rules.
 */
#include "rules/can.h"

namespace core::rules::can {

namespace {

// Attribute names of the eight byte columns, Byte1 first.
constexpr std::string_view kByteAttributes[8] = {"Byte1", "Byte2", "Byte3", "Byte4",
                                                 "Byte5", "Byte6", "Byte7", "Byte8"};

// Appends the eight byte drop-downs with headers first_header to first_header + 7. Hints run on
// from first_hint until hint_break, then from later_hint: with 7 and 3462, Byte1..Byte7 get
// 3440..3446 and Byte8 gets 3462. Each column's number_items is set to max_byte.
void add_bytes(GridSchema& g, int first_header, int first_hint, int max_byte, int hint_break = 8,
               int later_hint = kNoText) {
    for (int k = 0; k < 8; ++k) {
        const int hint = k < hint_break ? first_hint + k : later_hint + (k - hint_break);
        auto& c = g.columns.emplace_back(Make_Column(first_header + k, hint, CellKind::DropDown,
                                                     kByteAttributes[k], "", 60, {"None"}));
        c.number_items = max_byte;
    }
}

// kRxCobID also serves as the transmit grid's key, since both column enums put the CobID at index
// 2.
GridSchema grid(std::string_view name) {
    GridSchema g;
    g.name = name;
    g.key_column = kRxCobID;
    g.trim_enable = true;
    g.rows = 513;
    return g;
}

GridSchema make_receive() {
    GridSchema g = grid("ACG_ReceiveCAN");
    // Columns follow ReceiveColumn, so add_bytes puts Byte1 at kRxByte1 (6) and the Mnemonic lands
    // at kRxMnemonic (14); changing this order breaks the enum.
    g.columns = {
        Make_Column(3314, kNoText, CellKind::RowNumber, "", "", 40),
        Make_Column(3315, 3329, CellKind::CheckBox, "Enable", "Y", 60),
        Make_Column(3316, 3330, CellKind::Text, "COBID", "", 90),
        Make_Column(3317, 3331, CellKind::DropDown, "CAN_Type", "", 110,
                    {std::string(kType11), std::string(kType29)}),
        Make_Column(3318, 3332, CellKind::Text, "Dim", "", 70),
        Make_Column(3319, 3333, CellKind::Text, "TimeOut", "0", 80),
    };
    add_bytes(g, 3320, 3334, kReceiveMaxByte);
    g.columns.push_back(Make_Column(3328, 3342, CellKind::Text, "Mnemonic", "", 200));
    return g;
}

GridSchema make_transmit() {
    GridSchema g = grid("ACG_TransmitCAN");
    // Columns follow TransmitColumn, so Byte1 lands at kTxByte1 (9).
    g.columns = {
        Make_Column(3414, kNoText, CellKind::RowNumber, "", "", 40),
        Make_Column(3415, 3432, CellKind::CheckBox, "Enable", "Y", 60),
        Make_Column(3416, 3433, CellKind::Text, "COBID", "", 90),
        Make_Column(3417, 3434, CellKind::DropDown, "CAN_Type", kType11, 110,
                    {std::string(kType11), std::string(kType29)}),
        Make_Column(3418, 3435, CellKind::Text, "Dim", "", 70),
        Make_Column(3419, 3436, CellKind::CheckBox, "OnChange", "Y", 80),
        Make_Column(3420, 3437, CellKind::CheckBox, "OnCMD", "N", 80),
        Make_Column(3421, 3438, CellKind::CheckBox, "OnTimer", "N", 80),
        Make_Column(3422, 3439, CellKind::Text, "Time", "", 80),
    };
    // A rule without a Time: "0" when it sends on the timer (OnTimer loads first).
    g.columns[kTxTime].codec = Missing_By_Check_Box(kTxOnTimer, "0", "");
    // The block's numbers run out before Byte8's hint; it and the Mnemonic hint follow the
    // window's messages.
    add_bytes(g, 3423, 3440, kTransmitMaxByte, 7, 3462);
    // After the eight bytes this is column 17, kTxMnemonic.
    g.columns.push_back(Make_Column(3431, 3463, CellKind::Text, "Mnemonic", "", 200));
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

// The receive column indexes serve both windows, because CobID, CAN_Type and Dimension have the
// same index in both enums. Any CAN_Type other than the 11-bit one, an empty one included, is held
// to the 29-bit range 0..536870911.
std::optional<RuleFailure> check(const MemberRules& rules, const Variant& v,
                                 const lang::TextTable& texts) {
    const auto bits11 = [](const RowContext& ctx) { return ctx.Is(kRxType, kType11); };
    std::vector<RuleCheck> checks = {
        Only_If(Int_Range(kRxCobID, 0, 2047, v.cobid_11), bits11),
        Only_If(Int_Range(kRxCobID, 0, 536870911, v.cobid_29),
                [bits11](const RowContext& ctx) { return !bits11(ctx); }),
        Int_Range(kRxDimension, 1, 8, v.dimension),
    };
    auto time = Int_Range(v.time_col, 0, 100000000, v.time);
    checks.push_back(v.timer_col < 0 ? time : Only_Checked(time, v.timer_col));
    // Byte k up to the Dimension: empty, "None" or a position of the array.
    for (int k = 0; k < 8; ++k) {
        // The range ends at max_byte - 1: 0..1999 on receive, 0..3399 on transmit.
        auto byte = Int_Range(v.first_byte_col + k, 0, v.max_byte - 1,
                              k == 0 ? v.byte1 : v.byte2 + (k - 1), Tail{true, v.or_none});
        // Byte k is checked only while the Dimension exceeds k. With a Dimension of 3,
        // Byte1..Byte3 are checked and Byte4..Byte8 are not.
        checks.push_back(Only_If(Also_Accept(byte, {"", "None"}),
                                 [k](const RowContext& ctx) { return ctx.Int(kRxDimension) > k; }));
    }
    return Run_Checks({{&rules.Table(0), v.prefix, std::move(checks)}}, texts);
}

}  // namespace

const MemberSchema& Receive_Member() {
    // Built on the first call; the member keeps a pointer to g, which the static keeps alive.
    static const GridSchema g = make_receive();
    static const MemberSchema member{
        "TFReceiveCAN", kReceiveFile, {"Receive_Frames", "1.000"}, {&g}};
    return member;
}

const MemberSchema& Transmit_Member() {
    static const GridSchema g = make_transmit();
    static const MemberSchema member{
        "TFTransmitCAN", kTransmitFile, {"Transmit_Frames", "1.000"}, {&g}};
    return member;
}

std::optional<RuleFailure> Check_Receive(const MemberRules& rules, const lang::TextTable& texts) {
    return check(rules, kReceive, texts);
}

std::optional<RuleFailure> Check_Transmit(const MemberRules& rules, const lang::TextTable& texts) {
    return check(rules, kTransmit, texts);
}

}  // namespace core::rules::can
