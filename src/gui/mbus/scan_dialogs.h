#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "common/app_context.h"
#include "common/title_panel.h"
#include "mbus/crypto.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace gui {

// The first data register of a transfer that adds to the network file.
class TFScanModbusStart final : public QDialog, public LangWindow {
public:
    TFScanModbusStart(AppContext& ctx, QWidget* parent);
    void Set_Lang() override;
    void Btn_OKClick();
    int Start() const { return start_; }

private:
    AppContext& ctx_;
    TitlePanel title_{};
    int start_ = 1;
    QLabel* L_Start_;
    QLineEdit* E_Start_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
};

// A start register per scanned meter, and whether node state and identification number get
// registers of their own.
class TFModbusStartAdd_SD final : public QDialog, public LangWindow {
public:
    TFModbusStartAdd_SD(AppContext& ctx, QWidget* parent);
    void Set_Lang() override;
    // One row per meter, its start register "1".
    void Setup(const QStringList& meter_ids);
    void Btn_OKClick();
    // One start register per meter row; a text that is not a number counts as 1.
    std::vector<std::int32_t> Starts() const;
    bool Enable_Node_State() const;
    bool Enable_Ident_Num() const;

private:
    AppContext& ctx_;
    TitlePanel title_{};
    QTableWidget* SG_Start_;
    QCheckBox* CB_Enable_NS_;
    QCheckBox* CB_Enable_IN_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
};

// The 16-byte key of an encrypted wireless meter, typed as 32 hexadecimal characters.
class TFInsertKeyWireless final : public QDialog, public LangWindow {
public:
    TFInsertKeyWireless(AppContext& ctx, QWidget* parent);
    void Set_Lang() override;
    void Btn_OKClick();
    core::mbus::Aes_Key Key() const;

private:
    AppContext& ctx_;
    QLabel* L_Key_;
    QLineEdit* E_Key_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
};

}  // namespace gui
