/*
 * Defines the OPC UA server variable grid, its file layout and the check behind OK. server_grid
 * builds the column layout once for Server_Schema, and ServerRules binds its single table to that
 * layout. VarSetLength fills Length and R/W from the kVarTypes table when a Type is picked.
 * Controllo_dati checks Position against the 2000-byte array and rewrites the failure message to
 * carry the row and that size.
 */
#include "rules/opc_ua.h"

#include <array>
#include <cstdint>
#include <utility>

#include "common/number.h"
#include "readers/eds_target_config.h"

namespace core::rules::opc_ua {

namespace {

// VarType items with the Length each takes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kVarTypes = {{
    {"Boolean", "1"},
    {"Signed Byte", "1"},
    {"Byte", "1"},
    {"Int16", "2"},
    {"UInt16", "2"},
    {"Int32", "4"},
    {"UInt32", "4"},
    {"Int64", "8"},
    {"UInt64", "8"},
    {"Float", "4"},
    {"Double", "8"},
    {"String", "10"},
    {"ByteString", "10"},
}};

// This text is both a R/W drop-down item and the value VarSetLength writes, so the two always
// match.
constexpr std::string_view kReadWrite = "Read/Write";

// The decls order must follow the kSv constants, because cells are reached by index and the Enable
// codec below is set through columns[kSvEnable]. The Type items are taken from kVarTypes in table
// order.
GridSchema server_grid() {
    GridSchema g;
    g.name = "ASG";
    g.section = "OPC_UA_Server_Variables";
    g.rows = kServerRows;
    g.key_column = kSvType;
    std::vector<std::string> types;
    for (const auto& [name, length] : kVarTypes) {
        types.emplace_back(name);
    }
    struct Decl {
        int header;
        int hint;
        CellKind kind;
        std::string_view attribute;
        std::string_view missing;
        int width;
        std::vector<std::string> items = {};
    };
    const Decl decls[] = {
        {5814, kNoText, CellKind::RowNumber, "", "", 40},
        {5815, 5821, CellKind::CheckBox, "Enable", "Y", 50},
        {5816, 5822, CellKind::DropDown, "Type", "", 120, types},
        {5817, 5823, CellKind::Text, "Position", "", 100},
        {5818, 5824, CellKind::Text, "Length", "", 100},
        {5819, 5825, CellKind::Text, "Name", "", 280},
        {5829,
         5826,
         CellKind::DropDown,
         "ReadWrite",
         "",
         100,
         {"Read Only", std::string(kReadWrite)}},
        {5820, 5830, CellKind::Text, "Mnemonic", "", 280},
    };
    for (const Decl& d : decls) {
        g.columns.push_back(
            Make_Column(d.header, d.hint, d.kind, d.attribute, d.missing, d.width, d.items));
    }
    // The file holds "Y" for a checked box and "N" for anything else.
    g.columns[kSvEnable].codec.save = [](const RuleTable& t, int col, int row) {
        return std::string(t.Checked(col, row) ? "Y" : "N");
    };
    return g;
}

const RuleFileSchema kServerFileSchema{"OPC_UA_Server", "1.001"};

}  // namespace

const GridSchema& Server_Schema() {
    static const GridSchema schema = server_grid();
    return schema;
}

ServerRules::ServerRules() : rules(Server_Schema()) {
    Reset();
}

void ServerRules::Reset() {
    // Passing "Y" leaves Enable checked on each reset row, the same text the Enable column is
    // declared with.
    rules.Reset("Y");
}

RuleLoadReport Load_Server(ServerRules& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.rules});
}

std::string Server_Document(const ServerRules& set) {
    return Rule_File_Document(kServerFileSchema, {&set.rules});
}

std::string Save_Server(const ServerRules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, kServerFileSchema, {&set.rules});
}

void VarSetLength(RuleTable& table, int row) {
    const std::string& type = table.Cell(kSvType, row);
    // Picking Type "Int64" sets Length to "8", while a R/W cell that already holds "Read Only" is
    // kept. An empty or unknown Type matches no entry, so the row is left unchanged.
    for (const auto& [name, length] : kVarTypes) {
        if (type == name) {
            table.Set_Cell(kSvLength, row, std::string(length));
            if (table.Cell(kSvReadWrite, row).empty()) {
                table.Set_Cell(kSvReadWrite, row, std::string(kReadWrite));
            }
            return;
        }
    }
}

std::optional<RuleFailure> Controllo_dati(const ServerRules& set, const lang::TextTable& texts) {
    // Position is checked only on rows that have a Type, so blank rows pass. The list passes
    // kNoText as its own message text, and the check is wrapped in No_Row_Prefix.
    auto failure =
        Run_Checks({{&set.rules,
                     kNoText,
                     {No_Row_Prefix(Only_If(
                         Int_Range(kSvPosition, 0, kServerArrayBytes - 1, 5827),
                         [](const RowContext& ctx) { return !ctx.Text(kSvType).empty(); }))}}},
                   texts);
    // The message is rebuilt from text 5827 with the failing row and 2000. For example, Position
    // 2000 on row 3 gives text 5827 filled with 3 and 2000.
    if (failure) {
        // The text names the row and the size itself.
        const std::int64_t values[] = {failure->row, kServerArrayBytes};
        failure->message = readers::Format_Numbers(texts[5827], values);
    }
    return failure;
}

}  // namespace core::rules::opc_ua
