#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/app_context.h"
#include "common/built_on_show.h"
#include "common/file_guard.h"
#include "common/title_panel.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace gui {

class RuleGrid;

// A caption or hint: a text number, or a design text kept in every language.
struct Caption {
    Caption(int number) : text(number) {}  // NOLINT(google-explicit-constructor): declarations
    Caption(const char* design_text) : design(design_text) {}  // NOLINT
    int text = core::rules::kNoText;
    const char* design = nullptr;
};

// The shared buttons, in their order on the button panel.
enum RuleButton { kBtnOK, kBtnCancel, kBtnDelRow, kBtnInsRow, kBtnCopyRow, kBtnPasteRow };

// The texts of a rule editor.
struct RuleEditorTexts {
    int caption;
    int description;
    std::array<Caption, 6> buttons;  // OK, Cancel, Delete Row, Insert Row, Copy Row, Paste Row
    std::array<Caption, 6> hints;
    std::vector<int> tabs;  // one per grid that has a tab
    int delete_question;    // asked with the grid row number appended
};

// How the window is laid out beyond its texts.
struct RuleEditorLayout {
    int width = 900;
    int height = 560;
    const char* pages_name = "PageControl1";
    bool row_operations = true;  // false: no Delete/Insert/Copy/Paste Row buttons
    bool grid_events = true;     // false: no row-number click, header auto-size or Enter jump
};

// A modal dialog of the rule-editor family that is no rule editor itself (an import or a
// picker): its name, its size, and the title panel above the body layout it returns.
QVBoxLayout* Dialog_Frame(QDialog* dialog, const char* name, int width, int height,
                          TitlePanel& title);

// A grid that the window shows on a tab of its page control (no tab name: the window's only
// grid, shown without a tab bar).
struct RuleEditorGrid {
    const char* tab_name;
    core::rules::RuleTable* table;
};

// The window every rule editor shares: title panel, one tab and grid per rule list, the
// OK/Cancel and row buttons with the shared row operations. A member declares its texts,
// its grids and its file, and implements loading, checking and saving over core. The
// controls are built on first show.
class RuleEditor : public BuiltOnShow {
public:
    RuleEditor(AppContext& ctx, const char* object_name, RuleEditorTexts texts,
               RuleEditorLayout layout, QWidget* parent);

    void Set_Lang() override;

    // The shared row buttons, acting on the active tab's grid and its current row.
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_OKClick();

    // The grid with its model attached.
    RuleGrid* Grid(int i) const;
    int Grid_Count() const { return static_cast<int>(grids_.size()); }
    QTabWidget* Pages() const;
    QPushButton* Button(RuleButton b) const;
    bool Row_Copied(int grid) const { return copied_[static_cast<std::size_t>(grid)]; }

protected:
    // A grid as it stands, for wiring it up in Build_Body: its model is attached on first
    // show.
    RuleGrid* View(int i) const;
    // The member's own controls and wiring, once the shared frame and the grids exist; the
    // texts of every language follow.
    virtual void Build_Body() {}
    // Reset and reload from the project file, every time the window is shown (not when a
    // minimised window is restored: that would throw the user's edits away).
    virtual void FormShow() = 0;
    // The first failure of the window's check, or nothing.
    virtual std::optional<core::rules::RuleFailure> Controllo_dati() = 0;
    // Writes the file; an empty text on success, else the message to show.
    virtual QString Save() = 0;
    // The plain row delete and insert on a grid's table; a member that keeps data of its own
    // beside its rows (one entry per row) moves that data with them.
    virtual void Delete_Table_Row(int grid, int row);
    virtual void Insert_Table_Row(int grid, int row);
    // The cells of every grid; a member that keeps data of its own beside its grids adds it.
    std::string Edit_State() const override;

    void showEvent(QShowEvent* event) override;
    // Declares the tabs and grids over tables that live in `rules`, the member's rule set (so
    // this runs from the member's constructor once the set exists). The grids share the set's
    // ownership: Qt deletes them with the window's children, after the member's own data has
    // gone, and they still read their tables on the way.
    void Add_Grids(const std::shared_ptr<void>& rules, std::vector<RuleEditorGrid> grids);
    // A button of the member's own (from Build_Body), placed before the row buttons; its texts
    // follow the language like the shared ones.
    QPushButton* Add_Button(const char* name, Caption caption, Caption hint,
                            std::function<void()> on_click);
    // Where a member puts controls of its own above the page control.
    QVBoxLayout* Body() const;
    // Re-reads every grid from its table (after a load or reset) and clears the copy flags.
    void Refresh_Grids();
    // Loads a flat rule file into the grids' tables and warns when it could not be loaded
    // whole.
    void Load_File(const std::filesystem::path& file,
                   const std::vector<core::rules::RuleTable*>& tables);
    // Shows what the show's load of the window's file found: a damaged file (which OK then
    // asks before replacing), rows left out, rows without mandatory attributes.
    void Report_Load(const core::rules::RuleLoadReport& report, const std::filesystem::path& file);
    // The same for a member whose file is no flat rule file.
    void Report_File(const core::FileReport& report, const std::filesystem::path& file);
    // The result of Save for a core save that gave `reason` (empty: saved).
    QString Save_Result(const std::filesystem::path& file, const std::string& reason) const;
    int Active_Grid() const;
    QString Text(Caption caption) const;

    AppContext& ctx_;

private:
    // The frame, the declared grids, then the member's Build_Body.
    void Build_Controls() final;
    // Asks before rows typed below a grid's rule list are let go; false: back to the grid.
    bool Confirm_Rows_Below_Lists();

    struct ExtraButton {
        QPushButton* button;
        Caption caption;
        Caption hint;
    };

    RuleEditorTexts texts_;
    RuleEditorLayout layout_;
    FileGuard file_guard_;
    struct DeclaredGrid {
        const char* tab_name;
        std::shared_ptr<core::rules::RuleTable> table;
    };
    std::vector<DeclaredGrid> grids_;
    std::vector<RuleGrid*> views_;
    std::vector<bool> copied_;
    TitlePanel title_{};
    QVBoxLayout* body_ = nullptr;
    QTabWidget* pages_ = nullptr;
    std::array<QPushButton*, 6> buttons_{};
    std::vector<ExtraButton> extra_;
    QHBoxLayout* button_row_ = nullptr;
};

}  // namespace gui
