/*
 * Implements the Modbus master editor shared by the TCP and serial windows. The variant picks the
 * texts, the object name and, through File_Name, the rules file. FormShow resets both lists and
 * loads them from that file; the check and the save go through the core's Modbus functions.
 */
#include "rules/modbus_editors.h"

namespace gui {

namespace modbus = core::rules::modbus;

namespace {

RuleEditorTexts texts(modbus::Variant v) {
    // The TCP window draws on the 3100 range of texts, the serial window on the 3000 range.
    if (v == modbus::Variant::Tcp) {
        // Copy Row and Paste Row keep their design captions in every language.
        return {3100,
                3101,
                {3102, 3103, 3104, 3105, "Copy Row", "Paste Row"},
                {3163, 3164, 3165, 3166, 3167, 3168},
                {3106, 3107},
                3161};
    }
    return {3000,
            3001,
            {3002, 3003, 3004, 3005, 3006, 3007},
            {3008, 3009, 3010, 3011, 3012, 3013},
            {3014, 3015},
            3088};
}

const char* object_name(modbus::Variant v) {
    return v == modbus::Variant::Tcp ? "TFModbus_TCP_Master_Set_Access" : "TFSetAccess";
}

}  // namespace

ModbusMasterEditor::ModbusMasterEditor(AppContext& ctx, modbus::Variant variant, QWidget* parent)
    : RuleEditor(ctx, object_name(variant), texts(variant), {.width = 1100}, parent),
      rules_owner_(std::make_shared<modbus::ModbusRules>(variant)),
      rules_(*rules_owner_) {
    // The read list becomes the first tab and the write list the second.
    Add_Grids(rules_owner_, {{"TS_Modbus_Read", &rules_.read}, {"TS_Modbus_Write", &rules_.write}});
}

std::filesystem::path ModbusMasterEditor::file() const {
    return ctx_.shell.files.Path(modbus::File_Name(rules_.variant));
}

void ModbusMasterEditor::FormShow() {
    // Reset first, so rows from an earlier showing never mix with what is loaded.
    rules_.Reset();
    Load_File(file(), {&rules_.read, &rules_.write});
}

std::optional<core::rules::RuleFailure> ModbusMasterEditor::Controllo_dati() {
    return modbus::Controllo_dati(rules_, ctx_.shell.Text_Table);
}

QString ModbusMasterEditor::Save() {
    return Save_Result(file(), modbus::Save_Rules(rules_, file()));
}

TFModbus_TCP_Master_Set_Access::TFModbus_TCP_Master_Set_Access(AppContext& ctx, QWidget* parent)
    : ModbusMasterEditor(ctx, modbus::Variant::Tcp, parent) {}

TFSetAccess::TFSetAccess(AppContext& ctx, QWidget* parent)
    : ModbusMasterEditor(ctx, modbus::Variant::Serial, parent) {}

}  // namespace gui
