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
#include "rules/rule_editor.h"

class QPushButton;
class QTableWidget;
class QTimer;

namespace gui {

// The connections of an adapter's EDS file, one of which the scanner editor imports.
class TFEtherNEtIP_EDS final : public QDialog, public LangWindow {
public:
    TFEtherNEtIP_EDS(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;

    QString EDS_FileName;
    // The file's identity and connections, read at every show.
    const core::readers::EdsDevice& Device() const { return device_; }
    // The connection of the grid's current row; nothing when the file gave none.
    std::optional<core::readers::TConnData> Selected() const;
    QTableWidget* Grid() const { return acg_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    AppContext& ctx_;
    TitlePanel title_;
    core::readers::EdsDevice device_;
    QTableWidget* acg_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QTimer* tclose_;
};

// The values of a target configuration's parameters, from which its data segment is built.
class TFEtherNetIP_Data_Seg final : public QDialog, public LangWindow {
public:
    TFEtherNetIP_Data_Seg(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;

    // The copy the window edits; set before the show, read after the OK result.
    core::readers::TTargetConfig Target;
    QTableWidget* Grid() const { return asg_; }
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // The Value cell texts of the rows, in parameter order.
    std::vector<std::string> value_texts() const;

    AppContext& ctx_;
    TitlePanel title_;
    QTableWidget* asg_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// EtherNet/IP scanner rules, EtherNetIP_Master_Rules.xml (step "EtherNet/IP Access").
class TFEtherNetIP_Master_Access final : public RuleEditor {
public:
    TFEtherNetIP_Master_Access(AppContext& ctx, QWidget* parent);
    ~TFEtherNetIP_Master_Access() override;

    core::rules::ethernetip::ScannerRules& Rules() { return rules_; }
    void Btn_Import_EDSClick();
    // A double click on the Data Segment cell of a row with a target configuration.
    void Edit_Data_Segment(int row);

protected:
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;
    void Delete_Table_Row(int grid, int row) override;
    void Insert_Table_Row(int grid, int row) override;

private:
    std::filesystem::path file() const;

    core::rules::ethernetip::ScannerRules rules_;
    std::unique_ptr<TFEtherNEtIP_EDS> own_eds_;
    std::unique_ptr<TFEtherNetIP_Data_Seg> own_data_seg_;
};

}  // namespace gui
