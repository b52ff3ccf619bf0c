#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "common/app_context.h"
#include "common/title_panel.h"
#include "device/echo.h"
#include "device/start_program.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

// The device update window: device address, update kind, echo check, operations file and
// the updater.
class TFBoot final : public QDialog, public LangWindow {
public:
    // `echo` checks the device; without one the system's echo is used.
    TFBoot(AppContext& ctx, core::device::EchoClient* echo, QWidget* parent);
    ~TFBoot() override;

    void Set_Lang() override;
    // 1: update over Ethernet, the mode the wizard uses.
    void Set_Form_Type(int mode) { Form_Type_ = mode; }
    void Btn_UpdateClick();
    // True when the device answered; `ping_res` tells how the last request ended.
    bool Send_Ping(const std::string& address);
    int Ping_Res() const { return ping_res_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    std::string Address() const;
    void Show_Updater_Outcome(const core::device::Program_Run& run,
                              const std::filesystem::path& updater);

    AppContext& ctx_;
    std::unique_ptr<core::device::EchoClient> own_echo_;
    core::device::EchoClient* echo_;
    int Form_Type_ = 1;
    int ping_res_ = 0;
    bool no_echo_ = false;

    TitlePanel title_;
    QLabel* L_IP_ = nullptr;
    std::array<QLineEdit*, 4> E_IP_{};
    QLabel* L_Options_ = nullptr;
    QComboBox* CB_Update_Options_ = nullptr;
    QCheckBox* CB_Update_Option_Read_Back_ = nullptr;
    QPushButton* Btn_Update_ = nullptr;
    QPushButton* Btn_Cancel_ = nullptr;
};

// Step 5 of the wizard: the payload check, the device image, then the update window.
void Update_Device(AppContext& ctx, QWidget* wizard, TFBoot& boot);

}  // namespace gui
