#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "common/rule_editor.h"
#include "rules/fieldbus.h"

namespace gui {

// The window of a field-bus member whose rules live in plain rule grids: the member's core
// schema, load and check, shown through the shared rule editor. The named window classes
// below only declare their texts and hooks.
class FieldbusEditor : public RuleEditor {
public:
    using Load = core::app::RuleLoadReport (*)(core::rules::MemberRules&,
                                               const std::filesystem::path&);
    using Check = std::optional<core::rules::CheckFailure> (*)(const core::rules::MemberRules&,
                                                               const core::lang::TextTable&);

    struct Member {
        const core::rules::MemberSchema& schema;
        RuleEditorTexts texts;
        std::vector<const char*> tab_names;  // one per grid
        int width;
        Load load;  // null: the plain load of the schema
        Check check;
    };

    FieldbusEditor(AppContext& ctx, const Member& member, QWidget* parent);

    const core::rules::MemberRules& Rules() const { return rules_; }
    std::filesystem::path File() const;

protected:
    void FormShow() override;
    std::optional<RuleEditorFailure> Controllo_dati() override;
    QString Save() override;

    core::rules::MemberRules rules_;

private:
    Load load_;
    Check check_;
};

// Members with one grid show it without a tab bar.
class TFReceiveCAN final : public FieldbusEditor {
public:
    TFReceiveCAN(AppContext& ctx, QWidget* parent);
};

class TFTransmitCAN final : public FieldbusEditor {
public:
    TFTransmitCAN(AppContext& ctx, QWidget* parent);
};

class TFSet_PDO_Access final : public FieldbusEditor {
public:
    TFSet_PDO_Access(AppContext& ctx, QWidget* parent);
};

class TFSet_SDO_Client_Access final : public FieldbusEditor {
public:
    TFSet_SDO_Client_Access(AppContext& ctx, QWidget* parent);
};

class TFSet_SDO_Server_Access final : public FieldbusEditor {
public:
    TFSet_SDO_Server_Access(AppContext& ctx, QWidget* parent);
};

class TFDNet final : public FieldbusEditor {
public:
    TFDNet(AppContext& ctx, QWidget* parent);
};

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

// DMX defaults: one row per channel of ParGen.xml, no row operations.
class TFDMXDefVal final : public FieldbusEditor {
public:
    TFDMXDefVal(AppContext& ctx, QWidget* parent);

protected:
    void FormShow() override;
};

}  // namespace gui
