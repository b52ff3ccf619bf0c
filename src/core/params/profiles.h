#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::params {

// The field of a row, right of its caption.
enum class FieldKind {
    None,    // the row is only its check box
    Edit,    // one edit
    Octets,  // a dotted row of four edits named `control` + "1" .. "4"
    List,    // a drop-down list of `items`
    Boxes,   // one check box per item, named `control` + item, captioned with the item
};

// When a row is shown.
enum class When {
    Checked,    // the check box `control` is checked
    Unchecked,  // the check box `control` is cleared
    OneOf,      // the list `control` shows one of `values`
    Never,      // the row is always hidden
};

struct Condition {
    std::string control;
    When when;
    std::vector<std::string> values = {};
};

// One row of a category panel: caption (a label, or a check box carrying the caption) and
// its field. The designed caption is shown until the text table gives one.
struct RowDef {
    std::string caption;
    FieldKind field = FieldKind::Edit;
    std::string control;  // the field's control (or name prefix for octets and boxes)
    std::string check;    // the check box carrying the caption; empty: a label
    std::vector<std::string> items = {};
    std::string value = {};  // designed value: text, selected item, octets "a.b.c.d"
    int caption_text = 0;    // text table number of the caption; 0: the designed caption
    int hint_text = 0;
    int max_length = 0;
    bool hex = false;        // hexadecimal key filter, upper case
    bool show_all = false;   // the field is wide enough to show max_length characters
    bool read_only = false;  // the field cannot be edited
    bool disabled = false;   // always disabled
    bool off_under_dhcp = false;
    std::vector<Condition> shown_if = {};  // every condition must hold

    // Modifiers for building the catalogue.
    RowDef Texts(int caption_number, int hint_number) &&;
    RowDef Max(int length) &&;
    RowDef Hex() &&;
    RowDef Show_All() &&;
    RowDef Read_Only() &&;
    RowDef Disabled() &&;
    RowDef Dhcp() &&;
    RowDef If(Condition condition) &&;
    RowDef Value(std::string text) &&;
};

// A collapsible category panel of the parameter window and the rule that lays it out.
struct PanelDef {
    std::string name;         // object name, CP_...
    std::string caption;      // designed title
    std::string rule;         // the panel rule, as the model table names it
    bool moves_rows = false;  // shown rows are stacked one pitch apart; else designed places
    std::vector<RowDef> rows;
    // While this list shows this value, the rule leaves the panel as it was.
    std::string hold_control = {};
    std::string hold_value = {};
};

// Every category panel of the family, in creation order.
const std::vector<PanelDef>& Panel_Catalogue();
const PanelDef* Find_Panel(std::string_view name);

// Row geometry inside a panel's body.
inline constexpr int kFirstRowTop = 8;
inline constexpr int kRowPitch = 28;
inline constexpr int kRowHeight = 22;
inline constexpr int kLabelOffset = 3;
inline constexpr int kBottomMargin = 12;

// The current value of a control: a list's shown text, "1"/"0" for a check box, an edit's
// text; empty for an unknown control.
using ControlValue = std::function<std::string(std::string_view control)>;

struct RowPlace {
    bool shown = true;
    bool enabled = true;
    int top = 0;  // of the field; the caption sits kLabelOffset lower
};

struct PanelLayout {
    std::vector<RowPlace> rows;  // one per row of the panel
    int body_height = 0;         // lowest shown row's bottom plus the margin; header not included
};

// The panel rule: which rows show, which are enabled and where they sit. Nothing when the
// rule leaves the panel as it was.
std::optional<PanelLayout> Layout_Panel(const PanelDef& panel, const ControlValue& value);

// A model's panel: its title text and, for a panel that depends on another panel's list, the
// list and the value that show it.
struct ModelPanel {
    std::string panel;
    int title_text;
    std::optional<Condition> shown_if = std::nullopt;
};

struct ModelDef {
    std::string code;
    std::vector<ModelPanel> panels;     // display order
    std::vector<std::string> relayout;  // panel rules in the order the re-layout runs them
};

const std::vector<ModelDef>& Model_Table();
const ModelDef* Find_Model(std::string_view code);

// The ordering routine: the model's panels in display order with their number ("n. "), title
// text, tab position and whether they show.
struct PanelPlacement {
    std::string panel;
    int number;
    int title_text;
    int tab_position;
    bool shown;
};
std::vector<PanelPlacement> Order_TAB_Panels(const ModelDef& model, const ControlValue& value);

// The re-layout routine: the panels whose rules the model runs, in order.
std::vector<const PanelDef*> RePosition_Objects(const ModelDef& model);

// The dotted rows in which "." moves the focus to the next edit.
const std::vector<std::vector<std::string>>& Dot_Chains();

bool Condition_Holds(const Condition& condition, const ControlValue& value);

}  // namespace core::params
