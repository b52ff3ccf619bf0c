#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "rules/fieldbus.h"
#include "rules/rule_editor.h"

namespace gui {

// The window of a field-bus member whose rules live in plain rule grids: the member's core
// schema and check shown through the shared rule editor. The named window classes below only
// declare their texts.
class FieldbusEditor : public RuleEditor {
public:
    using Check = std::optional<core::rules::RuleFailure> (*)(const core::rules::MemberRules&,
                                                              const core::lang::TextTable&);

    struct Member {
        const core::rules::MemberSchema& schema;
        RuleEditorTexts texts;
        std::vector<const char*> tab_names;  // one per grid; {nullptr}: one grid, no tab bar
        RuleEditorLayout layout;
        Check check;
    };

    FieldbusEditor(AppContext& ctx, const Member& member, QWidget* parent);

    const core::rules::MemberRules& Rules() const { return rules_; }
    std::filesystem::path File() const;

protected:
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<core::rules::MemberRules> rules_owner_;
    core::rules::MemberRules& rules_;

private:
    Check check_;
};

// CAN frames received, CAN_Rec_Frames.xml (step "Receive Frames").
class TFReceiveCAN final : public FieldbusEditor {
public:
    TFReceiveCAN(AppContext& ctx, QWidget* parent);
};

// CAN frames sent, CAN_Send_Frames.xml (step "Send Frames").
class TFTransmitCAN final : public FieldbusEditor {
public:
    TFTransmitCAN(AppContext& ctx, QWidget* parent);
};

// CANopen PDO mapping, PDO_CANopen.xml (step "Set PDO Access").
class TFSet_PDO_Access final : public FieldbusEditor {
public:
    TFSet_PDO_Access(AppContext& ctx, QWidget* parent);
};

// CANopen SDO requests, SDO_Client_CANopen.xml (step "Set SDO Client").
class TFSet_SDO_Client_Access final : public FieldbusEditor {
public:
    TFSet_SDO_Client_Access(AppContext& ctx, QWidget* parent);
};

// The converter's own SDO objects, SDO_Server_CANopen.xml (step "Set SDO Server").
class TFSet_SDO_Server_Access final : public FieldbusEditor {
public:
    TFSet_SDO_Server_Access(AppContext& ctx, QWidget* parent);
};

// DeviceNet slaves, DNETM_Net.xml (step "DeviceNet Network").
class TFDNet final : public FieldbusEditor {
public:
    TFDNet(AppContext& ctx, QWidget* parent);
};

// J1939 and NMEA 2000 frames; no step shows them.
class TFReceiveJ1939 final : public FieldbusEditor {
public:
    TFReceiveJ1939(AppContext& ctx, QWidget* parent);
};

class TFTransmitJ1939 final : public FieldbusEditor {
public:
    TFTransmitJ1939(AppContext& ctx, QWidget* parent);
};

class TFReceiveNMEA final : public FieldbusEditor {
public:
    TFReceiveNMEA(AppContext& ctx, QWidget* parent);
};

class TFTransmitNMEA final : public FieldbusEditor {
public:
    TFTransmitNMEA(AppContext& ctx, QWidget* parent);
};

// DMX defaults, DMX_Default_Values.xml (step "DMX Default Value"): one row per channel of
// ParGen.xml, no row operations.
class TFDMXDefVal final : public FieldbusEditor {
public:
    TFDMXDefVal(AppContext& ctx, QWidget* parent);

protected:
    void FormShow() override;
};

}  // namespace gui
