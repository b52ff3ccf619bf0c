/*
 * Keeps the EtherNet/IP scanner rules as a grid of adapter rows, plus an optional target
 * configuration per row in ArrTargetConf. ArrTargetConf slot i belongs to grid row i+1, and
 * Insert_Row, Delete_Row and Import_Connection shift or fill the two together. Loading reads the
 * rows first and then the TargetCong child of each row element into the matching slot; saving
 * writes the rows and then appends each row's target element. Controllo_dati runs the per-row
 * checks, and only if they all pass does it compare the summed input and output byte counts
 * against Num_Byte_In and Num_Byte_Out.
 */
#include "rules/ethernetip.h"

#include <pugixml.hpp>

#include <algorithm>
#include <system_error>

#include "app/parsers.h"
#include "common/atomic_file.h"
#include "common/number.h"
#include "common/xml.h"
#include "readers/eds_text.h"

namespace core::rules::ethernetip {

namespace {

namespace rd = readers;

// This is both the only choice offered by the two Dim_Header drop-downs and their value when the
// attribute is missing. The checks below accept it beside the numbers 0..7.
constexpr std::string_view kDefault = "Default";
// The name of the element under each row, as it stands. Reading and writing both use this
// constant, so saved files always load back.
constexpr std::string_view kTargetElement = "TargetCong";

// Holds the arguments for Make_Column, in the order make_grid passes them.
struct ColumnDecl {
    int header;
    int hint;
    CellKind kind;
    std::string_view attribute;
    std::string_view missing;
    int width;
};

// Columns 1 .. 19 in grid order.
constexpr ColumnDecl kColumns[] = {
    {4115, 4123, CellKind::CheckBox, "Enable", "N", 50},
    {4116, 4124, CellKind::Text, "IP_Address", "", 110},
    {4117, 4125, CellKind::Text, "Start_Input", "", 95},
    {4118, 4126, CellKind::Text, "Num_Input", "", 95},
    {4119, 4127, CellKind::Text, "Start_Output", "", 95},
    {4120, 4128, CellKind::Text, "Num_Output", "", 95},
    {4121, 4129, CellKind::Text, "Time_Poll", "", 85},
    {4141, 4143, CellKind::Text, "Instance_T_O", "", 105},
    {4147, 4149, CellKind::Text, "Connection_Point_T_O", "", 120},
    {4142, 4144, CellKind::Text, "Instance_O_T", "", 105},
    {4148, 4150, CellKind::Text, "Connection_Point_O_T", "", 120},
    {4153, 4155, CellKind::EditableDropDown, "Dim_Header_T_O", kDefault, 120},
    {4154, 4156, CellKind::EditableDropDown, "Dim_Header_O_T", kDefault, 120},
    {4161, 4163, CellKind::CheckBox, "EnableElectronicKey", "N", 50},
    {4162, 4164, CellKind::Text, "ElectronicKey", "", 200},
    {4165, 4167, CellKind::CheckBox, "EnableDataSegment", "N", 50},
    {4166, 4168, CellKind::Text, "DataSegment", "", 200},
    {4175, 4176, CellKind::CheckBox, "ResetData", "N", 110},
    {4122, 4130, CellKind::Text, "Mnemonic", "", 200},
};

// Column 0 is the row number, and each kColumns entry is appended after it. An entry's index plus
// one is therefore its grid column, so reordering kColumns changes the column numbers that the
// checks and cell accesses use.
GridSchema make_grid() {
    GridSchema g;
    g.name = "ACG";
    g.rows = kRows;
    g.key_column = kIPAddress;
    // The row-number column is built by hand because it has a design header but no attribute or
    // hint.
    ColumnSchema number;
    number.design_header = "N";
    number.kind = CellKind::RowNumber;
    number.width = 40;
    g.columns.push_back(number);
    for (const ColumnDecl& d : kColumns) {
        // Only the editable drop-downs get a choice list, which holds just "Default"; every other
        // kind gets an empty list.
        g.columns.push_back(Make_Column(d.header, d.hint, d.kind, d.attribute, d.missing, d.width,
                                        d.kind == CellKind::EditableDropDown
                                            ? std::vector<std::string>{std::string(kDefault)}
                                            : std::vector<std::string>{}));
    }
    return g;
}

// Every numeric ParamObject field is read through this helper with a fallback of 0.
std::int64_t int_attribute(pugi::xml_node node, const char* name) {
    return rd::Eds_Int(node.attribute(name).value(), 0);
}

// Rebuilds a TTargetConfig from the attributes that write_target produces. A missing attribute
// reads as pugixml's empty value.
rd::TTargetConfig read_target(pugi::xml_node element) {
    rd::TTargetConfig config;
    config.FileName = element.attribute("FileName").value();
    config.Size = element.attribute("Size").value();
    config.Format = element.attribute("Format").value();
    config.AO_Name = element.attribute("AO_Name").value();
    config.AO_SizeBit = element.attribute("AO_SizeBit").value();
    // The parameters keep their document order, and Set_Values later pairs them by index with
    // edited copies.
    for (const auto p : element.child("ParamObjects").children("ParamObject")) {
        rd::TTC_ParamObj param;
        param.BitSize = p.attribute("BitSize").value();
        param.ParamName = p.attribute("ParamName").value();
        param.Name = p.attribute("Name").value();
        param.DataSizeByte = rd::Eds_Int32(p.attribute("DataSizeByte").value(), 0);
        param.DataType = rd::Eds_Int32(p.attribute("DataType").value(), 0);
        param.Min = int_attribute(p, "Min");
        param.Max = int_attribute(p, "Max");
        param.Default = int_attribute(p, "Default");
        param.Value = int_attribute(p, "Value");
        // Only the exact text "1" means true; "true" or "Y" read as false.
        param.Enum = std::string_view(p.attribute("Enum").value()) == "1";
        // EnumString and ListEnum grow together, so index k of each refers to the same enumeration
        // item.
        for (const auto e : p.child("EnumList").children("Enum")) {
            rd::TTC_EnumObj item{rd::Eds_Int32(e.attribute("Value").value(), 0),
                                 e.attribute("Description").value()};
            // The description is copied before the item is moved into ListEnum, because the move
            // could leave item.Description empty.
            param.EnumString.push_back(item.Description);
            param.ListEnum.push_back(std::move(item));
        }
        config.ListParamObject.push_back(std::move(param));
    }
    return config;
}

// The mirror of read_target. EnumString is not written, because read_target rebuilds it from the
// Enum descriptions.
void write_target(pugi::xml_node row, const rd::TTargetConfig& config) {
    auto t = row.append_child(std::string(kTargetElement).c_str());
    t.append_attribute("FileName").set_value(config.FileName.c_str());
    t.append_attribute("Size").set_value(config.Size.c_str());
    t.append_attribute("Format").set_value(config.Format.c_str());
    t.append_attribute("AO_Name").set_value(config.AO_Name.c_str());
    t.append_attribute("AO_SizeBit").set_value(config.AO_SizeBit.c_str());
    auto list = t.append_child("ParamObjects");
    for (const auto& param : config.ListParamObject) {
        auto p = list.append_child("ParamObject");
        p.append_attribute("BitSize").set_value(param.BitSize.c_str());
        p.append_attribute("ParamName").set_value(param.ParamName.c_str());
        p.append_attribute("Name").set_value(param.Name.c_str());
        p.append_attribute("DataSizeByte").set_value(std::to_string(param.DataSizeByte).c_str());
        p.append_attribute("DataType").set_value(std::to_string(param.DataType).c_str());
        p.append_attribute("Min").set_value(std::to_string(param.Min).c_str());
        p.append_attribute("Max").set_value(std::to_string(param.Max).c_str());
        p.append_attribute("Default").set_value(std::to_string(param.Default).c_str());
        p.append_attribute("Value").set_value(std::to_string(param.Value).c_str());
        // The flag is written as "1" or "0", which matches the exact test in read_target.
        p.append_attribute("Enum").set_value(param.Enum ? "1" : "0");
        auto items = p.append_child("EnumList");
        for (const auto& item : param.ListEnum) {
            auto e = items.append_child("Enum");
            e.append_attribute("Value").set_value(std::to_string(item.Value).c_str());
            e.append_attribute("Description").set_value(item.Description.c_str());
        }
    }
}

// Shared by Load_Rules and Load_Rules_Text once each has parsed its XML. It does not reset the
// set, so the caller must reset it first.
RuleLoadReport load_document(ScannerRules& set, const pugi::xml_document& doc, FileReport file) {
    RuleLoadReport report;
    report.file = std::move(file);
    // This is recorded before the state test, so a damaged file is still reported as found.
    report.file_found = report.file.Found();
    if (report.file.state != FileState::Read) {
        return report;  // missing or damaged: the rules stay as the caller reset them
    }
    const auto root = xml::Root(doc);
    Read_Rows(root, set.table, report, root.name());
    // The second pass pairs the i-th element child of the root with slot i. Text, comments and
    // other non-element nodes are skipped and do not advance i.
    std::size_t i = 0;
    for (const auto row : root.children()) {
        if (row.type() != pugi::node_element) {
            continue;
        }
        // Elements beyond the number of slots carry no target data and are ignored.
        if (i == set.ArrTargetConf.size()) {
            break;
        }
        // A row without a TargetCong element leaves its slot as the caller reset it.
        if (const auto target = row.child(std::string(kTargetElement).c_str())) {
            set.ArrTargetConf[i] = read_target(target);
        }
        ++i;
    }
    return report;
}

// True for an empty cell and for one that holds only whitespace.
bool blank(std::string_view text) {
    return Trim(text).empty();
}

// A byte-list cell enabled by its check box: not blank, every item a byte, then the count.
void byte_list_checks(std::vector<RuleCheck>& checks, int enable, int col, int t_blank, int t_byte,
                      int t_count, std::function<bool(int)> count_ok) {
    // Each of the three checks applies only when the enable column of the row is checked, so an
    // unchecked row may hold any text. The order makes an empty cell fail as blank before it is
    // parsed.
    checks.push_back(Only_Checked(Not_Empty(col, t_blank), enable));
    checks.push_back(Only_Checked(
        Valid_Text(col, t_byte, [](std::string_view text) { return Read_Byte_List(text).valid; }),
        enable));
    // count_ok is moved into the lambda, because the check runs later, after this function has
    // returned.
    checks.push_back(
        Only_Checked(Valid_Text(col, t_count,
                                [count_ok = std::move(count_ok)](std::string_view text) {
                                    return count_ok(Read_Byte_List(text).count);
                                }),
                     enable));
}

// Builds the per-row checks in column order. Each row is reported at its first failing check.
std::vector<RuleCheck> row_checks() {
    std::vector<RuleCheck> checks = {
        Valid_Text(kIPAddress, 4132,
                   [](std::string_view text) { return app::Check_IPv4(text).has_value(); }),
        Int_Range(kStartInput, 0, 65535, 4133),
        Int_Range(kNumInput, 0, 65535, 4134),
        Int_Range(kStartOutput, 0, 65535, 4135),
        Int_Range(kNumOutput, 0, 65535, 4136),
        Int_Range(kTimePoll, 1, 100000000, 4137),
        Int_Range(kInstanceTO, 0, 65535, 4145),
        Int_Range(kConnPointTO, 0, 65535, 4151),
        Int_Range(kInstanceOT, 0, 65535, 4146),
        Int_Range(kConnPointOT, 0, 65535, 4152),
        Also_Accept(Int_Range(kDimHeaderTO, 0, 7, 4157), {std::string(kDefault)}),
        Also_Accept(Int_Range(kDimHeaderOT, 0, 7, 4158), {std::string(kDefault)}),
    };
    // The electronic key must list exactly kElectronicKeyBytes bytes.
    byte_list_checks(checks, kEnableKey, kElectronicKey, 4171, 4169, 4170,
                     [](int count) { return count == kElectronicKeyBytes; });
    // The data segment may list at most kMaxDataSegmentBytes bytes. An empty segment never reaches
    // this count, because the blank check fails first.
    byte_list_checks(checks, kEnableDataSegment, kDataSegment, 4174, 4172, 4173,
                     [](int count) { return count <= kMaxDataSegmentBytes; });
    return checks;
}

// The totals of the rules the check looked at; they are compared after the whole list passed.
RuleCheck add_to_totals(long long& input, long long& output) {
    // The check never fails; it only sums the values. It captures references to Controllo_dati's
    // locals, so it must run only inside that call.
    RuleCheck check;
    check.test = [&input, &output](RowContext& ctx) -> std::optional<std::string> {
        input += ctx.Int(kNumInput);
        output += ctx.Int(kNumOutput);
        return std::nullopt;
    };
    return check;
}

}  // namespace

// A function-local static, built once. ScannerRules binds its table to this schema, so the schema
// has to outlive every set.
const GridSchema& Schema() {
    static const GridSchema g = make_grid();
    return g;
}

const RuleFileSchema& File_Schema() {
    static const RuleFileSchema f{"EtherNetIP_Master_Access", "1.000"};
    return f;
}

ScannerRules::ScannerRules() : table(Schema()) {}

// Clears all target slots and restores both byte limits to kArrayBytes.
void ScannerRules::Reset() {
    table.Reset("Y");
    ArrTargetConf = {};
    Num_Byte_In = kArrayBytes;
    Num_Byte_Out = kArrayBytes;
}

// Rows are numbered from 1. Out-of-range rows are ignored, which keeps the slot shifting within
// the array.
void ScannerRules::Delete_Row(int row) {
    if (row < 1 || row > kAdapters) {
        return;
    }
    // Moves slots row .. end up by one, overwriting slot row-1. For example, deleting row 3 moves
    // slot 3 into slot 2, slot 4 into slot 3, and so on.
    std::move(ArrTargetConf.begin() + row, ArrTargetConf.end(), ArrTargetConf.begin() + row - 1);
    // After the shift the last slot holds a leftover copy, so it is cleared.
    ArrTargetConf.back().reset();
    table.Delete_Row(row);
}

bool ScannerRules::Insert_Row(int row) {
    // Refuses when the last row already holds a rule, because the shift would push that rule off
    // the end.
    if (row < 1 || row > kAdapters || table.Last_Row_Holds_Rule()) {
        return false;
    }
    // Shifts slots row-1 .. end-2 down by one. The last slot is dropped, and the last row was just
    // shown to be empty.
    std::move_backward(ArrTargetConf.begin() + row - 1, ArrTargetConf.end() - 1,
                       ArrTargetConf.end());
    ArrTargetConf[static_cast<std::size_t>(row - 1)].reset();
    return table.Insert_Row(row, true);
}

// Returns null for an out-of-range row or an empty slot. The pointer stays valid only until the
// next shift, reset or load.
const rd::TTargetConfig* ScannerRules::Target(int row) const {
    if (row < 1 || row > kAdapters) {
        return nullptr;
    }
    const auto& entry = ArrTargetConf[static_cast<std::size_t>(row - 1)];
    return entry ? &*entry : nullptr;
}

// Copies only the Value of each parameter, over the shorter of the two lists, so the stored names,
// limits and enumerations are kept. Without a stored target, the data segment cell is left as it
// is.
void ScannerRules::Set_Values(int row, const rd::TTargetConfig& edited) {
    if (row < 1 || row > kAdapters) {
        return;
    }
    auto& entry = ArrTargetConf[static_cast<std::size_t>(row - 1)];
    if (!entry) {
        return;
    }
    const std::size_t n = std::min(entry->ListParamObject.size(), edited.ListParamObject.size());
    for (std::size_t i = 0; i < n; ++i) {
        entry->ListParamObject[i].Value = edited.ListParamObject[i].Value;
    }
    // Regenerates the DataSegment cell from the stored target, so the cell matches the new values.
    table.Set_Cell(kDataSegment, row, rd::GetConfigStrData(*entry));
}

RuleLoadReport Load_Rules(ScannerRules& set, const std::filesystem::path& file) {
    pugi::xml_document doc;
    auto read = Read_Project_File(file, doc);
    return load_document(set, doc, std::move(read));
}

RuleLoadReport Load_Rules_Text(ScannerRules& set, std::string_view text) {
    pugi::xml_document doc;
    auto read = Read_Xml_Text(text, {}, doc);
    return load_document(set, doc, std::move(read));
}

// Builds the whole rule document as text, and Save_Rules writes that text to disk.
std::string Rules_Document(const ScannerRules& set) {
    pugi::xml_document doc;
    auto root = doc.append_child(std::string(File_Schema().root).c_str());
    Write_Rows(root, set.table);
    // Assumes Write_Rows leaves one child per row in row order, so the r-th child receives target
    // r. Target returns null past kAdapters, so extra children get nothing.
    int r = 1;
    for (auto row : root.children()) {
        if (const auto* target = set.Target(r)) {
            write_target(row, *target);
        }
        ++r;
    }
    return xml::Serialize(doc, File_Schema().version);
}

// Passes on whatever Write_File_Atomic returns for the write.
std::string Save_Rules(const ScannerRules& set, const std::filesystem::path& file) {
    return Write_File_Atomic(file, Rules_Document(set));
}

// Splits the text on commas and counts every item, including empty ones, and any item that is not
// a byte marks the whole list invalid. For example, "0x10, 255" gives count 2 and stays valid.
// "1,,2" gives count 3 but is invalid, and an empty text gives count 1 and is invalid.
ByteList Read_Byte_List(std::string_view text) {
    ByteList list;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // When there is no comma, substr is given npos, so the item runs to the end of the text.
        const auto item =
            Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        ++list.count;
        // Decimal, or hexadecimal after "0x"; a sign or a blank inside is no byte.
        const bool digits_only =
            !item.empty() && item.find_first_of("+- \t") == std::string_view::npos;
        // A text that Eds_Int cannot read falls back to -1, which the range test rejects just like
        // 256 would.
        const std::int64_t value = digits_only ? rd::Eds_Int(item, -1) : -1;
        if (value < 0 || value > 255) {
            list.valid = false;
        }
        if (comma == std::string_view::npos) {
            return list;
        }
        start = comma + 1;
    }
}

// Stops at the first failure. Row failures come first, then the input total, then the output
// total.
std::optional<RuleFailure> Controllo_dati(const ScannerRules& set, const lang::TextTable& texts) {
    long long input = 0;
    long long output = 0;
    GridChecks grid{&set.table, 4131, row_checks(), true};
    grid.checks.push_back(add_to_totals(input, output));
    if (auto failure = Run_Checks({grid}, texts)) {
        return failure;
    }
    // The message is the text followed by the limit. For example, with Num_Byte_In at 1000, rows
    // with 600 and 500 input bytes total 1100 and fail with text 4138 followed by "1000".
    const auto total_failure = [&](long long total, int limit, int text, int col) {
        return total > limit ? std::optional<RuleFailure>(RuleFailure{
                                   text, texts[text] + std::to_string(limit), 0, 1, col})
                             : std::nullopt;
    };
    if (auto failure = total_failure(input, set.Num_Byte_In, 4138, kNumInput)) {
        return failure;
    }
    return total_failure(output, set.Num_Byte_Out, 4139, kNumOutput);
}

// Fills the first free row and returns its 1-based number. It returns nullopt without changing
// anything when all kAdapters rows are in use.
std::optional<int> Import_Connection(ScannerRules& set, const rd::EdsDevice& device,
                                     const rd::TConnData& conn) {
    int row = 1;
    // A row counts as free only when both its IP address and its T->O instance are blank.
    while (row <= kAdapters &&
           !(blank(set.table.Cell(kIPAddress, row)) && blank(set.table.Cell(kInstanceTO, row)))) {
        ++row;
    }
    if (row > kAdapters) {
        return std::nullopt;
    }
    auto& t = set.table;
    t.Set_Cell(kInstanceOT, row, std::to_string(conn.InstanceOT));
    t.Set_Cell(kConnPointOT, row, std::to_string(conn.ConnPointOT));
    t.Set_Cell(kInstanceTO, row, std::to_string(conn.InstanceTO));
    t.Set_Cell(kConnPointTO, row, std::to_string(conn.ConnPointTO));
    // The formats as the selection grid shows them, "Default" included.
    t.Set_Cell(kDimHeaderTO, row, rd::Dim_Header_TO_Text(conn.DimHeaderTO));
    t.Set_Cell(kDimHeaderOT, row, rd::Dim_Header_OT_Text(conn.DimHeaderOT));
    // An empty key leaves whatever electronic key the row already held.
    if (const auto key = rd::Electronic_Key_Text(device); !key.empty()) {
        t.Set_Cell(kElectronicKey, row, key);
    }
    // The data segment and the target slot are cleared first, so a connection without target data
    // leaves neither of them stale.
    t.Set_Cell(kDataSegment, row, "");
    auto& entry = set.ArrTargetConf[static_cast<std::size_t>(row - 1)];
    entry.reset();
    // A target configuration is built only when the connection gives both a size and a format.
    if (!conn.TargetConfSize.empty() && !conn.TargetConfFormat.empty()) {
        rd::TTargetConfig config;
        config.FileName = device.EDS_FileName;
        config.Size = conn.TargetConfSize;
        config.Format = conn.TargetConfFormat;
        rd::DecodeTargetConf(config);
        t.Set_Cell(kDataSegment, row, rd::GetConfigStrData(config));
        entry = std::move(config);
    }
    return row;
}

}  // namespace core::rules::ethernetip
