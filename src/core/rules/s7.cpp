/*
 * Builds the S7 read and write grid schemas from one shared column list, and holds the two tables
 * with their array sizes. It loads and saves both tables through one rule file, and checks them.
 * Each schema is built on its first call and kept as static data, which S7Rules' tables reference.
 * A check runs the read list, then the write list, over one connection table. An address and port
 * pair met by a read rule therefore takes no second entry when a write rule names it again.
 */
#include "rules/s7.h"

#include <memory>

#include "app/parsers.h"

namespace core::rules::s7 {

namespace {

struct ColumnDecl {
    CellKind kind;
    std::string_view attribute;
    std::string_view missing;
    int width;
    std::vector<std::string> items;
    // Columns the read list skips. The read list has two columns fewer, and its later columns sit
    // two to the left: write Position 16 is read Position 14.
    bool write_only = false;
};

// Both lists in the write list's column order; the read list lacks the write-only columns.
std::vector<ColumnDecl> column_decls() {
    return {
        {CellKind::RowNumber, "", "", 40, {}},
        {CellKind::CheckBox, "Enable", "Y", 50, {}},
        {CellKind::Text, "PLC_Address", "", 110, {}},
        {CellKind::Text, "PLC_Port", "", 60, {}},
        {CellKind::DropDown,
         "PLC_Type",
         "",
         80,
         {"Logo0BA8", "S7200", "S7300", "S7400", "S71200", "S71500"}},
        {CellKind::Text, "Rack", "0", 50, {}},
        {CellKind::Text, "Slot", "0", 50, {}},
        {CellKind::DropDown,
         "Data_Type",
         "",
         70,
         {"Bit", "Byte", "Char", "Word", "Int", "DWord", "DInt", "Real"}},
        {CellKind::DropDown,
         "Data_Identifier",
         "",
         70,
         {"OB", "DB", "SDB", "FC", "SFC", "FB", "SFB"}},
        {CellKind::Text, "DB_Number", "", 70, {}},
        {CellKind::DropDown,
         "PLC_Area",
         "",
         160,
         {"Direct peripheral access (P)", "Inputs (I)", "Output (Q)", "Flags (M) (Merker)"}},
        {CellKind::Text, "PLC_Add", "", 60, {}},
        {CellKind::DropDown, "PLC_Bit", "", 50, Number_Items(8)},
        {CellKind::Text, "PollTime", "", 70, {}},
        {CellKind::CheckBox, "OnChange", "", 70, {}, true},
        {CellKind::CheckBox, "OnCMD", "", 60, {}, true},
        {CellKind::DropDown, "Position", "", 70, {}},
        {CellKind::DropDown, "Bit", "", 60, Number_Items(8)},
        {CellKind::CheckBox, "Swap", "", 50, {}},
        {CellKind::CheckBox, "SwapWord", "", 70, {}},
        {CellKind::Text, "Mnemonic", "", 200, {}},
    };
}

GridSchema make_grid(bool read) {
    GridSchema g;
    g.name = read ? "ACG_S7_Read" : "ACG_S7_Write";
    g.section = read ? "S7_Protocol_Read" : "S7_Protocol_Write";
    g.rows = kRows;
    // The rule list ends at the first row whose PLC address cell is blank (trimmed, by the schema
    // default).
    g.key_column = kPLCAddress;
    // Headers: read list 5916 .., write list 5935 .., in grid column order.
    int header = read ? 5916 : 5935;
    for (auto& d : column_decls()) {
        if (read && d.write_only) {
            continue;
        }
        // Header numbers count only the kept columns. So read Position gets 5916 + 14 = 5930, and
        // write Position gets 5935 + 16 = 5951.
        g.columns.push_back(Make_Column(header++, kNoText, d.kind, d.attribute, d.missing, d.width,
                                        std::move(d.items)));
    }
    return g;
}

struct ListTexts {
    int address, port, connections, type, rack, slot, data_type, identifier, db, area, add, bit,
        poll, position, start_bit;
};
// Text numbers in ListTexts' field order, which is not the order the checks run in.
constexpr ListTexts kReadTexts{5971, 5972, 5987, 5973, 6021, 6022, 5974, 5975,
                               6005, 6006, 6007, 6008, 5976, 5977, 5978};
constexpr ListTexts kWriteTexts{5979, 5980, 5988, 5981, 6023, 6024, 5982, 5983,
                                6009, 6010, 6011, 6012, 5984, 5985, 5986};

// poll_low is the lowest Poll Time: 1 for reads, 0 for writes. Position must lie in 0 ..
// array_bytes - 1, e.g. 0 .. 1499 for a 1500-byte array.
std::vector<RuleCheck> list_checks(const ListTexts& t, int poll_low, int position_col, int bit_col,
                                   int array_bytes,
                                   const std::shared_ptr<ConnectionTable>& connections) {
    return {
        Valid_Text(kPLCAddress, t.address,
                   [](std::string_view text) { return app::IPv4_To_Bytes(text).ok; }),
        Int_Range(kPLCPort, 0, 65535, t.port),
        Rule_Test(kPLCAddress, t.connections,
                  [connections](const RowContext& ctx) {
                      // The pair passes while Check_IP_Port finds or adds its entry. With
                      // kMaxConnections at 10, the first rule naming an eleventh distinct pair
                      // fails.
                      const auto address = app::IPv4_To_Bytes(ctx.Text(kPLCAddress));
                      return Check_IP_Port(*connections, address.bytes, ctx.Int(kPLCPort)) >= 0;
                  }),
        Not_Empty(kPLCType, t.type),
        Int_Range(kRack, 0, 3, t.rack),
        Int_Range(kSlot, 0, 31, t.slot),
        Not_Empty(kDataType, t.data_type),
        Not_Empty(kDataIdentifier, t.identifier),
        Int_Range(kDBNumber, 0, 65535, t.db),
        Not_Empty(kPLCArea, t.area),
        Int_Range(kPLCAdd, 0, 65535, t.add),
        Not_Empty(kPLCBit, t.bit),
        Int_Range(kPollTime, poll_low, 100000000, t.poll),
        Int_Range(position_col, 0, array_bytes - 1, t.position, kPlusLimit),
        Not_Empty(bit_col, t.start_bit),
    };
}

}  // namespace

// Built once on first call. RuleTable keeps a pointer to it, so it must stay alive as long as any
// table.
const GridSchema& Read_Schema() {
    static const GridSchema g = make_grid(true);
    return g;
}

const GridSchema& Write_Schema() {
    static const GridSchema g = make_grid(false);
    return g;
}

const RuleFileSchema& File_Schema() {
    static const RuleFileSchema f{"S7_Protocol", "1.001"};
    return f;
}

// The tables are built first, so Reset can set their Position items and array sizes.
S7Rules::S7Rules() : read(Read_Schema()), write(Write_Schema()) {
    Reset();
}

void S7Rules::Reset() {
    read.Reset("Y");
    write.Reset("Y");
    NByte_IN = kArrayBytes;
    NByte_OUT = kArrayBytes;
    // Items "0" .. "1499", made only when asked, so start-up does not build thousands of strings
    // per list.
    read.Set_Number_Items(kRdPosition, NByte_IN);
    write.Set_Number_Items(kWrPosition, NByte_OUT);
}

RuleLoadReport Load_Rules(S7Rules& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.read, &set.write});
}

std::string Save_Rules(const S7Rules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, File_Schema(), {&set.read, &set.write});
}

std::optional<RuleFailure> Controllo_dati(const S7Rules& set, const lang::TextTable& texts) {
    // One table for the whole check: read rules take their connections first.
    const auto connections = std::make_shared<ConnectionTable>();
    return Run_Checks(
        {{&set.read, 5970,
          list_checks(kReadTexts, 1, kRdPosition, kRdBit, set.NByte_IN, connections)},
         {&set.write, 5970,
          list_checks(kWriteTexts, 0, kWrPosition, kWrBit, set.NByte_OUT, connections)}},
        texts);
}

// Linear search in insertion order. A known pair returns its index even when the table is full. A
// new pair gets index size() - 1 after being added, or -1 once ten pairs are held; in that case
// nothing is added.
int Check_IP_Port(ConnectionTable& table, const std::array<std::uint8_t, 4>& address, int port) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].address == address && table[i].port == port) {
            return static_cast<int>(i);
        }
    }
    if (static_cast<int>(table.size()) >= kMaxConnections) {
        return -1;
    }
    table.push_back({address, port});
    return static_cast<int>(table.size()) - 1;
}

}  // namespace core::rules::s7
