/*
 * Defines the grid layouts of the three CANopen editors and the checks behind their OK. Each
 * schema is assembled from shared column pieces and built once, on its first call. Each check
 * function runs per-grid range checks through Run_Checks, with read or receive as table 0 and
 * write or transmit as table 1. The SDO server check then gathers every rule of both lists and
 * runs the cross-list dictionary checks of Check_SDO_Server_Objects, but only once every range
 * check has passed.
 */
#include "rules/canopen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "common/number.h"
#include "common/project_file.h"

namespace core::rules::canopen {

namespace {

constexpr std::array<std::string_view, 8> kAddress = {"Address_B1", "Address_B2", "Address_B3",
                                                      "Address_B4", "Address_B5", "Address_B6",
                                                      "Address_B7", "Address_B8"};

using Col = ColumnSpec;

// Every CANopen grid is keyed by its column 1.
GridSchema grid(std::string_view name, std::string_view section, int rows, int header, int hint,
                const std::vector<Col>& cols) {
    return Numbered_Grid(name, section, rows, 1, true, header, hint, cols);
}

// Text columns of width 60 for the first count addresses; count must stay within 0..8, the size of
// kAddress.
std::vector<Col> addresses(int count) {
    std::vector<Col> cols;
    for (int k = 0; k < count; ++k) {
        cols.push_back({kAddress[static_cast<std::size_t>(k)], CellKind::Text, {}, 60});
    }
    return cols;
}

std::vector<Col> concat(std::vector<Col> a, const std::vector<Col>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Col kMnemonic{"Mnemonic", CellKind::Text, {}, 200};
const Col kOnChange{"On_Change", CellKind::CheckBox, {}, 80};

// Address byte k (from 0) at `first_col` + k, a position of an array of kNByte bytes, checked
// while `used` says the rule has that byte.
void add_addresses(std::vector<RuleCheck>& checks, int first_col, int first_text, int count,
                   const std::function<int(const RowContext&)>& used) {
    // Each check uses text first_text + k and the range 0..1499. If used returns 3, bytes 0, 1 and
    // 2 are checked and the rest are skipped.
    for (int k = 0; k < count; ++k) {
        checks.push_back(
            Only_If(Int_Range(first_col + k, 0, kNByte - 1, first_text + k, kPlusLimit),
                    [k, used](const RowContext& ctx) { return used(ctx) > k; }));
    }
}

// Address bytes an SDO object of 1, 2 or 4 bytes uses.
std::function<int(const RowContext&)> sdo_bytes(int nbyte_col) {
    // Any NByte other than 2 or 4, an empty or invalid one included, counts as one byte; the
    // One_Of check on the NByte column reports such values.
    return [nbyte_col](const RowContext& ctx) {
        const int n = ctx.Int(nbyte_col);
        return n == 4 ? 4 : n == 2 ? 2 : 1;
    };
}

// Sub-index 0 of a record holds its highest sub-index, which is at most 254.
constexpr int kHighestSubIndex = 254;

}  // namespace

const MemberSchema& PDO_Member() {
    // Column lists follow PDOColumn from kPdoCobID on: COB-ID, Dimension, eight addresses, then
    // the time at kPdoTime. The transmit grid adds On_Change after Send_Time.
    static const GridSchema receive =
        grid("sga", "Receive_PDO", 31, 3516, 3543,
             concat(concat({{"COB-ID"}, {"Dimension"}}, addresses(8)), {{"TimeOut"}, kMnemonic}));
    static const GridSchema transmit =
        grid("sgb", "Transmit_PDO", 31, 3529, 3555,
             concat(concat({{"COB-ID"}, {"Dimension"}}, addresses(8)),
                    {{"Send_Time", CellKind::Text, {}, 80}, kOnChange, kMnemonic}));
    static const MemberSchema member{
        "TFSet_PDO_Access", kPDOFile, {"PDO_CANopen", "1.000"}, {&receive, &transmit}};
    return member;
}

std::optional<RuleFailure> Check_PDO(const MemberRules& rules, const lang::TextTable& texts) {
    // Receive texts 3569.., transmit 3580..: COB-ID, Dimension, eight addresses, the time.
    std::vector<GridChecks> grids;
    for (int g = 0; g < 2; ++g) {
        const int base = g == 0 ? 3569 : 3580;
        // Texts run base (COB-ID), base + 1 (Dimension), base + 2..base + 9 (addresses), base + 10
        // (time).
        std::vector<RuleCheck> checks = {Int_Range(kPdoCobID, 0, 2047, base),
                                         Int_Range(kPdoDimension, 1, 8, base + 1)};
        add_addresses(checks, kPdoAddB1, base + 2, 8,
                      [](const RowContext& ctx) { return ctx.Int(kPdoDimension); });
        // The receive TimeOut is capped at 65535 and the transmit Send_Time at 100000000.
        checks.push_back(Int_Range(kPdoTime, 0, g == 0 ? 65535 : 100000000, base + 10));
        grids.push_back({&rules.Table(g), 3568, std::move(checks)});
    }
    return Run_Checks(grids, texts);
}

const MemberSchema& SDO_Client_Member() {
    // head is rebuilt on every call, but it is only read while the static grids are first built.
    const std::vector<Col> head = {
        {"Device_ID"}, {"Index"}, {"SubIndex"}, {"NByte"}, {"Poll_Time", CellKind::Text, {}, 80}};
    static const GridSchema read = grid("ACG_SDO_Read", "SDO_Read", 257, 3616, 3639,
                                        concat(concat(head, addresses(4)), {kMnemonic}));
    static const GridSchema write =
        grid("ACG_SDO_Write", "SDO_Write", 257, 3627, 3649,
             concat(concat(concat(head, {kOnChange}), addresses(4)), {kMnemonic}));
    static const MemberSchema member{"TFSet_SDO_Client_Access",
                                     kSDOClientFile,
                                     {"SDO_Client_CANopen", "1.000"},
                                     {&read, &write}};
    return member;
}

std::optional<RuleFailure> Check_SDO_Client(const MemberRules& rules,
                                            const lang::TextTable& texts) {
    std::vector<GridChecks> grids;
    for (int g = 0; g < 2; ++g) {
        const int base = g == 0 ? 3661 : 3670;
        // Index runs 0x1000..0xFFFF; read needs a Poll_Time of at least 1, write allows 0.
        // Addresses start at kCliPollTime + 1 + g: column 6 on read, 7 on write.
        std::vector<RuleCheck> checks = {
            Int_Range(kCliDevice, 1, 127, base),
            Int_Range(kCliIndex, 4096, 65535, base + 1),
            Int_Range(kCliSubIndex, 0, 255, base + 2),
            One_Of(kCliNByte, {1, 2, 4}, base + 3),
            Int_Range(kCliPollTime, g == 0 ? 1 : 0, 100000000, base + 4),
        };
        // The write grid has On Change before the addresses.
        add_addresses(checks, kCliPollTime + 1 + g, base + 5, 4, sdo_bytes(kCliNByte));
        grids.push_back({&rules.Table(g), 3660, std::move(checks)});
    }
    return Run_Checks(grids, texts);
}

const MemberSchema& SDO_Server_Member() {
    const std::vector<Col> cols =
        concat(concat({{"Index"}, {"SubIndex"}, {"NByte"}}, addresses(4)), {kMnemonic});
    static const GridSchema read = grid("ACG_SDO_Read", "SDO_Read", 501, 3716, 3734, cols);
    static const GridSchema write = grid("ACG_SDO_Write", "SDO_Write", 501, 3725, 3742, cols);
    static const MemberSchema member{"TFSet_SDO_Server_Access",
                                     kSDOServerFile,
                                     {"SDO_Server_CANopen", "1.000"},
                                     {&read, &write}};
    return member;
}

std::optional<RuleFailure> Check_SDO_Server(const MemberRules& rules,
                                            const lang::TextTable& texts) {
    std::vector<GridChecks> grids;
    for (int g = 0; g < 2; ++g) {
        const int base = g == 0 ? 3751 : 3758;
        // 8192..24575 is 0x2000..0x5FFF. The sub-index uses texts 4815 and 4816, which
        // Check_SDO_Server_Objects reuses, so both paths report the same message.
        std::vector<RuleCheck> checks = {
            Int_Range(kSrvIndex, 8192, 24575, base),
            Int_Range(kSrvSubIndex, 0, kHighestSubIndex, g == 0 ? 4815 : 4816),
            One_Of(kSrvNByte, {1, 2, 4}, base + 2),
        };
        add_addresses(checks, kSrvAddB1, base + 3, 4, sdo_bytes(kSrvNByte));
        grids.push_back({&rules.Table(g), 3750, std::move(checks)});
    }
    // Range failures come first; the cross-list checks below see only rules that passed them.
    if (auto failure = Run_Checks(grids, texts)) {
        return failure;
    }
    std::vector<SdoServerObject> objects;
    for (int g = 0; g < 2; ++g) {
        const RuleTable& t = rules.Table(g);
        // Rows 1..Rule_Count of read, then of write, so objects keep list-then-row order and a
        // pair is reported at its later row.
        for (int row = 1; row <= t.Rule_Count(); ++row) {
            objects.push_back({g, row, Str_To_Int_Def(t.Cell(kSrvIndex, row)),
                               Str_To_Int_Def(t.Cell(kSrvSubIndex, row))});
        }
    }
    return Check_SDO_Server_Objects(objects, texts);
}

std::optional<RuleFailure> Check_SDO_Server_Objects(const std::vector<SdoServerObject>& objects,
                                                    const lang::TextTable& texts) {
    // The failure points at the SubIndex column for texts 4815, 4816 and 4818 and at the Index
    // column otherwise. Its message starts with prefix 3750 and the row.
    const auto fail = [&texts](const SdoServerObject& o, int text, std::string tail) {
        return RuleFailure{text, texts[3750] + std::to_string(o.row) + tail, o.list, o.row,
                           text == 4815 || text == 4816 || text == 4818 ? kSrvSubIndex : kSrvIndex};
    };
    // List name: text 3714 for read, 3715 for write.
    const auto list_name = [&texts](const SdoServerObject& o) { return texts[3714 + o.list]; };
    // Upper-case hex padded to digits: index 0x2001 with 4 gives "0x2001", and sub-index 5 with 2
    // gives "0x05".
    const auto hex = [](int value, int digits) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%0*X", digits, static_cast<unsigned>(value));
        return std::string(buf);
    };
    for (const auto& o : objects) {
        // Repeats the range limits for objects passed in by other callers; the first bad object in
        // vector order is reported.
        if (o.index < 0x2000 || o.index > 0x5FFF) {
            const int text = o.list == 0 ? 3751 : 3758;
            return fail(o, text, texts[text]);
        }
        if (o.sub < 0 || o.sub > kHighestSubIndex) {
            const int text = o.list == 0 ? 4815 : 4816;
            return fail(o, text, texts[text]);
        }
    }
    // Each object is compared with every earlier one, so of a pair the later object fails and
    // names the earlier one.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& o = objects[i];
        for (std::size_t j = 0; j < i; ++j) {
            const auto& first = objects[j];
            if (first.index == o.index && first.sub == o.sub) {
                return fail(o, 4817,
                            Fill_Texts(texts[4817], {list_name(o), hex(o.index, 4), hex(o.sub, 2),
                                                     list_name(first), std::to_string(first.row)}));
            }
        }
    }
    // Example: read 0x2000 sub 0 with write 0x2000 sub 1 fails at the sub-0 row. any_of cannot
    // match o itself, since o.sub is 0.
    for (const auto& o : objects) {
        if (o.sub != 0) {
            continue;
        }
        const bool record = std::any_of(objects.begin(), objects.end(), [&o](const auto& other) {
            return other.index == o.index && other.sub != 0;
        });
        if (record) {
            return fail(o, 4818, Fill_Texts(texts[4818], {list_name(o), hex(o.index, 4)}));
        }
    }
    return std::nullopt;
}

}  // namespace core::rules::canopen
