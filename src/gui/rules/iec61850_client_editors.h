#pragma once

#include <filesystem>
#include <memory>

#include "rules/iec61850_client.h"
#include "rules/rule_editor.h"

class QListWidget;
class QPushButton;
class QTreeView;

namespace gui {

class IEC_Tree_Model;

// The IEC 61850 client's selection, IEC_61850_Client.xml (step "IEC 61850 Client"): SCL
// devices in a list, the selected device's tree, and the attributes and data sets picked from
// it in two tables; a data set's member settings beside its table.
class TFIEC_61850_Access final : public RuleEditor {
public:
    TFIEC_61850_Access(AppContext& ctx, QWidget* parent);
    ~TFIEC_61850_Access() override;

    void Set_Lang() override;

    core::rules::iec61850_client::ClientSelection& Selection() { return sel_; }
    // The controls of the window's own, built with it.
    QListWidget* Devices() const {
        Build();
        return lb_devices_;
    }
    QTreeView* Tree() const {
        Build();
        return tree_;
    }
    IEC_Tree_Model* Tree_Model() const {
        Build();
        return tree_model_;
    }
    RuleGrid* Members_Grid() const {
        Build();
        return members_grid_;
    }

    void Btn_Add_IEC_DeviceClick();
    void Btn_Remove_IEC_DeviceClick();
    void Btn_Add_VarClick();
    void Btn_Remove_VarClick();
    // The tree's selection: a data attribute or a data set of the shown device.
    const core::readers::TIEC_DA* Selected_IEC_DA = nullptr;
    const core::readers::TIEC_DataSet* Selected_IEC_DS = nullptr;

protected:
    void Build_Body() override;
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;
    // What OK would save: the devices, both tables, the data sets' members and the catalogue
    // files to be written.
    std::string Edit_State() const override;

private:
    std::filesystem::path project() const;
    void refresh_devices();
    void show_device(int number);
    void tree_clicked(const QModelIndex& index);
    void show_members(int row);
    void reload_tables();

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<core::rules::iec61850_client::ClientSelection> sel_owner_ =
        std::make_shared<core::rules::iec61850_client::ClientSelection>();
    core::rules::iec61850_client::ClientSelection& sel_ = *sel_owner_;
    QListWidget* lb_devices_ = nullptr;
    QTreeView* tree_ = nullptr;
    IEC_Tree_Model* tree_model_ = nullptr;
    RuleGrid* members_grid_ = nullptr;
    int shown_device_ = -1;
};

}  // namespace gui
