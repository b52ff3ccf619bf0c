#include "rules/dmx.h"

#include <system_error>

#include "common/number.h"
#include "common/xml.h"

namespace core::rules::dmx {

namespace {

GridSchema make_grid() {
    GridSchema g;
    g.name = "ACG_DMX";
    g.row_element = "Row";
    g.rows = kDefaultChannels + 1;
    // Every channel is a rule, whatever its cells hold.
    g.key_column = kNoColumn;
    g.enable_column = kNoColumn;
    g.columns = {
        Make_Column(4006, kNoText, CellKind::RowNumber, "", "", 60),
        Make_Column(4007, 4009, CellKind::Text, "Default_Value", "0", 100),
        Make_Column(4008, 4010, CellKind::Text, "Mnemonic", "", 300),
    };
    g.columns[kDefaultValue].reset = "0";
    return g;
}

}  // namespace

const MemberSchema& Member() {
    static const GridSchema grid = make_grid();
    static const MemberSchema member{
        "TFDMXDefVal", kFile, {"DMX_Default_Values", "1.000"}, {&grid}};
    return member;
}

int Channels(const std::filesystem::path& pargen_file) {
    pugi::xml_document doc;
    if (Read_Project_File(pargen_file, doc).state != FileState::Read) {
        return kDefaultChannels;
    }
    const int n = Str_To_Int_Def(xml::Child_Text(xml::Root(doc), {"DMX_Num_Channels"}, ""));
    // A DMX universe has at most 512 channels; anything else would give a grid of no rows
    // or one sized by whatever the file says.
    return n >= 1 && n <= kDefaultChannels ? n : kDefaultChannels;
}

void Reset(MemberRules& rules, int channels) {
    auto& t = rules.Table(0);
    t.Set_Rows(channels + 1);
    t.Reset();
}

RuleLoadReport Load(MemberRules& rules, int channels, const std::filesystem::path& file) {
    Reset(rules, channels);
    return Load_Rule_File(file, {&rules.Table(0)});
}

std::optional<RuleFailure> Check(const MemberRules& rules, const lang::TextTable& texts) {
    return Run_Checks({{&rules.Table(0), 4011, {Int_Range(kDefaultValue, 0, 255, 4012)}}}, texts);
}

}  // namespace core::rules::dmx
