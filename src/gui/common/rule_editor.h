#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "app/rule_file.h"
#include "app/rule_table.h"
#include "common/app_context.h"
#include "common/title_panel.h"

class QPushButton;
class QTabWidget;

namespace gui {

class RuleGrid;

// The texts of a rule editor, as text numbers.
struct RuleEditorTexts {
    int caption;
    int description;
    std::array<int, 6> buttons;  // OK, Cancel, Delete Row, Insert Row, Copy Row, Paste Row
    std::array<int, 6> hints;
    std::vector<int> tabs;  // one per grid
    int delete_question;    // asked with the grid row number appended
};

// A grid that the window shows on a tab of its page control.
struct RuleEditorGrid {
    const char* tab_name;  // the tab's objectName
    core::app::RuleTable* table;
};

// A check failure to show: the full message and the cell to select.
struct RuleEditorFailure {
    QString message;
    int grid;
    int row;
    int column;
};

// The window every rule editor shares: title panel, one tab and grid per rule list, the
// OK/Cancel and row buttons with the shared row operations. A member declares its texts,
// its grids and its file, and implements loading, checking and saving.
class RuleEditor : public QDialog, public LangWindow {
public:
    RuleEditor(AppContext& ctx, const char* object_name, RuleEditorTexts texts, int width,
               QWidget* parent);

    void Set_Lang() override;

    // The shared row buttons, acting on the active tab's grid and its current row.
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_OKClick();

    RuleGrid* Grid(int i) const { return views_[static_cast<std::size_t>(i)]; }
    QTabWidget* Pages() const { return pages_; }
    bool Row_Copied(int grid) const { return copied_[static_cast<std::size_t>(grid)]; }

protected:
    // Reset and reload from the project file, every time the window is shown.
    virtual void FormShow() = 0;
    // The first failure of the window's check, or nothing.
    virtual std::optional<RuleEditorFailure> Controllo_dati() = 0;
    // Writes the file; an empty text on success, else the reason.
    virtual QString Save() = 0;

    void showEvent(QShowEvent* event) override;
    // Creates the tabs and grids over the member's tables (which the member owns, so this
    // runs from the member's constructor once its tables exist).
    void Add_Grids(std::vector<RuleEditorGrid> grids);
    // Re-reads every grid from its table (after a load or reset) and clears the copy flags.
    void Refresh_Grids();
    // Shows the warning for a file that could not be loaded whole.
    void Report_Load(const core::app::RuleLoadReport& report, const std::filesystem::path& file);
    int Active_Grid() const;

    AppContext& ctx_;

private:
    RuleEditorTexts texts_;
    std::vector<RuleGrid*> views_;
    std::vector<bool> copied_;
    TitlePanel title_;
    QTabWidget* pages_ = nullptr;
    std::array<QPushButton*, 6> buttons_{};
};

}  // namespace gui
