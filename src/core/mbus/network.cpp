/*
 * Reads and writes a project's M-Bus network as XML: the root holds one element per node, each
 * node holds one element per variable, and every field is an attribute. Loading parses attributes
 * with a decimal-or-hex number parser. Optional attributes that are absent or not numeric fall
 * back to defaults, while the three required variable fields throw, and network_of catches that to
 * stop the load, keeping what was already read. Saving writes every field back as text. Importing
 * loads the chosen bytes first and copies them over the project file only if they parse.
 */
#include "mbus/network.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/atomic_file.h"
#include "common/xml.h"

namespace core::mbus {

namespace {

// A whole number in decimal, or in hexadecimal with the prefix 0x or $, as typed numbers are.
std::optional<std::int64_t> parse_number(std::string_view text) {
    // At most one leading sign is taken before the hex prefix, so "-$1F" gives base 16 with text
    // "1F" and returns -31, and "+5" gives 5.
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with("$")) {
        base = 16;
        text.remove_prefix(1);
    }
    // One sign at most: from_chars would take a second one, and negating the lowest value it
    // then returns overflows.
    if (text.empty() || text.front() == '-') {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    // Requiring ptr to reach the end rejects trailing text such as "12abc" or a trailing space,
    // and a magnitude beyond int64 comes back as result_out_of_range and also gives nullopt.
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// An absent attribute and one that does not parse both give `fallback`; only a parsed number
// reaches the cast, so "300" read as uint8_t becomes 44.
template <typename T>
T read_number(pugi::xml_node node, const char* name, T fallback) {
    const auto attr = node.attribute(name);
    if (!attr) {
        return fallback;
    }
    const auto value = parse_number(attr.value());
    // Stored fields keep the low bits of a value that does not fit, as a typed assignment does.
    return value ? static_cast<T>(*value) : fallback;
}

// An absent attribute gives the empty string, since pugixml returns "" for the value of a null
// attribute.
std::string read_text(pugi::xml_node node, const char* name) {
    return node.attribute(name).value();
}

// Only the exact text "1" is true; "true", "01" or " 1" read as false.
bool read_flag(pugi::xml_node node, const char* name) {
    return std::string_view(node.attribute(name).value()) == "1";
}

// Thrown only by read_required and caught only in network_of, where it ends the whole load.
struct RequiredMissing {
    std::string message;
};

// Unlike read_number there is no fallback: a missing attribute parses "" and fails, and a value
// outside int32 is rejected instead of truncated; the message quotes the offending text.
std::int32_t read_required(pugi::xml_node node, const char* name) {
    const std::string text = node.attribute(name).value();
    const auto value = parse_number(text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        throw RequiredMissing{"'" + text + "' is not a valid integer value"};
    }
    return static_cast<std::int32_t>(*value);
}

TNodo read_node(pugi::xml_node e) {
    TNodo n;
    n.Enable = read_number<std::uint8_t>(e, "Node_Enable", 1);
    n.Node_ID_Type = read_number<std::uint8_t>(e, "Node_ID_Type", 0);
    // The scan transfer writes one ID whose meaning follows the addressing type.
    if (const auto id = parse_number(e.attribute("ID").value()); e.attribute("ID") && id) {
        n.Node_Pri = 1;
        n.Node_Sec = 1;
        (n.Node_ID_Type == kSecondaryAddressing ? n.Node_Sec : n.Node_Pri) =
            static_cast<std::int32_t>(*id);
    } else {
        n.Node_Pri = read_number<std::int32_t>(e, "ID_Primary", 1);
        n.Node_Sec = read_number<std::int32_t>(e, "ID_Secondary", 1);
    }
    n.Description = read_text(e, "Descrizione");
    n.Send_SNK = read_number<std::uint8_t>(e, "Send_SND_NKE", 0);
    n.Reset_App = read_number<std::uint8_t>(e, "Reset_App", 0);
    n.Enable_NS = read_number<std::uint8_t>(e, "Enable_Node_State", 0);
    n.Node_State = read_number<std::int32_t>(e, "Node_State", 0);
    n.Enable_IN = read_number<std::uint8_t>(e, "Enable_Ident_Num", 0);
    n.Ident_Num = read_number<std::int32_t>(e, "Ident_Num", 0);
    n.BCDtoINT_IN = read_number<std::uint8_t>(e, "BCDtoINT_IN", 0);
    n.Swap_Ident = read_number<std::int32_t>(e, "Swap_IN", 0);
    n.Var_List_Type = read_number<std::uint8_t>(e, "Var_List_Type", 0);
    n.Cut_After = read_number<std::uint8_t>(e, "Cut_After", 0);
    n.Enable_MS = read_number<std::uint8_t>(e, "Enable_Manufacturer_Specific_Data", 0);
    n.Manufacturer_Spec = read_number<std::int32_t>(e, "Manufacturer_Specific_Data", 0);
    n.MSD_Length = read_number<std::uint8_t>(e, "MSD_Length", 0);
    n.MSD_Offset = read_number<std::uint8_t>(e, "MSD_Offset", 0);
    n.Enable_AN = read_number<std::uint8_t>(e, "Enable_Access_Number", 0);
    n.Access_Number = read_number<std::int32_t>(e, "Access_Number", 0);
    // A node without MBus_Type loads as wired.
    n.MBus_Type = read_number<std::uint8_t>(e, "MBus_Type", kWired);
    n.wMBus_ManID = read_text(e, "wMBus_ManID");
    n.wMBus_Add = read_text(e, "wMBus_Add");
    n.wMBus_Ver = read_text(e, "wMBus_Ver");
    n.wMBus_DevType = read_text(e, "wMBus_DevType");
    n.wMBus_En_Key = read_number<std::uint8_t>(e, "wMBus_En_Key", 0);
    // Attribute names count from 1, so array slot k holds wMBus_Key_(k+1), up to wMBus_Key_16.
    for (std::size_t k = 0; k < n.wMBus_Key.size(); ++k) {
        n.wMBus_Key[k] = read_text(e, ("wMBus_Key_" + std::to_string(k + 1)).c_str());
    }
    n.Enable_RSSI = read_number<std::uint8_t>(e, "wMBus_Enable_RSSI", 0);
    n.RSSI = read_number<std::int32_t>(e, "wMBus_RSSI", 0);
    return n;
}

// Type, Fun_Field and Dim go through read_required and may throw midway; the partly filled
// variable is then dropped and never reaches Var_List.
TVariabile read_variable(pugi::xml_node e) {
    TVariabile v;
    v.Enable = read_flag(e, "Enable");
    v.Description = read_text(e, "Desc");
    v.Type_Of_Data = read_required(e, "Type");
    v.Function_Field = read_required(e, "Fun_Field");
    v.Dimension = read_required(e, "Dim");
    v.Unita = read_number<std::int32_t>(e, "Unit", 0);
    // The scan transfer names the register ModReg; without it the editor would show (and then
    // save) every transferred variable at register 0.
    v.PositionData = e.attribute("PositionData") ? read_number<std::int32_t>(e, "PositionData", 0)
                                                 : read_number<std::int32_t>(e, "ModReg", 0);
    v.Storage_Number = read_number<std::uint32_t>(e, "StoNumber", 0);
    v.Tariff = read_number<std::int32_t>(e, "Tariff", 0);
    v.VIFE = read_number<std::uint8_t>(e, "VIFE", 0);
    v.BCDtoINT = read_flag(e, "BCDtoINT");
    v.VIF_ASCII = read_text(e, "VIF_ASCII");
    v.Length = read_number<std::int32_t>(e, "Length", 0);
    v.Conv_Float = read_flag(e, "Conv_Float");
    v.Force_Int32 = read_flag(e, "Force_Int32");
    v.TP_Mod_Regs = read_flag(e, "TP_Mod_Regs");
    v.TP_Mod_Year = read_number<std::int32_t>(e, "TP_Mod_Year", 0);
    v.Position = read_number<std::uint16_t>(e, "Position", 1);
    v.Post_Operation = read_number<std::uint8_t>(e, "Post_Operation", 0);
    return v;
}

// Every numeric and uint8_t field goes through this int64 overload, so byte fields are written as
// decimal numbers, not as characters.
void set(pugi::xml_node e, const char* name, std::int64_t value) {
    e.append_attribute(name).set_value(std::to_string(value).c_str());
}

void set(pugi::xml_node e, const char* name, const std::string& value) {
    e.append_attribute(name).set_value(value.c_str());
}

// Always writes ID_Primary and ID_Secondary, never the single ID attribute, so a file from the
// scan transfer is saved back in the two-attribute form with Node_ID_Type alongside.
void write_node(pugi::xml_node e, const TNodo& n) {
    set(e, "Node_Enable", n.Enable);
    set(e, "ID_Primary", n.Node_Pri);
    set(e, "ID_Secondary", n.Node_Sec);
    set(e, "Descrizione", n.Description);
    set(e, "Send_SND_NKE", n.Send_SNK);
    set(e, "Reset_App", n.Reset_App);
    set(e, "Enable_Node_State", n.Enable_NS);
    set(e, "Node_State", n.Node_State);
    set(e, "Enable_Ident_Num", n.Enable_IN);
    set(e, "Ident_Num", n.Ident_Num);
    set(e, "BCDtoINT_IN", n.BCDtoINT_IN);
    set(e, "Swap_IN", n.Swap_Ident);
    set(e, "Node_ID_Type", n.Node_ID_Type);
    set(e, "Var_List_Type", n.Var_List_Type);
    set(e, "Cut_After", n.Cut_After);
    set(e, "Enable_Manufacturer_Specific_Data", n.Enable_MS);
    set(e, "Manufacturer_Specific_Data", n.Manufacturer_Spec);
    set(e, "MSD_Length", n.MSD_Length);
    set(e, "MSD_Offset", n.MSD_Offset);
    set(e, "Enable_Access_Number", n.Enable_AN);
    set(e, "Access_Number", n.Access_Number);
    set(e, "MBus_Type", n.MBus_Type);
    set(e, "wMBus_ManID", n.wMBus_ManID);
    set(e, "wMBus_Add", n.wMBus_Add);
    set(e, "wMBus_Ver", n.wMBus_Ver);
    set(e, "wMBus_DevType", n.wMBus_DevType);
    set(e, "wMBus_En_Key", n.wMBus_En_Key);
    for (std::size_t k = 0; k < n.wMBus_Key.size(); ++k) {
        set(e, ("wMBus_Key_" + std::to_string(k + 1)).c_str(), n.wMBus_Key[k]);
    }
    set(e, "wMBus_Enable_RSSI", n.Enable_RSSI);
    set(e, "wMBus_RSSI", n.RSSI);
}

// Booleans are written as 1 or 0 to match read_flag, and the register always goes out as
// PositionData, never as ModReg.
void write_variable(pugi::xml_node e, const TVariabile& v) {
    set(e, "Enable", v.Enable ? 1 : 0);
    set(e, "Desc", v.Description);
    set(e, "Type", v.Type_Of_Data);
    set(e, "Fun_Field", v.Function_Field);
    set(e, "Dim", v.Dimension);
    set(e, "Unit", v.Unita);
    set(e, "PositionData", v.PositionData);
    set(e, "StoNumber", v.Storage_Number);
    set(e, "Tariff", v.Tariff);
    set(e, "VIFE", v.VIFE);
    set(e, "BCDtoINT", v.BCDtoINT ? 1 : 0);
    set(e, "VIF_ASCII", v.VIF_ASCII);
    set(e, "Length", v.Length);
    set(e, "Conv_Float", v.Conv_Float ? 1 : 0);
    set(e, "Force_Int32", v.Force_Int32 ? 1 : 0);
    set(e, "TP_Mod_Regs", v.TP_Mod_Regs ? 1 : 0);
    set(e, "TP_Mod_Year", v.TP_Mod_Year);
    set(e, "Position", v.Position);
    set(e, "Post_Operation", v.Post_Operation);
}

}  // namespace

// A text that really is "-1" also gives -1, so it fails range checks the same way as text that is
// not a number.
std::int64_t Typed_Number(std::string_view text) {
    return parse_number(text).value_or(-1);
}

namespace {

// A damaged file gives no nodes, `unreadable` set and the report's detail as `error`; otherwise
// `unreadable` stays false even when a conversion error stops the load.
LoadNetworkResult network_of(const pugi::xml_document& doc, FileReport read) {
    LoadNetworkResult result;
    result.file = std::move(read);
    if (result.file.Is_Damaged()) {
        result.unreadable = true;
        result.error = result.file.detail;
        return result;
    }
    // Element names are not checked: every child of the root is a node, every child of a node
    // a variable.
    for (auto node_element : xml::Root(doc).children()) {
        if (node_element.type() != pugi::node_element) {
            continue;
        }
        // The node is appended before its variables are read, so on a conversion error it stays in
        // the result with the variables read up to that point.
        auto& node = result.nodes.emplace_back(read_node(node_element));
        for (auto var_element : node_element.children()) {
            if (var_element.type() != pugi::node_element) {
                continue;
            }
            try {
                node.Var_List.push_back(read_variable(var_element));
            } catch (const RequiredMissing& failure) {
                result.error = failure.message;
                // Nodes and variables after the failing variable are not read.
                return result;
            }
        }
    }
    return result;
}

}  // namespace

// Read_Project_File fills `doc` and reports the file's state; network_of decides from that report
// alone whether to read the tree.
LoadNetworkResult Load_Network(const std::filesystem::path& file) {
    pugi::xml_document doc;
    auto read = Read_Project_File(file, doc);
    return network_of(doc, std::move(read));
}

LoadNetworkResult Load_Network_Text(std::string_view bytes) {
    pugi::xml_document doc;
    auto read = Read_Xml_Text(bytes, kNetworkRoot, doc);
    return network_of(doc, std::move(read));
}

// Elements are named Nodo and Variabile on write, though the loader accepts any element names.
std::string Serialize_Network(const Nodi_List& nodes) {
    pugi::xml_document doc;
    auto root = doc.append_child(kNetworkRoot);
    for (const auto& node : nodes) {
        auto node_element = root.append_child("Nodo");
        write_node(node_element, node);
        for (const auto& variable : node.Var_List) {
            write_variable(node_element.append_child("Variabile"), variable);
        }
    }
    return xml::Serialize(doc, kNetworkFileVersion);
}

// Returns Write_File_Atomic's result unchanged: empty on success, otherwise the reason.
std::string Save_Network(const Nodi_List& nodes, const std::filesystem::path& file) {
    return Write_File_Atomic(file, Serialize_Network(nodes));
}

LoadNetworkResult Import_Network(const std::filesystem::path& chosen,
                                 const std::filesystem::path& project_file) {
    const auto bytes = xml::Read_File(chosen);
    if (!bytes) {
        // Builds by hand the damaged report that a failed read would give, with `error` also used
        // as the report's detail.
        LoadNetworkResult result{{}, "cannot read " + chosen.string(), true, {}};
        result.file.state = FileState::Damaged;
        result.file.damage = Damage::Unreadable;
        result.file.detail = result.error;
        return result;
    }
    // The chosen file replaces the project's only when it can be read.
    auto result = Load_Network_Text(*bytes);
    if (result.unreadable) {
        return result;
    }
    // A load stopped by a conversion error is not `unreadable`, so the bytes are still copied and
    // the partial network is returned with its error.
    if (auto failure = Write_File_Atomic(project_file, *bytes); !failure.empty()) {
        // When the copy fails the loaded nodes are dropped and only the write failure is returned,
        // with `unreadable` false.
        return {{}, failure, false, {}};
    }
    return result;
}

}  // namespace core::mbus
