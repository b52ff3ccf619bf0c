/*
 * Builds the read and write rule lists of the BACnet slave (server) editor and the check behind
 * OK. make_grid gives both lists the same eight columns, with their own header texts and Data Type
 * items, and Reset sizes them from the description-limit flag and the array sizes. Controllo_dati
 * runs the per-row checks from list_checks, then the object count, then the object-name test.
 * Object names are mnemonics cut to 16 or 32 UTF-8 characters. Load_Rules and Save_Rules move both
 * lists through one file, always read list first.
 */
#include "rules/bacnet_slave.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>

#include "common/number.h"
#include "common/project_file.h"
#include "params/pargen.h"

namespace core::rules::bacnet_slave {

namespace {

const std::vector<std::string> kReadTypes = {
    "Analog Input",      "Analog Value",           "Binary Input",
    "Binary Value",      "Positive Integer Value", "Large Analog Value",
    "Integer Value",     "Multi State Input",      "Multi State Value",
    "Life Safety Point", "Life Safety Zone",       "Access Door",
    "Accumulator"};
const std::vector<std::string> kWriteTypes = {
    "Analog Out",    "Analog Value",           "Binary Out",
    "Binary Value",  "Positive Integer Value", "Large Analog Value",
    "Integer Value", "Multi State Output",     "Multi State Value",
    "Access Door"};

// Length range of a type and its message (read list, write list); text 0: not in the list.
struct LengthRule {
    std::string_view type;
    int low;
    int high;
    int read_text;
    int write_text;
};
// The Length range each Data Type must keep, and the message for each list. Types missing here, or
// with text 0 for a list, get no Length check there. Example: a read rule of type Large Analog
// Value with Length 9 fails with text 1537.
constexpr std::array<LengthRule, 13> kLengths{{
    {"Analog Input", 1, 4, 1535, 0},
    {"Analog Out", 1, 4, 0, 1549},
    {"Analog Value", 1, 4, 1538, 1550},
    {"Positive Integer Value", 1, 4, 1536, 1551},
    {"Large Analog Value", 1, 8, 1537, 1552},
    {"Integer Value", 1, 4, 0, 1553},
    {"Multi State Input", 1, 4, 1539, 0},
    {"Multi State Output", 1, 4, 0, 1554},
    {"Multi State Value", 1, 4, 1540, 1555},
    {"Life Safety Point", 1, 2, 1541, 0},
    {"Life Safety Zone", 1, 2, 1542, 0},
    {"Access Door", 1, 1, 1543, 1556},
    {"Accumulator", 1, 4, 1544, 0},
}};

// Keys are upper case because Write_Type_Length upper-cases its argument before comparing, so the
// lookup ignores ASCII case.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kWriteLengths{{
    {"ANALOG OUT", "4"},
    {"ANALOG VALUE", "4"},
    {"POSITIVE INTEGER VALUE", "4"},
    {"INTEGER VALUE", "4"},
    {"MULTI STATE OUTPUT", "4"},
    {"MULTI STATE VALUE", "4"},
    {"LARGE ANALOG VALUE", "8"},
    {"BINARY OUT", "1"},
    {"BINARY VALUE", "1"},
    {"ACCESS DOOR", "1"},
}};

// Header text numbers run on from 1516 (read) or 1524 (write), one per column; the read Length
// header is 1516 + 5 = 1521. g.columns[kSwap] indexes this vector, so the column constants must
// follow the order of the entries below.
GridSchema make_grid(bool read) {
    GridSchema g;
    g.name = read ? "ACG_BACnet_in_Read" : "ACG_BACnet_in_Write";
    g.section = read ? "BACnet_in_Read" : "BACnet_in_Write";
    g.rows = kRows;
    g.enable_column = kNoColumn;
    g.key_column = kDataType;
    const int h = read ? 1516 : 1524;
    const auto col = [](int header, CellKind kind, std::string_view attribute,
                        std::vector<std::string> items = {}, int width = 70) {
        ColumnSchema c;
        c.header = header;
        c.kind = kind;
        c.attribute = attribute;
        c.items = std::move(items);
        c.width = width;
        // Every attribute but Swap must be in each row of the file; the load reports a row
        // that lacks one.
        c.mandatory = !attribute.empty() && attribute != "Swap";
        return c;
    };
    g.columns = {
        col(h, CellKind::RowNumber, "", {}, 40),
        col(h + 1, CellKind::DropDown, "Data_Type", read ? kReadTypes : kWriteTypes, 160),
        col(h + 2, CellKind::Text, "Eng_Unit"),
        col(h + 3, CellKind::DropDown, "Position"),
        col(h + 4, CellKind::DropDown, "Bit", Number_Items(8), 60),
        col(h + 5, CellKind::Text, "Length", {}, 60),
        col(h + 6, CellKind::CheckBox, "Swap", {}, 50),
        col(h + 7, CellKind::Text, "Mnemonic", {}, 200),
    };
    // A file row without Swap reads as "N". The column is hidden here, and Reset hides it again.
    g.columns[kSwap].missing = "N";
    g.columns[kSwap].hidden = true;
    return g;
}

// A binary value takes one bit, so its rows need a Bit and End_Below takes the Position itself as
// their last byte.
bool is_bit_type(std::string_view type, bool read) {
    return type == (read ? "Binary Input" : "Binary Out") || type == "Binary Value";
}

// Length as the checks read it: 0 when blank or not a number.
int length_of(const RowContext& ctx) {
    return std::max(ctx.Int(kLength), 0);
}

// Checks run in the order pushed: Eng Unit, Position, Bit, the Length ranges, then the end byte.
// For an Analog Input at Position 1020 with Length 4, End_Below gets 1020 + 4 - 1 = 1023 and
// compares it with array_bytes.
std::vector<RuleCheck> list_checks(bool read, int array_bytes) {
    std::vector<RuleCheck> checks;
    checks.push_back(Int_Range(kEngUnit, 0, 65535, read ? 1533 : 1547));
    checks.push_back(Int_Range(kPosition, 0, array_bytes - 1, read ? 1534 : 1548, kPlusLimit));
    checks.push_back(Only_If(Not_Empty(kBit, read ? 1545 : 1557), [read](const RowContext& ctx) {
        return is_bit_type(ctx.Text(kDataType), read);
    }));
    // Adds one check per type that has a message for this list. Only_If limits it to rows whose
    // Data Type is exactly that text. r and type are captured by value, so each check keeps its
    // own table entry.
    for (const LengthRule& r : kLengths) {
        const int text = read ? r.read_text : r.write_text;
        if (text == 0) {
            continue;
        }
        const std::string_view type = r.type;
        checks.push_back(
            Only_If(Rule_Test(kLength, text,
                              [r](const RowContext& ctx) {
                                  const int n = length_of(ctx);
                                  return n >= r.low && n <= r.high;
                              }),
                    [type](const RowContext& ctx) { return ctx.Text(kDataType) == type; }));
    }
    checks.push_back(End_Below(
        kPosition, read ? 1546 : 1558,
        [read](const RowContext& ctx) {
            const int position = ctx.Int(kPosition);
            return is_bit_type(ctx.Text(kDataType), read) ? position
                                                          : position + length_of(ctx) - 1;
        },
        [array_bytes](const RowContext&) { return array_bytes; }));
    return checks;
}

}  // namespace

const GridSchema& Read_Schema() {
    static const GridSchema g = make_grid(true);
    return g;
}

const GridSchema& Write_Schema() {
    static const GridSchema g = make_grid(false);
    return g;
}

const RuleFileSchema& File_Schema() {
    static const RuleFileSchema s{"BACnet_to_Modbus", "1.000"};
    return s;
}

// The tables are built from the static schemas before Reset(false) sets the ordinary row count and
// the Position items.
BACnetSlaveRules::BACnetSlaveRules() : read(Read_Schema()), write(Write_Schema()) {
    Reset(false);
}

// Both array sizes return to kArrayBytes, and the Position items are rebuilt from them. The
// description limit selects kRowsDescLimit rows instead of kRows. Set_Rows and Set_Hidden come
// before each table's Reset.
void BACnetSlaveRules::Reset(bool desc_lenght) {
    Desc_Lenght = desc_lenght;
    NByte_IN = kArrayBytes;
    NByte_OUT = kArrayBytes;
    for (RuleTable* t : {&read, &write}) {
        t->Set_Rows(desc_lenght ? kRowsDescLimit : kRows);
        t->Set_Hidden(kSwap, true);
        t->Reset();
    }
    read.Set_Number_Items(kPosition, NByte_IN);
    write.Set_Number_Items(kPosition, NByte_OUT);
}

// Returns true only when the parameter file loads and BACnet_Desc_Chars_Limit holds exactly "1"; a
// missing file, a missing element or any other text gives false.
bool Read_Desc_Limit(const std::filesystem::path& project_dir) {
    pugi::xml_document doc;
    if (!doc.load_file((project_dir / params::kParGenFile).c_str())) {
        return false;
    }
    return std::string_view(doc.document_element().child("BACnet_Desc_Chars_Limit").text().get()) ==
           "1";
}

RuleLoadReport Load_Rules(BACnetSlaveRules& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.read, &set.write});
}

std::string Rules_Document(const BACnetSlaveRules& set) {
    return Rule_File_Document(File_Schema(), {&set.read, &set.write});
}

std::string Save_Rules(const BACnetSlaveRules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, File_Schema(), {&set.read, &set.write});
}

// Returns the first failure found. When reads plus writes exceed Max_Objects, the failure points
// at the last write rule, or at the last read rule if there are no writes, and at row 1 or later.
// Example: a limit of 100 with 80 reads and 30 writes gives text 1559 followed by "100", at list
// 1, row 30.
std::optional<RuleFailure> Controllo_dati(const BACnetSlaveRules& set,
                                          const lang::TextTable& texts) {
    if (auto failure = Run_Checks({{&set.read, 1532, list_checks(true, set.NByte_IN)},
                                   {&set.write, 1532, list_checks(false, set.NByte_OUT)}},
                                  texts)) {
        return failure;
    }
    const int reads = set.read.Rule_Count();
    const int writes = set.write.Rule_Count();
    if (reads + writes > set.Max_Objects()) {
        return RuleFailure{1559, texts[1559] + std::to_string(set.Max_Objects()),
                           writes > 0 ? 1 : 0, std::max(writes > 0 ? writes : reads, 1), kDataType};
    }
    // List index 0 is read and 1 is write. Check_Object_Names uses that index to pick text 1508 or
    // 1509 for the list name.
    std::vector<SlaveObject> objects;
    const RuleTable* tables[] = {&set.read, &set.write};
    for (int list = 0; list < 2; ++list) {
        for (int row = 1; row <= tables[list]->Rule_Count(); ++row) {
            objects.push_back({list, row, tables[list]->Cell(kMnemonic, row)});
        }
    }
    return Check_Object_Names(objects, Object_Name_Length(set.Desc_Lenght), texts);
}

std::size_t Object_Name_Length(bool desc_lenght) {
    return desc_lenght ? 32 : 16;
}

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx) and cuts just before the lead
// byte of character length + 1, so a multibyte character is never split. Example:
// "Ventilazione_Piano_1" with length 16 gives "Ventilazione_Pia". Shorter text comes back whole.
std::string Object_Name(std::string_view mnemonic, std::size_t length) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < mnemonic.size(); ++i) {
        if ((static_cast<unsigned char>(mnemonic[i]) & 0xC0) != 0x80) {
            if (characters == length) {
                return std::string(mnemonic.substr(0, i));
            }
            ++characters;
        }
    }
    return std::string(mnemonic);
}

// Compares truncated names, so two mnemonics that differ only after the limit clash. Empty names
// are skipped. Each name is checked against the earlier ones, so the failure lands on the later
// object, and its message also names the list and row of the first.
std::optional<RuleFailure> Check_Object_Names(const std::vector<SlaveObject>& objects,
                                              std::size_t length, const lang::TextTable& texts) {
    std::vector<std::string> names;
    names.reserve(objects.size());
    for (const auto& o : objects) {
        names.push_back(Object_Name(o.mnemonic, length));
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (names[i].empty()) {
            continue;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (names[j] != names[i]) {
                continue;
            }
            const auto& o = objects[i];
            const auto& first = objects[j];
            const std::string message =
                texts[1532] + std::to_string(o.row) +
                Fill_Texts(texts[4823], {texts[1508 + o.list], names[i], std::to_string(length),
                                         texts[1508 + first.list], std::to_string(first.row)});
            return RuleFailure{4823, message, o.list, o.row, kMnemonic};
        }
    }
    return std::nullopt;
}

// Returns a view of a literal in kWriteLengths, or an empty view when the type is unknown.
// Example: "binary value" gives "1".
std::string_view Write_Type_Length(std::string_view type) {
    std::string u(type);
    std::transform(u.begin(), u.end(), u.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const auto& [name, length] : kWriteLengths) {
        if (name == u) {
            return length;
        }
    }
    return {};
}

}  // namespace core::rules::bacnet_slave
