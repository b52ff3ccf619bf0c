#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "common/editing_dialog.h"
#include "common/file_guard.h"
#include "common/title_panel.h"
#include "params/pargen.h"
#include "params/profiles.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace gui {

class CategoryPanel;

// Applies the length limit and, for a hexadecimal edit, the key filter to the characters that
// the user's last edit inserted, wherever the cursor was; the rest of the text stays as it
// was. `limit` 0: no limit.
void Limit_Insertion(QLineEdit* edit, int limit, bool hex);

// Communication parameters: one category panel per protocol side of the whole family, the
// active model's panels shown, ordered and numbered; edits ParGen.xml of the active project.
class TFParGen final : public EditingDialog, public LangWindow {
public:
    static constexpr int kClientWidth = 460;
    static constexpr int kClientHeight = 700;

    TFParGen(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;
    void setVisible(bool visible) override;

    void FormShow();
    void Btn_OKClick();
    void Order_TAB_Panels();
    void Move_GroupBoxs();
    void Change_LoRa_DataRate();
    void Set_Max_Payload_Size();
    // Dependent updates of a list or edit (`On_Change`) and of a check box (`On_Click`).
    void On_Change(QWidget* sender);
    void On_Click(QWidget* sender);
    // True when the wheel event was used to scroll the panel group.
    bool FormMouseWheel(const QPoint& global_pos, int delta);
    void FormResize();

    CategoryPanel* Panel(std::string_view name) const;
    QWidget* Control(std::string_view name) const;
    // The caption shown left of a control's row (label or check box).
    QWidget* Caption(std::string_view control) const;
    // The current value of a control as ParGen.xml stores it.
    std::string Value(std::string_view control) const;
    // The panels in tab order (the model's panels, by their tab positions).
    std::vector<std::string> Tab_Panels() const;
    QScrollArea* Panel_Group() const { return CPG_Panels_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The value of every control that ParGen.xml stores.
    std::string Edit_State() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowWidgets {
        QLabel* label = nullptr;
        QCheckBox* check = nullptr;
        std::vector<QWidget*> fields;
    };
    struct PanelWidgets {
        const core::params::PanelDef* def;
        CategoryPanel* panel;
        std::vector<RowWidgets> rows;
    };

    // Builds every panel once; the lookups and the first show call it.
    void Build_Panels();
    TFParGen& Built() const;
    void Build_Panel(const core::params::PanelDef& def);
    RowWidgets Build_Row(const core::params::RowDef& row, QWidget* body);
    void Apply_Layout(PanelWidgets& panel);
    void Reset_Designed_Values();
    void Set_Control(std::string_view control, const std::string& value);
    void Set_Tab_Order();
    // Sizes each row's field to its widest value and fits its caption into what is left.
    void Fit_Rows();
    int Field_Width(QWidget* field, const core::params::RowDef& def) const;
    // The width a check box needs to show `text` whole.
    int Box_Width(QWidget* box, const QString& text) const;
    // Where the panels' rows end, inside the scroll area.
    int Row_End() const;
    // "N. title" from the panel's number and title text, in the current language.
    void Set_Panel_Title(CategoryPanel* panel) const;
    // Key filters: hexadecimal edits and the octet edits of the dotted rows.
    bool OnKeyPress(QLineEdit* edit, const QString& typed);
    bool KeyPress(QLineEdit* edit, const QString& typed);
    const PanelWidgets* Find(std::string_view name) const;

    AppContext& ctx_;
    FileGuard file_guard_;
    const core::params::ModelDef* model_;
    TitlePanel title_;
    QScrollArea* CPG_Panels_ = nullptr;
    QWidget* group_ = nullptr;
    QVBoxLayout* group_layout_ = nullptr;
    QPushButton* Btn_OK_ = nullptr;
    QPushButton* Btn_Cancel_ = nullptr;
    std::vector<PanelWidgets> panels_;
    std::map<std::string, QWidget*, std::less<>> controls_;
    std::map<std::string, QWidget*, std::less<>> captions_;
    std::vector<QLineEdit*> hex_edits_;
    std::vector<QLineEdit*> octet_edits_;
    std::vector<std::string> tab_panels_;
    bool loading_ = false;
    bool built_ = false;
};

}  // namespace gui
