#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "common/app_context.h"
#include "rules/rule_table.h"

namespace gui {

// The generic model over one core rule table: grid row r is model row r - 1 (row 0 of the
// grid is the header), columns are the grid's own columns.
class RuleTableModel final : public QAbstractTableModel {
public:
    // The index of the item the user picked in a drop-down cell (int; -1: typed text).
    static constexpr int kPickedRole = Qt::UserRole + 1;

    RuleTableModel(AppContext& ctx, core::rules::RuleTable& table, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    core::rules::RuleTable& Table() const { return table_; }
    // After the core table changed as a whole (load, reset, row operations).
    void Reload();
    // After a language switch.
    void Retranslate();

private:
    const core::rules::ColumnSchema& column(int c) const;

    AppContext& ctx_;
    core::rules::RuleTable& table_;
};

// Cell editors by column kind: text, drop-down, editable drop-down. A drop-down offers the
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
    RuleGrid(AppContext& ctx, core::rules::RuleTable& table, QWidget* parent);

    RuleTableModel* Model() const { return model_; }
    core::rules::RuleTable& Table() const { return model_->Table(); }
    // Grid row of the current cell (1 ..), 1 when there is none.
    int Current_Row() const;
    void Set_Current_Cell(int col, int row);
    // Applies the table's hidden flags and reloads every cell.
    void Refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContext& ctx_;
    RuleTableModel* model_;
};

}  // namespace gui
