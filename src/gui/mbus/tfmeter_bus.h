/*
 * Declares the dialog that edits the project's M-Bus network. The network lives in `nodes_`, and
 * the tree and the two pages show and edit it. The selected node and variable are kept as the
 * indexes `IND_NODO_` and `IND_VAR_`. Copy and paste go through the two optional buffers. Any
 * change raises `Is_Change_`, which `Has_Unsaved_Edits` reports to the editing-dialog base.
 * `file_guard_` and `unreadable_` record whether the loaded file could be read, so that saving can
 * ask before writing over it.
 */
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <optional>

#include "common/app_context.h"
#include "common/editing_dialog.h"
#include "common/file_guard.h"
#include "common/title_panel.h"
#include "mbus/meter_bus.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace gui {

class TFNewIDNode;

// The M-Bus network of the project, M_Bus.xml: a tree of nodes (meters) and their variables
// beside a page of node fields and a page of variable fields.
class TFMeter_Bus final : public EditingDialog, public LangWindow {
public:
    TFMeter_Bus(AppContext& ctx, QWidget* parent);
    ~TFMeter_Bus() override;

    void Set_Lang() override;
    void Btn_OKClick();
    void Btn_Add_NodeClick();
    void Btn_Add_VarClick();
    void Btn_ImportClick();
    void Copy_VariableClick();
    void Paste_VariableClick();
    void Copy_NodeClick();
    void Paste_NodeClick();
    void Delete_ItemClick();

    // Returns a reference to the dialog's own list, so it stays valid only while the dialog exists
    // and shows later edits made in it.
    const core::mbus::Nodi_List& Nodi_List() const { return nodes_; }
    bool Is_Change() const { return Is_Change_; }
    // Every change to the network raises Is_Change; Cancel asks text 1896 while it is set.
    bool Has_Unsaved_Edits() const override { return Is_Change_; }
    // Selects node `node` (and variable `variable`, -1 for the node itself) in the tree.
    void Select(int node, int variable = -1);
    // Index into `nodes_` of the selected node. It starts at -1 before any selection, so callers
    // must check for a negative value before using it as an index.
    int IND_NODO() const { return IND_NODO_; }
    // Index of the selected variable within the selected node. It starts at -1, and `Select` uses
    // -1 to mean the node itself rather than one of its variables.
    int IND_VAR() const { return IND_VAR_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Text number of the question that the base dialog asks on Cancel while `Has_Unsaved_Edits` is
    // true.
    int Discard_Question() const override { return 1896; }

private:
    std::filesystem::path file() const;
    void FormShow();
    void Load();
    void Selection_Changed();
    void Refresh_Fields();
    void Apply_Control_Rules();
    void Show_MBus_Type();
    void Layout_Variable_Page(int list_type);
    void Year_Changed();
    core::mbus::Node_Input Read_Node_Page() const;
    void Show_Node(const core::mbus::Node_Input& in);
    core::mbus::Variable_Input Read_Variable_Page() const;
    void Show_Variable(const core::mbus::Variable_Input& in);
    QTreeWidgetItem* Add_Node_Item(const core::mbus::TNodo& node);
    void Error(const std::string& message);
    void Fit_List_Popups();

    AppContext& ctx_;
    TFNewIDNode& New_ID();
    std::unique_ptr<TFNewIDNode> own_new_id_;
    TitlePanel title_{};
    // The working copy of the network that every page edits and that `Nodi_List()` exposes.
    core::mbus::Nodi_List nodes_;
    bool popups_fitted_ = false;
    // Set when loading failed. It is paired with `file_guard_` so that OK does not silently
    // replace a file whose contents were never shown.
    bool unreadable_ = false;  // the file could not be read
    FileGuard file_guard_;     // OK asks before writing over a file that could not be read
    int IND_NODO_ = -1;
    int IND_VAR_ = -1;
    bool Is_Change_ = false;
    // Empty until a variable has been copied. Because it is a `std::optional`, "nothing copied" is
    // kept apart from a default-constructed variable.
    std::optional<core::mbus::TVariabile> Copy_Var_;
    // The node counterpart of `Copy_Var_`. A copied node and a copied variable are held
    // independently, so both can be pending at once.
    std::optional<core::mbus::TNodo> Copy_Node_;

    QTreeWidget* TV_Network_;
    // Starts null; it is kept separately from the tree's items.
    QTreeWidgetItem* NODE_ORIG_ = nullptr;
    QMenu* PM_Tree_;
    std::array<QAction*, 5> actions_{};  // copy/paste variable, copy/paste node, delete
    QTabWidget* PC_Pages_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
    QPushButton* Btn_Import_;
    QPushButton* Btn_Add_Node_;
    QPushButton* Btn_Add_Var_;

    // Node page.
    QCheckBox* CB_Enable_Node_;
    QLabel* L_Description_;
    QLineEdit* E_Description_;
    QLabel* L_MBus_Type_;
    QComboBox* CB_MBus_Type_;
    QWidget* P_Wired_;
    QWidget* P_Wireless_;
    QRadioButton* RB_Primary_;
    QRadioButton* RB_Secondary_;
    QLineEdit* E_Primary_;
    QLineEdit* E_Secondary_;
    QCheckBox* CB_Node_State_;
    QLineEdit* E_Node_State_;
    QCheckBox* CB_Ident_Num_;
    QLineEdit* E_Ident_Num_;
    QCheckBox* CB_BCD_IN_;
    QLabel* L_Swap_;
    QComboBox* CB_Swap_;
    QCheckBox* CB_SND_NKE_;
    QCheckBox* CB_Reset_App_;
    QLabel* L_Var_List_;
    QComboBox* CB_Var_List_;
    QLabel* L_Cut_After_;
    QComboBox* CB_Cut_After_;
    QLabel* L_Frames_;
    QCheckBox* CB_Access_Number_;
    QLineEdit* E_Access_Number_;
    std::array<QLabel*, 4> L_wMBus_{};  // manufacturer, address, version, device type
    std::array<QLineEdit*, 4> E_wMBus_{};
    QCheckBox* CB_Key_Enable_;
    // Sixteen label and edit pairs, indexed in step with `E_Key_`, so slot k of one array belongs
    // to slot k of the other.
    std::array<QLabel*, 16> L_Key_{};
    std::array<QLineEdit*, 16> E_Key_{};
    QCheckBox* CB_wNode_State_;
    QLineEdit* E_wNode_State_;
    QCheckBox* CB_wIdent_Num_;
    QLineEdit* E_wIdent_Num_;
    QCheckBox* CB_RSSI_;
    QLineEdit* E_RSSI_;
    QCheckBox* CB_wBCD_IN_;
    QLabel* L_wSwap_;
    QComboBox* CB_wSwap_;
    QLabel* L_wVar_List_;
    QComboBox* CB_wVar_List_;
    QCheckBox* CB_wAccess_Number_;
    QLineEdit* E_wAccess_Number_;
    QCheckBox* CB_MSD_;
    QLineEdit* E_MSD_;
    QLabel* L_MSD_Length_;
    QLineEdit* E_MSD_Length_;
    QLabel* L_MSD_Offset_;
    QLineEdit* E_MSD_Offset_;

    // Variable page.
    QCheckBox* CB_Enable_Var_;
    QLabel* L_Var_Description_;
    QLineEdit* E_Var_Description_;
    QLabel* L_Type_;
    QComboBox* CB_Type_;
    QLabel* L_VIF_ASCII_;
    QLineEdit* E_VIF_ASCII_;
    QLabel* L_Function_;
    QComboBox* CB_Function_;
    QLabel* L_Dimension_;
    QComboBox* CB_Dimension_;
    QLabel* L_Length_;
    QLineEdit* E_Length_;
    QLabel* L_Unit_;
    QComboBox* CB_Unit_;
    QLabel* L_Storage_;
    QLineEdit* E_Storage_;
    QLabel* L_Tariff_;
    QLineEdit* E_Tariff_;
    QLabel* L_VIFE_;
    QComboBox* CB_VIFE_;
    QLabel* L_Position_Data_;
    QLineEdit* E_Position_Data_;
    QGroupBox* GB_Time_Point_;
    QCheckBox* CB_Time_Point_;
    // Labels for the six time-point edits in `E_TP_`, matched by index.
    std::array<QLabel*, 6> L_TP_{};
    std::array<QLineEdit*, 6> E_TP_{};  // year register, then the five that follow it
    QCheckBox* CB_BCDtoINT_;
    QCheckBox* CB_Conv_Float_;
    QCheckBox* CB_Force_Int32_;
    QLabel* L_Post_Operation_;
    QComboBox* CB_Post_Operation_;
    QLabel* L_Position_;
    QLineEdit* E_Position_;
};

}  // namespace gui
