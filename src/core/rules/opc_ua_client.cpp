#include "rules/opc_ua_client.h"

#include <algorithm>
#include <utility>

#include "common/atomic_file.h"
#include "common/number.h"
#include "common/xml.h"
#include "readers/eds_target_config.h"
#include "rules/rule_table.h"

namespace core::rules::opc_ua {

namespace {

using app::OpcUaTable;

constexpr int kDataTypes = 15;

bool flag(pugi::xml_node n, const char* name) {
    return std::string_view(n.attribute(name).as_string()) == "1";
}

std::string text(pugi::xml_node n, const char* name, const char* missing = "") {
    const auto a = n.attribute(name);
    return a ? a.as_string() : missing;
}

const char* bit(bool value) {
    return value ? "1" : "0";
}

TOPC_UA_Variable read_variable(pugi::xml_node n) {
    TOPC_UA_Variable v;
    v.Enable = flag(n, "Enable");
    v.DispalyName = text(n, "DisplayName");
    // The type first: it decides how the identifier text is read.
    v.Set_NodeType(text(n, "NodeType"));
    v.Set_NodeID(text(n, "NodeID"));
    v.Set_VarType(text(n, "VarType"));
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

void write_variable(pugi::xml_node list, const TOPC_UA_Variable& v, bool write) {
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

std::string TOPC_UA_Variable::NodeType() const {
    return app::OPC_UA_Text(OpcUaTable::NodeIdType, node.identifier_type);
}

void TOPC_UA_Variable::Set_NodeType(std::string_view name) {
    node.identifier_type = app::OPC_UA_Code(OpcUaTable::NodeIdType, name);
}

std::string TOPC_UA_Variable::NodeID() const {
    // A byte-string node shows no identifier text.
    return node.identifier_type == 5 ? std::string() : app::Node_Id_Text(node);
}

void TOPC_UA_Variable::Set_NodeID(std::string_view text) {
    if (node.identifier_type == 5) {
        return;
    }
    app::OpcUaNodeId parsed = app::Node_Id_From_Text(node.identifier_type, text);
    parsed.byte_string = std::move(node.byte_string);
    node = std::move(parsed);
}

std::string TOPC_UA_Variable::VarType() const {
    const std::string name = app::OPC_UA_Text(OpcUaTable::DataType, dataType);
    return name.empty() ? app::OPC_UA_Text(OpcUaTable::DataType, 0) : name;
}

void TOPC_UA_Variable::Set_VarType(std::string_view name) {
    for (int code = 0; code < kDataTypes; ++code) {
        if (Same_Text(app::OPC_UA_Text(OpcUaTable::DataType, code), name) && Trim(name) == name) {
            dataType = code;
            return;
        }
    }
    dataType = 0;
}

std::vector<TOPC_UA_Server> Load_Client(const std::filesystem::path& file) {
    const auto bytes = xml::Read_File(file);
    return bytes ? Load_Client_Text(*bytes) : std::vector<TOPC_UA_Server>{};
}

std::vector<TOPC_UA_Server> Load_Client_Text(std::string_view bytes) {
    std::vector<TOPC_UA_Server> servers;
    pugi::xml_document doc;
    if (!xml::Load_Text(doc, bytes)) {
        return servers;
    }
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

std::string Client_Document(const std::vector<TOPC_UA_Server>& servers) {
    pugi::xml_document doc;
    auto list = doc.append_child("OPC_UA_Client").append_child("OPC_UA_Server_List");
    for (const TOPC_UA_Server& s : servers) {
        auto n = list.append_child("OPC_UA_Server");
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

std::string Save_Client(const std::vector<TOPC_UA_Server>& servers,
                        const std::filesystem::path& file) {
    return Write_File_Atomic(file, Client_Document(servers));
}

int GetLenVarType(std::string_view name) {
    static constexpr std::pair<std::string_view, int> kSizes[] = {
        {"BOOLEAN", 1}, {"INT8", 1},     {"UINT8", 1}, {"INT16", 2},   {"UINT16", 2},
        {"INT32", 4},   {"UINT32", 4},   {"FLOAT", 4}, {"INT64", 8},   {"UINT64", 8},
        {"DOUBLE", 8},  {"DATETIME", 8}, {"GUID", 16}, {"STRING", 20}, {"BYTESTRING", 20}};
    for (const auto& [type, size] : kSizes) {
        if (name.size() == type.size() && Same_Text(name, type)) {
            return size;
        }
    }
    return 0;
}

void Auto_Pos(std::vector<TOPC_UA_Server>& servers, std::size_t selected) {
    if (selected >= servers.size()) {
        return;
    }
    // The end of the previous server's list: the largest Position + size.
    const auto end_of = [](const std::vector<TOPC_UA_Variable>& list) {
        long long end = 0;
        for (const auto& v : list) {
            const int position = Str_To_Int_Def(v.Position);
            end = std::max<long long>(
                end, static_cast<long long>(position) + GetLenVarType(v.VarType()));
        }
        return end;
    };
    for (const bool write : {false, true}) {
        long long offset = 0;
        if (selected > 0) {
            const auto& previous = servers[selected - 1];
            offset = end_of(write ? previous.Var_List_W : previous.Var_List_R);
        }
        auto& list = write ? servers[selected].Var_List_W : servers[selected].Var_List_R;
        for (auto& v : list) {
            v.Position = std::to_string(offset);
            offset += GetLenVarType(v.VarType());
        }
    }
}

int Controlla_Dati(const TOPC_UA_Server& server) {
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

constexpr int kClientArrayBytes = 1500;

// A whole number, or nullopt for an empty or non-numeric text.
std::optional<int> number(const std::string& text) {
    if (Trim(text).empty()) {
        return std::nullopt;
    }
    const int v = Str_To_Int_Def(text);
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
        const bool text_type = type == "String" || type == "ByteString";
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
    if (!position || *position < 0 || *position > kClientArrayBytes - 1) {
        return write ? 5504 : 5500;
    }
    if (Trim(v.StartBit).empty()) {
        return write ? 5535 : 5533;
    }
    const auto start_bit = number(v.StartBit);
    if (!start_bit || *start_bit < 0 || *start_bit > 7) {
        return write ? 5536 : 5534;
    }
    return 0;
}

}  // namespace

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

}  // namespace core::rules::opc_ua
