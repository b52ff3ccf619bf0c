/*
 * Holds the DeviceNet net grid, the per-slave byte offset grids and the file steps around them.
 * Load_Slave_DN must run first: it builds one TSlave_DN per element of the net file and sizes the
 * slave's input and output byte tables from NB_IN and NB_OUT. Load_Offset_Slave_DN then fills
 * those tables from the grouped offset file. Check_Data looks for two output bytes that claim one
 * array position, and Save_Offset_Slave_DN writes the tables back in slave order.
 */
#include "rules/devicenet.h"

#include <system_error>

#include "common/atomic_file.h"
#include "common/number.h"
#include "common/xml.h"

namespace core::rules::devicenet {

namespace {

// Group name passed both to the grouped load and to the grouped document on save.
constexpr std::string_view kGroup = "Nodo_DNET";
constexpr RuleFileSchema kOffsetFileSchema{"Define_Offset", "1.000"};

GridSchema make_net() {
    GridSchema g;
    g.name = "ACG_DNet";
    // 65 rows, keyed by the ID column with the key left untrimmed and no Enable column, so every
    // rule counts.
    g.rows = 65;
    g.key_column = kNetID;
    g.trim_key = false;
    g.enable_column = kNoColumn;
    g.columns = {
        Make_Column(3814, kNoText, CellKind::RowNumber, "", "", 40),
        Make_Column(3815, 3819, CellKind::Text, "ID", "", 80),
        Make_Column(3816, 3820, CellKind::Text, "NB_IN", "", 100),
        Make_Column(3817, 3821, CellKind::Text, "NB_OUT", "", 100),
        Make_Column(3818, 3822, CellKind::Text, "Mnemonic", "", 250),
    };
    return g;
}

// One row per byte of the slave, every row saved.
GridSchema make_bytes(std::string_view name, std::string_view section, int first_header) {
    GridSchema g;
    g.name = name;
    g.section = section;
    // One row only until Load_Slave_DN resizes the table to the slave's byte count plus one.
    g.rows = 1;
    g.key_column = kNoColumn;
    g.enable_column = kNoColumn;
    g.row_number_offset = -1;
    g.columns = {
        Make_Column(first_header, kNoText, CellKind::RowNumber, "", "", 50),
        Make_Column(first_header + 1, 3918, CellKind::DropDown, "Offset", kNone, 80,
                    {std::string(kNone)}),
        Make_Column(first_header + 2, 3919, CellKind::Text, "Mnemonic", "", 250),
    };
    // The Offset resets to kNone, and its number_items is the array size kArrayBytes.
    g.columns[kByteOffset].reset = kNone;
    g.columns[kByteOffset].number_items = kArrayBytes;
    return g;
}

// A trimmed count is kept only within 0..65535, else 0: " 12 " gives 12, while "70000" and "-3"
// give 0.
int byte_count(std::string_view text) {
    const int n = Str_To_Int_Def(Trim(text));
    return n >= 0 && n <= 65535 ? n : 0;
}

}  // namespace

const MemberSchema& Net_Member() {
    static const GridSchema g = make_net();
    static const MemberSchema member{"TFDNet", kNetFile, {"DNET_Net", "1.000"}, {&g}};
    return member;
}

std::optional<RuleFailure> Check_Net(const MemberRules& rules, const lang::TextTable& texts) {
    // ID 0..63, NB_IN and NB_OUT 0..65535, under prefix text 3823.
    return Run_Checks({{&rules.Table(0),
                        3823,
                        {Int_Range(kNetID, 0, 63, 3824), Int_Range(kNetByteIN, 0, 65535, 3825),
                         Int_Range(kNetByteOUT, 0, 65535, 3826)}}},
                      texts);
}

const GridSchema& Byte_IN_Schema() {
    static const GridSchema schema = make_bytes("ACG_ByteIN", "ByteIN", 3912);
    return schema;
}

const GridSchema& Byte_OUT_Schema() {
    static const GridSchema schema = make_bytes("ACG_ByteOUT", "ByteOUT", 3915);
    return schema;
}

TSlave_DN::TSlave_DN() : Bytes_IN(Byte_IN_Schema()), Bytes_OUT(Byte_OUT_Schema()) {}

// Same load, with the file report thrown away.
std::vector<TSlave_DN> Load_Slave_DN(const std::filesystem::path& net_file) {
    FileReport report;
    return Load_Slave_DN(net_file, report);
}

std::vector<TSlave_DN> Load_Slave_DN(const std::filesystem::path& net_file, FileReport& report) {
    std::vector<TSlave_DN> slaves;
    pugi::xml_document doc;
    report = Read_Project_File(net_file, doc);
    // Any state other than Read yields no slaves.
    if (report.state != FileState::Read) {
        return slaves;
    }
    for (const auto row : xml::Root(doc).children()) {
        // Skips non-element nodes between rows. Each element is one slave, and a missing attribute
        // reads as empty, which gives a count of 0.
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
        // One row more than the count: NB_IN "4" gives 5 rows, with bytes 0..3 at rows 1..4,
        // matching j = r - 1 in Check_Data.
        s.Bytes_IN.Set_Rows(s.ByteIN + 1);
        s.Bytes_OUT.Set_Rows(s.ByteOUT + 1);
        s.Bytes_IN.Reset();
        s.Bytes_OUT.Reset();
        slaves.push_back(std::move(s));
    }
    return slaves;
}

FileReport Load_Offset_Slave_DN(const std::filesystem::path& offset_file,
                                std::vector<TSlave_DN>& slaves) {
    // One entry per slave, input table then output table, in the order of slaves.
    std::vector<std::vector<RuleTable*>> items;
    for (auto& s : slaves) {
        items.push_back({&s.Bytes_IN, &s.Bytes_OUT});
    }
    // The slaves must already hold tables sized by Load_Slave_DN; only the file part of the load
    // report is kept.
    auto read = Load_Grouped_Rule_File(offset_file, kGroup, items).file;
    // What the file holds beyond the slaves and their byte counts is left out on purpose.
    if (read.state == FileState::Partial) {
        read.state = FileState::Read;
        read.left_out.clear();
    }
    return read;
}

std::optional<OffsetFailure> Check_Data(const std::vector<TSlave_DN>& slaves,
                                        const lang::TextTable& texts) {
    struct Claim {
        int slave = -1;
        int byte = -1;
    };
    // One claim per array position; the first output byte that names a position keeps it.
    std::vector<Claim> claimed(kArrayBytes);  // `Check_Byte_Offset`
    for (std::size_t i = 0; i < slaves.size(); ++i) {
        const auto& s = slaves[i];
        // Only output bytes are checked; row r holds byte r - 1.
        for (int r = 1; r < s.Bytes_OUT.Rows(); ++r) {
            const int j = r - 1;
            const int position = Str_To_Int_Def(Trim(s.Bytes_OUT.Cell(kByteOffset, r)));
            // Offsets come from the drop-down; a number outside the array claims nothing
            // rather than a place outside the table.
            if (position < 0 || position >= kArrayBytes) {
                continue;
            }
            auto& c = claimed[static_cast<std::size_t>(position)];
            if (c.slave < 0) {
                c = {static_cast<int>(i), j};
                continue;
            }
            // Names the earlier claimant's ID and byte, then this slave's. If slave A byte 2 and
            // slave B byte 0 both take offset 10, the failure is at slave B, byte 0.
            const std::string message = texts[3921] + "\n\r( " + texts[3922] +
                                        slaves[static_cast<std::size_t>(c.slave)].ID + texts[3923] +
                                        std::to_string(c.byte) + texts[3924] + s.ID + texts[3925] +
                                        std::to_string(j) + ")";
            // Slave index and byte, both counted from 0.
            return OffsetFailure{message, static_cast<int>(i), j};
        }
    }
    return std::nullopt;
}

std::string Save_Offset_Slave_DN(const std::filesystem::path& offset_file,
                                 const std::vector<TSlave_DN>& slaves) {
    std::vector<std::vector<const RuleTable*>> items;
    for (const auto& s : slaves) {
        items.push_back({&s.Bytes_IN, &s.Bytes_OUT});
    }
    // Returns what Write_File_Atomic returns for the grouped document of every slave's two tables.
    return Write_File_Atomic(offset_file,
                             Grouped_Rule_File_Document(kOffsetFileSchema, kGroup, items));
}

}  // namespace core::rules::devicenet
