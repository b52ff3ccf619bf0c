#include "rules/canopen.h"

#include <array>

namespace core::rules::canopen {

using app::CellKind;
using app::GridSchema;

namespace {

constexpr std::array<std::string_view, 8> kAddress = {"Address_B1", "Address_B2", "Address_B3",
                                                      "Address_B4", "Address_B5", "Address_B6",
                                                      "Address_B7", "Address_B8"};

using Col = ColumnSpec;

GridSchema grid(std::string_view name, std::string_view section, int rows, int header, int hint,
                const std::vector<Col>& cols) {
    return Numbered_Grid(name, section, rows, 1, true, header, hint, cols);
}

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

// Address bytes 1 .. count of a rule: positions in an array of kNByte bytes.
std::optional<CheckFailure> check_addresses(const app::RuleTable& t, int grid, int row,
                                            int first_col, int count, int first_text,
                                            const FailureText& fail) {
    for (int k = 0; k < count; ++k) {
        if (!In_Range(t, first_col + k, row, 0, kNByte - 1)) {
            return fail.Row(grid, row, first_col + k, first_text + k, std::to_string(kNByte - 1));
        }
    }
    return std::nullopt;
}

// Address bytes an SDO object of 1, 2 or 4 bytes uses.
int sdo_bytes(int nbyte) {
    return nbyte == 4 ? 4 : nbyte == 2 ? 2 : 1;
}

bool sdo_size(const app::RuleTable& t, int col, int row) {
    const int v = Cell_Int(t, col, row);
    return v == 1 || v == 2 || v == 4;
}

}  // namespace

const MemberSchema& PDO_Member() {
    static const GridSchema receive =
        grid("sga", "Receive_PDO", 31, 3516, 3543,
             concat(concat({{"COB-ID"}, {"Dimension"}}, addresses(8)), {{"TimeOut"}, kMnemonic}));
    static const GridSchema transmit =
        grid("sgb", "Transmit_PDO", 31, 3529, 3555,
             concat(concat({{"COB-ID"}, {"Dimension"}}, addresses(8)),
                    {{"Send_Time", CellKind::Text, {}, 80}, kOnChange, kMnemonic}));
    static const MemberSchema member{
        "TFSet_PDO_Access", kPDOFile, {"PDO_CANopen", "1.000"}, {&receive, &transmit}, ""};
    return member;
}

std::optional<CheckFailure> Check_PDO(const MemberRules& rules, const lang::TextTable& texts) {
    const FailureText fail(texts, 3568);
    // Receive texts 3569.., transmit 3580..: COB-ID, Dimension, eight addresses, the time.
    constexpr int kFirstText[2] = {3569, 3580};
    constexpr int kTimeHigh[2] = {65535, 100000000};
    for (int g = 0; g < 2; ++g) {
        const auto& t = rules.Table(g);
        const int base = kFirstText[g];
        const int n = t.Rule_Count();
        for (int r = 1; r <= n; ++r) {
            const Range head[] = {{kPdoCobID, 0, 2047, base}, {kPdoDimension, 1, 8, base + 1}};
            if (auto f = Check_Ranges(t, g, r, head, fail)) {
                return f;
            }
            const int dimension = Cell_Int(t, kPdoDimension, r);
            if (auto f = check_addresses(t, g, r, kPdoAddB1, dimension, base + 2, fail)) {
                return f;
            }
            if (!In_Range(t, kPdoTime, r, 0, kTimeHigh[g])) {
                return fail.Row(g, r, kPdoTime, base + 10);
            }
        }
    }
    return std::nullopt;
}

const MemberSchema& SDO_Client_Member() {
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
                                     {&read, &write},
                                     ""};
    return member;
}

std::optional<CheckFailure> Check_SDO_Client(const MemberRules& rules,
                                             const lang::TextTable& texts) {
    const FailureText fail(texts, 3660);
    constexpr int kFirstText[2] = {3661, 3670};
    constexpr int kPollLow[2] = {1, 0};
    constexpr int kFirstAddress[2] = {kCliPollTime + 1, kCliPollTime + 2};
    for (int g = 0; g < 2; ++g) {
        const auto& t = rules.Table(g);
        const int base = kFirstText[g];
        const int n = t.Rule_Count();
        for (int r = 1; r <= n; ++r) {
            const Range head[] = {{kCliDevice, 1, 127, base},
                                  {kCliIndex, 4096, 65535, base + 1},
                                  {kCliSubIndex, 0, 255, base + 2}};
            if (auto f = Check_Ranges(t, g, r, head, fail)) {
                return f;
            }
            if (!sdo_size(t, kCliNByte, r)) {
                return fail.Row(g, r, kCliNByte, base + 3);
            }
            if (!In_Range(t, kCliPollTime, r, kPollLow[g], 100000000)) {
                return fail.Row(g, r, kCliPollTime, base + 4);
            }
            if (auto f = check_addresses(t, g, r, kFirstAddress[g],
                                         sdo_bytes(Cell_Int(t, kCliNByte, r)), base + 5, fail)) {
                return f;
            }
        }
    }
    return std::nullopt;
}

const MemberSchema& SDO_Server_Member() {
    const std::vector<Col> cols =
        concat(concat({{"Index"}, {"SubIndex"}, {"NByte"}}, addresses(4)), {kMnemonic});
    static const GridSchema read = grid("ACG_SDO_Read", "SDO_Read", 501, 3716, 3734, cols);
    static const GridSchema write = grid("ACG_SDO_Write", "SDO_Write", 501, 3725, 3742, cols);
    static const MemberSchema member{"TFSet_SDO_Server_Access",
                                     kSDOServerFile,
                                     {"SDO_Server_CANopen", "1.000"},
                                     {&read, &write},
                                     ""};
    return member;
}

std::optional<CheckFailure> Check_SDO_Server(const MemberRules& rules,
                                             const lang::TextTable& texts) {
    const FailureText fail(texts, 3750);
    constexpr int kFirstText[2] = {3751, 3758};
    for (int g = 0; g < 2; ++g) {
        const auto& t = rules.Table(g);
        const int base = kFirstText[g];
        const int n = t.Rule_Count();
        for (int r = 1; r <= n; ++r) {
            const Range head[] = {{kSrvIndex, 8192, 24575, base}, {kSrvSubIndex, 0, 255, base + 1}};
            if (auto f = Check_Ranges(t, g, r, head, fail)) {
                return f;
            }
            if (!sdo_size(t, kSrvNByte, r)) {
                return fail.Row(g, r, kSrvNByte, base + 2);
            }
            if (auto f = check_addresses(t, g, r, kSrvAddB1, sdo_bytes(Cell_Int(t, kSrvNByte, r)),
                                         base + 3, fail)) {
                return f;
            }
        }
    }
    return std::nullopt;
}

}  // namespace core::rules::canopen
