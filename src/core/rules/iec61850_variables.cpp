/*
 * Builds the grid of the IEC 61850 variables rule list and hands it out, with the file's root name
 * and version, through function-local statics that are built once on first use. VariableRules
 * pairs a RuleTable on that grid with the input array size and the decimal separator. Reset sets
 * both of them, Load_Rules and Save_Rules pass the one table to the shared rule file routines, and
 * Controllo_dati builds its row checks from the current NByte_IN and separator before running them
 * over the table.
 */
#include "rules/iec61850_variables.h"

#include "app/parsers.h"

namespace core::rules::iec61850_variables {

namespace {

// Each declaration becomes one column in push order, so its index in decls is its column index and
// must match kEnable..kMnemonic. Headers count up from 5014, so RowNumber gets 5014, Enable 5015
// and Mnemonic, the thirteenth, 5026.
GridSchema make_grid() {
    GridSchema g;
    g.name = "ACG_IEC61850_Variables";
    g.rows = kRows;
    g.key_column = kName;
    struct Decl {
        CellKind kind;
        std::string_view attribute;
        std::string_view missing;
        int width;
        std::vector<std::string> items;
    };
    std::vector<Decl> decls = {
        {CellKind::RowNumber, "", "", 40, {}},
        {CellKind::CheckBox, "Enable", "Y", 50, {}},
        {CellKind::Text, "Name", "", 160, {}},
        {CellKind::DropDown, "Type", "", 100, {"Int", "Float", "Digital (Bit)"}},
        {CellKind::Text, "Length", "", 60, {}},
        {CellKind::CheckBox, "ReadOnly", "N", 70, {}},
        {CellKind::Text, "Position", "", 60, {}},
        {CellKind::DropDown, "StartBit", "", 60, Number_Items(8)},
        {CellKind::DropDown, "Conversion", "", 100, {"None", "Int to Float", "Float to Int"}},
        {CellKind::EditableDropDown, "MultiplicationFactor", "", 90, {"None"}},
        {CellKind::CheckBox, "Swap", "N", 50, {}},
        {CellKind::CheckBox, "SwapWord", "N", 70, {}},
        {CellKind::Text, "Mnemonic", "", 200, {}},
    };
    int header = 5014;
    for (auto& d : decls) {
        // The items are moved out of the local declarations, which are not used again.
        g.columns.push_back(Make_Column(header++, kNoText, d.kind, d.attribute, d.missing, d.width,
                                        std::move(d.items)));
    }
    return g;
}

}  // namespace

const GridSchema& Schema() {
    // Built on the first call; later calls return the same object, so every RuleTable made from it
    // shares one schema.
    static const GridSchema g = make_grid();
    return g;
}

const RuleFileSchema& File_Schema() {
    static const RuleFileSchema f{"IEC61850_Variables", "1.000"};
    return f;
}

// The constructor resets with ',' and does not query the application; Reset() with no argument is
// the one that picks up the user's separator.
VariableRules::VariableRules() : table(Schema()) {
    Reset(',');
}

void VariableRules::Reset(char decimal_separator) {
    table.Reset("Y");
    // Position is checked against NByte_IN - 1, so this restores the default upper bound of 1437.
    NByte_IN = kArrayBytes;
    separator = decimal_separator;
}

void VariableRules::Reset() {
    Reset(app::Decimal_Separator());
}

RuleLoadReport Load_Rules(VariableRules& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.table});
}

std::string Save_Rules(const VariableRules& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, File_Schema(), {&set.table});
}

// Position is checked within 0..NByte_IN - 1, which is 0..1437 by default. Start Bit must be
// filled only on rows whose Type is "Digital (Bit)". The Multiplication Factor passes as the
// literal "None" or as a decimal written with the set's separator, so with ',' the text "1,5"
// parses and "1.5" depends on Parse_Decimal. The table and its checks go to Run_Checks together
// with text 5029.
std::optional<RuleFailure> Controllo_dati(const VariableRules& set, const lang::TextTable& texts) {
    const char separator = set.separator;
    std::vector<RuleCheck> checks = {
        Int_Range(kLength, 1, 4, 5041),
        Int_Range(kPosition, 0, set.NByte_IN - 1, 5030, kPlusLimit),
        Only_If(Not_Empty(kStartBit, 5038),
                [](const RowContext& ctx) { return ctx.Is(kType, "Digital (Bit)"); }),
        Not_Empty(kConversion, 5039),
        Also_Accept(Valid_Text(kMoltFactor, 5040,
                               [separator](std::string_view text) {
                                   // The separator is captured by value, so the check does not
                                   // read the set again when it runs.
                                   return app::Parse_Decimal(text, separator).ok;
                               }),
                    {"None"}),
    };
    return Run_Checks({{&set.table, 5029, std::move(checks)}}, texts);
}

}  // namespace core::rules::iec61850_variables
