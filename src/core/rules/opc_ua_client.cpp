/*
 * Reads and writes the OPC UA client's server list as XML, checks it, and moves servers and their
 * variables to and from the client window's grids. Loading builds TOPC_UA_Server values, each
 * holding a read list and a write list of TOPC_UA_Variable. Saving serialises the same values back
 * to the same element and attribute names. The grid functions treat each grid as a view that is
 * fully redrawn from these vectors. The variable grids are told apart by the address of their
 * static schema. A node's type must be set before its identifier text is parsed, in both the file
 * path and the grid path.
 */
#include "rules/opc_ua_client.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "common/atomic_file.h"
#include "common/number.h"
#include "common/xml.h"
#include "readers/eds_target_config.h"
#include "rules/rule_table.h"

namespace core::rules::opc_ua {

namespace {

using app::OpcUaTable;

// Number of data type codes Set_VarType searches, 0 to 14; it matches the fifteen names var_grid
// offers and the fifteen entries of GetLenVarType.
constexpr int kDataTypes = 15;

// Only the exact text "1" is true; "true", "Y", "01" or a missing attribute all read as false.
bool flag(pugi::xml_node n, const char* name) {
    return std::string_view(n.attribute(name).as_string()) == "1";
}

// A missing attribute gives `missing`, while one that is present but empty gives an empty string,
// so the fallback only covers absent attributes.
std::string text(pugi::xml_node n, const char* name, const char* missing = "") {
    const auto a = n.attribute(name);
    return a ? a.as_string() : missing;
}

const char* bit(bool value) {
    return value ? "1" : "0";
}

// Builds one variable from a Variable element; absent attributes take the defaults below, for
// example "Variable" for VarArray and "0" for Start, Length and StartBit.
TOPC_UA_Variable read_variable(pugi::xml_node n) {
    TOPC_UA_Variable v;
    v.Enable = flag(n, "Enable");
    v.DispalyName = text(n, "DisplayName");
    // The type first: it decides how the identifier text is read.
    v.Set_NodeType(text(n, "NodeType"));
    v.Set_NodeID(text(n, "NodeID"));
    v.Set_VarType(text(n, "VarType"));
    // A negative index is stored as 0, so the field is never negative after loading.
    const int name_space = Str_To_Int_Def(text(n, "NameSpaceIndex"));
    v.nameSpaceIndex = name_space < 0 ? 0 : name_space;
    v.VarArray = text(n, "VarArray", "Variable");
    v.Start = text(n, "Start", "0");
    v.Len = text(n, "Length", "0");
    v.OnChange = flag(n, "OnChange") ? "Y" : "N";
    v.OnCMD = flag(n, "OnCMD") ? "Y" : "N";
    v.OnTimer = flag(n, "OnTimer") ? "Y" : "N";
    v.Time = text(n, "Time");
    v.Position = text(n, "Position");
    v.StartBit = text(n, "StartBit", "0");
    v.Swap = flag(n, "Swap");
    v.Swap_Word = flag(n, "Swap_Word");
    v.Swap_All = flag(n, "Swap_All");
    v.Mnemonic = text(n, "Mnemonic");
    return v;
}

// Appends one Variable element under `list`, with attributes in the same names read_variable
// expects.
void write_variable(pugi::xml_node list, const TOPC_UA_Variable& v, bool write) {
    // `write` marks the write list: the write grid has no Var/Array, Start or Length columns, so
    // fixed texts are stored for them instead of the variable's own values.
    auto n = list.append_child("Variable");
    const auto set = [&n](const char* name, const std::string& value) {
        n.append_attribute(name).set_value(value.c_str());
    };
    set("Enable", bit(v.Enable));
    set("DisplayName", v.DispalyName);
    set("NodeType", v.NodeType());
    set("NodeID", v.NodeID());
    set("VarType", v.VarType());
    set("NameSpaceIndex", std::to_string(v.nameSpaceIndex));
    set("VarArray", write ? "Var" : v.VarArray);
    set("Start", write ? "0" : v.Start);
    set("Length", write ? "0" : v.Len);
    set("OnChange", bit(v.OnChange == "Y"));
    set("OnCMD", bit(v.OnCMD == "Y"));
    set("OnTimer", bit(v.OnTimer == "Y"));
    set("Time", v.Time);
    set("Position", v.Position);
    set("StartBit", v.StartBit);
    set("Swap", bit(v.Swap));
    set("Swap_Word", bit(v.Swap_Word));
    set("Swap_All", bit(v.Swap_All));
    set("Mnemonic", v.Mnemonic);
}

}  // namespace

// The node type code, shown as its name from the NodeIdType table.
std::string TOPC_UA_Variable::NodeType() const {
    return app::OPC_UA_Text(OpcUaTable::NodeIdType, node.identifier_type);
}

void TOPC_UA_Variable::Set_NodeType(std::string_view name) {
    node.identifier_type = app::OPC_UA_Code(OpcUaTable::NodeIdType, name);
}

// The identifier is rendered from the whole node, so it depends on the type set earlier.
std::string TOPC_UA_Variable::NodeID() const {
    return app::Node_Id_Text(node);
}

// Replaces the whole node with a freshly parsed one, keeping only the identifier type; any earlier
// identifier is lost, so Set_NodeType must come first.
void TOPC_UA_Variable::Set_NodeID(std::string_view text) {
    // Every type, byte strings included, is read from its text: the grid and the file hold
    // nothing else of the node.
    node = app::Node_Id_From_Text(node.identifier_type, text);
}

// A code with no text in the table falls back to the name of code 0, so the grid and file always
// get a known type name.
std::string TOPC_UA_Variable::VarType() const {
    const std::string name = app::OPC_UA_Text(OpcUaTable::DataType, dataType);
    return name.empty() ? app::OPC_UA_Text(OpcUaTable::DataType, 0) : name;
}

// Searches codes 0 to 14 for a matching name; a name with leading or trailing blanks, or an
// unknown one, becomes code 0.
void TOPC_UA_Variable::Set_VarType(std::string_view name) {
    for (int code = 0; code < kDataTypes; ++code) {
        if (Same_Text(app::OPC_UA_Text(OpcUaTable::DataType, code), name) && Trim(name) == name) {
            dataType = code;
            return;
        }
    }
    dataType = 0;
}

namespace {

// Collects every OPC_UA_Server element under the root's OPC_UA_Server_List in document order; a
// missing list or missing variable sections just give empty vectors.
std::vector<TOPC_UA_Server> servers_of(const pugi::xml_document& doc) {
    std::vector<TOPC_UA_Server> servers;
    const auto list = xml::Root(doc).child("OPC_UA_Server_List");
    for (auto n : list.children("OPC_UA_Server")) {
        TOPC_UA_Server s;
        s.Enable = flag(n, "Enable");
        s.ServerAddress = text(n, "ServerAddress");
        s.Authorization = text(n, "Authorization");
        s.UserName = text(n, "UserName");
        s.Password = text(n, "Password");
        s.Certificate = text(n, "Certificate");
        s.PrivateKey = text(n, "PrivateKey");
        s.SecurityType = text(n, "SecurityType");
        s.SecurityPolicy = text(n, "SecurityPolicy");
        s.Mnemonic = text(n, "Mnemonic");
        const auto vars = n.child("OPC_UA_Variables");
        for (auto v : vars.child("OPC_UA_Read_Var").children("Variable")) {
            s.Var_List_R.push_back(read_variable(v));
        }
        for (auto v : vars.child("OPC_UA_Write_Var").children("Variable")) {
            s.Var_List_W.push_back(read_variable(v));
        }
        servers.push_back(std::move(s));
    }
    return servers;
}

}  // namespace

// Only a report in state Read yields servers; any other state, for a missing or damaged file,
// returns an empty list and leaves the reason in `report`.
std::vector<TOPC_UA_Server> Load_Client(const std::filesystem::path& file, FileReport& report) {
    pugi::xml_document doc;
    report = Read_Project_File(file, doc);
    return report.state == FileState::Read ? servers_of(doc) : std::vector<TOPC_UA_Server>{};
}

// Same as above for callers that do not need the report.
std::vector<TOPC_UA_Server> Load_Client(const std::filesystem::path& file) {
    FileReport report;
    return Load_Client(file, report);
}

std::vector<TOPC_UA_Server> Load_Client_Text(std::string_view bytes) {
    pugi::xml_document doc;
    // The bytes are parsed with an empty second argument; a parse that does not reach Read gives
    // no servers.
    if (Read_Xml_Text(bytes, {}, doc).state != FileState::Read) {
        return {};
    }
    return servers_of(doc);
}

// Builds the file text for the whole list: root OPC_UA_Client, one OPC_UA_Server per entry with
// Enable first, then the text fields, then the read and write variable lists.
std::string Client_Document(const std::vector<TOPC_UA_Server>& servers) {
    pugi::xml_document doc;
    auto list = doc.append_child("OPC_UA_Client").append_child("OPC_UA_Server_List");
    for (const TOPC_UA_Server& s : servers) {
        auto n = list.append_child("OPC_UA_Server");
        // Name and field pairs keep the attribute names aligned with servers_of, which reads the
        // same names.
        const std::pair<const char*, const std::string*> fields[] = {
            {"ServerAddress", &s.ServerAddress},
            {"Authorization", &s.Authorization},
            {"UserName", &s.UserName},
            {"Password", &s.Password},
            {"Certificate", &s.Certificate},
            {"PrivateKey", &s.PrivateKey},
            {"SecurityType", &s.SecurityType},
            {"SecurityPolicy", &s.SecurityPolicy},
            {"Mnemonic", &s.Mnemonic}};
        n.append_attribute("Enable").set_value(bit(s.Enable));
        for (const auto& [name, value] : fields) {
            n.append_attribute(name).set_value(value->c_str());
        }
        auto vars = n.append_child("OPC_UA_Variables");
        auto read = vars.append_child("OPC_UA_Read_Var");
        for (const auto& v : s.Var_List_R) {
            write_variable(read, v, false);
        }
        auto write = vars.append_child("OPC_UA_Write_Var");
        for (const auto& v : s.Var_List_W) {
            write_variable(write, v, true);
        }
    }
    // No version comment in this file.
    return xml::Serialize(doc, "");
}

// Writes through Write_File_Atomic and returns its text, which the header describes as empty on
// success.
std::string Save_Client(const std::vector<TOPC_UA_Server>& servers,
                        const std::filesystem::path& file) {
    return Write_File_Atomic(file, Client_Document(servers));
}

// Byte sizes per type name, used by Auto_Pos; String and ByteString get a fixed 20 bytes.
int GetLenVarType(std::string_view name) {
    static constexpr std::pair<std::string_view, int> kSizes[] = {
        {"BOOLEAN", 1}, {"INT8", 1},     {"UINT8", 1}, {"INT16", 2},   {"UINT16", 2},
        {"INT32", 4},   {"UINT32", 4},   {"FLOAT", 4}, {"INT64", 8},   {"UINT64", 8},
        {"DOUBLE", 8},  {"DATETIME", 8}, {"GUID", 16}, {"STRING", 20}, {"BYTESTRING", 20}};
    for (const auto& [type, size] : kSizes) {
        // The length check means only an entry of exactly the same length can match, never a
        // longer or shorter name.
        if (name.size() == type.size() && Same_Text(name, type)) {
            return size;
        }
    }
    return 0;
}

// An out-of-range index changes nothing.
void Auto_Pos(std::vector<TOPC_UA_Server>& servers, std::size_t selected) {
    if (selected >= servers.size()) {
        return;
    }
    // The end of the previous server's list: the largest Position + size.
    const auto end_of = [](const std::vector<TOPC_UA_Variable>& list) {
        // Example: entries at Position 0 of type Int16 (2 bytes) and Position 10 of type Double (8
        // bytes) end at 18; a non-numeric Position is read as whatever Str_To_Int_Def returns.
        long long end = 0;
        for (const auto& v : list) {
            const int position = Str_To_Int_Def(v.Position);
            end = std::max<long long>(
                end, static_cast<long long>(position) + GetLenVarType(v.VarType()));
        }
        return end;
    };
    // The read and write lists are numbered independently, each continuing from the same list of
    // the server above.
    for (const bool write : {false, true}) {
        long long offset = 0;
        if (selected > 0) {
            const auto& previous = servers[selected - 1];
            offset = end_of(write ? previous.Var_List_W : previous.Var_List_R);
        }
        auto& list = write ? servers[selected].Var_List_W : servers[selected].Var_List_R;
        // Example: with offset 18, an Int32 then a Boolean get Positions 18 and 22, leaving offset
        // at 23; a type of unknown size adds 0, so the next variable shares its Position.
        for (auto& v : list) {
            v.Position = std::to_string(offset);
            offset += GetLenVarType(v.VarType());
        }
    }
}

// Checks run in a fixed order and the first missing field wins; an Authorization other than the
// two named texts needs only an address.
int Controlla_Dati(const TOPC_UA_Server& server) {
    // The address is trimmed, so blanks alone count as missing, while user name, password,
    // certificate and key are only checked for being empty.
    if (Trim(server.ServerAddress).empty()) {
        return 5628;
    }
    if (server.Authorization == "Username and Password") {
        if (server.UserName.empty()) {
            return 5629;
        }
        if (server.Password.empty()) {
            return 5630;
        }
    } else if (server.Authorization == "Certificate") {
        if (server.Certificate.empty()) {
            return 5631;
        }
        if (server.PrivateKey.empty()) {
            return 5632;
        }
    }
    return 0;
}

namespace {

// Size of the client data array in bytes; Position must fall in 0 to 1499, and 1499 is also passed
// into the failure message.
constexpr int kClientArrayBytes = 1500;

// A whole number, or nullopt for an empty or non-numeric text.
std::optional<int> number(const std::string& text) {
    if (Trim(text).empty()) {
        return std::nullopt;
    }
    const int v = Str_To_Int_Def(text);
    // Str_To_Int_Def's result of -1 is treated as a failed parse unless the text really is -1, so
    // "abc" gives nullopt while "-1" gives -1.
    if (v == -1 && Trim(text) != "-1") {
        return std::nullopt;
    }
    return v;
}

bool at_least_zero(const std::string& text) {
    const auto v = number(text);
    return v && *v >= 0;
}

// The text number of a variable's first failure, or 0.
int variable_failure(const TOPC_UA_Variable& v, bool write) {
    if (!write) {
        if (Trim(v.VarArray).empty()) {
            return 5519;
        }
        const std::string type = v.VarType();
        // String and ByteString need a Start and Length of at least 0 as single variables, and
        // cannot be arrays at all.
        const bool text_type = type == "String" || type == "ByteString";
        // Any Var/Array text other than "Array", in any case, is taken as a single variable.
        if (!Same_Text(v.VarArray, "ARRAY")) {
            if (text_type && !at_least_zero(v.Start)) {
                return 5520;
            }
            if (text_type && !at_least_zero(v.Len)) {
                return 5521;
            }
        } else {
            if (text_type) {
                return 5522;
            }
            if (!at_least_zero(v.Start)) {
                return 5523;
            }
            if (!at_least_zero(v.Len)) {
                return 5524;
            }
        }
    }
    // Time must be a whole number of at least 1, so "0" or "2.5" fail with the second text.
    if (!write || v.OnTimer == "Y") {
        if (Trim(v.Time).empty()) {
            return write ? 5501 : 5497;
        }
        const auto time = number(v.Time);
        if (!time || *time < 1) {
            return write ? 5502 : 5498;
        }
    }
    if (Trim(v.Position).empty()) {
        return write ? 5503 : 5499;
    }
    const auto position = number(v.Position);
    // Example: Position "1500" fails with 5500 on the read list or 5504 on the write list; "1499"
    // passes.
    if (!position || *position < 0 || *position > kClientArrayBytes - 1) {
        return write ? 5504 : 5500;
    }
    if (Trim(v.StartBit).empty()) {
        return write ? 5535 : 5533;
    }
    const auto start_bit = number(v.StartBit);
    // StartBit picks a bit in a byte, so only 0 to 7 pass.
    if (!start_bit || *start_bit < 0 || *start_bit > 7) {
        return write ? 5536 : 5534;
    }
    return 0;
}

}  // namespace

// Walks servers in order, the read list before the write list, and stops at the first failing
// enabled variable; disabled variables are never checked.
std::optional<ClientFailure> Controllo_Dati(const std::vector<TOPC_UA_Server>& servers,
                                            const lang::TextTable& texts) {
    for (std::size_t s = 0; s < servers.size(); ++s) {
        for (const bool write : {false, true}) {
            const auto& list = write ? servers[s].Var_List_W : servers[s].Var_List_R;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (!list[i].Enable) {
                    continue;
                }
                if (const int text = variable_failure(list[i], write); text != 0) {
                    // The message gets the server and variable numbers counted from 1 and the last
                    // valid Position, in that order, for the text's placeholders.
                    const std::int64_t values[] = {static_cast<std::int64_t>(s + 1),
                                                   static_cast<std::int64_t>(i + 1),
                                                   kClientArrayBytes - 1};
                    return ClientFailure{text, readers::Format_Numbers(texts[text], values),
                                         static_cast<int>(s), write, static_cast<int>(i)};
                }
            }
        }
    }
    return std::nullopt;
}

namespace {

// One column's header text, hint text, cell kind, width, optional drop-down items and the value a
// reset puts back.
ColumnSchema column(int header, int hint, CellKind kind, int width,
                    std::vector<std::string> items = {}, std::string_view reset = {}) {
    ColumnSchema c;
    c.header = header;
    c.hint = hint;
    c.kind = kind;
    c.width = width;
    c.items = std::move(items);
    c.reset = reset;
    return c;
}

std::vector<std::string> names_of(OpcUaTable table, std::initializer_list<int> codes) {
    std::vector<std::string> names;
    for (const int code : codes) {
        names.push_back(app::OPC_UA_Text(table, code));
    }
    return names;
}

// A grid that only shows a list: no Enable column, every row shown is an entry, and as many
// rows as the list has (a single empty one for none).
GridSchema view_grid(std::string_view name) {
    GridSchema g;
    g.name = name;
    g.enable_column = kNoColumn;
    g.key_column = kNoColumn;
    g.rows = 2;
    return g;
}

// The server grid: a row number column, then columns kSgEnable to kSgMnemonic in the order of the
// server's fields, with header and hint texts counted on from fixed bases.
GridSchema server_grid() {
    using enum CellKind;
    GridSchema g = view_grid("ACG_OPC_UA_Server");
    g.columns.push_back(column(5426, kNoText, RowNumber, 40));
    // Enable is shown as its "Y"/"N" text: the grid only selects rows.
    const int widths[] = {50, 220, 160, 90, 90, 110, 110, 120, 150, 160};
    for (int c = kSgEnable; c <= kSgMnemonic; ++c) {
        // Example: column 2, the address, gets header 5428, hint 5438 and width widths[1], 220.
        g.columns.push_back(column(5426 + c, 5436 + c, Text, widths[c - 1]));
    }
    // The Password column is flagged secret in the schema.
    g.columns[kSgPassword].secret = true;
    return g;
}

// Columns are pushed in the order of the kVar, kRd and kWr constants in the header, so adding or
// moving one means changing those indices too.
GridSchema var_grid(bool write) {
    using enum CellKind;
    GridSchema g;
    g.name = write ? "ACG_OPC_UA_Var_W" : "ACG_OPC_UA_Var_R";
    g.key_column = kVarDisplayName;
    // The list ends at the first empty Display Name, blanks count as a name.
    g.trim_key = false;
    // kVarRows gives 1024 variable rows under the header.
    g.rows = kVarRows;
    const auto check = [](int header, int hint) { return column(header, hint, CheckBox, 60); };
    g.columns = {
        column(5447, kNoText, RowNumber, 40),
        check(5448, 5467),
        column(5449, 5468, Text, 160),
        column(5450, 5469, DropDown, 90, names_of(OpcUaTable::NodeIdType, {0, 3, 4, 5})),
        column(5451, 5470, Text, 270),
        column(5452, 5471, DropDown, 90,
               names_of(OpcUaTable::DataType, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})),
        column(5453, 5472, Text, 120),
    };
    // Columns 7 to 9 differ: the write grid gets three trigger check boxes, the read grid
    // Var/Array, Start and Length.
    if (write) {
        g.columns.push_back(check(5464, 5483));
        g.columns.push_back(check(5465, 5484));
        g.columns.push_back(check(5466, 5485));
    } else {
        g.columns.push_back(column(5454, 5473, DropDown, 80, {"Variable", "Array"}));
        g.columns.push_back(column(5455, 5474, Text, 60));
        g.columns.push_back(column(5456, 5475, Text, 60));
    }
    g.columns.push_back(column(5457, 5476, Text, 70));
    g.columns.push_back(column(5458, 5477, Text, 70));
    // Start Bit offers Number_Items(8) and resets to "0".
    g.columns.push_back(column(5459, 5478, DropDown, 70, Number_Items(8), "0"));
    g.columns.push_back(check(5460, 5479));
    g.columns.push_back(check(5461, 5480));
    g.columns.push_back(check(5462, 5481));
    g.columns.push_back(column(5463, 5482, Text, 200));
    return g;
}

// The scan grid shows a browse result: a row number, Read and Write check boxes, then the found
// variable's texts up to the access column.
GridSchema scan_grid() {
    using enum CellKind;
    GridSchema g = view_grid("ACG_OPC_UA_Scan_Var");
    g.family = GridFamily::CheckBox;
    g.columns = {
        column(5702, kNoText, RowNumber, 40), column(5703, kNoText, CheckBox, 80),
        column(5704, kNoText, CheckBox, 80),  column(5705, kNoText, Text, 180),
        column(5706, kNoText, Text, 90),      column(5707, kNoText, Text, 250),
        column(5708, kNoText, Text, 90),      column(5709, kNoText, Text, 120),
        column(5710, kNoText, Text, 120),
    };
    return g;
}

std::string yn(bool value) {
    return value ? "Y" : "N";
}

// A cell read as a whole number; 0 when it is not one.
int number_or_zero(const std::string& text) {
    return number(text).value_or(0);
}

}  // namespace

// The schemas are function-local statics, built once on first use; Show_Var_List and Var_List_Of
// rely on their addresses staying the same.
const GridSchema& Server_Grid_Schema() {
    static const GridSchema schema = server_grid();
    return schema;
}

const GridSchema& Var_Grid_Schema(bool write) {
    static const GridSchema read_schema = var_grid(false);
    static const GridSchema write_schema = var_grid(true);
    return write ? write_schema : read_schema;
}

const GridSchema& Scan_Grid_Schema() {
    static const GridSchema schema = scan_grid();
    return schema;
}

// Rows are the servers plus the header, at least two, so an empty list still shows one blank row.
void Show_Server_List(RuleTable& grid, const std::vector<TOPC_UA_Server>& servers) {
    grid.Set_Rows(std::max<int>(2, static_cast<int>(servers.size()) + 1));
    grid.Reset();
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const auto& s = servers[i];
        const std::string* fields[] = {&s.ServerAddress, &s.Authorization,  &s.UserName,
                                       &s.Password,      &s.Certificate,    &s.PrivateKey,
                                       &s.SecurityType,  &s.SecurityPolicy, &s.Mnemonic};
        const int row = static_cast<int>(i) + 1;
        // Enable goes in as "Y" or "N" text; the rest follow kSgAddress to kSgMnemonic in the
        // order of `fields`.
        grid.Set_Cell(kSgEnable, row, yn(s.Enable));
        for (int c = kSgAddress; c <= kSgMnemonic; ++c) {
            grid.Set_Cell(c, row, *fields[c - kSgAddress]);
        }
    }
    // With no servers the single row's number cell is set to an empty text, so no entry number
    // shows.
    if (servers.empty()) {
        grid.Set_Cell(kSgN, 1, "");
    }
}

void Show_Var_List(RuleTable& grid, const std::vector<TOPC_UA_Variable>& list) {
    // The write grid is recognised only by being built on the static write schema, so a grid made
    // from a copy of that schema would be taken as a read grid.
    const bool write = &grid.Schema() == &Var_Grid_Schema(true);
    // Every cell is reset first, with "N" passed to Reset, so rows below the list are left empty.
    grid.Reset("N");
    // At most Rows() - 1 variables are shown; with 1025 rows any beyond the 1024th are not drawn.
    const int rows = std::min<int>(static_cast<int>(list.size()), grid.Rows() - 1);
    for (int i = 0; i < rows; ++i) {
        const auto& v = list[static_cast<std::size_t>(i)];
        const int row = i + 1;
        grid.Set_Cell(kVarEnable, row, yn(v.Enable));
        grid.Set_Cell(kVarDisplayName, row, v.DispalyName);
        grid.Set_Cell(kVarNodeType, row, v.NodeType());
        grid.Set_Cell(kVarNodeID, row, v.NodeID());
        grid.Set_Cell(kVarVarType, row, v.VarType());
        grid.Set_Cell(kVarNameSpace, row, std::to_string(v.nameSpaceIndex));
        if (write) {
            grid.Set_Cell(kWrOnChange, row, v.OnChange);
            grid.Set_Cell(kWrOnCMD, row, v.OnCMD);
            grid.Set_Cell(kWrOnTimer, row, v.OnTimer);
        } else {
            grid.Set_Cell(kRdVarArray, row, v.VarArray);
            grid.Set_Cell(kRdStart, row, v.Start);
            grid.Set_Cell(kRdLength, row, v.Len);
        }
        grid.Set_Cell(kVarTime, row, v.Time);
        grid.Set_Cell(kVarPosition, row, v.Position);
        grid.Set_Cell(kVarStartBit, row, v.StartBit);
        grid.Set_Cell(kVarSwap, row, yn(v.Swap));
        grid.Set_Cell(kVarSwapWord, row, yn(v.Swap_Word));
        grid.Set_Cell(kVarSwapAll, row, yn(v.Swap_All));
        grid.Set_Cell(kVarMnemonic, row, v.Mnemonic);
    }
}

// Reads every row below the header back into variables, in row order, using the same column
// mapping Show_Var_List writes.
std::vector<TOPC_UA_Variable> Var_List_Of(const RuleTable& grid) {
    const bool write = &grid.Schema() == &Var_Grid_Schema(true);
    std::vector<TOPC_UA_Variable> list;
    for (int row = 1; row < grid.Rows(); ++row) {
        // A blank row (Insert Row) is left out, not taken as the end: the grids are views that
        // are redrawn from the list whenever another server is shown, and the rows typed below
        // it would be gone without a word.
        if (grid.Cell(kVarDisplayName, row).empty()) {
            continue;
        }
        TOPC_UA_Variable v;
        v.Enable = grid.Checked(kVarEnable, row);
        v.DispalyName = grid.Cell(kVarDisplayName, row);
        // The type first: it decides how the identifier text is read.
        v.Set_NodeType(grid.Cell(kVarNodeType, row));
        // Set_NodeID parses with the identifier type just set from the row's Node Type cell.
        v.Set_NodeID(grid.Cell(kVarNodeID, row));
        v.Set_VarType(grid.Cell(kVarVarType, row));
        // A non-numeric namespace cell becomes 0; a negative number is kept as typed.
        v.nameSpaceIndex = number_or_zero(grid.Cell(kVarNameSpace, row));
        if (write) {
            v.OnChange = yn(grid.Checked(kWrOnChange, row));
            v.OnCMD = yn(grid.Checked(kWrOnCMD, row));
            v.OnTimer = yn(grid.Checked(kWrOnTimer, row));
        } else {
            v.VarArray = grid.Cell(kRdVarArray, row);
            v.Start = grid.Cell(kRdStart, row);
            v.Len = grid.Cell(kRdLength, row);
        }
        v.Time = grid.Cell(kVarTime, row);
        v.Position = grid.Cell(kVarPosition, row);
        v.StartBit = grid.Cell(kVarStartBit, row);
        v.Swap = grid.Checked(kVarSwap, row);
        v.Swap_Word = grid.Checked(kVarSwapWord, row);
        v.Swap_All = grid.Checked(kVarSwapAll, row);
        v.Mnemonic = grid.Cell(kVarMnemonic, row);
        list.push_back(std::move(v));
    }
    return list;
}

// Copies the connection texts and turns the authorisation, security mode and policy names into
// codes from their tables; names not in a table become whatever OPC_UA_Code gives for them.
editors::OPC_UA_Server_To_Discover Server_To_Discover(const TOPC_UA_Server& server) {
    editors::OPC_UA_Server_To_Discover d;
    d.server_address = server.ServerAddress;
    d.user_pass_auth_flag = app::OPC_UA_Code(OpcUaTable::UserIdentity, server.Authorization);
    d.username = server.UserName;
    d.password = server.Password;
    d.cert = server.Certificate;
    d.priv_key = server.PrivateKey;
    d.security_type = app::OPC_UA_Code(OpcUaTable::MessageSecurityMode, server.SecurityType);
    d.security_policy = app::OPC_UA_Code(OpcUaTable::SecurityPolicy, server.SecurityPolicy);
    return d;
}

void Show_Scan_List(RuleTable& grid, const std::vector<editors::OPC_UA_Found_Variable>& found) {
    // Rows are the found variables plus the header, with at least two rows.
    grid.Set_Rows(std::max<int>(2, static_cast<int>(found.size()) + 1));
    grid.Reset();
    // Only the Read and Write columns stay editable; the found texts, from Display Name to Access,
    // are read-only.
    for (int row = 1; row < grid.Rows(); ++row) {
        for (int c = kScDisplayName; c <= kScAccess; ++c) {
            grid.Set_Read_Only(c, row, true);
        }
    }
    // An empty result shows one blank row with both boxes cleared and returns before the fill
    // loop.
    if (found.empty()) {
        grid.Set_Cell(kScN, 1, "");
        grid.Set_Cell(kScRead, 1, "N");
        grid.Set_Cell(kScWrite, 1, "N");
        return;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto& f = found[i];
        const int row = static_cast<int>(i) + 1;
        // No access level given: offered for both lists.
        const bool read = f.accessLevel == 0 || (f.accessLevel & 1) != 0;
        const bool write = f.accessLevel == 0 || (f.accessLevel & 2) != 0;
        const char* access = f.accessLevel == 1   ? "Read"
                             : f.accessLevel == 2 ? "Write"
                                                  : "Read/Write";
        // A temporary variable is used only to render the node type, identifier and data type the
        // same way as the variable grids.
        TOPC_UA_Variable v;
        v.node = f.Node_Id();
        v.dataType = f.dataType;
        const std::string cells[] = {yn(read),
                                     yn(write),
                                     f.displayName,
                                     v.NodeType(),
                                     v.NodeID(),
                                     v.VarType(),
                                     std::to_string(f.nameSpaceIndex),
                                     access};
        // The cells array holds kScRead to kScAccess in order, eight texts for columns 1 to 8.
        for (int c = kScRead; c <= kScAccess; ++c) {
            grid.Set_Cell(c, row, cells[c - kScRead]);
        }
    }
}

// Sets every entry row, including a blank one when nothing was found.
void Select_All(RuleTable& grid, int col, bool on) {
    for (int row = 1; row < grid.Rows(); ++row) {
        grid.Set_Cell(col, row, yn(on));
    }
}

std::vector<TOPC_UA_Variable> Ticked_Variables(
    const RuleTable& grid, const std::vector<editors::OPC_UA_Found_Variable>& found, int col) {
    std::vector<TOPC_UA_Variable> list;
    // Row i + 1 shows found[i]; the loop stops at whichever of the list and the grid ends first.
    for (std::size_t i = 0; i < found.size() && static_cast<int>(i) + 1 < grid.Rows(); ++i) {
        if (!grid.Checked(col, static_cast<int>(i) + 1)) {
            continue;
        }
        // Each ticked entry becomes an enabled variable with its name, namespace, node and data
        // type; every other field keeps its default.
        TOPC_UA_Variable v;
        v.Enable = true;
        v.nameSpaceIndex = found[i].nameSpaceIndex;
        v.DispalyName = found[i].displayName;
        v.node = found[i].Node_Id();
        v.dataType = found[i].dataType;
        list.push_back(std::move(v));
    }
    return list;
}

// Maps a failure text from variable_failure to the grid column to focus; read and write variants
// of the same check share a column.
int Failure_Column(int text) {
    static constexpr std::pair<int, int> kColumns[] = {
        {5519, kRdVarArray},  {5520, kRdStart},     {5521, kRdLength},    {5522, kRdVarArray},
        {5523, kRdStart},     {5524, kRdLength},    {5497, kVarTime},     {5498, kVarTime},
        {5501, kVarTime},     {5502, kVarTime},     {5499, kVarPosition}, {5500, kVarPosition},
        {5503, kVarPosition}, {5504, kVarPosition}, {5533, kVarStartBit}, {5534, kVarStartBit},
        {5535, kVarStartBit}, {5536, kVarStartBit}};
    for (const auto& [number, col] : kColumns) {
        if (number == text) {
            return col;
        }
    }
    // Texts not in the table, such as those from Controlla_Dati, point at the row number column.
    return kVarN;
}

}  // namespace core::rules::opc_ua
