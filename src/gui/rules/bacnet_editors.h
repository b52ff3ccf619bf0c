#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "common/app_context.h"
#include "readers/ede_reader.h"
#include "rules/bacnet.h"
#include "rules/bacnet_slave.h"
#include "rules/rule_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace gui {

// The objects of a device's EDE file, to tick for the master rules' import.
class TFImportEDEFile final : public QDialog, public LangWindow {
public:
    TFImportEDEFile(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;

    QString EDE_File;
    std::vector<core::readers::TBACnet_Var> List_EDE_Var;
    int App_BACnet_Type = core::rules::bacnet::kBACnetIP;

    QString Device_Key() const;
    QTableWidget* Grid() const { return acg_; }
    void Btn_OKClick();
    void Select_All(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void item_changed(QTableWidgetItem* item);

    AppContext& ctx_;
    TitlePanel title_;
    QTableWidget* acg_;
    QLabel* label_;
    QLineEdit* e_id_ip_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* select_all_;
    QPushButton* unselect_all_;
    bool filling_ = false;
};

// BACnet master (client) rules, BACnet_Master_Access.xml (step "Set BACnet Access").
class TFBACnetAccess final : public RuleEditor {
public:
    TFBACnetAccess(AppContext& ctx, QWidget* parent);

    core::rules::bacnet::BACnetAccessRules& Rules() { return rules_; }
    void Btn_Import_CSVClick();
    // The folder of the EDE file chosen last in this run (not kept in the settings).
    static QString& Last_EDE_Folder();

protected:
    void Build_Body() override;
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<core::rules::bacnet::BACnetAccessRules> rules_owner_ =
        std::make_shared<core::rules::bacnet::BACnetAccessRules>();
    core::rules::bacnet::BACnetAccessRules& rules_ = *rules_owner_;
};

// The engineering-unit picker: units grouped by physical quantity, or a number typed in.
class TFBACnet_Eng_Unit final : public QDialog, public LangWindow {
public:
    TFBACnet_Eng_Unit(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;
    // Prepares the picker for a cell's text (the edit and the unit's name).
    void Open_For(const QString& cell);
    QString Selected() const;
    void Btn_Select_Eng_UnitClick();
    QComboBox* Types() const { return cb_type_; }
    QComboBox* Units() const { return cb_unit_; }
    QLineEdit* Edit() const { return e_selected_; }
    QLabel* Unit_Label() const { return label5_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill_units();
    // "-> " and the name of the unit with this number ("unknown" for none).
    void show_unit(int unit);

    AppContext& ctx_;
    TitlePanel title_;
    QLineEdit* e_selected_;
    QLabel* label5_;
    QLabel* l_selected_;
    QLabel* l_type_;
    QLabel* l_unit_;
    QComboBox* cb_type_;
    QComboBox* cb_unit_;
    QPushButton* select_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// BACnet server (slave) objects, BACnet_Slave_SetAccess.xml; no step shows it.
class TFBACnetSlaveSetAccess final : public RuleEditor {
public:
    TFBACnetSlaveSetAccess(AppContext& ctx, QWidget* parent);

    core::rules::bacnet_slave::BACnetSlaveRules& Rules() { return rules_; }
    // A double click on an Eng. Unit cell of a data row opens the unit picker for it.
    void Edit_Eng_Unit(int grid, int row);

protected:
    void Build_Body() override;
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<core::rules::bacnet_slave::BACnetSlaveRules> rules_owner_ =
        std::make_shared<core::rules::bacnet_slave::BACnetSlaveRules>();
    core::rules::bacnet_slave::BACnetSlaveRules& rules_ = *rules_owner_;
};

}  // namespace gui
