/*
 * Converts stored nodes and variables (TNodo, TVariabile) to and from the text fields of the
 * editor, checks those fields, and builds the copies used when pasting. Node_Input_Of and
 * Variable_Input_Of turn records into text fields, and Apply_Node_Input and Variable_From_Input
 * parse them back through Typed_Number. Check_Node chooses the wired or wireless rules.
 * Check_Variable and Check_New_ID scan every enabled node for register clashes through
 * Register_Collision. Pasting runs New_ID_For_Node or New_ID_For_Variable, then Check_New_ID, then
 * Paste_Node or Paste_Variable, and Check_Network repeats the node and variable checks over a
 * whole list.
 */
#include "mbus/meter_bus.h"

#include <utility>

namespace core::mbus {

namespace {

std::string num(std::int64_t n) {
    return std::to_string(n);
}

// Both bounds are inclusive, so in_range(255, 0, 255) is true and in_range(256, 0, 255) is false.
bool in_range(std::int64_t v, std::int64_t low, std::int64_t high) {
    return v >= low && v <= high;
}

// A register edit whose text is not a number is read as 0 where the value is stored.
std::int32_t register_or_zero(const std::string& text) {
    // Any negative result of Typed_Number is stored as 0.
    const auto v = Typed_Number(text);
    return v < 0 ? 0 : static_cast<std::int32_t>(v);
}

// Keeps the text number next to its text, so callers can still tell failures apart by number.
Editor_Failure failure(const lang::TextTable& texts, int text) {
    return {text, texts[text]};
}

// Text, node description, text: the entries already carry the quotes around the description.
Editor_Failure node_hit(const lang::TextTable& texts, int text, const TNodo& node) {
    return {text, texts[text] + node.Description + texts[text + 1]};
}

// Uses three consecutive table entries (text, text + 1, text + 2) around the node and variable
// descriptions. For example, 1805 also reads 1806 and 1807, so the numbers passed here lie at
// least three apart.
Editor_Failure variable_hit(const lang::TextTable& texts, int text, const TNodo& node,
                            const TVariabile& variable) {
    return {text, texts[text] + node.Description + texts[text + 1] + variable.Description +
                      texts[text + 2]};
}

// The manufacturer-specific-data rules of both node kinds.
std::optional<Editor_Failure> check_msd(const Node_Input& in, std::int64_t node_state,
                                        std::int64_t ident, const lang::TextTable& texts) {
    // Manufacturer-specific data that is switched off is never checked, whatever its fields hold.
    if (!in.msd_on) {
        return std::nullopt;
    }
    const auto msd = Typed_Number(in.msd);
    // 0 passes the range and then skips every later rule, because each of them needs a value above
    // 0.
    if (!in_range(msd, 0, 1536)) {
        return failure(texts, 1880);
    }
    if (msd > 0 && ident > 0 && msd == ident) {
        return failure(texts, 1881);
    }
    if (msd >= 1 && node_state >= 1 && msd == node_state) {
        return failure(texts, 1882);
    }
    if (msd > 0) {
        const auto length = Typed_Number(in.msd_length);
        const auto offset = Typed_Number(in.msd_offset);
        if (!in_range(length, 1, 241)) {
            return failure(texts, 1883);
        }
        if (!in_range(offset, 0, 240)) {
            return failure(texts, 1884);
        }
        // The data window must end by 241: length 200 with offset 41 gives 241 and passes, while
        // offset 42 fails with 1885.
        if (length + offset > 241) {
            return failure(texts, 1885);
        }
    }
    return std::nullopt;
}

// The checks run in a fixed order and only the first failure is returned.
std::optional<Editor_Failure> check_wireless(const Node_Input& in, const lang::TextTable& texts) {
    if (!in_range(Typed_Number(in.man_id), 0, 0xFFFF)) {
        return failure(texts, 1845);
    }
    if (!in_range(Typed_Number(in.address), 0, 0xFFFFFFFFLL)) {
        return failure(texts, 1846);
    }
    if (!in_range(Typed_Number(in.version), 0, 255)) {
        return failure(texts, 1847);
    }
    if (!in_range(Typed_Number(in.device_type), 0, 255)) {
        return failure(texts, 1848);
    }
    if (in.key_enable) {
        // Each key byte must be 0 to 255, and byte k fails with text 1849 + k, so byte 3 gives
        // 1852.
        for (std::size_t k = 0; k < in.key.size(); ++k) {
            if (!in_range(Typed_Number(in.key[k]), 0, 255)) {
                return failure(texts, 1849 + static_cast<int>(k));
            }
        }
    }
    // Node state, identification number, RSSI, access number: ranges, then pairwise distinct.
    const std::array<std::int64_t, 4> regs = {Typed_Number(in.w_node_state),
                                              Typed_Number(in.w_ident), Typed_Number(in.rssi),
                                              Typed_Number(in.w_access)};
    // These ranges are checked even when the matching on flags are off. Register k fails with 1865
    // + k.
    for (std::size_t k = 0; k < regs.size(); ++k) {
        if (!in_range(regs[k], 0, 59999)) {
            return failure(texts, 1865 + static_cast<int>(k));
        }
    }
    // a and b index `regs`. Since 0 means unused, only two nonzero values must differ.
    struct Pair {
        std::size_t a, b;
        int text;
    };
    // Indexes are 0 node state, 1 identification number, 2 RSSI and 3 access number. Each of the
    // six pairs has its own text.
    constexpr std::array<Pair, 6> kPairs = {
        {{1, 0, 1869}, {1, 2, 1870}, {1, 3, 1871}, {0, 2, 1872}, {0, 3, 1873}, {2, 3, 1874}}};
    for (const auto& p : kPairs) {
        if (regs[p.a] > 0 && regs[p.b] > 0 && regs[p.a] == regs[p.b]) {
            return failure(texts, p.text);
        }
    }
    // The MSD register is compared only with node state and identification number, not with RSSI
    // or access number.
    return check_msd(in, regs[0], regs[1], texts);
}

// Returns the register that matches the addressing kind: Node_Sec for secondary addressing,
// Node_Pri otherwise.
std::int32_t address_by_type(const TNodo& node, std::uint8_t id_type) {
    return id_type == kSecondaryAddressing ? node.Node_Sec : node.Node_Pri;
}

// Appends to `out` instead of returning. Address range failures and the register rules end the
// check at once, while the duplicate-address failures 1892 and 1891 let it go on.
void check_wired(const Node_Input& in, const Nodi_List& nodes, Tree_Selection selection,
                 bool modify, const lang::TextTable& texts, std::vector<Editor_Failure>& out) {
    const std::uint8_t id_type = in.primary ? kPrimaryAddressing : kSecondaryAddressing;
    const auto address = Typed_Number(in.primary ? in.primary_address : in.secondary_address);
    if (in.primary && !in_range(address, 0, 255)) {
        out.push_back(failure(texts, 1875));
        return;
    }
    if (!in.primary && !in_range(address, 0, 99999999)) {
        out.push_back(failure(texts, 1876));
        return;
    }
    // A duplicate rejects the node, but the checks go on.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& other = nodes[i];
        if (modify && static_cast<int>(i) == selection.node) {
            continue;
        }
        if (other.MBus_Type == kWired && other.Node_ID_Type == id_type &&
            address_by_type(other, id_type) == address) {
            out.push_back(failure(texts, 1892));
            break;
        }
    }
    // Adding a node while a variable is selected fails when the new address equals the selected
    // node's address, read with the new addressing kind.
    if (!modify && selection.variable >= 0 && selection.node >= 0 &&
        selection.node < static_cast<int>(nodes.size()) &&
        address_by_type(nodes[static_cast<std::size_t>(selection.node)], id_type) == address) {
        out.push_back(failure(texts, 1891));
    }
    // A register that is switched off counts as 0, so it never takes part in the equality rules
    // below.
    const auto node_state = in.node_state_on ? Typed_Number(in.node_state) : 0;
    const auto ident = in.ident_on ? Typed_Number(in.ident) : 0;
    if (in.node_state_on && !in_range(node_state, 0, 1536)) {
        out.push_back(failure(texts, 1877));
        return;
    }
    if (in.ident_on && !in_range(ident, 0, 1536)) {
        out.push_back(failure(texts, 1878));
        return;
    }
    if (node_state > 0 && ident > 0 && node_state == ident) {
        out.push_back(failure(texts, 1879));
        return;
    }
    if (auto f = check_msd(in, node_state, ident, texts)) {
        out.push_back(std::move(*f));
        return;
    }
    // Access number is checked last. Only an enabled MSD register counts, so with ident 10, access
    // 10 gives 1887, and an MSD of 10 that is off is ignored.
    if (in.access_on) {
        const auto access = Typed_Number(in.access);
        const auto msd = in.msd_on ? Typed_Number(in.msd) : 0;
        if (!in_range(access, 0, 1536)) {
            out.push_back(failure(texts, 1886));
        } else if (access > 0 && access == ident) {
            out.push_back(failure(texts, 1887));
        } else if (access > 0 && access == node_state) {
            out.push_back(failure(texts, 1888));
        } else if (access > 0 && access == msd) {
            out.push_back(failure(texts, 1889));
        }
    }
}

}  // namespace

// Each wired field and its wireless w_ twin get the same stored value, so switching the type in
// the editor starts from the same values. Any ID type other than secondary addressing shows as
// primary.
Node_Input Node_Input_Of(const TNodo& n) {
    Node_Input in;
    in.enable = n.Enable != 0;
    in.description = n.Description;
    in.mbus_type = n.MBus_Type;
    in.primary = n.Node_ID_Type != kSecondaryAddressing;
    in.primary_address = num(n.Node_Pri);
    in.secondary_address = num(n.Node_Sec);
    in.node_state_on = in.w_node_state_on = n.Enable_NS != 0;
    in.node_state = in.w_node_state = num(n.Node_State);
    in.ident_on = in.w_ident_on = n.Enable_IN != 0;
    in.ident = in.w_ident = num(n.Ident_Num);
    in.bcd = in.w_bcd = n.BCDtoINT_IN != 0;
    in.swap = in.w_swap = n.Swap_Ident;
    in.snd_nke = n.Send_SNK != 0;
    in.reset_app = n.Reset_App != 0;
    in.list_type = in.w_list_type = n.Var_List_Type;
    in.cut_after = n.Cut_After;
    in.access_on = in.w_access_on = n.Enable_AN != 0;
    in.access = in.w_access = num(n.Access_Number);
    in.man_id = n.wMBus_ManID;
    in.address = n.wMBus_Add;
    in.version = n.wMBus_Ver;
    in.device_type = n.wMBus_DevType;
    in.key_enable = n.wMBus_En_Key != 0;
    in.key = n.wMBus_Key;
    in.rssi_on = n.Enable_RSSI != 0;
    in.rssi = num(n.RSSI);
    in.msd_on = n.Enable_MS != 0;
    in.msd = num(n.Manufacturer_Spec);
    in.msd_length = num(n.MSD_Length);
    in.msd_offset = num(n.MSD_Offset);
    return in;
}

Variable_Input Variable_Input_Of(const TVariabile& v) {
    Variable_Input in;
    in.enable = v.Enable;
    in.description = v.Description;
    in.type = v.Type_Of_Data;
    in.vif_ascii = v.VIF_ASCII;
    in.function = v.Function_Field;
    in.dimension = v.Dimension;
    in.length = num(v.Length);
    in.unit = v.Unita;
    in.storage = num(v.Storage_Number);
    in.tariff = num(v.Tariff);
    // A stored VIFE of 255 is shown as 0.
    in.vife = v.VIFE == 255 ? 0 : v.VIFE;
    in.position_data = num(v.PositionData);
    in.time_point = v.TP_Mod_Regs;
    in.year = num(v.TP_Mod_Year);
    in.bcd = v.BCDtoINT;
    in.to_float = v.Conv_Float;
    in.force_int32 = v.Force_Int32;
    in.post_operation = v.Post_Operation;
    in.position = num(v.Position);
    return in;
}

// The node type decides which set of fields is stored: the w_ fields for a wireless node, the
// wired ones otherwise. Addresses are cast straight from Typed_Number, while registers go through
// register_or_zero.
void Apply_Node_Input(TNodo& n, const Node_Input& in) {
    n.Enable = in.enable ? 1 : 0;
    n.Description = in.description;
    n.Node_Pri = static_cast<std::int32_t>(Typed_Number(in.primary_address));
    n.Node_Sec = static_cast<std::int32_t>(Typed_Number(in.secondary_address));
    n.Send_SNK = in.snd_nke ? 1 : 0;
    n.Reset_App = in.reset_app ? 1 : 0;
    n.Node_ID_Type = in.primary ? kPrimaryAddressing : kSecondaryAddressing;
    n.Cut_After = static_cast<std::uint8_t>(in.cut_after);
    n.Enable_MS = in.msd_on ? 1 : 0;
    n.Manufacturer_Spec = register_or_zero(in.msd);
    n.MSD_Length = static_cast<std::uint8_t>(register_or_zero(in.msd_length));
    n.MSD_Offset = static_cast<std::uint8_t>(register_or_zero(in.msd_offset));
    n.MBus_Type = in.mbus_type;
    n.wMBus_ManID = in.man_id;
    n.wMBus_Add = in.address;
    n.wMBus_Ver = in.version;
    n.wMBus_DevType = in.device_type;
    n.wMBus_En_Key = in.key_enable ? 1 : 0;
    n.wMBus_Key = in.key;
    const bool wireless = in.mbus_type == kWireless;
    n.Enable_NS = (wireless ? in.w_node_state_on : in.node_state_on) ? 1 : 0;
    n.Node_State = register_or_zero(wireless ? in.w_node_state : in.node_state);
    n.Enable_IN = (wireless ? in.w_ident_on : in.ident_on) ? 1 : 0;
    n.Ident_Num = register_or_zero(wireless ? in.w_ident : in.ident);
    n.BCDtoINT_IN = (wireless ? in.w_bcd : in.bcd) ? 1 : 0;
    n.Swap_Ident = wireless ? in.w_swap : in.swap;
    n.Var_List_Type = static_cast<std::uint8_t>(wireless ? in.w_list_type : in.list_type);
    n.Enable_AN = (wireless ? in.w_access_on : in.access_on) ? 1 : 0;
    n.Access_Number = register_or_zero(wireless ? in.w_access : in.access);
    // RSSI is enabled only on a wireless node. A wired node keeps its current RSSI value.
    n.Enable_RSSI = wireless && in.rssi_on ? 1 : 0;
    n.RSSI = wireless ? register_or_zero(in.rssi) : n.RSSI;
}

// Fields that Apply_Node_Input leaves alone, such as RSSI for a wired node, keep TNodo's default.
TNodo Node_From_Input(const Node_Input& input) {
    TNodo n;
    Apply_Node_Input(n, input);
    return n;
}

TVariabile Variable_From_Input(const Variable_Input& in) {
    TVariabile v;
    v.Enable = in.enable;
    v.Description = in.description;
    v.Type_Of_Data = in.type;
    v.Function_Field = in.function;
    v.Dimension = in.dimension;
    v.Unita = in.unit;
    v.PositionData = static_cast<std::int32_t>(Typed_Number(in.position_data));
    // Check_Variable limits storage to 0 to 0xFFFFFFFF, which fits this unsigned cast.
    v.Storage_Number = static_cast<std::uint32_t>(Typed_Number(in.storage));
    v.Tariff = static_cast<std::int32_t>(Typed_Number(in.tariff));
    v.VIFE = static_cast<std::uint8_t>(in.vife);
    v.BCDtoINT = in.bcd;
    v.Length = register_or_zero(in.length);
    v.VIF_ASCII = in.vif_ascii;
    v.Conv_Float = in.to_float;
    v.Force_Int32 = in.force_int32;
    v.TP_Mod_Regs = in.time_point;
    v.TP_Mod_Year = register_or_zero(in.year);
    v.Position = static_cast<std::uint16_t>(Typed_Number(in.position));
    v.Post_Operation = static_cast<std::uint8_t>(in.post_operation);
    return v;
}

// The wireless path yields at most one failure, and the wired path may yield several.
std::vector<Editor_Failure> Check_Node(const Node_Input& input, const Nodi_List& nodes,
                                       Tree_Selection selection, bool modify,
                                       const lang::TextTable& texts) {
    std::vector<Editor_Failure> out;
    if (input.mbus_type == kWireless) {
        if (auto f = check_wireless(input, texts)) {
            out.push_back(std::move(*f));
        }
    } else {
        check_wired(input, nodes, selection, modify, texts, out);
    }
    return out;
}

// r is one register, s is checked only when above 0, and t starts a block. Node registers are
// tested against t to t + 5, variable data registers against t to t + 4. Disabled nodes and
// variables are ignored, and the first hit wins.
std::optional<Editor_Failure> Register_Collision(const Nodi_List& nodes, std::int64_t r,
                                                 std::int64_t s, std::int64_t t,
                                                 Tree_Selection skip,
                                                 const lang::TextTable& texts) {
    // The span is added to first, so a span of 5 covers six registers: first 100 with span 5
    // matches 100 to 105.
    const auto in_block = [](std::int64_t v, std::int64_t first, std::int64_t span) {
        return first <= v && v <= first + span;
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TNodo& node = nodes[i];
        if (node.Enable == 0) {
            continue;
        }
        // Node-level registers count whether or not they are published.
        const bool rssi = node.MBus_Type == kWireless && node.RSSI > 0;
        if (node.Node_State == r)
            return node_hit(texts, 1787, node);
        if (node.Ident_Num == r)
            return node_hit(texts, 1789, node);
        if (rssi && node.RSSI == r)
            return node_hit(texts, 1791, node);
        if (s > 0) {
            if (node.Node_State == s)
                return node_hit(texts, 1793, node);
            if (node.Ident_Num == s)
                return node_hit(texts, 1795, node);
            if (rssi && node.RSSI == s)
                return node_hit(texts, 1797, node);
        }
        if (t > 0) {
            // With t 100, a node state of 105 hits here (1799), but a variable data register of
            // 105 passes the span-4 test further down.
            if (in_block(node.Node_State, t, 5))
                return node_hit(texts, 1799, node);
            if (in_block(node.Ident_Num, t, 5))
                return node_hit(texts, 1801, node);
            if (rssi && in_block(node.RSSI, t, 5))
                return node_hit(texts, 1803, node);
        }
        for (std::size_t j = 0; j < node.Var_List.size(); ++j) {
            const TVariabile& v = node.Var_List[j];
            // `skip` leaves out the variable that is being edited, so it is not reported as
            // clashing with itself.
            if (!v.Enable ||
                (static_cast<int>(i) == skip.node && static_cast<int>(j) == skip.variable)) {
                continue;
            }
            if (v.PositionData == r)
                return variable_hit(texts, 1805, node, v);
            // When the variable's time-point flag is set, its block runs from TP_Mod_Year to
            // TP_Mod_Year + 5. With TP_Mod_Year 200, any r from 200 to 205 gives 1811.
            if (v.TP_Mod_Regs && in_block(r, v.TP_Mod_Year, 5)) {
                return variable_hit(texts, 1811, node, v);
            }
            if (s > 0 && v.PositionData == s)
                return variable_hit(texts, 1814, node, v);
            // The s test uses a span of 4, which is one register shorter than the span used for r
            // above.
            if (s > 0 && v.TP_Mod_Regs && in_block(s, v.TP_Mod_Year, 4)) {
                return variable_hit(texts, 1820, node, v);
            }
            if (t > 0 && in_block(v.PositionData, t, 4)) {
                return variable_hit(texts, 1823, node, v);
            }
        }
    }
    return std::nullopt;
}

// Field ranges come first, then the variable's own time-point block, and then clashes with the
// rest of the network.
std::optional<Editor_Failure> Check_Variable(const Variable_Input& in, const Nodi_List& nodes,
                                             Tree_Selection skip, const lang::TextTable& texts) {
    const auto position_data = Typed_Number(in.position_data);
    if (!in_range(position_data, 1, 1536)) {
        return failure(texts, 1835);
    }
    if (!in_range(Typed_Number(in.storage), 0, 0xFFFFFFFFLL)) {
        return failure(texts, 1838);
    }
    if (!in_range(Typed_Number(in.tariff), 0, 0xFFFFF)) {
        return failure(texts, 1839);
    }
    if (in.dimension == kDimensionVariableLength && !in_range(Typed_Number(in.length), 0, 191)) {
        return failure(texts, 1840);
    }
    // Year stays 0 unless the type is a time point and its flag is set, and a year of 0 turns off
    // both the self test and the block test.
    std::int64_t year = 0;
    if (in.type == kTypeTimePoint && in.time_point) {
        year = Typed_Number(in.year);
        if (!in_range(year, 1, 59995)) {
            return failure(texts, 1841);
        }
    }
    // The data register must not fall inside its own time-point block: year 100 with data register
    // 103 gives 1842.
    if (year > 0 && year <= position_data && position_data <= year + 5) {
        return failure(texts, 1842);
    }
    if (!in_range(Typed_Number(in.position), 1, 512)) {
        return failure(texts, 1844);
    }
    // An s of 0 skips the second-register comparisons, and the year is checked as the block start
    // t.
    return Register_Collision(nodes, position_data, 0, year, skip, texts);
}

// The copy keeps every register value, but all five node-level register enables are switched off.
TNodo Copy_Of_Node(const TNodo& node) {
    TNodo copy = node;
    copy.Enable_NS = 0;
    copy.Enable_IN = 0;
    copy.Enable_MS = 0;
    copy.Enable_AN = 0;
    copy.Enable_RSSI = 0;
    return copy;
}

// Form type 2 marks a variable, and New_ID_For_Node uses 1 for wired and 3 for wireless.
// Check_New_ID uses this number to pick its rules. Each group holds a description, data register,
// empty scale and time point.
New_ID_Input New_ID_For_Variable(const TVariabile& copy) {
    New_ID_Input in;
    in.form_type = 2;
    in.groups.push_back({copy.Description, num(copy.PositionData), "", num(copy.TP_Mod_Year)});
    return in;
}

New_ID_Input New_ID_For_Node(const TNodo& copy) {
    New_ID_Input in;
    in.form_type = copy.MBus_Type == kWired ? 1 : 3;
    in.primary = copy.Node_ID_Type != kSecondaryAddressing;
    in.primary_address = num(copy.Node_Pri);
    in.secondary_address = num(copy.Node_Sec);
    in.w_address = copy.wMBus_Add;
    in.rssi = num(copy.RSSI);
    in.node_state = num(copy.Node_State);
    in.ident = num(copy.Ident_Num);
    for (const auto& v : copy.Var_List) {
        in.groups.push_back({v.Description, num(v.PositionData), "", num(v.TP_Mod_Year)});
    }
    return in;
}

// Form 1 checks the address and looks for duplicates among all nodes of any bus type, unlike
// check_wired. Form 3 checks only the wireless address range. A group range failure ends the
// checks, while register clashes are appended and the loop goes on.
std::vector<Editor_Failure> Check_New_ID(const New_ID_Input& in, const Nodi_List& nodes,
                                         const lang::TextTable& texts) {
    std::vector<Editor_Failure> out;
    if (in.form_type == 1) {
        const std::uint8_t id_type = in.primary ? kPrimaryAddressing : kSecondaryAddressing;
        const auto address = Typed_Number(in.primary ? in.primary_address : in.secondary_address);
        if (in.primary && !in_range(address, 0, 255)) {
            return {failure(texts, 2013)};
        }
        if (!in.primary && !in_range(address, 0, 99999999)) {
            return {failure(texts, 2014)};
        }
        for (const auto& node : nodes) {
            if (node.Node_ID_Type == id_type && address_by_type(node, id_type) == address) {
                out.push_back(failure(texts, 1890));
                break;
            }
        }
    } else if (in.form_type == 3 && !in_range(Typed_Number(in.w_address), 0, 0xFFFFFFFFLL)) {
        return {failure(texts, 2015)};
    }
    for (const auto& g : in.groups) {
        const auto reg = Typed_Number(g.reg);
        const auto scale = Typed_Number(g.scale);
        const auto time_point = Typed_Number(g.time_point);
        if (!in_range(reg, 1, 59999)) {
            out.push_back(failure(texts, 2016));
            return out;
        }
        if (!in_range(scale, 0, 59999)) {
            out.push_back(failure(texts, 2017));
            return out;
        }
        if (!in_range(time_point, 0, 59995)) {
            out.push_back(failure(texts, 2018));
            return out;
        }
        if (auto hit = Register_Collision(nodes, reg, scale, time_point, {}, texts)) {
            out.push_back(std::move(*hit));
        }
    }
    return out;
}

// A negative register or time point from Typed_Number rejects the paste. Otherwise the copy keeps
// everything except these two registers.
std::optional<TVariabile> Paste_Variable(const TVariabile& copy, const New_ID_Group& group) {
    const auto reg = Typed_Number(group.reg);
    const auto time_point = Typed_Number(group.time_point);
    if (reg < 0 || time_point < 0) {
        return std::nullopt;
    }
    TVariabile v = copy;
    v.PositionData = static_cast<std::int32_t>(reg);
    v.TP_Mod_Year = static_cast<std::int32_t>(time_point);
    return v;
}

std::optional<TNodo> Paste_Node(const TNodo& copy, const New_ID_Input& in) {
    const auto node_state = Typed_Number(in.node_state);
    const auto ident = Typed_Number(in.ident);
    // RSSI comes from the input only for a wireless form. Otherwise the copied node's value is
    // kept.
    const auto rssi = in.form_type == 3 ? Typed_Number(in.rssi) : copy.RSSI;
    if (node_state < 0 || ident < 0 || rssi < 0) {
        return std::nullopt;
    }
    // Copy_Of_Node turns the register enables off, and the variable list is rebuilt from the copy
    // in its own order.
    TNodo n = Copy_Of_Node(copy);
    n.Var_List.clear();
    if (copy.MBus_Type == kWired) {
        n.Node_ID_Type = in.primary ? kPrimaryAddressing : kSecondaryAddressing;
        n.Node_Pri = static_cast<std::int32_t>(Typed_Number(in.primary_address));
        n.Node_Sec = static_cast<std::int32_t>(Typed_Number(in.secondary_address));
    } else {
        n.wMBus_Add = in.w_address;
    }
    n.Node_State = static_cast<std::int32_t>(node_state);
    n.Ident_Num = static_cast<std::int32_t>(ident);
    n.RSSI = static_cast<std::int32_t>(rssi);
    // Variable j takes group j. A variable without a group gets a fallback that carries only its
    // description, and any variable that fails to paste rejects the whole node.
    for (std::size_t j = 0; j < copy.Var_List.size(); ++j) {
        const New_ID_Group fallback{copy.Var_List[j].Description, "", "", ""};
        const auto pasted =
            Paste_Variable(copy.Var_List[j], j < in.groups.size() ? in.groups[j] : fallback);
        if (!pasted) {
            return std::nullopt;
        }
        n.Var_List.push_back(*pasted);
    }
    return n;
}

// A wired node with primary address 5 and description Pump gives "ID 5 - Pump". A wireless node
// shows its address text instead.
std::string Node_Caption(const TNodo& node) {
    if (node.MBus_Type == kWireless) {
        return "wM-Bus Node - Address " + node.wMBus_Add + " - " + node.Description;
    }
    const auto address = node.Node_ID_Type == kSecondaryAddressing ? node.Node_Sec : node.Node_Pri;
    return "ID " + num(address) + " - " + node.Description;
}

std::string Variable_Caption(const TVariabile& variable) {
    return "VAR - " + variable.Description;
}

// Each node is checked in modify mode with selection {i, -1}, so it does not count as its own
// duplicate and the 1891 test stays off. Each variable skips only itself. Labels count from 1, as
// in "Node 2, variable 3".
std::vector<Network_Failure> Check_Network(const Nodi_List& nodes, const lang::TextTable& texts) {
    std::vector<Network_Failure> lines;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const int ni = static_cast<int>(i);
        const std::string where = "Node " + num(ni + 1);
        for (const auto& f : Check_Node(Node_Input_Of(nodes[i]), nodes, {ni, -1}, true, texts)) {
            lines.push_back({where, f.message});
        }
        for (std::size_t j = 0; j < nodes[i].Var_List.size(); ++j) {
            const int vj = static_cast<int>(j);
            if (auto f = Check_Variable(Variable_Input_Of(nodes[i].Var_List[j]), nodes, {ni, vj},
                                        texts)) {
                lines.push_back({where + ", variable " + num(vj + 1), f->message});
            }
        }
    }
    return lines;
}

}  // namespace core::mbus
