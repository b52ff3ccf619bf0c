/*
 * Defines the BACnet read and write rule grids, the checks run on their rows, and the import of
 * EDE objects into them. make_read and make_write build the column schemas, and Read_Schema and
 * Write_Schema build them only once. BACnetAccessRules::Reset sets the key column and what is
 * shown from the BACnet type, which Read_BACnet_Type takes from the project parameters.
 * Controllo_dati builds the check lists for the current type and runs them on both grids.
 * kObjectCodes and properties() are shared by those checks, by the NByte hint and by the write
 * data-type rule. Import_EDE first counts the rules it will add, then fills rows from the first
 * blank key, placing each object after the largest byte already in use.
 */
#include "rules/bacnet.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <span>

#include "app/parsers.h"
#include "common/number.h"
#include "params/pargen.h"

namespace core::rules::bacnet {

namespace {

// These are the texts offered in the dropdown; object_of matches them after trimming and
// upper-casing.
const std::vector<std::string> kReadObjectTypes = {"Accumulator",
                                                   "Multi-State Input",
                                                   "Multi-State Output",
                                                   "Multi-State Value",
                                                   "Analog Input",
                                                   "Analog Output",
                                                   "Analog Value",
                                                   "Binary Input",
                                                   "Binary Output",
                                                   "Binary Value",
                                                   "Integer Value",
                                                   "Large Analog Value",
                                                   "Positive Integer Value",
                                                   "Life Safety Point",
                                                   "Life Safety Zone"};
// These are the types whose kObjectCodes entry has write set.
const std::vector<std::string> kWriteObjectTypes = {
    "Multi-State Output", "Multi-State Value",  "Analog Output",
    "Analog Value",       "Binary Output",      "Binary Value",
    "Integer Value",      "Large Analog Value", "Positive Integer Value"};
const std::vector<std::string> kReadProperties = {
    "Present Value (85)", "Object Identifier (75)", "Units (117)",      "Scale (187)",
    "PreScale (185)",     "Polarity (84)",          "Event State (36)", "Status Flags (111)",
    "Object Type (79)",   "Number of States (74)"};
const std::vector<std::string> kDataTypes = {
    "Null",   "Boolean",      "Unsigned Int",     "Signed Int", "Real",
    "Double", "Octet String", "Character String", "Bit String", "Enumerated",
    "Date",   "Time",         "Object ID"};
const std::vector<std::string> kDLen = {"1",  "2",  "6",  "M1", "M2", "M3",
                                        "M4", "M5", "M6", "M7", "M8"};
// Reset offers this many numbers in the Position dropdowns.
constexpr int kPositions = 1440;

// Object-type codes of the checks, by name (upper-case).
struct ObjectCode {
    std::string_view name;
    int code;
    bool write;
    std::string_view required_data_type;  // of a Present Value write; empty: none
};
// The codes run from 1 to 15 in table order, so kObjectCodes[code - 1] is the entry of a code;
// write_checks indexes the table this way.
constexpr std::array<ObjectCode, 15> kObjectCodes{{
    {"ACCUMULATOR", 1, false, ""},
    {"MULTI-STATE INPUT", 2, false, ""},
    {"MULTI-STATE OUTPUT", 3, true, "Unsigned Int"},
    {"ANALOG INPUT", 4, false, ""},
    {"ANALOG OUTPUT", 5, true, "Real"},
    {"BINARY INPUT", 6, false, ""},
    {"BINARY OUTPUT", 7, true, "Enumerated"},
    {"INTEGER VALUE", 8, true, "Signed Int"},
    {"LARGE ANALOG VALUE", 9, true, "Double"},
    {"POSITIVE INTEGER VALUE", 10, true, "Unsigned Int"},
    {"MULTI-STATE VALUE", 11, true, "Unsigned Int"},
    {"ANALOG VALUE", 12, true, "Real"},
    {"BINARY VALUE", 13, true, "Enumerated"},
    {"LIFE SAFETY POINT", 14, true, ""},
    {"LIFE SAFETY ZONE", 15, true, ""},
}};

// Properties: name, the codes they are valid for (empty: every type), bytes (-1: by type).
struct PropertyDecl {
    // The name is upper-case, because it is compared with upper_trim of the cell.
    std::string_view name;
    // When this list is not empty, only these object codes may use the property.
    std::vector<int> only;
    // These object codes may never use the property, whatever `only` says.
    std::vector<int> never;
    // A value of -1 means the size depends on the object code, as Property_Bytes resolves it for
    // Present Value.
    int bytes;
};
const std::vector<PropertyDecl>& properties() {
    // For example UNITS is valid for every type except codes 2, 3, 6, 7, 11 and 13, and SCALE only
    // for code 1.
    static const std::vector<PropertyDecl> p = {
        {"PRESENT VALUE (85)", {}, {}, -1},
        {"OBJECT IDENTIFIER (75)", {}, {}, 4},
        {"UNITS (117)", {}, {2, 3, 6, 7, 11, 13}, 4},
        {"SCALE (187)", {1}, {}, 1},
        {"PRESCALE (185)", {1}, {}, 5},
        {"POLARITY (84)", {6, 7, 13}, {}, 1},
        {"EVENT STATE (36)", {}, {}, 4},
        {"STATUS FLAGS (111)", {}, {}, 1},
        {"OBJECT TYPE (79)", {}, {}, 2},
        {"NUMBER OF STATES (74)", {2, 3, 11}, {}, 4},
    };
    return p;
}

std::string upper_trim(std::string_view text) {
    std::string s(Trim(text));
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// A whole decimal number read as 64 bits; -1 when the text is not one.
long long int64_of(std::string_view text) {
    // A leading minus is accepted, so "-1" cannot be told apart from a failure; callers only take
    // non-negative ranges.
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return -1;
    }
    return v;
}

bool is_number(std::string_view text) {
    // Here -1 is taken as the failure value of Str_To_Int_Def, so the literal text "-1" is counted
    // as a number separately.
    return Str_To_Int_Def(text) != -1 || text == "-1";
}

bool proprietary_property(std::string_view text) {
    const long long v = int64_of(Trim(text));
    // A property given as a number from 512 to 4184303 is accepted without a look at the object
    // type.
    return v >= 512 && v <= 4184303;
}

const ObjectCode* object_of(std::string_view text) {
    const std::string u = upper_trim(text);
    for (const ObjectCode& o : kObjectCodes) {
        // This is a linear search of 15 entries; " analog value" becomes "ANALOG VALUE" and finds
        // code 12.
        if (o.name == u) {
            return &o;
        }
    }
    return nullptr;
}

ColumnSchema column(int header, CellKind kind, std::string_view attribute,
                    std::string_view missing = "", std::vector<std::string> items = {},
                    int width = 70) {
    // No column has a text besides its header id, and the width defaults to 70.
    return Make_Column(header, kNoText, kind, attribute, missing, width, std::move(items));
}

ColumnSchema hidden_column(int header, CellKind kind, std::vector<std::string> items = {}) {
    ColumnSchema c = column(header, kind, "", "", std::move(items));
    // A hidden column keeps its place, so the columns after it keep their indices.
    c.hidden = true;
    return c;
}

GridSchema make_read() {
    GridSchema g;
    g.name = "ACG1";
    g.section = "BACnet_Read";
    g.rows = kRows;
    g.key_column = kRdKey;
    // The Position dropdown has no items here; Reset fills it with kPositions numbers.
    g.columns = {
        column(1308, CellKind::RowNumber, "", "", {}, 40),
        column(1390, CellKind::CheckBox, "Enable", "Y", {}, 50),
        column(1309, CellKind::Text, "IP_Address_Slave_ID", "", {}, 110),
        column(1311, CellKind::EditableDropDown, "Object_Type", "", kReadObjectTypes, 150),
        column(1312, CellKind::Text, "Instance"),
        column(1313, CellKind::EditableDropDown, "Property", "", kReadProperties, 150),
        column(1314, CellKind::Text, "NumByte", "", {}, 50),
        column(1362, CellKind::CheckBox, "Enable_Destination", "N", {}, 60),
        column(1363, CellKind::Text, "Destination_Network", "", {}, 60),
        column(1364, CellKind::DropDown, "Destination_Length", "", kDLen, 60),
        column(1365, CellKind::Text, "Destination_Address", "", {}, 130),
        column(1315, CellKind::Text, "PollTime"),
        column(1316, CellKind::Text, "MaxError"),
        column(1317, CellKind::DropDown, "Position"),
        column(1318, CellKind::DropDown, "StartBit", "", Number_Items(8), 60),
        hidden_column(1360, CellKind::CheckBox),
        hidden_column(1380, CellKind::DropDown,
                      {"None", "Float to Int", "(Float to Int) * 10", "(Float to Int) * 100"}),
        column(1319, CellKind::Text, "Mnemonic", "", {}, 200),
    };
    return g;
}

GridSchema make_write() {
    GridSchema g;
    g.name = "ACG2";
    g.section = "BACnet_Write";
    g.rows = kRows;
    g.key_column = kWrKey;
    // The write grid adds Data_Type, Priority, OnChange and OnTimer; only Present Value is offered
    // as its property.
    g.columns = {
        column(1320, CellKind::RowNumber, "", "", {}, 40),
        column(1391, CellKind::CheckBox, "Enable", "Y", {}, 50),
        column(1321, CellKind::Text, "IP_Address_Slave_ID", "", {}, 110),
        column(1323, CellKind::EditableDropDown, "Object_Type", "", kWriteObjectTypes, 150),
        column(1324, CellKind::DropDown, "Data_Type", "", kDataTypes, 110),
        column(1325, CellKind::Text, "Instance"),
        column(1326, CellKind::EditableDropDown, "Property", "", {"Present Value (85)"}, 150),
        column(1327, CellKind::Text, "Priority", "", {}, 60),
        column(1328, CellKind::Text, "NumByte", "", {}, 50),
        column(1366, CellKind::CheckBox, "Enable_Destination", "N", {}, 60),
        column(1367, CellKind::Text, "Destination_Network", "", {}, 60),
        column(1368, CellKind::DropDown, "Destination_Length", "", kDLen, 60),
        column(1369, CellKind::Text, "Destination_Address", "", {}, 130),
        column(1329, CellKind::CheckBox, "OnChange", "N", {}, 60),
        column(1330, CellKind::CheckBox, "OnTimer", "N", {}, 60),
        column(1331, CellKind::Text, "PollTime"),
        column(1332, CellKind::Text, "MaxError"),
        column(1333, CellKind::DropDown, "Position"),
        column(1334, CellKind::DropDown, "StartBit", "", Number_Items(8), 60),
        hidden_column(1361, CellKind::CheckBox),
        hidden_column(1381, CellKind::DropDown,
                      {"None", "Int to Float", "(Int to Float) / 10", "(Int to Float) / 100"}),
        column(1335, CellKind::Text, "Mnemonic", "", {}, 200),
    };
    return g;
}

// The columns and texts of one list's checks.
struct ListDecl {
    int key, object_type, instance, property, nbyte, en_dest, d_net, d_len, d_add, poll_time,
        max_err;
    int t_ip, t_slave, t_object, t_instance, t_property, t_nbyte, t_poll, t_max_err;
    // Destination texts: net, length number, add 1, add 2, add 6, byte range, too many,
    // length not in list, too few.
    int d_net_t, d_len_t, d_add1_t, d_add2_t, d_add6_t, d_byte_t, d_many_t, d_list_t, d_few_t;
};

// The values go in field order: eleven column indices, then eight check texts, then nine
// destination texts.
constexpr ListDecl kRead{kRdKey,  kRdObjectType, kRdInstance, kRdProperty, kRdNByte,  kRdEnDest,
                         kRdDNet, kRdDLen,       kRdDAdd,     kRdPollTime, kRdMaxErr, 1338,
                         1339,    1340,          1341,        1342,        1343,      1344,
                         1345,    1370,          1371,        1372,        1373,      1374,
                         1382,    1384,          1386,        1388};
constexpr ListDecl kWrite{kWrKey,  kWrObjectType, kWrInstance, kWrProperty, kWrNByte,  kWrEnDest,
                          kWrDNet, kWrDLen,       kWrDAdd,     kWrPollTime, kWrMaxErr, 1347,
                          1348,    1349,          1350,        1351,        1354,      1355,
                          1356,    1375,          1376,        1377,        1378,      1379,
                          1383,    1385,          1387,        1389};

// "M1" .. "M8": the number of bytes; 0 otherwise.
int m_length(std::string_view d_len) {
    const std::string u = upper_trim(d_len);
    // Only M1 to M8 count, so "m3" gives 3, while "M9" and "M0" give 0, like any text that is not
    // in the list.
    if (u.size() == 2 && u[0] == 'M' && u[1] >= '1' && u[1] <= '8') {
        return u[1] - '0';
    }
    return 0;
}

std::vector<std::string_view> split_bytes(std::string_view add) {
    std::vector<std::string_view> parts;
    if (Trim(add).empty()) {
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        // For example "1, 2,3" gives "1", "2" and "3". "1,,2" keeps an empty middle part, and a
        // blank text gives no parts at all.
        const auto comma = add.find(',', start);
        parts.push_back(
            Trim(add.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

void destination_checks(std::vector<RuleCheck>& checks, const ListDecl& d) {
    const int len = d.d_len;
    // The lambdas copy the column numbers, so the checks stay valid after this function returns.
    const auto dest = [d](const RowContext& ctx) { return upper_trim(ctx.Text(d.en_dest)) == "Y"; };
    const auto dlen_is = [len](int n) {
        return [len, n](const RowContext& ctx) {
            return is_number(ctx.Text(len)) && ctx.Int(len) == n;
        };
    };
    const auto both = [dest](auto when) {
        return [dest, when](const RowContext& ctx) { return dest(ctx) && when(ctx); };
    };
    // Every destination check applies only when Enable_Destination is Y.
    checks.push_back(Only_If(Int_Range(d.d_net, 1, 65535, d.d_net_t), dest));
    // Destination_Length picks the address rule: 1 needs 0..255, 2 needs 1..65535, 6 needs an IPv4
    // address with a port. Other numbers fail below, and texts must be M1 to M8.
    checks.push_back(Only_If(Int_Range(d.d_add, 0, 255, d.d_add1_t), both(dlen_is(1))));
    checks.push_back(Only_If(Int_Range(d.d_add, 1, 65535, d.d_add2_t), both(dlen_is(2))));
    checks.push_back(
        Only_If(Valid_Text(d.d_add, d.d_add6_t,
                           [](std::string_view t) { return app::IPv4_With_Port(t).ok; }),
                both(dlen_is(6))));
    const auto other_number = [len](const RowContext& ctx) {
        const int n = ctx.Int(len);
        return is_number(ctx.Text(len)) && n != 1 && n != 2 && n != 6;
    };
    // The test always fails, so the length text is reported whenever the length is a number other
    // than 1, 2 or 6.
    checks.push_back(Only_If(Rule_Test(len, d.d_len_t, [](const RowContext&) { return false; }),
                             both(other_number)));
    const auto not_number = [len](const RowContext& ctx) { return !is_number(ctx.Text(len)); };
    checks.push_back(
        Only_If(Rule_Test(len, d.d_list_t,
                          [len](const RowContext& ctx) { return m_length(ctx.Text(len)) > 0; }),
                both(not_number)));
    const int add = d.d_add;
    // For M lengths, every comma part of the address must be a byte from 0 to 255.
    checks.push_back(Only_If(Rule_Test(add, d.d_byte_t,
                                       [add](const RowContext& ctx) {
                                           for (const auto part : split_bytes(ctx.Text(add))) {
                                               const int v = Str_To_Int_Def(part);
                                               if (v < 0 || v > 255) {
                                                   return false;
                                               }
                                           }
                                           return true;
                                       }),
                             both(not_number)));
    const auto count = [add](const RowContext& ctx) {
        return static_cast<int>(split_bytes(ctx.Text(add)).size());
    };
    // With "M3" and address "10,20", the count is 2: the too-many check passes, but the too-few
    // check fails because 2 < 3.
    checks.push_back(Only_If(Rule_Test(add, d.d_many_t,
                                       [len, count](const RowContext& ctx) {
                                           return count(ctx) <= m_length(ctx.Text(len));
                                       }),
                             both(not_number)));
    checks.push_back(Only_If(Rule_Test(add, d.d_few_t,
                                       [len, count](const RowContext& ctx) {
                                           return count(ctx) >= m_length(ctx.Text(len));
                                       }),
                             both(not_number)));
}

void key_check(std::vector<RuleCheck>& checks, const ListDecl& d, int bacnet_type) {
    // Other BACnet types get no key check; Reset hides their key column.
    if (bacnet_type == kBACnetIP) {
        checks.push_back(
            Valid_Text(d.key, d.t_ip, [](std::string_view t) { return app::IPv4_To_Bytes(t).ok; }));
    } else if (bacnet_type == kBACnetMSTP) {
        // An MS/TP key is a slave number from 0 to 254.
        checks.push_back(Int_Range(d.key, 0, 254, d.t_slave));
    }
}

RuleCheck instance_check(const ListDecl& d) {
    const int col = d.instance;
    return Rule_Test(col, d.t_instance, [col](const RowContext& ctx) {
        const long long v = int64_of(ctx.Text(col));
        // The instance may go up to 4294967295, beyond int, so it is read as 64 bits; a negative
        // or unreadable text fails.
        return v >= 0 && v <= 4294967295LL;
    });
}

// A check whose tail is a text the rule decides.
RuleCheck tail_check(int col, int text,
                     std::function<std::optional<std::string>(const RowContext&)> fails) {
    RuleCheck c;
    c.column = col;
    c.text = text;
    // The rule gives nullopt when the row passes. Otherwise it gives the text that completes the
    // message, as the write data-type check returns the type it requires.
    c.test = [fails = std::move(fails)](RowContext& ctx) { return fails(ctx); };
    return c;
}

std::vector<RuleCheck> read_checks(int bacnet_type) {
    const ListDecl& d = kRead;
    std::vector<RuleCheck> checks;
    key_check(checks, d, bacnet_type);
    // The table names pass, and so do numbers from 128 to 1023 (see Object_Type_Code).
    checks.push_back(Valid_Text(d.object_type, d.t_object,
                                [](std::string_view t) { return Object_Type_Code(t) != -1; }));
    checks.push_back(instance_check(d));
    checks.push_back(Rule_Test(d.property, d.t_property, [](const RowContext& ctx) {
        // The property is checked against the row's object type. An unknown type gives -1, which
        // is in no `only` list, so properties limited to some types fail.
        return Valid_Property(ctx.Text(d.property), Object_Type_Code(ctx.Text(d.object_type)),
                              false);
    }));
    checks.push_back(Int_Range(d.nbyte, 0, 255, d.t_nbyte));
    destination_checks(checks, d);
    checks.push_back(Int_Range(d.poll_time, 0, 100000000, d.t_poll));
    checks.push_back(Int_Range(d.max_err, 0, 65535, d.t_max_err));
    return checks;
}

std::vector<RuleCheck> write_checks(int bacnet_type) {
    const ListDecl& d = kWrite;
    std::vector<RuleCheck> checks;
    key_check(checks, d, bacnet_type);
    checks.push_back(Valid_Text(d.object_type, d.t_object, [](std::string_view t) {
        // Numeric codes of 128 or more pass. Any other code that is not -1 lies in 1..15, so code
        // - 1 indexes the table, and the type must be writable.
        const int code = Object_Type_Code(t);
        return code >= 128 ||
               (code != -1 && kObjectCodes[static_cast<std::size_t>(code - 1)].write);
    }));
    checks.push_back(instance_check(d));
    checks.push_back(Rule_Test(d.property, d.t_property, [](const RowContext& ctx) {
        // A write rule allows only Present Value or a proprietary property number, so the object
        // code is not needed.
        return Valid_Property(ctx.Text(d.property), 0, true);
    }));
    // Data Type of a Present Value write: what the object type requires.
    const auto present_value = [](const RowContext& ctx) {
        return upper_trim(ctx.Text(d.property)) == "PRESENT VALUE (85)";
    };
    checks.push_back(tail_check(
        kWrDataType, 1358, [present_value](const RowContext& ctx) -> std::optional<std::string> {
            const ObjectCode* o = object_of(ctx.Text(d.object_type));
            if (!present_value(ctx) || o == nullptr || o->required_data_type.empty() ||
                upper_trim(ctx.Text(kWrDataType)) == upper_trim(o->required_data_type)) {
                return std::nullopt;
            }
            return std::string(o->required_data_type);
        }));
    // The test always fails, so a Present Value write to a listed type with no required data type,
    // such as Life Safety Point, is always reported.
    checks.push_back(Only_If(Rule_Test(kWrDataType, 1352, [](const RowContext&) { return false; }),
                             [present_value](const RowContext& ctx) {
                                 const ObjectCode* o = object_of(ctx.Text(d.object_type));
                                 return present_value(ctx) && o != nullptr &&
                                        o->required_data_type.empty();
                             }));
    checks.push_back(Int_Range(kWrPriority, 0, 16, 1353));
    // The upper bound comes from the row's data type: Double allows 8 bytes and Bit String 120.
    checks.push_back(Int_Range(
        d.nbyte, 0,
        [](const RowContext& ctx) { return Data_Type_Max_Bytes(ctx.Text(kWrDataType)); },
        d.t_nbyte));
    destination_checks(checks, d);
    // PollTime is checked only when OnTimer is Y.
    checks.push_back(
        Only_If(Int_Range(d.poll_time, 0, 100000000, d.t_poll),
                [](const RowContext& ctx) { return upper_trim(ctx.Text(kWrTimer)) == "Y"; }));
    checks.push_back(Int_Range(d.max_err, 0, 65535, d.t_max_err));
    return checks;
}

// Where an import appends: the first row with a blank key and the byte after the largest
// Position + NByte above it.
struct AppendPoint {
    int row;
    int position;
};
AppendPoint append_point(const RuleTable& t, int position_col, int nbyte_col) {
    const int key = t.Key_Column();
    // A row equal to Rows() means no blank row was found. Row 0 is never scanned.
    AppendPoint p{t.Rows(), 0};
    for (int r = 1; r < t.Rows(); ++r) {
        if (Trim(t.Cell(key, r)).empty()) {
            // The first blank row is kept, but filled rows below it still raise the position.
            p.row = std::min(p.row, r);
            continue;
        }
        const int pos = Str_To_Int_Def(t.Cell(position_col, r));
        const int nb = Str_To_Int_Def(t.Cell(nbyte_col, r));
        // Rows at Position 0 with NByte 4 and Position 4 with NByte 2 give 6; a row whose Position
        // or NByte cannot be read does not count.
        if (pos >= 0 && nb >= 0) {
            p.position = std::max(p.position, pos + nb);
        }
    }
    return p;
}

// What an imported object puts in each column of a new rule: a fixed text or one of its own
// values. Every column is written: the rules land on the append rows whatever they held.
enum class Imported { Fixed, Key, ObjectType, DataType, Instance, NByte, Position, Mnemonic };
struct ImportColumn {
    int column;
    Imported value;
    std::string_view fixed = "";
};
constexpr ImportColumn kReadImport[] = {
    {kRdEnable, Imported::Fixed, "Y"},
    {kRdKey, Imported::Key},
    {kRdObjectType, Imported::ObjectType},
    {kRdInstance, Imported::Instance},
    {kRdProperty, Imported::Fixed, "Present Value (85)"},
    {kRdNByte, Imported::NByte},
    {kRdEnDest, Imported::Fixed, "N"},
    {kRdDNet, Imported::Fixed},
    {kRdDLen, Imported::Fixed},
    {kRdDAdd, Imported::Fixed},
    {kRdPollTime, Imported::Fixed, "1000"},
    {kRdMaxErr, Imported::Fixed, "0"},
    {kRdPosition, Imported::Position},
    {kRdStartBit, Imported::Fixed, "0"},
    {kRdSwap, Imported::Fixed, "N"},
    {kRdConvertion, Imported::Fixed},
    {kRdMnemonic, Imported::Mnemonic},
};
constexpr ImportColumn kWriteImport[] = {
    {kWrEnable, Imported::Fixed, "Y"},
    {kWrKey, Imported::Key},
    {kWrObjectType, Imported::ObjectType},
    {kWrDataType, Imported::DataType},
    {kWrInstance, Imported::Instance},
    {kWrProperty, Imported::Fixed, "Present Value (85)"},
    {kWrPriority, Imported::Fixed, "0"},
    {kWrNByte, Imported::NByte},
    {kWrEnDest, Imported::Fixed, "N"},
    {kWrDNet, Imported::Fixed},
    {kWrDLen, Imported::Fixed},
    {kWrDAdd, Imported::Fixed},
    {kWrChange, Imported::Fixed, "N"},
    {kWrTimer, Imported::Fixed, "N"},
    {kWrPollTime, Imported::Fixed, "1000"},
    {kWrMaxErr, Imported::Fixed, "0"},
    {kWrPosition, Imported::Position},
    {kWrStartBit, Imported::Fixed, "0"},
    {kWrSwap, Imported::Fixed, "N"},
    {kWrConvertion, Imported::Fixed},
    {kWrMnemonic, Imported::Mnemonic},
};

struct ImportedObject {
    const std::string& key;
    const readers::EdeObjectType& type;
    int instance;
    std::string mnemonic;
};

// Fills the rule at `at` and moves `at` on by one row and the object's bytes.
void append_rule(RuleTable& t, AppendPoint& at, std::span<const ImportColumn> columns,
                 const ImportedObject& object) {
    // The rule takes the current row, and the next rule goes to the row below.
    const int r = at.row++;
    for (const ImportColumn& c : columns) {
        switch (c.value) {
            case Imported::Fixed:
                t.Set_Cell(c.column, r, std::string(c.fixed));
                break;
            case Imported::Key:
                t.Set_Cell(c.column, r, object.key);
                break;
            case Imported::ObjectType:
                t.Set_Cell(c.column, r, std::string(object.type.object_type));
                break;
            case Imported::DataType:
                t.Set_Cell(c.column, r, std::string(object.type.data_type));
                break;
            case Imported::Instance:
                t.Set_Cell(c.column, r, std::to_string(object.instance));
                break;
            case Imported::NByte:
                t.Set_Cell(c.column, r, std::to_string(object.type.nbyte));
                break;
            case Imported::Position:
                t.Set_Cell(c.column, r, std::to_string(at.position));
                break;
            case Imported::Mnemonic:
                t.Set_Cell(c.column, r, object.mnemonic);
                break;
        }
    }
    // The next object starts right after this one: position 6 plus nbyte 4 gives 10.
    at.position += object.type.nbyte;
}

}  // namespace

const GridSchema& Read_Schema() {
    // The schema is built on first use and shared by every rule set.
    static const GridSchema g = make_read();
    return g;
}

const GridSchema& Write_Schema() {
    static const GridSchema g = make_write();
    return g;
}

const RuleFileSchema& File_Schema() {
    static const RuleFileSchema s{"BACnet_Master_Access", "1.004"};
    return s;
}

BACnetAccessRules::BACnetAccessRules() : read(Read_Schema()), write(Write_Schema()) {
    // A new rule set starts as BACnet/IP.
    Reset(kBACnetIP);
}

void BACnetAccessRules::Reset(int bacnet_type) {
    App_BACnet_Type = bacnet_type;
    const bool key_shown = bacnet_type == kBACnetIP || bacnet_type == kBACnetMSTP;
    // When neither IP nor MS/TP is chosen, the key column is hidden and Object_Type becomes the
    // key column. The read constants are used on both grids.
    for (RuleTable* t : {&read, &write}) {
        t->Set_Hidden(kRdKey, !key_shown);
        t->Set_Key_Column(key_shown ? kRdKey : kRdObjectType);
        t->Reset("Y");
    }
    // Key_Header gives kNoText for other types, and the IP header ids are used then.
    read.Set_Header(kRdKey, Key_Header(true) == kNoText ? 1309 : Key_Header(true));
    write.Set_Header(kWrKey, Key_Header(false) == kNoText ? 1321 : Key_Header(false));
    read.Set_Hidden(kRdSwap, true);
    read.Set_Hidden(kRdConvertion, true);
    write.Set_Hidden(kWrSwap, true);
    write.Set_Hidden(kWrConvertion, true);
    read.Set_Number_Items(kRdPosition, kPositions);
    write.Set_Number_Items(kWrPosition, kPositions);
}

int BACnetAccessRules::Key_Header(bool read_grid) const {
    if (App_BACnet_Type == kBACnetIP) {
        return read_grid ? 1309 : 1321;
    }
    if (App_BACnet_Type == kBACnetMSTP) {
        return read_grid ? 1310 : 1322;
    }
    return kNoText;
}

std::optional<int> Read_BACnet_Type(const std::filesystem::path& project_dir) {
    pugi::xml_document doc;
    // A missing or unreadable parameter file gives no type, and so does a missing element.
    if (!doc.load_file((project_dir / params::kParGenFile).c_str())) {
        return std::nullopt;
    }
    const pugi::xml_node e = doc.document_element().child("BACnet_Master_Type");
    if (!e) {
        return std::nullopt;
    }
    const std::string_view text = e.text().get();
    const int v = Str_To_Int_Def(text);
    // A present element whose text is not a number gives 0.
    return is_number(text) ? v : 0;
}

RuleLoadReport Load_Rules(BACnetAccessRules& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.read, &set.write});
}

std::string Rules_Document(const BACnetAccessRules& set) {
    return Rule_File_Document(File_Schema(), {&set.read, &set.write});
}

std::string Save_Rules(const BACnetAccessRules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, File_Schema(), {&set.read, &set.write});
}

std::optional<RuleFailure> Controllo_dati(const BACnetAccessRules& set,
                                          const lang::TextTable& texts) {
    // Each grid is checked with its own text id and with the checks built for the current BACnet
    // type.
    return Run_Checks({{&set.read, 1337, read_checks(set.App_BACnet_Type)},
                       {&set.write, 1346, write_checks(set.App_BACnet_Type)}},
                      texts);
}

int Object_Type_Code(std::string_view text) {
    // Names are tried first, then numbers: "200" gives 200, but "5" gives -1, because numbers
    // below 128 are not accepted as codes.
    if (const ObjectCode* o = object_of(text)) {
        return o->code;
    }
    const long long v = int64_of(Trim(text));
    return v >= 128 && v <= 1023 ? static_cast<int>(v) : -1;
}

bool Valid_Property(std::string_view property, int object_code, bool write_rule) {
    // A proprietary property number passes for any object type, even in a write rule.
    if (proprietary_property(property)) {
        return true;
    }
    const std::string u = upper_trim(property);
    if (write_rule) {
        return u == "PRESENT VALUE (85)";
    }
    for (const PropertyDecl& p : properties()) {
        if (p.name != u) {
            continue;
        }
        const auto in = [object_code](const std::vector<int>& codes) {
            return std::find(codes.begin(), codes.end(), object_code) != codes.end();
        };
        // SCALE with code 1 passes and with code 4 fails; POLARITY passes for 6, 7 and 13 only.
        return (p.only.empty() || in(p.only)) && !in(p.never);
    }
    return false;
}

int Property_Bytes(std::string_view property, int object_code) {
    const std::string u = upper_trim(property);
    for (const PropertyDecl& p : properties()) {
        if (p.name != u) {
            continue;
        }
        if (p.bytes != -1) {
            return p.bytes;
        }
        // Present Value takes 4 bytes for Analog Input, 1 for Binary Output and 8 for Large Analog
        // Value. Codes without a case, such as 11, give -1.
        switch (object_code) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 8:
            case 10:
                return 4;
            case 6:
            case 7:
                return 1;
            case 9:
                return 8;
            default:
                return -1;
        }
    }
    return -1;
}

int Expected_NByte(std::string_view object_type, std::string_view property) {
    const int code = Object_Type_Code(object_type);
    // No size is expected for an unknown type, a proprietary property or a property that is not
    // valid for the type.
    if (code == -1 || proprietary_property(property) || !Valid_Property(property, code, false)) {
        return -1;
    }
    return Property_Bytes(property, code);
}

std::string NByte_Hint(const RuleTable& read, int row, const lang::TextTable& texts) {
    const int bytes = Expected_NByte(read.Cell(kRdObjectType, row), read.Cell(kRdProperty, row));
    // With no expected size the hint is empty, so nothing is shown.
    return bytes < 0 ? std::string() : texts[kTextExpectedNByte] + std::to_string(bytes);
}

int Data_Type_Max_Bytes(std::string_view data_type) {
    const std::string u = upper_trim(data_type);
    if (u == "NULL") {
        return 0;
    }
    if (u == "BOOLEAN") {
        return 1;
    }
    for (std::string_view four :
         {"UNSIGNED INT", "SIGNED INT", "REAL", "ENUMERATED", "DATE", "TIME", "OBJECT ID"}) {
        if (u == four) {
            return 4;
        }
    }
    if (u == "DOUBLE") {
        return 8;
    }
    // Character String, Octet String and unknown names allow up to 255 bytes.
    return u == "BIT STRING" ? 120 : 255;
}

ImportResult Import_EDE(BACnetAccessRules& set, const std::vector<readers::TBACnet_Var>& vars,
                        std::string_view device_key) {
    ImportResult result;
    AppendPoint rd = append_point(set.read, kRdPosition, kRdNByte);
    AppendPoint wr = append_point(set.write, kWrPosition, kWrNByte);
    int reads = 0;
    int writes = 0;
    // The same filter as the filling loop below is used, so the count matches the rules that will
    // be written.
    for (const auto& v : vars) {
        if (v.import && readers::Find_EDE_Object_Type(v.object_type) != nullptr) {
            reads += v.read ? 1 : 0;
            writes += v.write ? 1 : 0;
        }
    }
    // Every new rule must find a row: a partial import would leave the user guessing which
    // objects came over.
    if (rd.row + reads > set.read.Rows() || wr.row + writes > set.write.Rows()) {
        result.overflow = true;
        return result;
    }
    const std::string key(device_key);
    for (const auto& v : vars) {
        const readers::EdeObjectType* type = readers::Find_EDE_Object_Type(v.object_type);
        if (!v.import || type == nullptr) {
            continue;
        }
        const ImportedObject object{key, *type, v.object_instance,
                                    v.object_name + " - " + v.description};
        if (v.read) {
            // One object may add a rule to each grid; each grid keeps its own row and position.
            append_rule(set.read, rd, kReadImport, object);
            ++result.read_added;
        }
        if (v.write) {
            append_rule(set.write, wr, kWriteImport, object);
            ++result.write_added;
        }
    }
    return result;
}

bool Valid_Device_Key(int bacnet_type, std::string_view key) {
    if (bacnet_type == kBACnetIP) {
        return app::IPv4_To_Bytes(key).ok;
    }
    if (bacnet_type == kBACnetMSTP) {
        const int v = Str_To_Int_Def(key);
        return v >= 0 && v <= 254;
    }
    // Other types accept any key.
    return true;
}

}  // namespace core::rules::bacnet
