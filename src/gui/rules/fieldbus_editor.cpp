/*
 * Rule editor windows for the field-bus members whose rules are plain grids. FieldbusEditor takes
 * a Member: the core schema, its text numbers, one tab name per grid, a width, an optional load
 * hook and a check hook. It builds one grid per schema table, reloads at each show through the
 * hook or the schema's own Load, checks through the hook and saves through the schema. The named
 * subclasses only fill in a Member; the DMX window also hides its row buttons and fits its rows to
 * the channels of ParGen.xml.
 */
#include "rules/fieldbus_editor.h"

#include <QPushButton>
#include <QTabWidget>

#include "app/rule_file.h"
#include "common/rule_grid.h"
#include "rules/can.h"
#include "rules/canopen.h"
#include "rules/devicenet.h"
#include "rules/dmx.h"
#include "rules/j1939_nmea.h"

namespace gui {

namespace rules = core::rules;

namespace {

// Texts of a member's block: caption, description, six buttons and their hints follow one
// another from `first`; tab captions from `first` + 14.
RuleEditorTexts block(int first, int tabs, int delete_question) {
    // The numbers run on from first. For example, block(3500, 2, 3591) gives caption 3500,
    // description 3501, buttons 3502 .. 3507, hints 3508 .. 3513 and tabs 3514 and 3515.
    RuleEditorTexts t{first,
                      first + 1,
                      {first + 2, first + 3, first + 4, first + 5, first + 6, first + 7},
                      {first + 8, first + 9, first + 10, first + 11, first + 12, first + 13},
                      {},
                      delete_question};
    for (int i = 0; i < tabs; ++i) {
        t.tabs.push_back(first + 14 + i);
    }
    // A single grid shows no tab; its caption stands in so that the grid is still
    // retranslated with the window.
    if (tabs == 0) {
        // For example, block(3300, 0, 3358) ends with the tab list {3300}.
        t.tabs.push_back(first);
    }
    return t;
}

}  // namespace

// tab_names needs an entry for every schema grid, because at() throws for a missing one. With
// auto-hide, the tab bar disappears whenever there are fewer than two tabs.
FieldbusEditor::FieldbusEditor(AppContext& ctx, const Member& member, QWidget* parent)
    : RuleEditor(ctx, member.schema.window.data(), member.texts, member.width, parent),
      rules_(member.schema),
      load_(member.load),
      check_(member.check) {
    std::vector<RuleEditorGrid> grids;
    for (int g = 0; g < rules_.Grids(); ++g) {
        grids.push_back({member.tab_names.at(static_cast<std::size_t>(g)), &rules_.Table(g)});
    }
    Add_Grids(std::move(grids));
    Pages()->setTabBarAutoHide(true);
    // The shared Insert Row enables the new row by writing "Y" into column 1; where column 1
    // is a data cell (no Enable column) the new row must stay empty.
    if (member.schema.reset_column_1.empty()) {
        // Nothing is connected when no button has that object name. Qt calls a signal's slots in
        // connection order, so this handler runs after any handler already connected and blanks
        // column 1 of the current row.
        if (auto* insert = findChild<QPushButton*>(QStringLiteral("Btn_InsRow"))) {
            connect(insert, &QPushButton::clicked, this, [this] {
                RuleGrid* view = Grid(Active_Grid());
                view->Table().Set_Cell(1, view->Current_Row(), {});
                view->Model()->Reload();
            });
        }
    }
    // Set_Lang runs after Add_Grids, so the tabs it names already exist.
    Set_Lang();
}

// The schema holds only a file name; the shell's file table resolves it to a path.
std::filesystem::path FieldbusEditor::File() const {
    return ctx_.shell.files.Path(rules_.Schema().file);
}

// Each show reloads from the file and discards unsaved grid edits. A member's load hook, when
// given, replaces the schema's Load. The grids are refreshed before the load report is shown.
void FieldbusEditor::FormShow() {
    const auto file = File();
    const auto report = load_ ? load_(rules_, file) : rules_.Load(file);
    Refresh_Grids();
    Report_Load(report, file);
}

// A passed check gives nothing. A failure's grid, row and column pass through unchanged, and only
// its message is converted to QString.
std::optional<RuleEditorFailure> FieldbusEditor::Controllo_dati() {
    const auto f = check_(rules_, ctx_.shell.Text_Table);
    if (!f) {
        return std::nullopt;
    }
    return RuleEditorFailure{QString::fromStdString(f->message), f->grid, f->row, f->column};
}

// An empty reason from the schema's Save means success and returns an empty QString. Otherwise,
// the not-saved text, the file and the reason are combined into one message.
QString FieldbusEditor::Save() {
    const auto file = File();
    const std::string reason = rules_.Save(file);
    if (reason.empty()) {
        return {};
    }
    return QString::fromStdString(core::app::Save_Failure_Message(
        ctx_.shell.Text(core::app::kTextFileNotSaved), file, reason));
}

// CAN receive uses its own load hook, as do CAN transmit and J1939 transmit; the members that pass
// nullptr get the schema's plain Load.
TFReceiveCAN::TFReceiveCAN(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::can::Receive_Member(),
                      block(3300, 0, 3358),
                      {"TS_ReceiveCAN"},
                      1100,
                      rules::can::Load_Receive,
                      rules::can::Check_Receive},
                     parent) {}

TFTransmitCAN::TFTransmitCAN(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::can::Transmit_Member(),
                      block(3400, 0, 3461),
                      {"TS_TransmitCAN"},
                      1200,
                      rules::can::Load_Transmit,
                      rules::can::Check_Transmit},
                     parent) {}

// Two grids, so block gets two tab captions (3514, 3515) and the tab bar stays visible.
TFSet_PDO_Access::TFSet_PDO_Access(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::canopen::PDO_Member(),
                      block(3500, 2, 3591),
                      {"TS_Receive_PDO", "TS_Transmit_PDO"},
                      1050,
                      nullptr,
                      rules::canopen::Check_PDO},
                     parent) {}

TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::canopen::SDO_Client_Member(),
                      block(3600, 2, 3679),
                      {"TS_SDO_Read", "TS_SDO_Write"},
                      1000,
                      nullptr,
                      rules::canopen::Check_SDO_Client},
                     parent) {}

TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::canopen::SDO_Server_Member(),
                      block(3700, 2, 3765),
                      {"TS_SDO_Read", "TS_SDO_Write"},
                      850,
                      nullptr,
                      rules::canopen::Check_SDO_Server},
                     parent) {}

TFDNet::TFDNet(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::devicenet::Net_Member(),
                      block(3800, 0, 3827),
                      {"TS_DNet"},
                      700,
                      nullptr,
                      rules::devicenet::Check_Net},
                     parent) {}

TFReceiveJ1939::TFReceiveJ1939(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::j1939_nmea::Receive_J1939_Member(),
                      block(4300, 0, 4347),
                      {"TS_ReceiveJ1939"},
                      1150,
                      nullptr,
                      rules::j1939_nmea::Check_Receive_J1939},
                     parent) {}

TFTransmitJ1939::TFTransmitJ1939(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::j1939_nmea::Transmit_J1939_Member(),
                      block(4400, 0, 4443),
                      {"TS_TransmitJ1939"},
                      1150,
                      rules::j1939_nmea::Load_Transmit_J1939,
                      rules::j1939_nmea::Check_Transmit_J1939},
                     parent) {}

TFReceiveNMEA::TFReceiveNMEA(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::j1939_nmea::Receive_NMEA_Member(),
                      block(4600, 0, 4643),
                      {"TS_ReceiveNMEA"},
                      1050,
                      nullptr,
                      rules::j1939_nmea::Check_Receive_NMEA},
                     parent) {}

TFTransmitNMEA::TFTransmitNMEA(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(ctx,
                     {rules::j1939_nmea::Transmit_NMEA_Member(),
                      block(4700, 0, 4742),
                      {"TS_TransmitNMEA"},
                      1150,
                      nullptr,
                      rules::j1939_nmea::Check_Transmit_NMEA},
                     parent) {}

namespace {

// The DMX window has OK and Cancel only: its texts 4002 .. 4005.
RuleEditorTexts dmx_texts() {
    // The unused button slots repeat 4002 and the hint slots repeat 4004. The tab list {4000}
    // stands for the single grid, as block does with zero tabs.
    return {
        4000,   4001, {4002, 4003, 4002, 4002, 4002, 4002}, {4004, 4005, 4004, 4004, 4004, 4004},
        {4000}, 4000};
}

}  // namespace

TFDMXDefVal::TFDMXDefVal(AppContext& ctx, QWidget* parent)
    : FieldbusEditor(
          ctx, {rules::dmx::Member(), dmx_texts(), {"TS_DMX"}, 560, nullptr, rules::dmx::Check},
          parent) {
    // findChild returns null for a missing button, which is skipped.
    for (const char* name : {"Btn_DelRow", "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"}) {
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name))) {
            b->hide();
        }
    }
}

// Replaces the base load: the rules are fitted to ParGen.xml's channel list and no load report is
// shown.
void TFDMXDefVal::FormShow() {
    rules::dmx::Load(rules_, rules::dmx::Channels(ctx_.shell.files.Path("ParGen.xml")), File());
    Refresh_Grids();
}

}  // namespace gui
