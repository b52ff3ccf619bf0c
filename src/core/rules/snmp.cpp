/*
 * Defines the column layouts, per-rule checks and file bindings of the three SNMP rule grids: one
 * manager grid and a pair of agent grids, read and write. make_grid turns ColumnDecl lists into
 * GridSchema objects, and the public schema getters build each of these once. The rule sets
 * construct their tables from those schemas, and Reset refills the Position item lists.
 * Manager_Check and Agent_Check first run the per-cell checks through Run_Checks, and only then
 * the cross-row tests: repeated requests, the character total and repeated descriptions. The write
 * grid is addressed through read column numbers mapped by Rd_To_Wr.
 */
#include "rules/snmp.h"

#include <cctype>

#include "app/parsers.h"
#include "common/number.h"

namespace core::rules::snmp {

namespace {

// Shared item list of the manager's community column and both agent grids' community columns.
const std::vector<std::string> kCommunities = {"Kestra", "Morlund"};

// One column as declared in the tables below. Header and hint are text ids, with kNoText for none.
// `missing` is passed to Make_Column and, for drop-downs, also becomes the reset value.
struct ColumnDecl {
    int header;
    int hint;
    CellKind kind;
    std::string_view attribute;
    std::string_view missing;
    int width;
    std::vector<std::string> items = {};
};

// Columns are appended in declaration order, so a declaration's index is its column number; the
// key argument and the kMg/kAg constants depend on that order. trim_enable is set on every grid
// built here.
GridSchema make_grid(std::string_view name, std::string_view section, int rows, int key,
                     const std::vector<ColumnDecl>& decls) {
    GridSchema g;
    g.name = name;
    g.section = section;
    g.rows = rows;
    g.key_column = key;
    g.trim_enable = true;
    for (const ColumnDecl& d : decls) {
        ColumnSchema c =
            Make_Column(d.header, d.hint, d.kind, d.attribute, d.missing, d.width, d.items);
        // A new rule starts with the drop-down's default ("None" for the conversions).
        if (d.kind == CellKind::DropDown) {
            c.reset = d.missing;
        }
        g.columns.push_back(std::move(c));
    }
    return g;
}

// After the row-number column 0, the declarations must follow kMgEnable (1) through kMgMnemonic
// (22). Position gets no items here; ManagerRules::Reset fills them.
GridSchema manager_grid() {
    using enum CellKind;
    const std::vector<std::string> conversions = {"None", "Float", "Float * 10", "Float * 100"};
    GridSchema g =
        make_grid("ACG_SNMP_Manager", "", kManagerRows, kMgIP,
                  {
                      {6114, kNoText, RowNumber, "", "", 40},
                      {6115, 6148, CheckBox, "Enable", "Y", 50},
                      {6116, 6149, Text, "IP_Address", "", 110},
                      {6117, 6150, DropDown, "Version", "", 60, {"1", "2", "3"}},
                      {6118, 6151, EditableDropDown, "Community_String", "", 120, kCommunities},
                      {6119, 6152, Text, "OID", "", 160},
                      {6120, 6153, DropDown, "Type", "", 70, {"String", "Int"}},
                      {6121, 6154, DropDown, "Mode", "", 70, {"Get", "Set", "Trap"}},
                      {6122, 6155, CheckBox, "On_Change", "N", 70},
                      {6123, 6158, CheckBox, "On_Command", "N", 60},
                      {6124, 6160, CheckBox, "On_Timer", "N", 60},
                      {6125, 6161, Text, "Time", "", 70},
                      {6126, 6162, DropDown, "Position", "", 70},
                      {6127, 6163, Text, "Number_Bytes", "", 80},
                      {6128, 6164, DropDown, "ConvertFrom", "None", 100, conversions},
                      {6129, 6165, CheckBox, "Cancel", "N", 60},
                      {6130, 6166, Text, "User", "", 90},
                      {6131, 6167, Text, "Auth_Pass", "", 90},
                      {6132, 6168, Text, "Priv_Pass", "", 90},
                      {6133,
                       6169,
                       DropDown,
                       "Security_Level",
                       "",
                       120,
                       {"NoAuth NoPriv", "Auth NoPriv", "Auth Priv"}},
                      {6134, 6170, DropDown, "Auth_Mode", "", 80, {"MD5", "SHA"}},
                      {6135, 6171, DropDown, "Priv_Mode", "", 80, {"DES", "AES"}},
                      {6136, 6172, Text, "Mnemonic", "", 200},
                  });
    // Indexes the columns vector directly, which is only correct because column n is the n-th
    // declaration.
    g.columns[kMgAuthPass].secret = true;
    g.columns[kMgPrivPass].secret = true;
    return g;
}

// The read grid's columns; the write grid takes those with a write header.
struct AgentColumn {
    int read_header;
    int read_hint;
    int write_header;  // kNoText: a trap column, read list only
    int write_hint;
    // The header and hint here are zero placeholders; agent_grid overwrites them with the read
    // pair or the write pair.
    ColumnDecl decl;
};

// Built once as a function-local static. Its order follows kAgN (0) through kAgMnemonic (14).
const std::vector<AgentColumn>& agent_columns() {
    using enum CellKind;
    static const std::vector<AgentColumn> columns = {
        {6216, kNoText, 6231, kNoText, {0, 0, RowNumber, "", "", 40}},
        {6217, 6241, 6232, 6255, {0, 0, CheckBox, "Enable", "Y", 50}},
        {6218, 6242, 6233, 6256, {0, 0, EditableDropDown, "Community_Name", "", 120, kCommunities}},
        {6219, 6243, 6234, 6257, {0, 0, DropDown, "Type", "", 70, {"Int", "String"}}},
        {6220, 6244, kNoText, kNoText, {0, 0, CheckBox, "On_Change", "N", 70}},
        {6221, 6245, kNoText, kNoText, {0, 0, CheckBox, "On_Command", "N", 60}},
        {6222, 6246, kNoText, kNoText, {0, 0, CheckBox, "On_Timer", "N", 70}},
        {6223, 6247, kNoText, kNoText, {0, 0, Text, "Time", "", 80}},
        {6224, 6248, 6235, 6258, {0, 0, DropDown, "Position", "", 70}},
        {6225, 6249, 6236, 6259, {0, 0, DropDown, "Bit", "", 70, Number_Items(8)}},
        {6226, 6250, 6237, 6281, {0, 0, Text, "NumBits", "", 110}},
        {6227, 6251, 6238, 6282, {0, 0, Text, "Description", "", 120}},
        {6228, 6252, kNoText, kNoText, {0, 0, Text, "IP_Address", "", 110}},
        {6229,
         6253,
         6239,
         6283,
         {0,
          0,
          DropDown,
          "Conversion",
          "None",
          100,
          {"None", "Float", "Float * 10", "Float * 100", "Float * 1000", "Float / 10",
           "Float / 100", "Float / 1000", "Int * 10", "Int * 100", "Int * 1000"}}},
        {6230, 6254, 6240, 6284, {0, 0, Text, "Mnemonic", "", 200}},
    };
    return columns;
}

GridSchema agent_grid(bool read) {
    std::vector<ColumnDecl> decls;
    for (const AgentColumn& c : agent_columns()) {
        // Skips exactly the columns with no write header: On_Change, On_Command, On_Timer, Time
        // and IP_Address. The remaining ten are the columns that Rd_To_Wr numbers 0..9.
        if (!read && c.write_header == kNoText) {
            continue;
        }
        ColumnDecl d = c.decl;
        d.header = read ? c.read_header : c.write_header;
        d.hint = read ? c.read_hint : c.write_hint;
        decls.push_back(std::move(d));
    }
    GridSchema g =
        make_grid(read ? "ACG_SNMP_Read" : "ACG_SNMP_Write",
                  read ? "SNMP_Trap_Read" : "SNMP_Trap_Write", kAgentRows, kAgCommunity, decls);
    g.enable_any_case = true;
    // A typing limit, as the cells have: texts that a file or a paste brings are kept.
    for (ColumnSchema& c : g.columns) {
        // Matches by attribute rather than by column number, so one loop serves both grids,
        // although Description is column 11 in the read grid and column 7 in the write grid.
        if (c.attribute == "Community_Name" || c.attribute == "Description") {
            c.max_length = kAgentNameLength;
        }
    }
    return g;
}

const RuleFileSchema kManagerFileSchema{"SNMP_Manager_Access", "1.000"};
const RuleFileSchema kAgentFileSchema{"SNMP_Trap", "1.000"};

// Manager: the OID check's failure codes 1..6 and their texts.
constexpr int kOidTexts[] = {6139, 6140, 6141, 6142, 6143, 6144};

std::vector<RuleCheck> manager_checks() {
    std::vector<RuleCheck> checks;
    checks.push_back(Valid_Text(
        kMgIP, 6138, [](std::string_view text) { return app::Check_IPv4(text).has_value(); }));
    // One check per failure code keeps each code's own text.
    for (int code = 1; code <= 6; ++code) {
        // Check_SNMP_OID returns a failure code, and the check for code c fails only when that
        // return equals c. For example, a return of 3 fails the third check with kOidTexts[2]. Any
        // other return, including 0, passes all six checks.
        checks.push_back(Valid_Text(kMgOID, kOidTexts[code - 1], [code](std::string_view text) {
            return app::Check_SNMP_OID(text) != code;
        }));
    }
    // Time must be an integer from 1 to 100000000, but only in rows whose On_Timer cell is "Y".
    checks.push_back(Only_If(Int_Range(kMgTime, 1, 100000000, 6145),
                             [](const RowContext& ctx) { return ctx.Is(kMgOnTimer, "Y"); }));
    checks.push_back(Int_Range(kMgNumBytes, 0, 1024, 6146));
    checks.push_back(Not_Empty(kMgConversion, 6156));
    // Version is trimmed before comparing, so " 3" counts as version 3.
    const auto v3 = [](const RowContext& ctx) { return Trim(ctx.Text(kMgVersion)) == "3"; };
    const auto level = [](const RowContext& ctx) {
        return app::SNMP_Security_Level(ctx.Text(kMgSecurityLevel));
    };
    // In version 3 rows only, bit 0 of the security level requires Auth_Mode and bit 1 requires
    // Priv_Mode.
    checks.push_back(Only_If(Not_Empty(kMgAuthMode, 6184), [v3, level](const RowContext& ctx) {
        return v3(ctx) && (level(ctx) & 1) != 0;
    }));
    checks.push_back(Only_If(Not_Empty(kMgPrivMode, 6185), [v3, level](const RowContext& ctx) {
        return v3(ctx) && (level(ctx) & 2) != 0;
    }));
    return checks;
}

// An empty text costs nothing; any other text costs its length plus one, so "abc" counts 4.
long long counted(const std::string& text) {
    return text.empty() ? 0 : static_cast<long long>(text.size()) + 1;
}

// The characters the converter keeps for a rule: its OID, and for version 3 its user and the
// passwords its security level uses.
long long rule_characters(const RuleTable& t, int row) {
    long long n = static_cast<long long>(t.Cell(kMgOID, row).size()) + 1;
    if (Trim(t.Cell(kMgVersion, row)) == "3") {
        n += counted(t.Cell(kMgUser, row));
        const int level = app::SNMP_Security_Level(t.Cell(kMgSecurityLevel, row));
        if ((level & 1) != 0) {
            n += counted(t.Cell(kMgAuthPass, row));
        }
        if ((level & 2) != 0) {
            n += counted(t.Cell(kMgPrivPass, row));
        }
    }
    return n;
}

// One list's agent checks; `read` adds the trap-only steps.
std::vector<RuleCheck> agent_checks(bool read) {
    // Maps a read column into the grid being checked. It is used only for columns the write grid
    // also has; the trap-only Time and IP checks use read columns directly and are added only when
    // read is true.
    const auto col = [read](int read_col) { return read ? read_col : Rd_To_Wr(read_col); };
    struct Texts {
        int community, type, time, position, bit, bit_zero, bits, bytes, description, ip,
            conversion;
    };
    // Per-list text ids in field order, with kNoText where the write list has no such check.
    constexpr Texts kRead{6276, 6261, 6262, 6263, 6264, 6265, 6266, 6267, 6277, 6268, 6285};
    constexpr Texts kWrite{6278, 6269, kNoText, 6270, 6271, 6272, 6273, 6274, 6279, kNoText, 6286};
    const Texts& t = read ? kRead : kWrite;
    const int type = col(kAgType);
    // Any type other than exactly "Int", including an empty cell, is treated as a string.
    const auto is_string = [type](const RowContext& ctx) { return !ctx.Is(type, "Int"); };
    std::vector<RuleCheck> checks;
    checks.push_back(Valid_Text(col(kAgCommunity), t.community, [](std::string_view text) {
        return Check_Error_CommName_Desc(text, 0);
    }));
    checks.push_back(Not_Empty(type, t.type));
    if (read) {
        checks.push_back(Only_If(Int_Range(kAgTime, 1, 1000000000, t.time),
                                 [](const RowContext& ctx) { return ctx.Is(kAgOnTimer, "Y"); }));
    }
    checks.push_back(Not_Empty(col(kAgPosition), t.position));
    const int bit = col(kAgBit);
    checks.push_back(Not_Empty(bit, t.bit));
    // Only string rows run this test, which compares the trimmed Bit cell with "0".
    checks.push_back(
        Only_If(Rule_Test(bit, t.bit_zero,
                          [bit](const RowContext& ctx) { return Trim(ctx.Text(bit)) == "0"; }),
                is_string));
    const int bits = col(kAgNumBits);
    // NumBits has a range per type. String rows take 1..16 with the bytes text, and Int rows take
    // 1..64 with the bits text. Exactly one of the two applies to each row.
    checks.push_back(Only_If(Int_Range(bits, 1, 16, t.bytes), is_string));
    checks.push_back(Only_If(Int_Range(bits, 1, 64, t.bits),
                             [is_string](const RowContext& ctx) { return !is_string(ctx); }));
    checks.push_back(Valid_Text(col(kAgDescription), t.description, [](std::string_view text) {
        return Check_Error_CommName_Desc(text, 1);
    }));
    if (read) {
        checks.push_back(Valid_Text(
            kAgIP, t.ip, [](std::string_view text) { return app::Check_IPv4(text).has_value(); }));
    }
    const int conversion = col(kAgConversion);
    checks.push_back(Only_Visible(Not_Empty(conversion, t.conversion), conversion));
    return checks;
}

// Builds a failure outside Run_Checks: the message is the given prefix followed by the text of the
// failure's own id.
RuleFailure alone(const lang::TextTable& texts, int text, std::string message, int grid, int row,
                  int column) {
    return RuleFailure{text, std::move(message) + texts[text], grid, row, column};
}

}  // namespace

// Example: read columns 0..3 keep their number. Columns 4..7 (the trap steps) and 12 (IP) have no
// write column. Columns 8..11 move down 4 to become 4..7, and 13 and 14 move down 5 to become 8
// and 9.
int Rd_To_Wr(int read_column) {
    if (read_column <= kAgType) {
        return read_column;
    }
    if (read_column < kAgPosition || read_column == kAgIP) {
        return kNoColumn;
    }
    return read_column < kAgIP ? read_column - 4 : read_column - 5;
}

// Function-local statics: each schema is built once, on the first call, and the same object is
// returned afterwards.
const GridSchema& Manager_Schema() {
    static const GridSchema schema = manager_grid();
    return schema;
}

const GridSchema& Agent_Read_Schema() {
    static const GridSchema schema = agent_grid(true);
    return schema;
}

const GridSchema& Agent_Write_Schema() {
    static const GridSchema schema = agent_grid(false);
    return schema;
}

ManagerRules::ManagerRules() : rules(Manager_Schema()) {
    Reset();
}

void ManagerRules::Reset() {
    rules.Reset("Y");
    rules.Set_Number_Items(kMgPosition, kArrayBytes);
}

AgentRules::AgentRules() : read(Agent_Read_Schema()), write(Agent_Write_Schema()) {
    Reset();
}

void AgentRules::Reset() {
    read.Reset("Y");
    write.Reset("Y");
    // The byte counts go back to kArrayBytes before the Position lists are rebuilt from them. The
    // write grid's Position is column 4, through Rd_To_Wr.
    NByte_IN = kArrayBytes;
    NByte_OUT = kArrayBytes;
    read.Set_Number_Items(kAgPosition, NByte_IN);
    write.Set_Number_Items(Rd_To_Wr(kAgPosition), NByte_OUT);
}

RuleLoadReport Load_Manager(ManagerRules& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.rules});
}

std::string Manager_Document(const ManagerRules& set) {
    return Rule_File_Document(kManagerFileSchema, {&set.rules});
}

std::string Save_Manager(const ManagerRules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, kManagerFileSchema, {&set.rules});
}

RuleLoadReport Load_Agent(AgentRules& set, const std::filesystem::path& file) {
    auto report = Load_Rule_File(file, {&set.read, &set.write});
    // Column 0 depends on each row's Enable cell, so it is rebuilt after loading; this runs
    // whatever the report says.
    Index_Row_Build(set.read);
    Index_Row_Build(set.write);
    return report;
}

std::string Agent_Document(const AgentRules& set) {
    return Rule_File_Document(kAgentFileSchema, {&set.read, &set.write});
}

std::string Save_Agent(const AgentRules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, kAgentFileSchema, {&set.read, &set.write});
}

void Index_Row_Build(RuleTable& table) {
    int rank = 0;
    for (int row = 1; row < table.Rows(); ++row) {
        // Starts at row 1, past the header row, and runs to Rows()-1. Example: rows that are
        // enabled, disabled, enabled get "1", "", "2".
        table.Set_Cell(kAgN, row, table.Enabled(row) ? std::to_string(++rank) : "");
    }
}

bool Check_Error_CommName_Desc(std::string_view text, int check_type) {
    for (const char ch : text) {
        // isalnum receives the byte as an unsigned char, as the function requires. The explicit
        // 0x80 test also rejects bytes that a locale may class as letters.
        if (std::isalnum(static_cast<unsigned char>(ch)) == 0 ||
            static_cast<unsigned char>(ch) >= 0x80) {
            return false;
        }
    }
    // Any check_type other than 1 is handled as type 0.
    if (check_type == 1 && !text.empty()) {
        return text[0] >= 'a' && text[0] <= 'z';
    }
    return true;
}

std::optional<RuleFailure> Manager_Check(const ManagerRules& set, const lang::TextTable& texts) {
    // The cross-row checks below run only once every per-rule check has passed.
    if (auto failure = Run_Checks({{&set.rules, 6137, manager_checks()}}, texts)) {
        return failure;
    }
    const RuleTable& t = set.rules;
    const int rules = t.Rule_Count();
    for (int first = 1; first <= rules; ++first) {
        if (!t.Enabled(first)) {
            continue;
        }
        for (int second = first + 1; second <= rules; ++second) {
            if (!t.Enabled(second)) {
                continue;
            }
            // IP is compared trimmed, while version and OID are compared exactly, so "1.3.6" and
            // "1.3.6 " count as different requests. Pairs are tested in order and the first match
            // reports the later row. For example, rules 2 and 5 give texts[6186] + "2" +
            // texts[6187] + "5", followed by text 6188.
            const bool same = Trim(t.Cell(kMgIP, first)) == Trim(t.Cell(kMgIP, second)) &&
                              t.Cell(kMgVersion, first) == t.Cell(kMgVersion, second) &&
                              t.Cell(kMgOID, first) == t.Cell(kMgOID, second);
            if (same) {
                return alone(
                    texts, 6188,
                    texts[6186] + std::to_string(first) + texts[6187] + std::to_string(second), 0,
                    second, kMgIP);
            }
        }
    }
    // Starts at 1 and adds each enabled rule's characters. A total above kManagerCharacters is
    // reported at the OID cell of row Rule_Count, not at the rule that crossed the limit.
    long long total = 1;
    for (int row = 1; row <= rules; ++row) {
        if (t.Enabled(row)) {
            total += rule_characters(t, row);
        }
    }
    if (total > kManagerCharacters) {
        return alone(texts, 6189, "", 0, rules, kMgOID);
    }
    return std::nullopt;
}

std::optional<RuleFailure> Agent_Check(const AgentRules& set, const lang::TextTable& texts) {
    // Both lists share text 6260, and the read list is given first.
    if (auto failure = Run_Checks(
            {{&set.read, 6260, agent_checks(true)}, {&set.write, 6260, agent_checks(false)}},
            texts)) {
        return failure;
    }
    // SL_Check_Desc: read descriptions, then write ones.
    struct Entry {
        const std::string* text;
        int grid;
        int row;
    };
    // Holds pointers into the tables' cells, which stay valid while the const tables are
    // unchanged, as they are throughout this function.
    std::vector<Entry> descriptions;
    const RuleTable* tables[] = {&set.read, &set.write};
    for (int g = 0; g < 2; ++g) {
        const RuleTable& t = *tables[g];
        for (int row = 1; row <= t.Rule_Count(); ++row) {
            if (t.Enabled(row)) {
                const int col = g == 0 ? kAgDescription : Rd_To_Wr(kAgDescription);
                descriptions.push_back({&t.Cell(col, row), g, row});
            }
        }
    }
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        for (std::size_t j = i + 1; j < descriptions.size(); ++j) {
            // Compared exactly and across both lists: a read rule and a write rule with the same
            // description also collide, and so do two enabled rows whose descriptions are both
            // empty. The later entry is reported, with its own grid (0 for read, 1 for write) and
            // its own column.
            if (*descriptions[i].text == *descriptions[j].text) {
                const Entry& e = descriptions[j];
                return alone(texts, 6280, "", e.grid, e.row,
                             e.grid == 0 ? kAgDescription : Rd_To_Wr(kAgDescription));
            }
        }
    }
    return std::nullopt;
}

}  // namespace core::rules::snmp
