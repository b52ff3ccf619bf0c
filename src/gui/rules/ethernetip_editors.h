#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "common/app_context.h"
#include "readers/eds_reader.h"
#include "readers/eds_target_config.h"
#include "rules/ethernetip.h"
#include "rules/rule_member.h"

class QPushButton;
class QTableWidget;
class QTimer;

namespace gui {

// The two dialogs over an EDS file's content: a title panel, one grid, OK and Cancel, their
// texts from six consecutive numbers (caption, description, OK, Cancel and the two buttons'
// hints) followed by the grid's headers.
class EdsGridDialog : public QDialog, public LangWindow {
public:
    void Set_Lang() override;
    QTableWidget* Grid() const { return grid_; }

protected:
    EdsGridDialog(AppContext& ctx, QWidget* parent, const char* name, const char* grid_name,
                  int first_text, int columns);
    // Fills the grid, at every show that is not a restore.
    virtual void FormShow() = 0;
    void showEvent(QShowEvent* event) override;

    AppContext& ctx_;
    TitlePanel title_;
    QTableWidget* grid_;
    QPushButton* ok_;
    QPushButton* cancel_;

private:
    int first_text_;
    int columns_;
};

// The connections of an adapter's EDS file, one of which the scanner editor imports.
class TFEtherNEtIP_EDS final : public EdsGridDialog {
public:
    TFEtherNEtIP_EDS(AppContext& ctx, QWidget* parent);

    QString EDS_FileName;
    // The file's identity and connections, read at every show.
    const core::readers::EdsDevice& Device() const { return device_; }
    // The connection of the grid's current row; nothing when the file gave none.
    std::optional<core::readers::TConnData> Selected() const;

protected:
    void FormShow() override;

private:
    core::readers::EdsDevice device_;
    QTimer* tclose_;
};

// The values of a target configuration's parameters, from which its data segment is built.
class TFEtherNetIP_Data_Seg final : public EdsGridDialog {
public:
    TFEtherNetIP_Data_Seg(AppContext& ctx, QWidget* parent);

    // The copy the window edits; set before the show, read after the OK result.
    core::readers::TTargetConfig Target;
    void Btn_OKClick();

protected:
    void FormShow() override;

private:
    // The Value cell texts of the rows, in parameter order.
    std::vector<std::string> value_texts() const;
};

// EtherNet/IP scanner rules, EtherNetIP_Master_Rules.xml (step "EtherNet/IP Access").
class TFEtherNetIP_Master_Access final : public RuleMember<core::rules::ethernetip::ScannerRules> {
public:
    TFEtherNetIP_Master_Access(AppContext& ctx, QWidget* parent);

    core::rules::ethernetip::ScannerRules& Rules() { return rules_; }
    void Btn_Import_EDSClick();
    // A double click on the Data Segment cell of a row with a target configuration.
    void Edit_Data_Segment(int row);

protected:
    void Build_Body() override;
    QString Save() override;
    void Delete_Table_Row(int grid, int row) override;
    void Insert_Table_Row(int grid, int row) override;
    // The grid and every row's target configuration.
    std::string Edit_State() const override;

private:
    std::unique_ptr<TFEtherNEtIP_EDS> own_eds_;
    std::unique_ptr<TFEtherNetIP_Data_Seg> own_data_seg_;
};

}  // namespace gui
