/*
 * Keeps the IEC 61850 client selection: device models read from SCL files in the project's
 * catalogue folder, variables picked from them in one grid, data sets in a second grid and the
 * members of one data set in a third. A row's Index cell holds its device's position in
 * List_IEC_Dev, and List_DataSet entry i holds the members of data-set row i + 1. Adding, removing
 * and loading keep both of these in step. Load_Client rebuilds the devices before reading the rows
 * that name them. Save_Client stages new catalogue files, writes the project file, then renames
 * the staged files into place.
 */
#include "rules/iec61850_client.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/parsers.h"
#include "common/atomic_file.h"
#include "common/number.h"
#include "common/xml.h"
#include "rules/rule_file.h"

namespace core::rules::iec61850_client {

namespace {

namespace fs = std::filesystem;
using readers::TIEC_DA;
using readers::TIEC_DataSet;
using readers::TIEC_Device;

// One column of a grid: design header, kind, attribute, width, drop-down items and header hint.
// The hint stays kNoText unless it is set afterwards.
struct Decl {
    std::string_view header;
    CellKind kind;
    std::string_view attribute;
    int width;
    std::vector<std::string> items = {};
    int hint = kNoText;
};

// Every grid built here starts with 2 rows, has no Enable column and keys on column 1. A check-box
// cell reads as "N" when its attribute is missing, and any other cell reads as empty.
GridSchema make_grid(std::string_view name, std::string_view section, std::string_view row_element,
                     std::vector<Decl> decls) {
    GridSchema g;
    g.name = name;
    g.section = section;
    g.row_element = row_element;
    g.rows = 2;
    g.enable_column = kNoColumn;
    g.key_column = 1;
    for (auto& d : decls) {
        ColumnSchema c;
        c.design_header = d.header;
        c.hint = d.hint;
        c.kind = d.kind;
        c.attribute = d.attribute;
        c.missing = d.kind == CellKind::CheckBox ? "N" : "";
        c.width = d.width;
        c.items = std::move(d.items);
        g.columns.push_back(std::move(c));
    }
    return g;
}

// Shared by the variables grid and the members grid, so both offer the same conversion choices.
const std::vector<std::string> kConvertions = {"None", "ItoF/FtoI"};

// Header hints by column: the row number and the first four columns, then Start Byte and Num
// Byte, then the rest in order.
constexpr int kHints[] = {4935, 4936, 4937, 4938, 4939, 4960, 4961, 4940, 4941, 4942,
                          4943, 4944, 4945, 4946, 4947, 4948, 4949, 4950, 4951};

GridSchema make_da_grid() {
    GridSchema g = make_grid("ACG_DA", "List_DA_Selected", "DA_Item",
                             {
                                 {"N", CellKind::RowNumber, "", 30},
                                 {"Index", CellKind::Text, "Index", 45},
                                 {"bType", CellKind::Text, "bType", 80},
                                 {"fc", CellKind::Text, "fc", 35},
                                 {"Reference", CellKind::Text, "Reference", 260},
                                 {"Start Byte", CellKind::Text, "StartByte", 65},
                                 {"Num Byte", CellKind::Text, "NumByte", 65},
                                 {"IP Address", CellKind::Text, "IPAddress", 100},
                                 {"Port", CellKind::Text, "Port", 50},
                                 {"On Change", CellKind::CheckBox, "OnChange", 70},
                                 {"On CMD", CellKind::CheckBox, "OnCMD", 60},
                                 {"On Timer", CellKind::CheckBox, "OnTimer", 60},
                                 {"Time (ms)", CellKind::Text, "Time", 65},
                                 {"Position", CellKind::Text, "Position", 60},
                                 {"Start Bit", CellKind::DropDown, "StartBit", 60, Number_Items(8)},
                                 {"R/W", CellKind::DropDown, "ReadWrite", 60, {"Read", "Write"}},
                                 {"Convertion", CellKind::DropDown, "Convertion", 80, kConvertions},
                                 {"Mult Fact", CellKind::Text, "MoltFact", 65},
                                 {"Mnemonic", CellKind::Text, "Mnemonic", 160},
                             });
    // kHints must hold one entry per column of this grid, 19 each. A column added above needs its
    // hint added at the same place in kHints.
    for (std::size_t c = 0; c < g.columns.size(); ++c) {
        g.columns[c].hint = kHints[c];
    }
    return g;
}

GridSchema make_dataset_grid() {
    return make_grid("ACG_DataSet", "List_DataSet_Selected", "DataSet_Item",
                     {
                         {"N", CellKind::RowNumber, "", 30},
                         {"Index", CellKind::Text, "Index", 45},
                         {"Reference", CellKind::Text, "Reference", 220},
                         {"Goose Name", CellKind::Text, "GooseName", 110},
                         {"En. Goose", CellKind::CheckBox, "EnGoose", 65},
                         {"IP Address", CellKind::Text, "IPAddress", 100},
                         {"Port", CellKind::Text, "Port", 50},
                         {"Time (ms)", CellKind::Text, "Time", 65},
                         {"Mnemonic", CellKind::Text, "Mnemonic", 140},
                     });
}

GridSchema make_members_grid() {
    return make_grid("ACG_DS_Vars", "DataSet_List_DAs", "DataSet_DA_Item",
                     {
                         {"N", CellKind::RowNumber, "", 30},
                         {"bType", CellKind::Text, "bType", 80},
                         {"Reference", CellKind::Text, "Reference", 240},
                         {"Position", CellKind::Text, "Position", 60},
                         {"Start Bit", CellKind::DropDown, "StartBit", 60, Number_Items(8)},
                         {"Convertion", CellKind::DropDown, "Convertion", 80, kConvertions},
                         {"Mult Fact", CellKind::Text, "MoltFact", 65},
                         {"Mnemonic", CellKind::Text, "Mnemonic", 140},
                     });
}

// Trims before upper-casing, so " int16u " matches "INT16U" both in kByteRanges and in the checks.
std::string upper(std::string_view text) {
    std::string out(Trim(text));
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

struct ByteRange {
    std::string_view type;
    const char* start;
    const char* count;
};

// Types whose Start Byte and Num Byte are fixed. A type not listed, such as OCTET64 or
// VISSTRING255, leaves both cells editable, and Controllo_dati range-checks them instead.
constexpr ByteRange kByteRanges[] = {
    {"FLOAT32", "0", "4"}, {"INT32U", "0", "4"},    {"INT32", "0", "4"}, {"QUALITY", "0", "4"},
    {"FLOAT64", "0", "8"}, {"INT64", "0", "8"},     {"INT8U", "0", "1"}, {"INT8", "0", "1"},
    {"BOOLEAN", "0", "1"}, {"TIMESTAMP", "0", "1"}, {"ENUM", "0", "1"},  {"INT16U", "0", "2"},
    {"INT16", "0", "2"},
};

// A new row at the end of a table, or its first row while that is still blank.
int new_row(RuleTable& table) {
    // A table keeps one row more than its rules (see size_for). With 3 rules it grows to 5 rows
    // and row 4 is returned. With no rules, the existing blank row 1 is cleared and reused.
    if (table.Rule_Count() == 0) {
        table.Reset();
        return 1;
    }
    table.Set_Rows(table.Rule_Count() + 2);
    return table.Rows() - 1;
}

// Deletes a row of the list; the last remaining row is only cleared.
void delete_row(RuleTable& table, int row) {
    const int count = table.Rule_Count();
    // Rows 1..count may be deleted, or row 1 while the table has no rule. Afterwards the table
    // holds its remaining rules plus one row: deleting one of 3 rules leaves 3 rows, and deleting
    // the only rule leaves 2 rows with one blank rule row.
    if (row < 1 || row > std::max(count, 1)) {
        return;
    }
    table.Delete_Row(row);
    table.Set_Rows(std::max(count, 1) + (count > 1 ? 0 : 1));
}

void set_read_only(RuleTable& table, int row, std::initializer_list<int> cols) {
    for (const int c : cols) {
        table.Set_Read_Only(c, row, true);
    }
}

void clear_cells(RuleTable& table, int row) {
    // Column 0 is the row number and is left alone. Read-only flags are lifted so that a reused
    // row starts editable.
    for (int c = 1; c < table.Cols(); ++c) {
        table.Set_Cell(c, row, table.Column(c).kind == CellKind::CheckBox ? "N" : "");
        table.Set_Read_Only(c, row, false);
    }
}

// Grows a table to hold `count` loaded rows (one blank row at least).
void size_for(RuleTable& table, pugi::xml_node section) {
    // Only element children are counted, so comments or text in the section add no rows. 3 items
    // give 4 rows; none gives 2.
    int count = 0;
    for (const auto element : section.children()) {
        count += element.type() == pugi::node_element ? 1 : 0;
    }
    table.Set_Rows(std::max(count, 1) + 1);
    table.Reset();
}

TDataSet_DA member_of(const TIEC_DA& da) {
    TDataSet_DA m;
    // The member points back at its model attribute, so it is usable only while the device in
    // List_IEC_Dev that owns that attribute lives.
    m.Select_DA = &da;
    m.bType = da.fbType.str();
    m.Reference = da.fReference.str();
    return m;
}

TDataSet_DA saved_member(pugi::xml_node item) {
    TDataSet_DA m;
    // Missing attributes read as empty strings. Select_DA stays unset until load_data_set matches
    // the member to a model.
    m.bType = item.attribute("bType").value();
    m.Reference = item.attribute("Reference").value();
    m.Position = item.attribute("Position").value();
    m.bitAddress = item.attribute("StartBit").value();
    m.conversion = item.attribute("Convertion").value();
    m.multFactor = item.attribute("MoltFact").value();
    m.Mnemonic = item.attribute("Mnemonic").value();
    return m;
}

const TIEC_DataSet* find_data_set(const TIEC_Device& device, std::string_view reference) {
    // Searches logical devices, then their logical nodes, then those nodes' data sets, and returns
    // the first data set whose reference matches, or nullptr.
    for (const auto& ld : device.List_LDevice) {
        for (const auto& ln : ld->List_LN) {
            for (const auto& ds : ln->List_DataSet) {
                if (ds->fReference == reference) {
                    return ds.get();
                }
            }
        }
    }
    return nullptr;
}

// The members of a loaded data-set row: from the model when its data set is found again, with
// the saved settings of member i kept when it is still the same attribute; as saved otherwise.
TDataSet load_data_set(const ClientSelection& sel, int device, std::string_view reference,
                       pugi::xml_node saved) {
    std::vector<TDataSet_DA> saved_members;
    // Only element children of the saved DataSet_List_DAs are read, in file order.
    for (const auto item : saved.child("DataSet_List_DAs").children()) {
        if (item.type() == pugi::node_element) {
            saved_members.push_back(saved_member(item));
        }
    }
    TDataSet selection;
    // An Index outside List_IEC_Dev leaves the data set unfound. So does a device kept by name
    // only because its file could not be read.
    if (device >= 0 && static_cast<std::size_t>(device) < sel.List_IEC_Dev.size()) {
        selection.Select_DataSet = find_data_set(*sel.List_IEC_Dev[device], reference);
    }
    if (selection.Select_DataSet == nullptr) {
        // Not found: the saved members are kept as they are, and none of them points at a model.
        selection.List_DAs = std::move(saved_members);
        return selection;
    }
    // Found: the members follow the model's order, and saved settings are matched by position
    // only. A model [A, B, C] with saved members [A, X] keeps A's saved settings, takes B and C
    // fresh from the model, and drops X.
    for (const TIEC_DA* da : selection.Select_DataSet->List_DA) {
        TDataSet_DA m = member_of(*da);
        const std::size_t i = selection.List_DAs.size();
        if (i < saved_members.size() && saved_members[i].bType == m.bType &&
            saved_members[i].Reference == m.Reference) {
            m = saved_members[i];
            m.Select_DA = da;
        }
        selection.List_DAs.push_back(std::move(m));
    }
    return selection;
}

// A catalogue entry names a file inside the catalogue folder, never a path elsewhere.
fs::path catalog_name(std::string_view file_name) {
    // filename() drops any directory part, so "sub/dev.icd" becomes "dev.icd" and the name always
    // resolves directly under the catalogue folder.
    return fs::path(std::string(file_name)).filename();
}

}  // namespace

const GridSchema& DA_Schema() {
    // Built once, on first use. The ClientSelection constructor builds its three tables from these
    // references.
    static const GridSchema g = make_da_grid();
    return g;
}

const GridSchema& DataSet_Schema() {
    static const GridSchema g = make_dataset_grid();
    return g;
}

const GridSchema& Members_Schema() {
    static const GridSchema g = make_members_grid();
    return g;
}

bool TDataSet_DA::operator==(const TDataSet_DA& other) const {
    // Compares the stored settings only; Select_DA is not part of equality.
    return bType == other.bType && Reference == other.Reference && Position == other.Position &&
           bitAddress == other.bitAddress && conversion == other.conversion &&
           multFactor == other.multFactor && Mnemonic == other.Mnemonic;
}

ClientSelection::ClientSelection()
    : variables(DA_Schema()), datasets(DataSet_Schema()), members(Members_Schema()) {}

void ClientSelection::Reset(char decimal_separator) {
    List_DataSet.clear();
    List_IEC_Dev.clear();
    // Each grid goes back to 2 rows, which is one blank rule row under the rules-plus-one sizing
    // used throughout.
    for (RuleTable* t : {&variables, &datasets, &members}) {
        t->Set_Rows(2);
        t->Reset();
    }
    DataSet_Row_Select = 0;
    // The separator is kept for Controllo_dati, which parses Mult Fact with it.
    separator = decimal_separator;
    // Catalogue files added since the last save are dropped together with the selection.
    Pending_Catalog.clear();
}

void ClientSelection::Reset() {
    Reset(app::Decimal_Separator());
}

void Apply_Byte_Range(RuleTable& variables) {
    // Runs over every rule row, so callers re-apply it to the whole grid after adding or removing
    // rows.
    const int count = variables.Rule_Count();
    for (int r = 1; r <= count; ++r) {
        const std::string type = upper(variables.Cell(kBType, r));
        const auto* range = std::find_if(std::begin(kByteRanges), std::end(kByteRanges),
                                         [&](const ByteRange& b) { return b.type == type; });
        // Example: bType "FLOAT64" sets Start Byte 0 and Num Byte 8 and locks both cells. A row
        // whose type is not listed gets both cells unlocked and keeps its values.
        const bool fixed = range != std::end(kByteRanges);
        if (fixed) {
            variables.Set_Cell(kStartByte, r, range->start);
            variables.Set_Cell(kNumByte, r, range->count);
        }
        variables.Set_Read_Only(kStartByte, r, fixed);
        variables.Set_Read_Only(kNumByte, r, fixed);
    }
}

namespace {

// The selection of a well-formed document; its devices are read from the catalogue folder.
void load_document(ClientSelection& sel, const pugi::xml_document& doc, const fs::path& project_dir,
                   ClientLoadReport& report) {
    std::error_code ec;
    const pugi::xml_node root = xml::Root(doc);

    // Devices are read before the rows, because each row's Index is a position in List_IEC_Dev and
    // load_data_set looks devices up by it.
    for (const auto icd : root.child("List_ICD_Files").children("ICD_File")) {
        auto device = std::make_unique<TIEC_Device>();
        const fs::path name = catalog_name(icd.attribute("FileName").value());
        const fs::path path = project_dir / kCatalogFolder / name;
        // A truthy result from Read_IEC_Device is an error, as its use in Add_Catalog_Device
        // shows.
        if (name.empty() || !fs::is_regular_file(path, ec) ||
            readers::Read_IEC_Device(*device, path)) {
            // Kept by name so that the rows keep their device numbers and the file its entry.
            device->fName = icd.attribute("Name").value();
            device->fFileName = name.string();
            report.missing_files.push_back(device->fFileName);
        }
        // The device is pushed whether it was read or not, so the list positions still match the
        // Index cells.
        sel.List_IEC_Dev.push_back(std::move(device));
    }

    RuleLoadReport rows;
    const auto variables = root.child("List_DA_Selected");
    size_for(sel.variables, variables);
    Read_Rows(variables, sel.variables, rows, "List_DA_Selected");
    for (int r = 1; r <= sel.variables.Rule_Count(); ++r) {
        // The model-derived columns stay locked on loaded rows, as they are on rows added with
        // Add_Var.
        set_read_only(sel.variables, r, {kIndex, kBType, kFC, kReference});
    }
    Apply_Byte_Range(sel.variables);

    const auto datasets = root.child("List_DataSet_Selected");
    size_for(sel.datasets, datasets);
    Read_Rows(datasets, sel.datasets, rows, "List_DataSet_Selected");
    // Saved items and rows are walked together: row r is the r-th element child. An item beyond
    // the table's rule count ends the walk.
    const int count = sel.datasets.Rule_Count();
    int r = 1;
    for (const auto item : datasets.children()) {
        if (item.type() != pugi::node_element) {
            continue;
        }
        if (r > count) {
            break;
        }
        set_read_only(sel.datasets, r, {kDsIndex, kDsReference, kDsGooseName});
        // One List_DataSet entry is made per row, in row order, so entry r - 1 belongs to row r.
        sel.List_DataSet.push_back(load_data_set(sel,
                                                 Str_To_Int_Def(sel.datasets.Cell(kDsIndex, r)),
                                                 sel.datasets.Cell(kDsReference, r), item));
        ++r;
    }
    // Only the left-out counts of the row reading are passed on to the client report.
    for (auto& l : rows.file.left_out) {
        report.file.Leave_Out(std::move(l.list), l.count, l.kept);
    }
}

}  // namespace

namespace {

ClientLoadReport load_read(ClientSelection& sel, const pugi::xml_document& doc, FileReport read,
                           const fs::path& project_dir) {
    ClientLoadReport report;
    report.file = std::move(read);
    report.file_found = report.file.Found();
    report.unreadable = report.file.Is_Damaged();
    // A file that is absent or damaged loads nothing; the reset selection stays empty, and the
    // found and unreadable flags record the state.
    if (report.file.state == FileState::Read) {
        load_document(sel, doc, project_dir, report);
    }
    return report;
}

}  // namespace

ClientLoadReport Load_Client(ClientSelection& sel, const fs::path& project_dir) {
    // Resets with the selection's own separator, so loading keeps the separator unchanged. The
    // reset also drops any pending catalogue files.
    sel.Reset(sel.separator);
    pugi::xml_document doc;
    auto read = Read_Project_File(project_dir / kFile, doc);
    return load_read(sel, doc, std::move(read), project_dir);
}

ClientLoadReport Load_Client_Text(ClientSelection& sel, std::string_view text,
                                  const fs::path& project_dir) {
    sel.Reset(sel.separator);
    pugi::xml_document doc;
    // Loads from text in the same way; devices still come from the catalogue folder under
    // project_dir.
    auto read = Read_Xml_Text(text, {}, doc);
    return load_read(sel, doc, std::move(read), project_dir);
}

std::string Client_Document(const ClientSelection& sel) {
    pugi::xml_document doc;
    auto root = doc.append_child("IEC_68850_Client");
    auto files = root.append_child("List_ICD_Files");
    // Devices are written in list order, so the Index numbers in the rows still find them when the
    // file is read back.
    for (const auto& device : sel.List_IEC_Dev) {
        auto icd = files.append_child("ICD_File");
        icd.append_attribute("Name").set_value(device->fName.c_str());
        icd.append_attribute("FileName").set_value(device->fFileName.c_str());
    }
    Write_Rows(root.append_child("List_DA_Selected"), sel.variables);
    auto datasets = root.append_child("List_DataSet_Selected");
    Write_Rows(datasets, sel.datasets);
    // Each written data-set item gets the members of the List_DataSet entry at the same position.
    // An item past the end of the list gets an empty DataSet_List_DAs.
    std::size_t i = 0;
    for (auto item : datasets.children()) {
        auto list = item.append_child("DataSet_List_DAs");
        if (i >= sel.List_DataSet.size()) {
            continue;
        }
        for (const auto& m : sel.List_DataSet[i++].List_DAs) {
            auto da = list.append_child("DataSet_DA_Item");
            da.append_attribute("bType").set_value(m.bType.c_str());
            da.append_attribute("Reference").set_value(m.Reference.c_str());
            da.append_attribute("Position").set_value(m.Position.c_str());
            da.append_attribute("StartBit").set_value(m.bitAddress.c_str());
            da.append_attribute("Convertion").set_value(m.conversion.c_str());
            da.append_attribute("MoltFact").set_value(m.multFactor.c_str());
            da.append_attribute("Mnemonic").set_value(m.Mnemonic.c_str());
        }
    }
    return xml::Serialize(doc, "1.000");
}

std::string Save_Client(const ClientSelection& sel, const fs::path& project_dir) {
    // The catalogue files go in beside their final names first: a save that fails on the way
    // takes them out again and leaves the catalogue and the file as they were.
    const fs::path folder = project_dir / kCatalogFolder;
    // Returns an empty string on success; otherwise it returns a reason, mostly prefixed with the
    // file it concerns.
    std::vector<std::pair<fs::path, fs::path>> staged;  // staged file, final name
    // Removal errors are ignored, since a stage that was already renamed is no longer there.
    const auto unstage = [&staged] {
        std::error_code ignored;
        for (const auto& s : staged) {
            fs::remove(s.first, ignored);
        }
    };
    // The folder is created only when there are catalogue files to add.
    if (!sel.Pending_Catalog.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            return folder.string() + ": " + ec.message();
        }
    }
    for (const auto& pending : sel.Pending_Catalog) {
        const fs::path target = folder / pending.name;
        // A stage name starts with a dot and ends in ".new", so "dev.icd" is staged as
        // ".dev.icd.new" beside its target.
        const fs::path stage = folder / ("." + pending.name + ".new");
        if (auto reason = Write_File_Atomic(stage, pending.bytes); !reason.empty()) {
            unstage();
            return target.string() + ": " + reason;
        }
        staged.emplace_back(stage, target);
    }
    // The project file is written only after every catalogue file is staged, so a failed stage
    // leaves the old project file in place.
    if (auto reason = Write_File_Atomic(project_dir / kFile, Client_Document(sel));
        !reason.empty()) {
        unstage();
        return reason;
    }
    // Renames come last, once the project file that names the devices is written.
    for (const auto& [stage, target] : staged) {
        std::error_code ec;
        fs::rename(stage, target, ec);
        if (ec) {
            unstage();
            return target.string() + ": " + ec.message();
        }
    }
    return {};
}

fs::path Catalog_File(const fs::path& project_dir, const fs::path& source) {
    // Only the file name of source is used, so a catalogue entry never sits in a subfolder.
    return project_dir / kCatalogFolder / source.filename();
}

namespace {

PendingCatalogFile* pending_file(ClientSelection& sel, const std::string& name) {
    const auto it = std::find_if(sel.Pending_Catalog.begin(), sel.Pending_Catalog.end(),
                                 [&name](const PendingCatalogFile& p) { return p.name == name; });
    // The pointer points into Pending_Catalog and is valid only until that vector changes.
    return it == sel.Pending_Catalog.end() ? nullptr : &*it;
}

std::optional<std::string> read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A failed open or a read error gives nothing; an empty file gives an empty string.
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

bool In_Catalog(const ClientSelection& sel, const fs::path& project_dir, const fs::path& source) {
    const std::string name = source.filename().string();
    std::error_code ec;
    // A name counts as taken when a pending file or a file on disk in the catalogue has it,
    // whatever that file contains.
    return std::any_of(sel.Pending_Catalog.begin(), sel.Pending_Catalog.end(),
                       [&name](const PendingCatalogFile& p) { return p.name == name; }) ||
           fs::exists(Catalog_File(project_dir, source), ec);
}

std::optional<readers::SclError> Add_Catalog_Device(ClientSelection& sel,
                                                    const fs::path& project_dir,
                                                    const fs::path& source, bool overwrite) {
    const std::string name = source.filename().string();
    const fs::path target = Catalog_File(project_dir, source);
    std::error_code ec;
    const bool on_disk = fs::exists(target, ec);
    // The user may have picked the catalogue's own file: it is what the catalogue keeps.
    const bool picked_the_copy = on_disk && fs::equivalent(source, target, ec);
    // Picking the catalogue's copy with overwrite discards any pending replacement of the same
    // name, so the disk file wins.
    if (picked_the_copy && overwrite) {
        std::erase_if(sel.Pending_Catalog,
                      [&name](const PendingCatalogFile& p) { return p.name == name; });
    }
    PendingCatalogFile* pending = pending_file(sel, name);

    auto device = std::make_unique<TIEC_Device>();
    // The picked file is read when it is not the catalogue copy and either overwrite is set or the
    // name is new. Otherwise a pending file of that name is parsed, and failing that, the
    // catalogue file on disk. Example: without overwrite, a name already on disk loads the disk
    // file and ignores the source.
    const bool take_source = !picked_the_copy && (overwrite || (!on_disk && pending == nullptr));
    if (take_source) {
        auto bytes = read_bytes(source);
        if (!bytes) {
            return readers::SclError{0, "cannot read the file"};
        }
        // The bytes are parsed before they are kept, so a file that fails to parse is never staged
        // and never replaces a pending one.
        if (auto error = readers::Read_IEC_Device_Buffer(*device, *bytes, name)) {
            return error;
        }
        // A pending entry of the same name is replaced rather than duplicated.
        if (pending == nullptr) {
            sel.Pending_Catalog.push_back({name, std::move(*bytes)});
        } else {
            pending->bytes = std::move(*bytes);
        }
    } else if (pending != nullptr) {
        if (auto error = readers::Read_IEC_Device_Buffer(*device, pending->bytes, name)) {
            return error;
        }
    } else if (auto error = readers::Read_IEC_Device(*device, target)) {
        return error;
    }
    // Only a device that parsed is appended; its number is the previous size of the list.
    sel.List_IEC_Dev.push_back(std::move(device));
    return std::nullopt;
}

bool Remove_Device(ClientSelection& sel, int number) {
    if (number < 0 || static_cast<std::size_t>(number) >= sel.List_IEC_Dev.size()) {
        return false;
    }
    // A cell whose Index equals number marks the device as still in use.
    const auto refers = [number](const RuleTable& table, int col) {
        for (int r = 1; r <= table.Rule_Count(); ++r) {
            if (Str_To_Int_Def(table.Cell(col, r)) == number) {
                return true;
            }
        }
        return false;
    };
    // A device still used by a variable row or a data-set row is kept, and false is returned.
    if (refers(sel.variables, kIndex) || refers(sel.datasets, kDsIndex)) {
        return false;
    }
    const std::string file_name = sel.List_IEC_Dev[static_cast<std::size_t>(number)]->fFileName;
    sel.List_IEC_Dev.erase(sel.List_IEC_Dev.begin() + number);
    // Several devices may come from one file, so its pending copy is dropped only when none of the
    // remaining devices uses it.
    if (std::none_of(sel.List_IEC_Dev.begin(), sel.List_IEC_Dev.end(),
                     [&file_name](const auto& d) { return d->fFileName == file_name; })) {
        std::erase_if(sel.Pending_Catalog,
                      [&file_name](const PendingCatalogFile& p) { return p.name == file_name; });
    }
    // Index numbers above the removed one move down. Removing device 1 of [0, 1, 2] turns rows
    // that held 2 into 1.
    for (auto [table, col] :
         {std::pair{&sel.variables, kIndex}, std::pair{&sel.datasets, kDsIndex}}) {
        for (int r = 1; r <= table->Rule_Count(); ++r) {
            const int index = Str_To_Int_Def(table->Cell(col, r));
            if (index > number) {
                table->Set_Cell(col, r, std::to_string(index - 1));
            }
        }
    }
    return true;
}

int Add_Var(ClientSelection& sel, int device, const TIEC_DA& da) {
    RuleTable& t = sel.variables;
    const int row = new_row(t);
    // The new row may be a reused blank row, so its old cells and locks are cleared first.
    clear_cells(t, row);
    t.Set_Cell(kIndex, row, std::to_string(device));
    t.Set_Cell(kBType, row, da.fbType.str());
    t.Set_Cell(kFC, row, da.fFC.str());
    t.Set_Cell(kReference, row, da.fReference.str());
    set_read_only(t, row, {kIndex, kBType, kFC, kReference});
    // Applied over the whole grid, which sets the new row's byte range from its type.
    Apply_Byte_Range(t);
    return row;
}

int Add_DataSet(ClientSelection& sel, int device, const TIEC_DataSet& data_set) {
    RuleTable& t = sel.datasets;
    const int row = new_row(t);
    clear_cells(t, row);
    t.Set_Cell(kDsIndex, row, std::to_string(device));
    t.Set_Cell(kDsReference, row, data_set.fReference);
    t.Set_Cell(kDsGooseName, row, data_set.fGooseName);
    // Goose is enabled only when the data set has a goose name.
    t.Set_Cell(kDsEnGoose, row, data_set.fGooseName.empty() ? "N" : "Y");
    set_read_only(t, row, {kDsIndex, kDsReference, kDsGooseName});
    TDataSet selection;
    selection.Select_DataSet = &data_set;
    for (const TIEC_DA* da : data_set.List_DA) {
        selection.List_DAs.push_back(member_of(*da));
    }
    // Resizing to row - 1 puts the new entry at index row - 1, matching its row. For the first row
    // of an empty table that is index 0.
    sel.List_DataSet.resize(static_cast<std::size_t>(row - 1));
    sel.List_DataSet.push_back(std::move(selection));
    return row;
}

void Remove_Var(ClientSelection& sel, int row) {
    delete_row(sel.variables, row);
    // Rows below the deleted one move up, so byte ranges and locks are set again for all rows.
    Apply_Byte_Range(sel.variables);
}

void Remove_DataSet(ClientSelection& sel, int row) {
    // A row with no List_DataSet entry is ignored, so the grid and the list lose a row together or
    // not at all.
    if (row < 1 || static_cast<std::size_t>(row) > sel.List_DataSet.size()) {
        return;
    }
    sel.List_DataSet.erase(sel.List_DataSet.begin() + (row - 1));
    delete_row(sel.datasets, row);
    // When the members grid showed the deleted row, it is cleared. A selection below the deleted
    // row moves up with its row.
    if (sel.DataSet_Row_Select == row) {
        Show_Members(sel, 0);
    } else if (sel.DataSet_Row_Select > row) {
        --sel.DataSet_Row_Select;
    }
}

void Show_Members(ClientSelection& sel, int row) {
    RuleTable& t = sel.members;
    // Any row outside 1..List_DataSet size selects nothing and empties the grid.
    const bool valid = row >= 1 && static_cast<std::size_t>(row) <= sel.List_DataSet.size();
    sel.DataSet_Row_Select = valid ? row : 0;
    const auto* list =
        valid ? &sel.List_DataSet[static_cast<std::size_t>(row - 1)].List_DAs : nullptr;
    const int count = list != nullptr ? static_cast<int>(list->size()) : 0;
    // Sized at members plus one row, at least 2. Reset overwrites the grid, so edits that
    // Store_Members has not copied back are lost here.
    t.Set_Rows(std::max(count, 1) + 1);
    t.Reset();
    for (int r = 1; r <= count; ++r) {
        const TDataSet_DA& m = (*list)[static_cast<std::size_t>(r - 1)];
        t.Set_Cell(kMbBType, r, m.bType);
        t.Set_Cell(kMbReference, r, m.Reference);
        t.Set_Cell(kMbPosition, r, m.Position);
        t.Set_Cell(kMbStartBit, r, m.bitAddress);
        t.Set_Cell(kMbConvertion, r, m.conversion);
        t.Set_Cell(kMbMoltFact, r, m.multFactor);
        t.Set_Cell(kMbMnemonic, r, m.Mnemonic);
        // Only bType and Reference are fixed; the other columns hold the user's settings.
        set_read_only(t, r, {kMbBType, kMbReference});
    }
}

void Store_Members(ClientSelection& sel) {
    const int row = sel.DataSet_Row_Select;
    if (row < 1 || static_cast<std::size_t>(row) > sel.List_DataSet.size()) {
        return;
    }
    auto& list = sel.List_DataSet[static_cast<std::size_t>(row - 1)].List_DAs;
    const RuleTable& t = sel.members;
    // Copies the editable columns back, row r into member r - 1, stopping at the shorter of the
    // list and the grid.
    for (std::size_t i = 0; i < list.size() && static_cast<int>(i) + 1 < t.Rows(); ++i) {
        const int r = static_cast<int>(i) + 1;
        list[i].Position = t.Cell(kMbPosition, r);
        list[i].bitAddress = t.Cell(kMbStartBit, r);
        list[i].conversion = t.Cell(kMbConvertion, r);
        list[i].multFactor = t.Cell(kMbMoltFact, r);
        list[i].Mnemonic = t.Cell(kMbMnemonic, r);
    }
}

std::string Fill_Placeholder(std::string text, std::string_view value) {
    // Replaces the first "%s" only. Without one, the value is appended after a blank: "Missing:
    // %s" with "a.icd" gives "Missing: a.icd".
    const auto at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, value);
    } else {
        text.append(" ").append(value);
    }
    return text;
}

std::string Missing_Files_Message(const lang::TextTable& texts, const ClientLoadReport& report) {
    std::string names;
    for (const auto& name : report.missing_files) {
        // Names are joined with ", ", for example "a.icd, b.icd".
        names += (names.empty() ? "" : ", ") + name;
    }
    return Fill_Placeholder(texts[kTextCatalogFileMissing], names);
}

std::optional<RuleFailure> Controllo_dati(const ClientSelection& sel,
                                          const lang::TextTable& texts) {
    // Builds a row predicate for one upper-cased bType.
    const auto of_type = [](std::string_view type) {
        return [type](const RowContext& ctx) { return upper(ctx.Text(kBType)) == type; };
    };
    // Start Byte plus Num Byte must fit the field. For OCTET64, start 60 with 8 bytes gives 68,
    // which is more than 64, and fails.
    const auto fits = [](int size) {
        return [size](const RowContext& ctx) {
            return ctx.Int(kStartByte) + ctx.Int(kNumByte) <= size;
        };
    };
    // Copied out so that the Mult Fact check uses the selection's separator.
    const char separator = sel.separator;
    // Rules apply per rule row of the variables grid. OCTET64 and VISSTRING255 rows get their byte
    // ranges checked, because kByteRanges leaves those cells editable. Time is checked only when
    // On Timer is "Y", and Mult Fact may also be "None".
    std::vector<RuleCheck> checks = {
        Only_If(Int_Range(kStartByte, 0, 63, 4965), of_type("OCTET64")),
        Only_If(Int_Range(kNumByte, 1, 64, 4966), of_type("OCTET64")),
        Only_If(Rule_Test(kStartByte, 4967, fits(64)), of_type("OCTET64")),
        Only_If(Int_Range(kStartByte, 0, 254, 4962), of_type("VISSTRING255")),
        Only_If(Int_Range(kNumByte, 1, 255, 4963), of_type("VISSTRING255")),
        Only_If(Rule_Test(kStartByte, 4964, fits(255)), of_type("VISSTRING255")),
        Valid_Text(kIPAddress, 4953,
                   [](std::string_view text) { return app::Check_IPv4(text).has_value(); }),
        Int_Range(kPort, 0, 65535, 4954),
        Only_If(Int_Range(kTime, 1, 100000000, 4955),
                [](const RowContext& ctx) { return Trim(ctx.Text(kOnTimer)) == "Y"; }),
        Int_Range(kPosition, 0, kPositionMax, 4956, kPlusLimit),
        Also_Accept(Valid_Text(kMoltFact, 4957,
                               [separator](std::string_view text) {
                                   return app::Parse_Decimal(text, separator).ok;
                               }),
                    {"None"}),
    };
    // Only rows picked from a model (with a bType) are checked.
    for (auto& check : checks) {
        // Each check is wrapped again, so a row with a blank bType passes every check.
        check = Only_If(std::move(check),
                        [](const RowContext& ctx) { return !Trim(ctx.Text(kBType)).empty(); });
    }
    // Only the variables grid is checked; data sets and members are not.
    return Run_Checks({{&sel.variables, kTextRowPrefix, std::move(checks)}}, texts);
}

}  // namespace core::rules::iec61850_client
