/*
 * Builds the publish and subscribe grid layouts for the MQTT topic file, together with the checks
 * each list must pass before OK. make_grid describes each column once. Publish_Schema and
 * Subscribe_Schema cache those layouts, and MQTTRules binds its two tables to them. Load_Rules,
 * Save_Rules and Controllo_dati each take the tables in the order publish, subscribe. The checks
 * are rebuilt on every call, so the Position limit follows the current Byte_IN or Byte_OUT, and
 * each check is wrapped so that hidden columns are skipped.
 */
#include "rules/mqtt.h"

#include <algorithm>
#include <climits>

#include "app/parsers.h"

namespace core::rules::mqtt {

namespace {

// These are the DataType items of both grids. The checks test for "INT" and "FLOAT", and String
// and Base64 fall to the general Dimension rule.
const std::vector<std::string> kDataTypes = {"Int", "Float", "String", "Base64"};

// Describes one column as make_grid declares it. hidden is set after Make_Column, because
// Make_Column takes no such argument.
struct ColumnDecl {
    int header;
    CellKind kind;
    std::string_view attribute;  // empty: not saved
    std::string_view missing;
    bool hidden;  // in working mode 1
    int width;
    std::vector<std::string> items;
};

// Each decls list must stay in the order of the kPub or kSub constants, because checks and
// Show_Columns reach columns by index. For example, Time is entry 13 of the publish list, matching
// kPubTime. Every column with an empty attribute, apart from the row number, is declared hidden.
GridSchema make_grid(bool publish) {
    GridSchema g;
    g.name = publish ? "ACG_Pub" : "ACG_Sub";
    g.section = publish ? "MQTT_Publish" : "MQTT_Subscribe";
    g.rows = kRows;
    g.enable_column = kNoColumn;
    g.key_column = 1;
    const std::vector<std::string> qos = Number_Items(3);
    std::vector<ColumnDecl> decls;
    if (publish) {
        decls = {
            {5216, CellKind::RowNumber, "", "", false, 40, {}},
            {5217, CellKind::Text, "Topic", "", false, 200, {}},
            {5218, CellKind::CheckBox, "Retained", "", false, 60, {}},
            {5219, CellKind::DropDown, "QoS", "", false, 50, qos},
            {5220, CellKind::DropDown, "DataType", "", false, 80, kDataTypes},
            {5221, CellKind::Text, "Dimension", "", false, 70, {}},
            {5222, CellKind::Text, "Position", "", false, 60, {}},
            {5224, CellKind::Text, "IPAddress", "", true, 110, {}},
            {5225, CellKind::Text, "InputTemplate", "", true, 120, {}},
            {5226, CellKind::EditableDropDown, "Template", "", false, 160, {"$VALUE$"}},
            {5227, CellKind::CheckBox, "OnChange", "N", false, 70, {}},
            {5228, CellKind::CheckBox, "", "", true, 60, {}},
            {5229, CellKind::CheckBox, "OnTimer", "N", false, 60, {}},
            {5230, CellKind::Text, "Time", "", false, 70, {}},
            {5231, CellKind::DropDown, "", "", true, 60, Number_Items(16)},
            {5232, CellKind::CheckBox, "", "", true, 50, {}},
            {5233, CellKind::CheckBox, "", "", true, 70, {}},
            {5234, CellKind::Text, "Mnemonic", "", false, 200, {}},
        };
    } else {
        decls = {
            {5239, CellKind::RowNumber, "", "", false, 40, {}},
            {5240, CellKind::Text, "Topic", "", false, 200, {}},
            {5241, CellKind::CheckBox, "Retained", "", true, 60, {}},
            {5242, CellKind::DropDown, "QoS", "", false, 50, qos},
            {5243, CellKind::DropDown, "DataType", "", false, 80, kDataTypes},
            {5244, CellKind::Text, "Dimension", "", false, 70, {}},
            {5245, CellKind::Text, "Position", "", false, 60, {}},
            {5246, CellKind::Text, "IPAddress", "", true, 110, {}},
            {5247, CellKind::Text, "Port", "", true, 60, {}},
            {5248, CellKind::DropDown, "EthType", "", true, 60, {"TCP", "UDP"}},
            {5249, CellKind::Text, "InputTemplate", "", true, 120, {}},
            {5250, CellKind::EditableDropDown, "Template", "", false, 160, {"$VALUE$"}},
            {5262, CellKind::CheckBox, "", "", true, 50, {}},
            {5263, CellKind::CheckBox, "", "", true, 70, {}},
            {5264, CellKind::Text, "Mnemonic", "", false, 200, {}},
        };
    }
    for (auto& d : decls) {
        ColumnSchema c = Make_Column(d.header, kNoText, d.kind, d.attribute, d.missing, d.width,
                                     std::move(d.items));
        c.hidden = d.hidden;
        g.columns.push_back(std::move(c));
    }
    return g;
}

// The columns a list's checks look at and their messages.
struct ListDecl {
    // The column fields are grid indexes, or kNoColumn where the list lacks that column. The t_
    // fields are the text ids of the failure messages, or kNoText where no check uses them.
    int data_type, dimension, position, ip, port, input_template, template_, time;
    int t_data_type, t_int, t_float, t_other, t_position, t_ip, t_port, t_input_template,
        t_template;
};
// Publish has a Time column but no Port, and subscribe is the reverse. list_checks therefore adds
// the Port check or the Time check only for the list that has it.
constexpr ListDecl kPublish{
    kPubDataType, kPubDimension, kPubPosition, kPubIPAddress, kNoColumn, kPubInputTemplate,
    kPubTemplate, kPubTime,      5252,         5253,          5254,      5255,
    5256,         5274,          kNoText,      5277,          5278};
constexpr ListDecl kSubscribe{
    kSubDataType, kSubDimension, kSubPosition, kSubIPAddress, kSubPort, kSubInputTemplate,
    kSubTemplate, kNoColumn,     5257,         5258,          5259,     5260,
    5261,         5275,          5276,         5279,          5280};

// A cell passes when it holds an even number of "$". An empty cell and "$VALUE$" both pass, and
// "$VALUE" fails.
RuleCheck template_check(int col, int text) {
    return Valid_Text(col, text, [](std::string_view t) { return !Error_In_Topic_Template(t); });
}

std::vector<RuleCheck> list_checks(const ListDecl& d, int array_bytes) {
    const int type = d.data_type;
    // is("FLOAT") yields a predicate on the row's DataType cell, so each Dimension rule below
    // applies to one type only.
    const auto is = [type](const char* name) {
        return [type, name](const RowContext& ctx) { return ctx.Is(type, name); };
    };
    const auto other = [type](const RowContext& ctx) {
        return !ctx.Is(type, "INT") && !ctx.Is(type, "FLOAT");
    };
    // Dimension must be 1, 2, 4 or 8 for INT and 4 or 8 for FLOAT. Any other type needs a whole
    // number from 1 up, so a FLOAT with Dimension 2 fails with t_float. Position is bounded by the
    // list's array: with 1500 bytes, 1499 passes and 1500 fails.
    std::vector<RuleCheck> checks = {
        Not_Empty(d.data_type, d.t_data_type),
        Only_If(One_Of(d.dimension, {1, 2, 4, 8}, d.t_int), is("INT")),
        Only_If(One_Of(d.dimension, {4, 8}, d.t_float), is("FLOAT")),
        Only_If(Int_Range(d.dimension, 1, INT_MAX, d.t_other), other),
        Int_Range(d.position, 0, array_bytes - 1, d.t_position, kPlusLimit),
        Valid_Text(d.ip, d.t_ip, [](std::string_view t) { return app::Check_IPv4(t).has_value(); }),
    };
    if (d.port != kNoColumn) {
        checks.push_back(Int_Range(d.port, 0, 65535, d.t_port));
    }
    checks.push_back(template_check(d.input_template, d.t_input_template));
    checks.push_back(template_check(d.template_, d.t_template));
    if (d.time != kNoColumn) {
        // Time is checked only on rows whose OnTimer box is checked. It must run from 1 to
        // 999999999, and failures report text 5289.
        checks.push_back(Only_Checked(Int_Range(d.time, 1, 999999999, 5289), kPubOnTimer));
    }
    // What the working mode hides is not the user's to fill, so it is not checked.
    for (auto& c : checks) {
        // The column is read before c is moved into Only_Visible, because c.column would otherwise
        // be read from a moved-from check.
        const int col = c.column;
        c = Only_Visible(std::move(c), col);
    }
    return checks;
}

}  // namespace

const GridSchema& Publish_Schema() {
    // The layout is built on first use and shared by every MQTTRules.
    static const GridSchema g = make_grid(true);
    return g;
}

const GridSchema& Subscribe_Schema() {
    static const GridSchema g = make_grid(false);
    return g;
}

const RuleFileSchema& File_Schema() {
    static const RuleFileSchema f{"MQTT_Set_Topic", "1.003"};
    return f;
}

MQTTRules::MQTTRules() : publish(Publish_Schema()), subscribe(Subscribe_Schema()) {
    // Reset also applies the column visibility, so a new set starts with the declared columns
    // hidden.
    Reset();
}

void MQTTRules::Show_Columns(int working_mode) {
    Working_Mode = working_mode;
    // Working mode 1 is the only one this build knows: the declared visibility is its own.
    for (RuleTable* t : {&publish, &subscribe}) {
        for (int c = 0; c < t->Cols(); ++c) {
            t->Set_Hidden(c, t->Column(c).hidden);
        }
    }
}

void MQTTRules::Reset() {
    publish.Reset();
    subscribe.Reset();
    Byte_IN = kArrayBytes;
    Byte_OUT = kArrayBytes;
    // Runs after the tables' own Reset to restore working mode 1 and its hidden columns.
    Show_Columns(1);
}

RuleLoadReport Load_Rules(MQTTRules& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.publish, &set.subscribe});
}

std::string Save_Rules(const MQTTRules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, File_Schema(), {&set.publish, &set.subscribe});
}

std::optional<RuleFailure> Controllo_dati(const MQTTRules& set, const lang::TextTable& texts) {
    // Publish positions are limited by Byte_IN and subscribe positions by Byte_OUT, and both lists
    // use text 5251. A changed size therefore takes effect on the next check.
    return Run_Checks({{&set.publish, 5251, list_checks(kPublish, set.Byte_IN)},
                       {&set.subscribe, 5251, list_checks(kSubscribe, set.Byte_OUT)}},
                      texts);
}

bool Error_In_Topic_Template(std::string_view text) {
    // "a$V$b" has two "$" and passes, while "$A$$" has three and is an error.
    return std::count(text.begin(), text.end(), '$') % 2 != 0;
}

}  // namespace core::rules::mqtt
