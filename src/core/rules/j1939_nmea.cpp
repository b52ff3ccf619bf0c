#include "rules/j1939_nmea.h"

#include <algorithm>
#include <cctype>

#include "common/number.h"

namespace core::rules::j1939_nmea {

using app::CellKind;
using app::GridSchema;

namespace {

using Col = ColumnSpec;

// The key of every J1939 and NMEA 2000 grid is its PGN, untrimmed.
GridSchema grid(std::string_view name, int rows, int pgn_column, int header, int hint,
                const std::vector<Col>& cols) {
    return Numbered_Grid(name, {}, rows, pgn_column, false, header, hint, cols);
}

Col flag(std::string_view attribute) {
    return {attribute, CellKind::CheckBox, "N", 90};
}

const std::vector<std::string> kDataPages = {"0", "1"};

bool blank(const app::RuleTable& t, int col, int row) {
    return Trim(t.Cell(col, row)).empty();
}

// Where a receive rule takes its bytes from and what it adds to the window's total.
struct Framing {
    int tp_col;
    int fp_col;  // -1: the protocol has no fast packets
    int start_col;
    int n_col;
    int tp_start, tp_sum;  // transport protocol: start 0..1785, start + n up to 1785
    int fp_start, fp_sum;  // fast packet: start 0..223, start + n up to 223
    int both, start_1_8, n_1_8, sum_below_9;  // single frame
};

constexpr Framing kJ1939{kRjTP, -1, kRjStart, kRjNByte, 4339, 4340, 0, 0, 4341, 4342, 4343, 4344};
constexpr Framing kNMEA{kRnTP, kRnFP, kRnStart, kRnNByte, 4634, 4635,
                        4636,  4637,  4638,     4639,     4640, 4641};

// Checks the framing cells of one receive rule; on success `bytes` is what the rule adds to
// the running total.
std::optional<CheckFailure> check_framing(const app::RuleTable& t, int row, const Framing& f,
                                          const FailureText& fail, int& bytes) {
    const int start = Cell_Int(t, f.start_col, row);
    const int n = Cell_Int(t, f.n_col, row);
    auto multi = [&](int high, int start_text, int sum_text) -> std::optional<CheckFailure> {
        if (start < 0 || start > high) {
            return fail.Row(0, row, f.start_col, start_text);
        }
        // A count that is not a number would lower the sum and the total; it fails here.
        if (n < 0 || n > high - start) {
            return fail.Row(0, row, f.n_col, sum_text);
        }
        bytes = n;
        return std::nullopt;
    };
    if (t.Checked(f.tp_col, row)) {
        return multi(1785, f.tp_start, f.tp_sum);
    }
    if (f.fp_col >= 0 && t.Checked(f.fp_col, row)) {
        return multi(223, f.fp_start, f.fp_sum);
    }
    const bool no_start = blank(t, f.start_col, row);
    const bool no_n = blank(t, f.n_col, row);
    if (no_start && no_n) {
        bytes = 8;  // the whole frame
        return std::nullopt;
    }
    if (no_start || no_n) {
        return fail.Row(0, row, no_start ? f.start_col : f.n_col, f.both);
    }
    if (start < 1 || start > 8) {
        return fail.Row(0, row, f.start_col, f.start_1_8);
    }
    if (n < 1 || n > 8) {
        return fail.Row(0, row, f.n_col, f.n_1_8);
    }
    if (start + n > 8) {
        return fail.Row(0, row, f.n_col, f.sum_below_9);
    }
    bytes = n;
    return std::nullopt;
}

// Adds a rule's bytes to the running total and fails once the budget is exceeded.
std::optional<CheckFailure> add_bytes(int& total, int bytes, int budget, int text, int row, int col,
                                      const FailureText& fail) {
    total += bytes;
    if (total > budget) {
        return fail.Alone(0, row, col, text, std::to_string(budget));
    }
    return std::nullopt;
}

// What sets the two receive windows' checks apart.
struct Receive {
    int prefix;
    int data_page_col;  // -1: none
    int data_page_text;
    int pgn_col, pgn_high, pgn_text;
    int sa_col, sa_text;
    const Framing& framing;
    int budget, budget_text;
    int request_col;  // -1: no requests
    int time_col, time_text;
};

const Receive kReceiveJ1939{4335, kRjDataPage,  4336,    kRjPGN, 65535,
                            4337, kRjSA,        4338,    kJ1939, kReceiveJ1939Bytes,
                            4345, kRjOnRequest, kRjTime, 4346};
const Receive kReceiveNMEA{4631, -1, 0, kRnPGN, 131071, 4632, kRnSA, 4633, kNMEA, kReceiveNMEABytes,
                           4642, -1, 0, 0};

// Order: Data Page, PGN, Source Address, framing, running total, request time.
std::optional<CheckFailure> check_receive(const MemberRules& rules, const Receive& v,
                                          const lang::TextTable& texts) {
    const FailureText fail(texts, v.prefix);
    const auto& t = rules.Table(0);
    const int n = t.Rule_Count();
    int total = 0;
    for (int r = 1; r <= n; ++r) {
        if (v.data_page_col >= 0 && blank(t, v.data_page_col, r)) {
            return fail.Row(0, r, v.data_page_col, v.data_page_text);
        }
        const Range ranges[] = {{v.pgn_col, 0, v.pgn_high, v.pgn_text},
                                {v.sa_col, 0, 239, v.sa_text}};
        if (auto f = Check_Ranges(t, 0, r, ranges, fail)) {
            return f;
        }
        int bytes = 0;
        if (auto f = check_framing(t, r, v.framing, fail, bytes)) {
            return f;
        }
        if (auto f = add_bytes(total, bytes, v.budget, v.budget_text, r, v.framing.n_col, fail)) {
            return f;
        }
        if (v.request_col >= 0 && t.Checked(v.request_col, r) &&
            !In_Range(t, v.time_col, r, 2, 10000000)) {
            return fail.Row(0, r, v.time_col, v.time_text);
        }
    }
    return std::nullopt;
}

struct Transmit {
    int prefix;
    int priority_text;
    int data_page_col;  // -1: none
    int data_page_text;
    int pgn_col, pgn_text;
    int sa_col, sa_high, sa_text;
    int num_col, num_low, num_text;
    int budget, budget_text;
    int timer_col, send_timer_col, send_timer_text;
};

constexpr Transmit kTransmitJ1939{
    4435, 4436, kTjDataPage,         4437, kTjPGN,     4438,         kTjSA, 255, 4439, kTjNumByte,
    1,    4440, kTransmitJ1939Bytes, 4441, kTjOnTimer, kTjSendTimer, 4442};
constexpr Transmit kTransmitNMEA{4735,
                                 4736,
                                 -1,
                                 0,
                                 kTnPGN,
                                 4737,
                                 kTnSA,
                                 239,
                                 4738,
                                 kTnNumByte,
                                 0,
                                 4739,
                                 kTransmitNMEABytes,
                                 4740,
                                 kTnOnTimer,
                                 kTnSendTimer,
                                 4741};

std::optional<CheckFailure> check_transmit(const MemberRules& rules, const Transmit& v,
                                           const lang::TextTable& texts) {
    const FailureText fail(texts, v.prefix);
    const auto& t = rules.Table(0);
    const int n = t.Rule_Count();
    int total = 0;
    for (int r = 1; r <= n; ++r) {
        if (!In_Range(t, kTjPriority, r, 0, 7)) {
            return fail.Row(0, r, kTjPriority, v.priority_text);
        }
        if (v.data_page_col >= 0 && blank(t, v.data_page_col, r)) {
            return fail.Row(0, r, v.data_page_col, v.data_page_text);
        }
        const Range ranges[] = {{v.pgn_col, 0, 131071, v.pgn_text},
                                {v.sa_col, 0, v.sa_high, v.sa_text},
                                {v.num_col, v.num_low, v.budget, v.num_text, true}};
        if (auto f = Check_Ranges(t, 0, r, ranges, fail)) {
            return f;
        }
        if (auto f = add_bytes(total, Cell_Int(t, v.num_col, r), v.budget, v.budget_text, r,
                               v.num_col, fail)) {
            return f;
        }
        if (t.Checked(v.timer_col, r) && !In_Range(t, v.send_timer_col, r, 1, 65535)) {
            return fail.Row(0, r, v.send_timer_col, v.send_timer_text);
        }
    }
    return std::nullopt;
}

std::string upper(std::string_view text) {
    std::string s(Trim(text));
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

}  // namespace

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
        "TFReceiveJ1939", kReceiveJ1939File, {"Receive_J1939", "1.000"}, {&g}, ""};
    return member;
}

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
        "TFReceiveNMEA", kReceiveNMEAFile, {"Receive_NMEA_2000", "1.000"}, {&g}, ""};
    return member;
}

const MemberSchema& Transmit_J1939_Member() {
    static const GridSchema g = grid("ACG_TransmitJ1939", 513, kTjPGN, 4414, 4425,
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
    static const MemberSchema member{
        "TFTransmitJ1939", kTransmitJ1939File, {"Transmit_J1939", "1.000"}, {&g}, ""};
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
        "TFTransmitNMEA", kTransmitNMEAFile, {"Receive_NMEA_2000", "1.000"}, {&g}, ""};
    return member;
}

app::RuleLoadReport Load_Transmit_J1939(MemberRules& rules, const std::filesystem::path& file) {
    auto report = rules.Load(file);
    auto& t = rules.Table(0);
    Walk_File_Rows(file, {}, t.Rows(), [&t](int row, const Attribute& attribute) {
        if (Trim(attribute("TP_NByte").value_or("")).empty()) {
            t.Set_Cell(kTjNumByte, row, "8");
        }
        const auto type = attribute("T_Type");
        if (!type) {
            return;
        }
        const std::string kind = upper(*type);
        t.Set_Cell(kTjOnRequest, row, "N");
        t.Set_Cell(kTjOnDataChange, row, kind == "ON DATA CHANGE" ? "Y" : "N");
        t.Set_Cell(kTjOnTimer, row, kind == "ON TIMER" ? "Y" : "N");
    });
    return report;
}

std::optional<CheckFailure> Check_Receive_J1939(const MemberRules& rules,
                                                const lang::TextTable& texts) {
    return check_receive(rules, kReceiveJ1939, texts);
}

std::optional<CheckFailure> Check_Receive_NMEA(const MemberRules& rules,
                                               const lang::TextTable& texts) {
    return check_receive(rules, kReceiveNMEA, texts);
}

std::optional<CheckFailure> Check_Transmit_J1939(const MemberRules& rules,
                                                 const lang::TextTable& texts) {
    return check_transmit(rules, kTransmitJ1939, texts);
}

std::optional<CheckFailure> Check_Transmit_NMEA(const MemberRules& rules,
                                                const lang::TextTable& texts) {
    return check_transmit(rules, kTransmitNMEA, texts);
}

}  // namespace core::rules::j1939_nmea
