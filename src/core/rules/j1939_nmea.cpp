/*
 * Declares the four J1939 and NMEA 2000 frame grids, receive and transmit for each, and wraps each
 * one in a MemberSchema held in a function-local static. Receive checks for both protocols come
 * from add_framing, which a Framing table drives with that protocol's columns and message numbers.
 * Transmit checks for both come from check_transmit, which a Transmit table drives in the same
 * way. The transmit J1939 grid also gets a custom Num Byte loader and a per-row hook that maps the
 * single T_Type attribute onto the three sending flags.
 */
#include "rules/j1939_nmea.h"

#include <algorithm>
#include <cctype>

#include "common/number.h"

namespace core::rules::j1939_nmea {

namespace {

using Col = ColumnSpec;

// The key of every J1939 and NMEA 2000 grid is its PGN, untrimmed.
GridSchema grid(std::string_view name, int rows, int pgn_column, int header, int hint,
                const std::vector<Col>& cols) {
    return Numbered_Grid(name, {}, rows, pgn_column, false, header, hint, cols);
}

// A check box column whose missing attribute loads as "N", 90 wide.
Col flag(std::string_view attribute) {
    return {attribute, CellKind::CheckBox, "N", 90};
}

// Data Page offers only page 0 or 1.
const std::vector<std::string> kDataPages = {"0", "1"};

// A cell of spaces counts as blank.
bool blank(const RowContext& ctx, int col) {
    return Trim(ctx.Text(col)).empty();
}

// Where a receive rule takes its bytes from.
struct Framing {
    // Column of the TP check box; a checked box makes the row a transport protocol rule.
    int tp_col;
    int fp_col;  // -1: the protocol has no fast packets
    // Start and count columns, read differently depending on the frame kind that frame() picks.
    int start_col;
    int n_col;
    int tp_start, tp_sum;  // transport protocol: start 0..1785, start + n up to 1785
    int fp_start, fp_sum;  // fast packet: start 0..223, start + n up to 223
    // Message numbers for the single-frame checks: one cell filled without the other, start out of
    // 1..8, count out of 1..8, and start + count above 8.
    int both, start_1_8, n_1_8, sum_below_9;  // single frame
};

// J1939 has no fast packets, so fp_col is -1 and its two fast packet message numbers are never
// used.
constexpr Framing kJ1939{kRjTP, -1, kRjStart, kRjNByte, 4339, 4340, 0, 0, 4341, 4342, 4343, 4344};
constexpr Framing kNMEA{kRnTP, kRnFP, kRnStart, kRnNByte, 4634, 4635,
                        4636,  4637,  4638,     4639,     4640, 4641};

enum class Frame { Transport, FastPacket, Single };

// Transport wins over fast packet, so a row with both TP and FP checked is checked as a transport
// rule.
Frame frame(const RowContext& ctx, const Framing& f) {
    if (ctx.Checked(f.tp_col)) {
        return Frame::Transport;
    }
    if (f.fp_col >= 0 && ctx.Checked(f.fp_col)) {
        return Frame::FastPacket;
    }
    return Frame::Single;
}

// The framing checks of a receive rule, then the running total of the window's bytes.
void add_framing(std::vector<RuleCheck>& checks, const Framing& f, int budget, int budget_text) {
    // The predicates keep a reference to f, so f must outlive the checks; both callers pass the
    // namespace constants kJ1939 and kNMEA.
    const auto is = [&f](Frame kind) {
        return [&f, kind](const RowContext& ctx) { return frame(ctx, f) == kind; };
    };
    // Multi-packet data: the start inside the data, and a count (a count that is not a number
    // fails rather than lowering the total) that ends inside it too.
    const auto multi = [&](Frame kind, int high, int start_text, int sum_text) {
        checks.push_back(Only_If(Int_Range(f.start_col, 0, high, start_text), is(kind)));
        // The count has to be non-negative and must end inside the data. With a transport start of
        // 1000, a count of 785 reaches 1785 and passes, while 786 fails with sum_text. A count
        // that is not a number reads below 0 and fails here.
        checks.push_back(Only_If(Rule_Test(f.n_col, sum_text,
                                           [&f, high](const RowContext& ctx) {
                                               const int n = ctx.Int(f.n_col);
                                               return n >= 0 && n <= high - ctx.Int(f.start_col);
                                           }),
                                 is(kind)));
    };
    multi(Frame::Transport, 1785, f.tp_start, f.tp_sum);
    // Only NMEA declares an FP column, so the fast packet checks are added for NMEA alone.
    if (f.fp_col >= 0) {
        multi(Frame::FastPacket, 223, f.fp_start, f.fp_sum);
    }
    // One frame: both cells empty for the whole frame, or a start 1..8 and a count that fits.
    const auto single = is(Frame::Single);
    const auto both_empty = [&f](const RowContext& ctx) {
        return blank(ctx, f.start_col) && blank(ctx, f.n_col);
    };
    // With these two checks a single-frame row has both Start and count filled or both blank. A
    // count without a start fails on the start column, and a start without a count fails on the
    // count column.
    checks.push_back(Only_If(Rule_Test(f.start_col, f.both,
                                       [&f](const RowContext& ctx) {
                                           return !blank(ctx, f.start_col) || blank(ctx, f.n_col);
                                       }),
                             single));
    checks.push_back(Only_If(Rule_Test(f.n_col, f.both,
                                       [&f](const RowContext& ctx) {
                                           return !blank(ctx, f.n_col) || blank(ctx, f.start_col);
                                       }),
                             single));
    // Taken after the two checks above, a single-frame row that is not both-blank has both cells
    // filled.
    const auto single_part = [single, both_empty](const RowContext& ctx) {
        return single(ctx) && !both_empty(ctx);
    };
    checks.push_back(Only_If(Int_Range(f.start_col, 1, 8, f.start_1_8), single_part));
    checks.push_back(Only_If(Int_Range(f.n_col, 1, 8, f.n_1_8), single_part));
    // With Start 3 and count 5 the sum is 8 and passes; Start 4 and count 5 give 9 and fail with
    // sum_below_9.
    checks.push_back(Only_If(Rule_Test(f.n_col, f.sum_below_9,
                                       [&f](const RowContext& ctx) {
                                           return ctx.Int(f.start_col) + ctx.Int(f.n_col) <= 8;
                                       }),
                             single_part));
    // The whole frame counts 8 bytes, any other rule its count.
    checks.push_back(Byte_Budget(
        f.n_col, budget_text,
        [single, both_empty, &f](const RowContext& ctx) {
            return single(ctx) && both_empty(ctx) ? 8 : ctx.Int(f.n_col);
        },
        budget));
}

// What sets the two transmit windows' checks apart.
struct Transmit {
    // The list's message number passed to Run_Checks; the Priority message is the next number
    // after it.
    int prefix;
    int data_page_col;  // -1: none
    int data_page_text;
    int pgn_col, pgn_text;
    // Highest accepted Source Address: 255 for J1939 and 239 for NMEA.
    int sa_col, sa_high, sa_text;
    // Lowest accepted Num Byte: 1 for J1939 and 0 for NMEA.
    int num_col, num_low, num_text;
    // The window's byte budget, used both as the upper bound of one row's Num Byte and as the
    // limit of the running total.
    int budget, budget_text;
    int timer_col, send_timer_col, send_timer_text;
};

constexpr Transmit kTransmitJ1939{
    4435, kTjDataPage,         4437, kTjPGN,     4438,         kTjSA, 255, 4439, kTjNumByte, 1,
    4440, kTransmitJ1939Bytes, 4441, kTjOnTimer, kTjSendTimer, 4442};
// NMEA transmit has no Data Page column, so data_page_col is -1 and its message number 0 is never
// used.
constexpr Transmit kTransmitNMEA{4735,   -1,         0,
                                 kTnPGN, 4737,       kTnSA,
                                 239,    4738,       kTnNumByte,
                                 0,      4739,       kTransmitNMEABytes,
                                 4740,   kTnOnTimer, kTnSendTimer,
                                 4741};

// Order: Priority, Data Page, PGN, Source Address, Num Byte, running total, Send Timer.
std::optional<RuleFailure> check_transmit(const MemberRules& rules, const Transmit& v,
                                          const lang::TextTable& texts) {
    // The Priority message follows the row prefix in both blocks.
    std::vector<RuleCheck> checks = {Int_Range(kTjPriority, 0, 7, v.prefix + 1)};
    // The Data Page must be filled only where the grid has one, which means J1939.
    if (v.data_page_col >= 0) {
        checks.push_back(Not_Empty(v.data_page_col, v.data_page_text));
    }
    // The column is copied into a local so the budget lambda captures an int instead of a
    // reference to v.
    const int num_col = v.num_col;
    // The order below sets the order in which Run_Checks meets the checks. The PGN runs 0..131071,
    // Num Byte runs from num_low up to the whole budget, and the Send Timer runs 1..65535 but only
    // on rows whose On Timer box is checked.
    checks.insert(
        checks.end(),
        {Int_Range(v.pgn_col, 0, 131071, v.pgn_text), Int_Range(v.sa_col, 0, v.sa_high, v.sa_text),
         Int_Range(num_col, v.num_low, v.budget, v.num_text, kPlusLimit),
         Byte_Budget(
             num_col, v.budget_text, [num_col](const RowContext& ctx) { return ctx.Int(num_col); },
             v.budget),
         Only_Checked(Int_Range(v.send_timer_col, 1, 65535, v.send_timer_text), v.timer_col)});
    // Each member has one grid, so its checks run on table 0.
    return Run_Checks({{&rules.Table(0), v.prefix, std::move(checks)}}, texts);
}

// The value is trimmed and upper-cased, so " On Timer " compares equal to "ON TIMER". Going
// through unsigned char keeps toupper defined for bytes above 127.
std::string upper(std::string_view text) {
    std::string s(Trim(text));
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

GridSchema make_transmit_j1939() {
    GridSchema g = grid("ACG_TransmitJ1939", 513, kTjPGN, 4414, 4425,
                        {{"Priority"},
                         {"DP", CellKind::DropDown, "", 80, kDataPages},
                         {"PGN"},
                         {"SA", CellKind::Text, "", 110},
                         {"TP_NByte", CellKind::Text, "8"},
                         flag("On_Request"),
                         flag("On_Data_Change"),
                         flag("On_Timer"),
                         {"SendTimer"},
                         {"Mnemonic", CellKind::Text, "", 200}});
    // An empty Num Byte as well as a missing one loads as a whole frame.
    g.columns[kTjNumByte].codec.load = [](RuleTable& t, int col, int row,
                                          std::optional<std::string_view> attribute) {
        // A missing or whitespace-only attribute becomes "8". Any other value is stored as
        // written, untrimmed.
        t.Set_Cell(col, row,
                   attribute && !Trim(*attribute).empty() ? std::string(*attribute) : "8");
    };
    // Older files name the sending mode in one attribute instead of the three flags.
    g.after_load_row = [](RuleTable& t, int row, const auto& attribute) {
        const auto type = attribute("T_Type");
        if (!type) {
            return;
        }
        const std::string kind = upper(*type);
        t.Set_Cell(kTjOnRequest, row, "N");
        t.Set_Cell(kTjOnDataChange, row, kind == "ON DATA CHANGE" ? "Y" : "N");
        t.Set_Cell(kTjOnTimer, row, kind == "ON TIMER" ? "Y" : "N");
    };
    return g;
}

}  // namespace

// Receive J1939 gets 513 rows keyed by PGN. The MemberSchema ties the grid to its form name, its
// file name and the root name and version written to that file.
const MemberSchema& Receive_J1939_Member() {
    static const GridSchema g = grid("ACG_ReceiveJ1939", 513, kRjPGN, 4314, 4325,
                                     {{"DP", CellKind::DropDown, "", 80, kDataPages},
                                      {"PGN"},
                                      {"SA", CellKind::Text, "", 110},
                                      flag("TP"),
                                      {"TP_Start"},
                                      {"TP_NByte"},
                                      flag("Delete"),
                                      flag("OnRequest"),
                                      {"OnReq_Time", CellKind::Text, "1000"},
                                      {"Mnemonic", CellKind::Text, "", 200}});
    static const MemberSchema member{
        "TFReceiveJ1939", kReceiveJ1939File, {"Receive_J1939", "1.000"}, {&g}};
    return member;
}

// The NMEA receive grid has 63 rows and no Data Page column, unlike J1939.
const MemberSchema& Receive_NMEA_Member() {
    static const GridSchema g = grid("ACG_ReceiveNMEA", 63, kRnPGN, 4614, 4623,
                                     {{"PGN"},
                                      {"SA", CellKind::Text, "", 110},
                                      flag("TP"),
                                      flag("FP"),
                                      {"TP_Start"},
                                      {"TP_NByte"},
                                      flag("Delete"),
                                      {"Mnemonic", CellKind::Text, "", 200}});
    static const MemberSchema member{
        "TFReceiveNMEA", kReceiveNMEAFile, {"Receive_NMEA_2000", "1.000"}, {&g}};
    return member;
}

// Built once; the custom load hooks come from make_transmit_j1939.
const MemberSchema& Transmit_J1939_Member() {
    static const GridSchema g = make_transmit_j1939();
    static const MemberSchema member{
        "TFTransmitJ1939", kTransmitJ1939File, {"Transmit_J1939", "1.000"}, {&g}};
    return member;
}

const MemberSchema& Transmit_NMEA_Member() {
    static const GridSchema g = grid("ACG_TransmitNMEA", 63, kTnPGN, 4714, 4725,
                                     {{"Priority"},
                                      {"PGN"},
                                      {"SA", CellKind::Text, "", 110},
                                      flag("FP"),
                                      {"TP_NByte"},
                                      flag("On_Request"),
                                      flag("On_Data_Change"),
                                      flag("On_Timer"),
                                      {"SendTimer"},
                                      {"Mnemonic", CellKind::Text, "", 200}});
    // Both NMEA 2000 files have the receive file's root name.
    static const MemberSchema member{
        "TFTransmitNMEA", kTransmitNMEAFile, {"Receive_NMEA_2000", "1.000"}, {&g}};
    return member;
}

// The order is Data Page, PGN 0..65535 and SA 0..239, then the framing checks and the byte total.
// After those, the On Request time must be 2..10000000 on rows whose On Request box is checked.
std::optional<RuleFailure> Check_Receive_J1939(const MemberRules& rules,
                                               const lang::TextTable& texts) {
    std::vector<RuleCheck> checks = {Not_Empty(kRjDataPage, 4336),
                                     Int_Range(kRjPGN, 0, 65535, 4337),
                                     Int_Range(kRjSA, 0, 239, 4338)};
    add_framing(checks, kJ1939, kReceiveJ1939Bytes, 4345);
    checks.push_back(Only_Checked(Int_Range(kRjTime, 2, 10000000, 4346), kRjOnRequest));
    return Run_Checks({{&rules.Table(0), 4335, std::move(checks)}}, texts);
}

// The NMEA PGN range runs to 131071, wider than J1939's 65535 here, and there is no Data Page or
// On Request time to check.
std::optional<RuleFailure> Check_Receive_NMEA(const MemberRules& rules,
                                              const lang::TextTable& texts) {
    std::vector<RuleCheck> checks = {Int_Range(kRnPGN, 0, 131071, 4632),
                                     Int_Range(kRnSA, 0, 239, 4633)};
    add_framing(checks, kNMEA, kReceiveNMEABytes, 4642);
    return Run_Checks({{&rules.Table(0), 4631, std::move(checks)}}, texts);
}

// kTjPriority and kTnPriority are both column 1, so check_transmit's Priority check fits both
// grids.
std::optional<RuleFailure> Check_Transmit_J1939(const MemberRules& rules,
                                                const lang::TextTable& texts) {
    return check_transmit(rules, kTransmitJ1939, texts);
}

std::optional<RuleFailure> Check_Transmit_NMEA(const MemberRules& rules,
                                               const lang::TextTable& texts) {
    return check_transmit(rules, kTransmitNMEA, texts);
}

}  // namespace core::rules::j1939_nmea
