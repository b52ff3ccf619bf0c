#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/app_context.h"
#include "rules/rule_table.h"

namespace gui {

// The generic model over one core rule table: grid row r is model row r - 1 (row 0 of the
// grid is the header), columns are the grid's own columns. The model shares the table's
// ownership: Qt tears a grid down with its window's children, after the window's own data is
// gone, and the grid still asks its model for headers and cells on the way.
class RuleTableModel final : public QAbstractTableModel {
public:
    // The index of the item the user picked in a drop-down cell (int; -1: typed text).
    static constexpr int kPickedRole = Qt::UserRole + 1;

    RuleTableModel(AppContext& ctx, std::shared_ptr<core::rules::RuleTable> table, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    core::rules::RuleTable& Table() const { return table_; }
    // A hint of its own for every cell of a column, from the cell as it stands (what a pasted
    // text holds); shown as the cell's tool tip.
    using CellHint = std::function<QString(const core::rules::RuleTable&, int col, int row)>;
    void Set_Cell_Hint(int col, CellHint hint);
    // After the core table changed as a whole (load, reset, row operations).
    void Reload();
    // After a language switch.
    void Retranslate();

private:
    const core::rules::ColumnSchema& column(int c) const;

    AppContext& ctx_;
    std::shared_ptr<core::rules::RuleTable> owner_;
    core::rules::RuleTable& table_;
    std::map<int, CellHint> cell_hints_;
};

// Cell editors by column kind: text (over several lines where the column says so), drop-down,
// editable drop-down. A drop-down offers the
// cell's items (the column's, or the row's) and shows the stored text even when it is not
// one of them; the cell changes only when the user picks an item or types.
class RuleGridDelegate final : public QStyledItemDelegate {
public:
    explicit RuleGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

// The rule grid every editor uses: any column schema, hidden columns that keep their cells,
// header hints, Enter-key jumping and header double-click auto-size by the settings, and a
// click in column 0 selecting the row.
class RuleGrid final : public QTableView {
public:
    RuleGrid(AppContext& ctx, std::shared_ptr<core::rules::RuleTable> table, QWidget* parent);
    using QTableView::edit;

    RuleTableModel* Model() const { return model_; }
    core::rules::RuleTable& Table() const { return model_->Table(); }
    // Grid row of the current cell (1 ..), 1 when there is none.
    int Current_Row() const;
    void Set_Current_Cell(int col, int row);
    // Applies the table's hidden flags and reloads every cell.
    void Refresh();
    // Whether the grid answers a click in column 0, a header double click and the Enter key
    // as every editor's grid does; off, it leaves them to the view.
    void Set_Grid_Events(bool on) { grid_events_ = on; }
    // A column whose double click opens a window of the member's own (connected to
    // doubleClicked): the cell editor then stays closed, or it would open once that window
    // had closed. Typing into the cell still edits it.
    void Set_Dialog_Column(int column) { dialog_columns_.push_back(column); }
    // Gives the view its model, once: when the grid is first filled or shown, and before any
    // lookup that reads the view (see RuleEditor::Grid).
    void Attach();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    AppContext& ctx_;
    RuleTableModel* model_;
    bool grid_events_ = true;
    std::vector<int> dialog_columns_;
};

}  // namespace gui
