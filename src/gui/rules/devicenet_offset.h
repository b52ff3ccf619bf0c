#pragma once

#include <memory>
#include <vector>

#include "common/app_context.h"
#include "common/built_on_show.h"
#include "common/file_guard.h"
#include "common/title_panel.h"
#include "rules/devicenet.h"

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace gui {

class RuleGrid;

// Where every input and output byte of each DeviceNet slave sits in the converter's arrays.
// The slaves come from DNETM_Net.xml; choosing one shows its bytes in the two byte grids.
class TFDefOffset final : public BuiltOnShow {
public:
    TFDefOffset(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;
    void Btn_OKClick();
    // Keeps the shown bytes with the slave they belong to, then shows the bytes of `row`.
    void Update_Slave_DN(int row);

    const std::vector<core::rules::devicenet::TSlave_DN>& Slaves() const { return List_Slaves_DN; }
    int Selected_Slave() const { return Slave_Before_Select; }
    // The grid with its model attached.
    RuleGrid* Byte_Grid(bool out) const;

protected:
    void showEvent(QShowEvent* event) override;
    // Every slave's byte tables, the shown slave's as the grids hold them.
    std::string Edit_State() const override;

private:
    void Build_Controls() override;
    void FormShow();
    void Select_First();
    void Save_Data_ByteIN_ByteOUT();
    void Show_Bytes();

    AppContext& ctx_;
    TitlePanel title_;
    FileGuard file_guard_;
    QTableWidget* ACG_DN_Slaves = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // Shared with their grids, which read them while Qt tears the window's children down.
    std::shared_ptr<core::rules::RuleTable> byte_in_;
    std::shared_ptr<core::rules::RuleTable> byte_out_;
    RuleGrid* ACG_ByteIN = nullptr;
    RuleGrid* ACG_ByteOUT = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    std::vector<core::rules::devicenet::TSlave_DN> List_Slaves_DN;
    int Slave_Before_Select = -1;
};

}  // namespace gui
