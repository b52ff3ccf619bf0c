#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <filesystem>
#include <memory>

#include "common/app_context.h"
#include "common/title_panel.h"
#include "mbus/scan_engine.h"
#include "mbus/transfer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace gui {

class TFScanModbusStart;
class TFModbusStartAdd_SD;
class TFInsertKeyWireless;

// Scan & Decode: scans the M-Bus through the converter, shows the meters found with their
// decoded records, and transfers the ticked ones into the project's M_Bus.xml.
class TFScanDecode final : public QDialog, public LangWindow {
    Q_OBJECT

public:
    TFScanDecode(AppContext& ctx, QWidget* parent);
    ~TFScanDecode() override;

    void Set_Lang() override;

    // Set by the caller before the window is shown.
    std::int32_t XML_Code_Dev = 0;
    std::filesystem::path FileName_MBus;
    int Form_Type = 0;

    void Btn_Start_ScanClick();
    void Btn_Stop_ScanClick();
    void Btn_Abort_ScanClick();
    void Btn_New_ScanClick();
    // Mode 0 "Save Conf.", mode 1 "Save Node Add. Conf.".
    void Save_Conf(int mode);

    // The engine's clock; the program runs it at real speed, tests faster. Only while idle.
    void Use_Scan_Clock(double speed);
    core::mbus::TMBusScanDecode& Engine() { return *TR_ScanDecode_; }

signals:
    // The engine's notifications, carried over to the window's thread in order.
    void Slave_Progress(int kind, quint32 id, int found, int search);
    void Wireless_Row(int index, const core::mbus::TSlave_wMBus& meter);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    enum class Style { Idle, Wired_Running, Wired_Done, Wireless_Running, Wireless_Done };
    void FormShow();
    void Set_Style(Style style);
    void Lay_Out_Options();
    bool Wireless() const;
    void On_Progress(int kind, quint32 id, int found, int search);
    void On_Wireless_Row(int index, const core::mbus::TSlave_wMBus& meter);
    void Poll();
    // `partial`: the search ended early, so the count is marked as incomplete.
    void Build_Result_Tree(bool partial);
    void Build_Wireless_Tree(int row);
    void Wireless_Double_Click(int row);
    std::vector<core::mbus::Meter_Ticks> Ticks() const;
    QTreeWidgetItem* Add_Record(QTreeWidgetItem* parent, const core::mbus::TVariable_MBus& r,
                                bool filler_text);
    QString Address() const;
    core::mbus::Scanned_Meters& Lists();

    AppContext& ctx_;
    TFScanModbusStart& Start_Dialog();
    TFModbusStartAdd_SD& Per_Meter_Dialog();
    TFInsertKeyWireless& Key_Dialog();
    std::unique_ptr<TFScanModbusStart> own_start_;
    std::unique_ptr<TFModbusStartAdd_SD> own_per_meter_;
    std::unique_ptr<TFInsertKeyWireless> own_key_;
    std::unique_ptr<core::mbus::TMBusScanDecode> TR_ScanDecode_;
    core::mbus::Scanned_Meters own_lists_;  // when the shell has none (a bare window)
    TitlePanel title_{};
    Style style_ = Style::Idle;
    QTimer* Timer_Poll_;
    std::vector<core::mbus::TSlave_wMBus> wireless_rows_;

    QComboBox* CB_Scan_Method_;
    QLabel* L_Scan_Method_;
    QComboBox* CB_Scan_By_;
    QLabel* L_Scan_By_;
    QComboBox* CB_Hardware_;
    QLabel* L_Hardware_;
    QLabel* L_IP_;
    std::array<QLineEdit*, 4> E_IP_{};
    QLabel* L_Com_Port_;
    QComboBox* CB_Com_Port_;
    QPushButton* Btn_Refresh_Ports_;
    QLabel* L_Port_;
    QLineEdit* E_Port_;
    QLabel* L_Parameters_;
    QLabel* L_Baudrate_;
    QComboBox* CB_Baudrate_;
    QLabel* L_Parity_;
    QComboBox* CB_Parity_;
    QLabel* L_Mode_;
    QComboBox* CB_Mode_;
    QLabel* L_Radio_Channel_;
    QComboBox* CB_Radio_Channel_;
    QLabel* L_Options_;
    QCheckBox* CB_App_Reset_;
    QCheckBox* CB_SND_NKE_;
    QLabel* L_Cut_After_;
    QLineEdit* E_Cut_After_;
    QCheckBox* CB_Fix_C_;
    QComboBox* CB_Fix_C_Value_;
    QCheckBox* CB_Check_BCD_;
    QCheckBox* CB_Remote_;
    QWidget* P_Options_;
    QPushButton* Btn_Start_Scan_;
    QPushButton* Btn_Stop_Scan_;
    QPushButton* Btn_Abort_Scan_;
    QPushButton* Btn_New_Scan_;
    QPushButton* Btn_Save_Conf_;
    QPushButton* Btn_Save_Node_Add_;
    QLabel* L_Progress_;
    QListWidget* LB_Devices_;
    QLabel* L_Slaves_;
    QTreeWidget* TV_Result_;
    QTableWidget* SG_Wireless_;
    QTreeWidget* TV_Wireless_;
};

}  // namespace gui
