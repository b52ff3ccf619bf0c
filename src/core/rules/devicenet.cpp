#include "rules/devicenet.h"

#include <system_error>

#include "common/atomic_file.h"
#include "common/number.h"
#include "common/xml.h"

namespace core::rules::devicenet {

using app::CellKind;
using app::GridSchema;

namespace {

GridSchema make_net() {
    GridSchema g;
    g.name = "ACG_DNet";
    g.rows = 65;
    g.key_column = kNetID;
    g.trim_key = false;
    g.columns = {
        Column(3814, app::kNoText, CellKind::RowNumber, "", "", 40),
        Column(3815, 3819, CellKind::Text, "ID", "", 80),
        Column(3816, 3820, CellKind::Text, "NB_IN", "", 100),
        Column(3817, 3821, CellKind::Text, "NB_OUT", "", 100),
        Column(3818, 3822, CellKind::Text, "Mnemonic", "", 250),
    };
    return g;
}

GridSchema make_bytes(std::string_view name, int first_header) {
    GridSchema g;
    g.name = name;
    g.rows = 1;
    g.key_column = kByteOffset;
    g.row_number_offset = -1;
    g.columns = {
        Column(first_header, app::kNoText, CellKind::RowNumber, "", "", 50),
        Column(first_header + 1, 3918, CellKind::DropDown, "Offset", "", 80,
               Number_Items(kArrayBytes, kNone)),
        Column(first_header + 2, 3919, CellKind::Text, "Mnemonic", "", 250),
    };
    return g;
}

int byte_count(std::string_view text) {
    const int n = Str_To_Int_Def(Trim(text));
    return n >= 0 && n <= 65535 ? n : 0;
}

void load_bytes(pugi::xml_node list, std::vector<std::string>& offsets,
                std::vector<std::string>& mnemonics) {
    std::size_t j = 0;
    for (const auto row : list.children()) {
        if (row.type() != pugi::node_element) {
            continue;
        }
        if (j >= offsets.size()) {
            break;
        }
        offsets[j] = row.attribute("Offset").as_string(std::string(kNone).c_str());
        mnemonics[j] = row.attribute("Mnemonic").value();
        ++j;
    }
}

void save_bytes(pugi::xml_node parent, const char* name, const std::vector<std::string>& offsets,
                const std::vector<std::string>& mnemonics) {
    auto list = parent.append_child(name);
    for (std::size_t j = 0; j < offsets.size(); ++j) {
        auto row = list.append_child("row");
        row.append_attribute("Offset").set_value(offsets[j].c_str());
        row.append_attribute("Mnemonic").set_value(mnemonics[j].c_str());
    }
}

}  // namespace

const MemberSchema& Net_Member() {
    static const GridSchema grid = make_net();
    static const MemberSchema member{"TFDNet", kNetFile, {"DNET_Net", "1.000"}, {&grid}, ""};
    return member;
}

std::optional<CheckFailure> Check_Net(const MemberRules& rules, const lang::TextTable& texts) {
    const FailureText fail(texts, 3823);
    const auto& t = rules.Table(0);
    const int n = t.Rule_Count();
    for (int r = 1; r <= n; ++r) {
        const Range ranges[] = {
            {kNetID, 0, 63, 3824}, {kNetByteIN, 0, 65535, 3825}, {kNetByteOUT, 0, 65535, 3826}};
        if (auto f = Check_Ranges(t, 0, r, ranges, fail)) {
            return f;
        }
    }
    return std::nullopt;
}

std::vector<TSlave_DN> Load_Slave_DN(const std::filesystem::path& net_file) {
    std::vector<TSlave_DN> slaves;
    std::error_code ec;
    if (!std::filesystem::exists(net_file, ec)) {
        return slaves;
    }
    pugi::xml_document doc;
    xml::Load(doc, net_file);
    for (const auto row : xml::Root(doc).children()) {
        if (row.type() != pugi::node_element) {
            continue;
        }
        TSlave_DN s;
        s.ID = row.attribute("ID").value();
        s.NB_IN = row.attribute("NB_IN").value();
        s.NB_OUT = row.attribute("NB_OUT").value();
        s.Mnemonic = row.attribute("Mnemonic").value();
        s.ByteIN = byte_count(s.NB_IN);
        s.ByteOUT = byte_count(s.NB_OUT);
        s.SL_ByteIN.assign(static_cast<std::size_t>(s.ByteIN), std::string(kNone));
        s.SL_ByteIN_M.assign(static_cast<std::size_t>(s.ByteIN), std::string());
        s.SL_ByteOUT.assign(static_cast<std::size_t>(s.ByteOUT), std::string(kNone));
        s.SL_ByteOUT_M.assign(static_cast<std::size_t>(s.ByteOUT), std::string());
        slaves.push_back(std::move(s));
    }
    return slaves;
}

void Load_Offset_Slave_DN(const std::filesystem::path& offset_file,
                          std::vector<TSlave_DN>& slaves) {
    std::error_code ec;
    if (!std::filesystem::exists(offset_file, ec)) {
        return;
    }
    pugi::xml_document doc;
    xml::Load(doc, offset_file);
    std::size_t i = 0;
    for (const auto node : xml::Root(doc).children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        if (i >= slaves.size()) {
            break;
        }
        auto& s = slaves[i++];
        load_bytes(node.child("ByteIN"), s.SL_ByteIN, s.SL_ByteIN_M);
        load_bytes(node.child("ByteOUT"), s.SL_ByteOUT, s.SL_ByteOUT_M);
    }
}

std::optional<OffsetFailure> Check_Data(const std::vector<TSlave_DN>& slaves,
                                        const lang::TextTable& texts) {
    struct Claim {
        int slave = -1;
        int byte = -1;
    };
    std::vector<Claim> claimed(kArrayBytes);  // `Check_Byte_Offset`
    for (std::size_t i = 0; i < slaves.size(); ++i) {
        const auto& s = slaves[i];
        for (std::size_t j = 0; j < s.SL_ByteOUT.size(); ++j) {
            const int position = Str_To_Int_Def(Trim(s.SL_ByteOUT[j]));
            // Offsets come from the drop-down; a number outside the array claims nothing
            // rather than a place outside the table.
            if (position < 0 || position >= kArrayBytes) {
                continue;
            }
            auto& c = claimed[static_cast<std::size_t>(position)];
            if (c.slave < 0) {
                c = {static_cast<int>(i), static_cast<int>(j)};
                continue;
            }
            const std::string message = texts[3921] + "\n\r( " + texts[3922] +
                                        slaves[static_cast<std::size_t>(c.slave)].ID + texts[3923] +
                                        std::to_string(c.byte) + texts[3924] + s.ID + texts[3925] +
                                        std::to_string(j) + ")";
            return OffsetFailure{message, static_cast<int>(i), static_cast<int>(j)};
        }
    }
    return std::nullopt;
}

std::string Offset_File_Document(const std::vector<TSlave_DN>& slaves) {
    pugi::xml_document doc;
    auto root = doc.append_child("Define_Offset");
    for (const auto& s : slaves) {
        auto node = root.append_child("Nodo_DNET");
        save_bytes(node, "ByteIN", s.SL_ByteIN, s.SL_ByteIN_M);
        save_bytes(node, "ByteOUT", s.SL_ByteOUT, s.SL_ByteOUT_M);
    }
    return xml::Serialize(doc, "1.000");
}

std::string Save_Offset_Slave_DN(const std::filesystem::path& offset_file,
                                 const std::vector<TSlave_DN>& slaves) {
    return Write_File_Atomic(offset_file, Offset_File_Document(slaves));
}

const GridSchema& Byte_IN_Schema() {
    static const GridSchema schema = make_bytes("ACG_ByteIN", 3912);
    return schema;
}

const GridSchema& Byte_OUT_Schema() {
    static const GridSchema schema = make_bytes("ACG_ByteOUT", 3915);
    return schema;
}

void Show_Bytes(app::RuleTable& grid, const std::vector<std::string>& offsets,
                const std::vector<std::string>& mnemonics) {
    grid.Set_Rows(static_cast<int>(offsets.size()) + 1);
    grid.Reset("");
    for (std::size_t j = 0; j < offsets.size(); ++j) {
        const int r = static_cast<int>(j) + 1;
        grid.Set_Cell(kByteOffset, r, offsets[j]);
        grid.Set_Cell(kByteMnemonic, r, mnemonics[j]);
    }
}

void Store_Bytes(const app::RuleTable& grid, std::vector<std::string>& offsets,
                 std::vector<std::string>& mnemonics) {
    for (std::size_t j = 0; j < offsets.size(); ++j) {
        const int r = static_cast<int>(j) + 1;
        if (r >= grid.Rows()) {
            break;
        }
        offsets[j] = grid.Cell(kByteOffset, r);
        mnemonics[j] = grid.Cell(kByteMnemonic, r);
    }
}

}  // namespace core::rules::devicenet
