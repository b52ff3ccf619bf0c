#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lang/text_table.h"
#include "mbus/network.h"
#include "mbus/value_lists.h"

// The rules of the M-Bus network editor: what the node and variable pages hold, their checks,
// the register collisions between nodes and variables, and the copy and paste of nodes and
// variables with new addresses and registers.
namespace core::mbus {

// The node page as typed: numbers are texts, lists are item indices.
struct Node_Input {
    bool enable = true;
    std::string description;
    std::uint8_t mbus_type = kWired;
    // Wired set.
    bool primary = true;  // "Primary ID Node" checked
    std::string primary_address = "0";
    std::string secondary_address = "0";
    bool node_state_on = false;
    std::string node_state = "0";
    bool ident_on = false;
    std::string ident = "0";
    bool bcd = false;
    int swap = 0;
    bool snd_nke = false;
    bool reset_app = false;
    int list_type = 0;
    int cut_after = 0;
    bool access_on = false;
    std::string access = "0";
    // Wireless set.
    std::string man_id;
    std::string address;
    std::string version;
    std::string device_type;
    bool key_enable = false;
    std::array<std::string, 16> key;
    bool w_node_state_on = false;
    std::string w_node_state = "0";
    bool w_ident_on = false;
    std::string w_ident = "0";
    bool rssi_on = false;
    std::string rssi = "0";
    bool w_bcd = false;
    int w_swap = 0;
    int w_list_type = 0;
    bool w_access_on = false;
    std::string w_access = "0";
    // Both sets.
    bool msd_on = false;
    std::string msd = "0";
    std::string msd_length = "0";
    std::string msd_offset = "0";

    bool operator==(const Node_Input&) const = default;
};

// The variable page as typed.
struct Variable_Input {
    bool enable = true;
    std::string description;
    int type = 0;
    std::string vif_ascii;
    int function = 0;
    int dimension = 0;
    std::string length = "0";
    int unit = 0;
    std::string storage = "0";
    std::string tariff = "0";
    int vife = 0;
    std::string position_data;
    bool time_point = false;
    std::string year = "1";
    bool bcd = false;
    bool to_float = false;
    bool force_int32 = false;
    int post_operation = 0;
    std::string position = "1";

    bool operator==(const Variable_Input&) const = default;
};

inline constexpr int kDimensionVariableLength = 7;

// The pages showing a node (both control sets) and a variable; a variable page for a new one.
Node_Input Node_Input_Of(const TNodo& node);
Variable_Input Variable_Input_Of(const TVariabile& variable);

// A node made from the page: the wireless set's shared fields for a wireless node, the wired
// set's otherwise. `Var_List` stays empty.
TNodo Node_From_Input(const Node_Input& input);
// Writes the page into an existing node, keeping its variables.
void Apply_Node_Input(TNodo& node, const Node_Input& input);
TVariabile Variable_From_Input(const Variable_Input& input);

// One message of a check: its text number and the whole text to show.
struct Editor_Failure {
    int text;
    std::string message;
    bool operator==(const Editor_Failure&) const = default;
};

// Where the tree selection is: node and variable index, -1 for none.
struct Tree_Selection {
    int node = -1;
    int variable = -1;
};

// The node check of ADD NODE (`modify` false) or MODIFY NODE (true). Every message to show, in
// order; the node is accepted when there is none. A duplicate address does not stop the check.
std::vector<Editor_Failure> Check_Node(const Node_Input& input, const Nodi_List& nodes,
                                       Tree_Selection selection, bool modify,
                                       const lang::TextTable& texts);

// The variable check; `skip` is the variable being modified (none for a new one).
std::optional<Editor_Failure> Check_Variable(const Variable_Input& input, const Nodi_List& nodes,
                                             Tree_Selection skip, const lang::TextTable& texts);

// R a data register, S an optional second register, T the first of an optional six-register
// time-point block (0 = none). Every enabled node is tested in list order; the first hit is
// the collision. `skip` is a variable left out of the test.
std::optional<Editor_Failure> Register_Collision(const Nodi_List& nodes, std::int64_t r,
                                                 std::int64_t s, std::int64_t t,
                                                 Tree_Selection skip, const lang::TextTable& texts);

// The copy buffer of Copy Node: the node without its five publish flags.
TNodo Copy_Of_Node(const TNodo& node);

// The new-ID dialog: form type 1 (wired node), 2 (variable) or 3 (wireless node).
struct New_ID_Group {
    std::string description;
    std::string reg;
    std::string scale;
    std::string time_point;
};
struct New_ID_Input {
    int form_type = 1;
    bool primary = true;
    std::string primary_address;
    std::string secondary_address;
    std::string w_address;
    std::string rssi;
    std::string node_state;
    std::string ident;
    std::vector<New_ID_Group> groups;  // one per variable of the copy
};

// The dialog filled from a copied node (form type 1 or 3) or variable (form type 2).
New_ID_Input New_ID_For_Node(const TNodo& copy);
New_ID_Input New_ID_For_Variable(const TVariabile& copy);

// The dialog's OK check: every message to show; accepted when there is none.
std::vector<Editor_Failure> Check_New_ID(const New_ID_Input& input, const Nodi_List& nodes,
                                         const lang::TextTable& texts);

// The pasted node or variable; nullopt when a register edit does not hold a number.
std::optional<TNodo> Paste_Node(const TNodo& copy, const New_ID_Input& input);
std::optional<TVariabile> Paste_Variable(const TVariabile& copy, const New_ID_Group& group);

// Tree captions.
std::string Node_Caption(const TNodo& node);
std::string Variable_Caption(const TVariabile& variable);

// The editor's checks over a whole network as loaded, each node and variable checked as if it
// were being modified in place. `where` is "Node N" or "Node N, variable M" (from 1).
struct Network_Failure {
    std::string where;
    std::string message;
};
std::vector<Network_Failure> Check_Network(const Nodi_List& nodes, const lang::TextTable& texts);

}  // namespace core::mbus
