/*
 * Describes the Modbus read and write grids for two variants, TCP and serial, from one column
 * table per list. The serial grid drops IP_Address and Port, and Col maps a TCP column index to
 * the variant's. ModbusRules holds both tables, the array sizes and the topic list for the hidden
 * Index_Topic column. That column loads and saves through custom codecs that turn an index into a
 * topic and back. Controllo_dati builds each list's checks with list_checks from column and
 * message tables for the variant.
 */
#include "rules/modbus.h"

#include "common/number.h"

namespace core::rules::modbus {

namespace {

const std::vector<std::string> kReadTypes = {"Coil Status", "Input Status", "Holding Register",
                                             "Input Register"};
const std::vector<std::string> kWriteTypes = {"Coil Status", "Holding Register"};

// One column as both windows declare it; the serial window has its own text numbers and
// lacks the columns marked tcp_only.
struct ColumnDecl {
    int tcp_header;
    int tcp_hint;
    int serial_header;
    int serial_hint;
    CellKind kind;
    std::string_view attribute;
    std::string_view missing;
    int width;
    bool tcp_only = false;
};

// Array position equals the TCP column index: make_grid counts every entry, including the tcp_only
// ones the serial grid skips.
constexpr ColumnDecl kReadColumns[] = {
    {3108, kNoText, 3016, kNoText, CellKind::RowNumber, "", "", 40},
    {3109, 3169, 3017, 3043, CellKind::CheckBox, "Enable", "Y", 50},
    {3110, 3170, kNoText, kNoText, CellKind::Text, "IP_Address", "", 110, true},
    {3111, 3171, kNoText, kNoText, CellKind::Text, "Port", "", 50, true},
    {3112, 3172, 3018, 3044, CellKind::Text, "Slave_ID", "", 60},
    {3113, 3173, 3019, 3045, CellKind::DropDown, "Type", "", 120},
    {3114, 3174, 3020, 3046, CellKind::Text, "Address", "", 60},
    {3115, 3175, 3021, 3047, CellKind::Text, "NPoint", "", 60},
    {3116, 3176, 3022, 3048, CellKind::Text, "PollTime", "", 70},
    {3117, 3177, 3023, 3049, CellKind::Text, "MaxError", "", 70},
    {3118, 3178, 3024, 3050, CellKind::DropDown, "Position", "", 70},
    {3119, 3179, 3025, 3051, CellKind::DropDown, "Bit", "", 60},
    {3120, 3180, 3026, 3052, CellKind::CheckBox, "Swap", "N", 50},
    {3200, 3202, 3090, 3092, CellKind::CheckBox, "SwapWord", "N", 70},
    {3162, 3181, 3042, 3053, CellKind::DropDown, "Index_Topic", "", 120},
    {3121, 3182, 3027, 3054, CellKind::Text, "Mnemonic", "", 200},
};

constexpr ColumnDecl kWriteColumns[] = {
    {3122, kNoText, 3028, kNoText, CellKind::RowNumber, "", "", 40},
    {3123, 3183, 3029, 3055, CellKind::CheckBox, "Enable", "Y", 50},
    {3124, 3184, kNoText, kNoText, CellKind::Text, "IP_Address", "", 110, true},
    {3125, 3185, kNoText, kNoText, CellKind::Text, "Port", "", 50, true},
    {3126, 3186, 3030, 3056, CellKind::Text, "Slave_ID", "", 60},
    {3127, 3187, 3031, 3057, CellKind::DropDown, "Type", "", 120},
    {3128, 3188, 3032, 3058, CellKind::Text, "Address", "", 60},
    {3129, 3189, 3033, 3059, CellKind::Text, "NPoint", "", 60},
    {3130, 3190, 3034, 3060, CellKind::Text, "PollTime", "", 70},
    {3131, 3191, 3035, 3061, CellKind::CheckBox, "OnChange", "", 70},
    {3132, 3192, 3036, 3062, CellKind::CheckBox, "OnCMD", "N", 60},
    {3133, 3193, 3037, 3063, CellKind::Text, "MaxError", "", 70},
    {3134, 3194, 3038, 3064, CellKind::DropDown, "Position", "", 70},
    {3135, 3195, 3039, 3065, CellKind::DropDown, "Bit", "", 60},
    {3136, 3196, 3040, 3066, CellKind::CheckBox, "Swap", "N", 50},
    {3201, 3203, 3091, 3093, CellKind::CheckBox, "SwapWord", "N", 70},
    {3137, 3197, 3041, 3067, CellKind::Text, "Mnemonic", "", 200},
};

// Index_Topic: loaded as the topic at that index (the index itself is remembered as the
// cell's picked item), saved as the index of the cell's topic.
void load_topic(RuleTable& t, int col, int row, std::optional<std::string_view> attribute) {
    // The topic is looked up in the row's current items, so topics must be set with Set_Topics
    // before loading; otherwise every cell loads empty. The picked index is stored even then. A
    // missing attribute gives index -1 and an empty cell.
    const int index = attribute ? Str_To_Int_Def(*attribute) : -1;
    t.Set_Cell(col, row, Get_Topic_From_Index(t.Items(col, row), index));
    t.Set_Picked(col, row, index);
}

std::string save_topic_tcp(const RuleTable& t, int col, int row) {
    // Saves -1 when the cell's text is not among the items.
    return std::to_string(Get_Index_From_Topic(t.Items(col, row), t.Cell(col, row)));
}

// The serial file leaves the index empty while the column is hidden; otherwise the item the
// user picked in that row still counts when it shows the same topic.
std::string save_topic_serial(const RuleTable& t, int col, int row) {
    // A picked index wins when its item still equals the cell, which keeps duplicate topic names
    // apart. With topics {"a", "b", "a"} and item 2 picked, this saves 2, where
    // Get_Index_From_Topic would give 0.
    if (t.Hidden(col)) {
        return {};
    }
    const auto topics = t.Items(col, row);
    const int picked = t.Picked(col, row);
    if (picked >= 0 && picked < static_cast<int>(topics.size()) &&
        topics[static_cast<std::size_t>(picked)] == t.Cell(col, row)) {
        return std::to_string(picked);
    }
    return std::to_string(Get_Index_From_Topic(topics, t.Cell(col, row)));
}

GridSchema make_grid(Variant v, bool read) {
    GridSchema g;
    const bool tcp = v == Variant::Tcp;
    g.name = read ? "ACG_Modbus_Read" : "ACG_Modbus_Write";
    g.section = read ? "Modbus_Read" : "Modbus_Write";
    g.rows = kRows;
    g.trim_enable = true;
    if (tcp) {
        // TCP rows are keyed by IP address, serial rows by Slave ID, mapped to the serial index.
        g.key_column = read ? kRdIP : kWrIP;
    } else {
        g.key_column = Col(v, read ? kRdSlaveID : kWrSlaveID);
    }
    const std::span<const ColumnDecl> decls = read ? std::span<const ColumnDecl>(kReadColumns)
                                                   : std::span<const ColumnDecl>(kWriteColumns);
    int tcp_col = 0;
    for (const ColumnDecl& d : decls) {
        // The index is taken before the skip, so this_col stays a TCP index and the comparisons
        // below with the kRd and kWr constants match both variants.
        const int this_col = tcp_col++;
        if (d.tcp_only && !tcp) {
            continue;
        }
        ColumnSchema c;
        c.header = tcp ? d.tcp_header : d.serial_header;
        c.hint = tcp ? d.tcp_hint : d.serial_hint;
        c.kind = d.kind;
        c.attribute = d.attribute;
        c.missing = d.missing;
        c.width = d.width;
        const int type_col = read ? kRdType : kWrType;
        const int bit_col = read ? kRdBit : kWrBit;
        if (this_col == type_col) {
            c.items = read ? kReadTypes : kWriteTypes;
        } else if (this_col == bit_col) {
            c.items = Number_Items(8);
        } else if (read && this_col == kRdTopic) {
            // Index_Topic starts hidden; Reset hides it again.
            c.hidden = true;
            c.codec.load = load_topic;
            c.codec.save = tcp ? save_topic_tcp : save_topic_serial;
        }
        g.columns.push_back(std::move(c));
    }
    return g;
}

bool is_status(const RowContext& ctx, int type_col) {
    return ctx.Is(type_col, "Coil Status") || ctx.Is(type_col, "Input Status");
}

// Start Bit as the end byte reads it: 0 when the cell is not a number.
int start_bit(const RowContext& ctx, int col) {
    // Int reads a non-number as -1, so a -1 whose text is not "-1" is taken as not a number and
    // becomes 0.
    const int v = ctx.Int(col);
    return v == -1 && Trim(ctx.Text(col)) != "-1" ? 0 : v;
}

// The last byte of the array that the rule fills or reads: two bytes per register, eight
// points per byte from the start bit for coils and inputs.
long long end_byte(const RowContext& ctx, int type_col, int position_col, int npoint_col,
                   int bit_col) {
    const long long position = ctx.Int(position_col);
    const long long points = ctx.Int(npoint_col);
    // For registers, Position 10 with 5 points ends at 10 + 10 - 1 = 19. For coils, Position 10
    // with 20 points from Start Bit 3 ends at 10 + 22 / 8 = 12.
    if (!is_status(ctx, type_col)) {
        return position + 2 * points - 1;
    }
    return position + (points + start_bit(ctx, bit_col) - 1) / 8;
}

// Message numbers of one list's checks, in check order.
struct ListTexts {
    int ip, port, slave_id, type, address, npoint, poll_time, max_error, position, bit, end, topic;
};
// Serial lists have no IP or Port messages, and write lists have no topic message.
constexpr ListTexts kTcpRead{3139, 3140, 3141, 3142, 3143, 3144,
                             3199, 3146, 3147, 3148, 3149, 3198};
constexpr ListTexts kSerialRead{kNoText, kNoText, 3069, 3070, 3071, 3072,
                                3073,    3074,    3075, 3076, 3077, 3078};
constexpr ListTexts kTcpWrite{3150, 3151, 3152, 3153, 3154, 3155,
                              3156, 3157, 3158, 3159, 3160, kNoText};
constexpr ListTexts kSerialWrite{kNoText, kNoText, 3079, 3080, 3081, 3082,
                                 3083,    3084,    3085, 3086, 3087, kNoText};

// The columns a list's checks look at.
struct ListColumns {
    int ip, port, slave_id, type, address, npoint, poll_time, max_error, position, bit, topic;
};

std::vector<RuleCheck> list_checks(Variant v, const ListColumns& c, const ListTexts& t,
                                   int poll_low, int status_points, int register_points,
                                   int array_bytes) {
    std::vector<RuleCheck> checks;
    if (v == Variant::Tcp) {
        checks.push_back(Valid_Text(c.ip, t.ip, Check_IP_Address));
        checks.push_back(Int_Range(c.port, 0, 65535, t.port));
    }
    const int type = c.type;
    // Positions run from 0 to one below the array size.
    const int last_position = array_bytes - 1;
    checks.push_back(Int_Range(c.slave_id, 1, 247, t.slave_id));
    checks.push_back(Not_Empty(c.type, t.type));
    checks.push_back(Int_Range(c.address, 0, 65535, t.address));
    // The NPoint upper bound depends on the row's Type: status_points for coils and inputs,
    // register_points for registers.
    checks.push_back(Int_Range(
        c.npoint, 1,
        [type, status_points, register_points](const RowContext& ctx) {
            return is_status(ctx, type) ? status_points : register_points;
        },
        t.npoint));
    checks.push_back(Int_Range(c.poll_time, poll_low, 100000000, t.poll_time));
    checks.push_back(Int_Range(c.max_error, 0, 100000000, t.max_error));
    // Position, Start Bit and the end byte are checked only while Position is shown.
    checks.push_back(
        Only_Visible(Int_Range(c.position, 0, last_position, t.position, kPlusLimit), c.position));
    // Start Bit must be filled only for coil and input status rows.
    checks.push_back(
        Only_Visible(Only_If(Not_Empty(c.bit, t.bit),
                             [type](const RowContext& ctx) { return is_status(ctx, type); }),
                     c.position));
    // The end byte from end_byte is compared with the array size by End_Below, on the Position
    // column.
    checks.push_back(Only_Visible(End_Below(
                                      c.position, t.end,
                                      [c](const RowContext& ctx) {
                                          return static_cast<int>(
                                              end_byte(ctx, c.type, c.position, c.npoint, c.bit));
                                      },
                                      [array_bytes](const RowContext&) { return array_bytes; }),
                                  c.position));
    // Only read lists check the topic, and only while its column is shown.
    if (t.topic != kNoText) {
        checks.push_back(Only_Visible(Not_Empty(c.topic, t.topic), c.topic));
    }
    return checks;
}

}  // namespace

// Columns before IP keep their index, IP and Port have no serial column, and later ones move back
// by two. Write columns are mapped with the read constants, which works because both tables place
// IP_Address and Port at the same positions.
int Col(Variant v, int tcp_column) {
    if (v == Variant::Tcp || tcp_column < kRdIP) {
        return tcp_column;
    }
    return tcp_column <= kRdPort ? kNoColumn : tcp_column - 2;
}

// Both variants' schemas are built on the first call, whichever variant it asks for.
const GridSchema& Read_Schema(Variant v) {
    static const GridSchema tcp = make_grid(Variant::Tcp, true);
    static const GridSchema serial = make_grid(Variant::Serial, true);
    return v == Variant::Tcp ? tcp : serial;
}

const GridSchema& Write_Schema(Variant v) {
    static const GridSchema tcp = make_grid(Variant::Tcp, false);
    static const GridSchema serial = make_grid(Variant::Serial, false);
    return v == Variant::Tcp ? tcp : serial;
}

const RuleFileSchema& File_Schema(Variant v) {
    static const RuleFileSchema tcp{"PROFINET_Master_to_Modbus_TCP_Master", "1.006"};
    static const RuleFileSchema serial{"EtherNetIP_to_Modbus", "1.002"};
    return v == Variant::Tcp ? tcp : serial;
}

std::string_view File_Name(Variant v) {
    return v == Variant::Tcp ? kTcpFile : kSerialFile;
}

ModbusRules::ModbusRules(Variant v) : variant(v), read(Read_Schema(v)), write(Write_Schema(v)) {
    Reset();
}

// Position and Bit are shown and the topic hidden again. After the table reset, the Position
// drop-downs get one item per byte of NByte_IN and NByte_OUT.
void ModbusRules::Reset() {
    read.Set_Hidden(Col(variant, kRdTopic), true);
    read.Set_Hidden(Col(variant, kRdPosition), false);
    read.Set_Hidden(Col(variant, kRdBit), false);
    read.Reset("Y");
    write.Reset("Y");
    NByte_IN = kArrayBytes;
    NByte_OUT = kArrayBytes;
    read.Set_Number_Items(Col(variant, kRdPosition), NByte_IN);
    write.Set_Number_Items(Col(variant, kWrPosition), NByte_OUT);
}

// The set keeps its own copy of the topics, and the read grid's topic column offers them as items.
void ModbusRules::Set_Topics(std::vector<std::string> topics) {
    topics_ = std::move(topics);
    read.Set_Items(Col(variant, kRdTopic), topics_);
}

RuleLoadReport Load_Rules(ModbusRules& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.read, &set.write});
}

std::string Rules_Document(const ModbusRules& set) {
    return Rule_File_Document(File_Schema(set.variant), {&set.read, &set.write});
}

std::string Save_Rules(const ModbusRules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, File_Schema(set.variant), {&set.read, &set.write});
}

// Both lists report under the same list message, 3138 for TCP and 3068 for serial. Reads need a
// poll time of at least 1, allow 2000 status points or 125 registers, and are bounded by NByte_IN.
// Writes allow a poll time of 0, 1968 points or 123 registers, and are bounded by NByte_OUT.
std::optional<RuleFailure> Controllo_dati(const ModbusRules& set, const lang::TextTable& texts) {
    const Variant v = set.variant;
    const bool tcp = v == Variant::Tcp;
    const ListColumns read{Col(v, kRdIP),       Col(v, kRdPort),     Col(v, kRdSlaveID),
                           Col(v, kRdType),     Col(v, kRdAddress),  Col(v, kRdNPoint),
                           Col(v, kRdPollTime), Col(v, kRdMaxError), Col(v, kRdPosition),
                           Col(v, kRdBit),      Col(v, kRdTopic)};
    const ListColumns write{Col(v, kWrIP),
                            Col(v, kWrPort),
                            Col(v, kWrSlaveID),
                            Col(v, kWrType),
                            Col(v, kWrAddress),
                            Col(v, kWrNPoint),
                            Col(v, kWrPollTime),
                            Col(v, kWrMaxError),
                            Col(v, kWrPosition),
                            Col(v, kWrBit),
                            kNoColumn};
    return Run_Checks(
        {{&set.read, tcp ? 3138 : 3068,
          list_checks(v, read, tcp ? kTcpRead : kSerialRead, 1, 2000, 125, set.NByte_IN)},
         {&set.write, tcp ? 3138 : 3068,
          list_checks(v, write, tcp ? kTcpWrite : kSerialWrite, 0, 1968, 123, set.NByte_OUT)}},
        texts);
}

bool Check_IP_Address(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        const auto dot = part < 3 ? text.find('.') : std::string_view::npos;
        if (part < 3 && dot == std::string_view::npos) {
            return false;
        }
        const std::string_view piece = text.substr(0, dot);
        const int v = Str_To_Int_Def(piece);
        if (piece.empty() || v < 0 || v > 255) {
            return false;
        }
        text = part < 3 ? text.substr(dot + 1) : std::string_view();
    }
    return true;
}

// Returns the first match, so duplicate topics resolve to the lowest index; -1 when none matches.
int Get_Index_From_Topic(const std::vector<std::string>& topics, std::string_view topic) {
    for (std::size_t i = 0; i < topics.size(); ++i) {
        if (topics[i] == topic) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An index outside the list, including -1, gives an empty string.
std::string Get_Topic_From_Index(const std::vector<std::string>& topics, int index) {
    if (index < 0 || index >= static_cast<int>(topics.size())) {
        return {};
    }
    return topics[static_cast<std::size_t>(index)];
}

}  // namespace core::rules::modbus
