#pragma once

#include <QDialog>

#include "common/app_context.h"
#include "common/title_panel.h"
#include "mbus/meter_bus.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace gui {

// Asks for the new address and registers of a pasted node (form types 1 and 3) or the new
// registers of a pasted variable (form type 2).
class TFNewIDNode final : public QDialog, public LangWindow {
public:
    TFNewIDNode(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;
    // Fills the dialog for one paste; `nodes` is the network the new registers must fit.
    void Setup(const core::mbus::New_ID_Input& input, const core::mbus::Nodi_List& nodes);
    // The dialog's values as typed.
    core::mbus::New_ID_Input Input() const;
    void Btn_OKClick();

private:
    AppContext& ctx_;
    TitlePanel title_{};
    int form_type_ = 1;
    std::vector<std::string> descriptions_;
    const core::mbus::Nodi_List* nodes_ = nullptr;
    QRadioButton* RB_Primary_;
    QRadioButton* RB_Secondary_;
    QLineEdit* E_Primary_;
    QLineEdit* E_Secondary_;
    QLabel* L_wMBus_Address_;
    QLineEdit* E_wMBus_Address_;
    QLabel* L_RSSI_;
    QLineEdit* E_RSSI_;
    QLabel* L_Node_State_;
    QLineEdit* E_Node_State_;
    QLabel* L_Ident_Num_;
    QLineEdit* E_Ident_Num_;
    QLabel* L_Registers_;
    QTableWidget* SG_Registers_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
};

}  // namespace gui
