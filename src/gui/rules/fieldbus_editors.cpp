/*
 * Field-bus rule editor windows, each the shared FieldbusEditor given a member description. The
 * rules are held through a shared pointer handed to Add_Grids together with the tables. Each show
 * resets the rules and loads the schema's file into its tables; Controllo_dati returns the member
 * check's result, and Save hands the schema's save result to Save_Result. The DMX window switches
 * row operations off, loads its rows against ParGen.xml's channels and reports only a damaged
 * file.
 */
#include "rules/fieldbus_editors.h"

#include "rules/can.h"
#include "rules/canopen.h"
#include "rules/devicenet.h"
#include "rules/dmx.h"
#include "rules/j1939_nmea.h"

namespace gui {

namespace rules = core::rules;
namespace j1939 = core::rules::j1939_nmea;

namespace {

// Texts of a member's block: caption, description, six buttons and their hints follow one
// another from `first`; tab captions from `first` + 14.
RuleEditorTexts block(int first, int tabs, int delete_question) {
    RuleEditorTexts t{first,
                      first + 1,
                      {first + 2, first + 3, first + 4, first + 5, first + 6, first + 7},
                      {first + 8, first + 9, first + 10, first + 11, first + 12, first + 13},
                      {},
                      delete_question};
    // With zero tabs the list stays empty; single-grid members pass kSingleGrid instead of a
    // caption.
    for (int i = 0; i < tabs; ++i) {
        t.tabs.push_back(first + 14 + i);
    }
    return t;
}

// One null tab name, the one entry a single-grid member needs in the constructor's per-grid loop.
const std::vector<const char*> kSingleGrid = {nullptr};

}  // namespace

// rules_ binds to *rules_owner_. This depends on rules_owner_ being declared before rules_, since
// members are initialized in declaration order.
FieldbusEditor::FieldbusEditor(AppContext& ctx, const Member& member, QWidget* parent)
    : RuleEditor(ctx, member.schema.window.data(), member.texts, member.layout, parent),
      rules_owner_(std::make_shared<core::rules::MemberRules>(member.schema)),
      rules_(*rules_owner_),
      check_(member.check) {
    std::vector<RuleEditorGrid> grids;
    for (int g = 0; g < rules_.Grids(); ++g) {
        grids.push_back({member.tab_names.at(static_cast<std::size_t>(g)), &rules_.Table(g)});
    }
    // Passing rules_owner_ with the table pointers lets the grids share ownership of the tables
    // they point into.
    Add_Grids(rules_owner_, std::move(grids));
}

std::filesystem::path FieldbusEditor::File() const {
    return ctx_.shell.files.Path(rules_.Schema().file);
}

// Reset runs before loading, so rows from an earlier show do not carry into this one.
void FieldbusEditor::FormShow() {
    rules_.Reset();
    Load_File(File(), rules_.Tables());
}

// The member's check hook decides, given the text table for its messages; an empty result means
// the rules passed.
std::optional<rules::RuleFailure> FieldbusEditor::Controllo_dati() {
    return check_(rules_, ctx_.shell.Text_Table);
}

// File() is resolved twice: once for the save and once for Save_Result's message.
QString FieldbusEditor::Save() {
    return Save_Result(File(), rules_.Save(File()));
}

TFReceiveCAN::TFReceiveCAN(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::can::Receive_Member(),
                      block(3300, 0, 3358),
                      kSingleGrid,
                      {.width = 1100},
                      rules::can::Check_Receive},
                     parent) {}

TFTransmitCAN::TFTransmitCAN(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::can::Transmit_Member(),
                      block(3400, 0, 3461),
                      kSingleGrid,
                      {.width = 1200},
                      rules::can::Check_Transmit},
                     parent) {}

TFSet_PDO_Access::TFSet_PDO_Access(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::canopen::PDO_Member(),
                      block(3500, 2, 3591),
                      {"TS_Receive_PDO", "TS_Transmit_PDO"},
                      {.width = 1050},
                      rules::canopen::Check_PDO},
                     parent) {}

TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::canopen::SDO_Client_Member(),
                      block(3600, 2, 3679),
                      {"TS_SDO_Read", "TS_SDO_Write"},
                      {.width = 1000},
                      rules::canopen::Check_SDO_Client},
                     parent) {}

TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::canopen::SDO_Server_Member(),
                      block(3700, 2, 3765),
                      {"TS_SDO_Read", "TS_SDO_Write"},
                      {.width = 850},
                      rules::canopen::Check_SDO_Server},
                     parent) {}

TFDNet::TFDNet(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::devicenet::Net_Member(),
                      block(3800, 0, 3827),
                      kSingleGrid,
                      {.width = 700},
                      rules::devicenet::Check_Net},
                     parent) {}

TFReceiveJ1939::TFReceiveJ1939(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {j1939::Receive_J1939_Member(),
                      block(4300, 0, 4347),
                      kSingleGrid,
                      {.width = 1150},
                      j1939::Check_Receive_J1939},
                     parent) {}

TFTransmitJ1939::TFTransmitJ1939(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {j1939::Transmit_J1939_Member(),
                      block(4400, 0, 4443),
                      kSingleGrid,
                      {.width = 1150},
                      j1939::Check_Transmit_J1939},
                     parent) {}

TFReceiveNMEA::TFReceiveNMEA(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {j1939::Receive_NMEA_Member(),
                      block(4600, 0, 4643),
                      kSingleGrid,
                      {.width = 1050},
                      j1939::Check_Receive_NMEA},
                     parent) {}

TFTransmitNMEA::TFTransmitNMEA(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {j1939::Transmit_NMEA_Member(),
                      block(4700, 0, 4742),
                      kSingleGrid,
                      {.width = 1150},
                      j1939::Check_Transmit_NMEA},
                     parent) {}

namespace {

// The DMX window has OK and Cancel only (texts 4002 .. 4005); it shows no row buttons.
RuleEditorTexts dmx_texts() {
    // The four row buttons and their hints get empty texts; the delete question repeats 4000.
    return {4000, 4001, {4002, 4003, "", "", "", ""}, {4004, 4005, "", "", "", ""}, {}, 4000};
}

}  // namespace

// Row operations are switched off through the layout, which leaves OK and Cancel only.
TFDMXDefVal::TFDMXDefVal(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::dmx::Member(),
                      dmx_texts(),
                      kSingleGrid,
                      {.width = 560, .row_operations = false},
                      rules::dmx::Check},
                     parent) {}

// Replaces the base show, so no Reset or Load_File runs; dmx::Load fits the file to the channel
// list, and its .file part is the read report.
void TFDMXDefVal::FormShow() {
    // The grid has one row per channel; rows of the file beyond them are left out on purpose.
    auto read =
        rules::dmx::Load(rules_, rules::dmx::Channels(ctx_.shell.files.Path("ParGen.xml")), File())
            .file;
    Refresh_Grids();
    // Only a damaged file keeps its report. Any other result is emptied, but Report_File is still
    // called with the path.
    if (!read.Is_Damaged()) {
        read = {};  // rows beyond the channels are not worth a word
    }
    Report_File(read, File());
}

}  // namespace gui
