/*
 * Presents a core RuleTable in a QTableView. RuleTableModel maps view row r to table row r+1, and
 * shows column 0 as a grey column that cannot be edited. RuleGridDelegate chooses a combo box, a
 * plain text editor or a line edit according to the column, and writes back both the text and the
 * index of the picked item. RuleGrid creates its model up front but attaches it only in Attach,
 * which runs on first show, Refresh or Set_Current_Cell. When grid events are on, RuleGrid also
 * adds row selection from column 0, sizing a column by double-clicking its header, and Enter
 * navigation.
 */
#include "rules/rule_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace gui {

using core::rules::CellKind;

namespace {

// Set on a drop-down editor once the user picked one of its items.
constexpr const char* kPickedProperty = "rule_item_picked";

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// table_ is a reference to the object that owner_ keeps alive, so it stays valid for as long as
// the model exists, together with the rule set the pointer shares.
RuleTableModel::RuleTableModel(AppContext& ctx, std::shared_ptr<core::rules::RuleTable> table,
                               QObject* parent)
    : QAbstractTableModel(parent), ctx_(ctx), owner_(std::move(table)), table_(*owner_) {}

// c is used directly as an index into the schema's columns, so it must be a valid column.
const core::rules::ColumnSchema& RuleTableModel::column(int c) const {
    return table_.Schema().columns[static_cast<std::size_t>(c)];
}

// Table row 0 never appears in the view. A table of 101 rows therefore shows 100 rows, with view
// row r being table row r+1.
int RuleTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.Rows() - 1;
}

int RuleTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.Cols();
}

QVariant RuleTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int c = index.column();
    const int r = index.row() + 1;
    // Check-box columns return nothing for the display and edit roles, so only the check mark is
    // drawn.
    const bool check = column(c).kind == CellKind::CheckBox;
    switch (role) {
        case Qt::DisplayRole:
            if (column(c).secret) {
                // As many bullets as characters, as a password field shows them.
                return QString(qs(table_.Cell(c, r)).size(), QChar(0x25CF));
            }
            // Text that is not secret is displayed exactly as it is edited.
            [[fallthrough]];
        case Qt::EditRole:
            return check ? QVariant() : QVariant(qs(table_.Cell(c, r)));
        case Qt::CheckStateRole:
            return check ? QVariant(table_.Checked(c, r) ? Qt::Checked : Qt::Unchecked)
                         : QVariant();
        case Qt::BackgroundRole:
            // Only column 0 gets a fixed light grey background; the other columns keep the view's
            // default.
            return c == 0 ? QVariant(QColor(240, 240, 240)) : QVariant();
        // Tooltips come only from hints registered with Set_Cell_Hint, which are called with the
        // table, the column and the row counted from 1.
        case Qt::ToolTipRole: {
            const auto hint = cell_hints_.find(c);
            return hint != cell_hints_.end() ? QVariant(hint->second(table_, c, r)) : QVariant();
        }
        default:
            return {};
    }
}

// Column 0 never takes data. A check box stores "Y" or "N", and an edit stores the text.
// kPickedRole records the item index through Set_Picked and returns without emitting dataChanged,
// so listeners such as the OPC UA type watcher see only the text change. Any other role is
// refused.
bool RuleTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() == 0) {
        return false;
    }
    const int c = index.column();
    const int r = index.row() + 1;
    if (role == Qt::CheckStateRole && column(c).kind == CellKind::CheckBox) {
        table_.Set_Cell(c, r, value.toInt() == Qt::Checked ? "Y" : "N");
    } else if (role == kPickedRole) {
        table_.Set_Picked(c, r, value.toInt());
        return true;
    } else if (role == Qt::EditRole) {
        table_.Set_Cell(c, r, value.toString().toStdString());
    } else {
        return false;
    }
    // The signal names just this cell and role, so a listener can tell an edit of a single cell
    // from a wider change.
    emit dataChanged(index, index, {role});
    return true;
}

// Column 0 and the cells the table marks read-only stay selectable but cannot be edited. Check-box
// columns are made user-checkable instead of editable, so a click toggles them through setData.
Qt::ItemFlags RuleTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const int c = index.column();
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (c == 0 || table_.Read_Only(c, index.row() + 1)) {
        return f;
    }
    return column(c).kind == CellKind::CheckBox ? f | Qt::ItemIsUserCheckable
                                                : f | Qt::ItemIsEditable;
}

// Vertical headers and sections out of range are left to the base class. A header with a text
// number is translated; otherwise the schema's design header is shown exactly as written.
QVariant RuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= table_.Cols()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const auto& c = column(section);
    if (role == Qt::DisplayRole) {
        const int header = table_.Header(section);
        return header != core::rules::kNoText
                   ? ctx_.Text(header)
                   : QString::fromUtf8(c.design_header.data(),
                                       static_cast<qsizetype>(c.design_header.size()));
    }
    if (role == Qt::ToolTipRole && c.hint != core::rules::kNoText) {
        return ctx_.Text(c.hint);
    }
    return {};
}

void RuleTableModel::Set_Cell_Hint(int col, CellHint hint) {
    cell_hints_[col] = std::move(hint);
}

// A full reset makes the views ask again for the row count and every cell, which inserts, deletes
// and pastes need because the rows shift.
void RuleTableModel::Reload() {
    beginResetModel();
    endResetModel();
}

// Signals that every horizontal header changed, so the views fetch the header texts again in the
// current language. Cell data is not re-signalled.
void RuleTableModel::Retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, table_.Cols() - 1);
}

// The static cast relies on the delegate working over a RuleTableModel, as RuleGrid::Attach sets
// it up. Drop-down items are fetched for each cell, so different rows can offer different lists.
QWidget* RuleGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const auto* model = static_cast<const RuleTableModel*>(index.model());
    const auto& table = model->Table();
    const auto& column = table.Column(index.column());
    if (column.kind == CellKind::DropDown || column.kind == CellKind::EditableDropDown) {
        auto* box = new QComboBox(parent);
        box->setEditable(column.kind == CellKind::EditableDropDown);
        QStringList items;
        for (const auto& item : table.Items(index.column(), index.row() + 1)) {
            items.append(qs(item));
        }
        box->addItems(items);
        if (box->isEditable() && column.max_length > 0) {
            box->lineEdit()->setMaxLength(column.max_length);
        }
        // The flag starts false and turns true only on activated, which a user's choice emits and
        // a programmatic index change does not. setModelData relies on this to write nothing when
        // a box that cannot be edited was only opened.
        box->setProperty(kPickedProperty, false);
        connect(box, &QComboBox::activated, box,
                [box] { box->setProperty(kPickedProperty, true); });
        return box;
    }
    if (column.multi_line) {
        return new QPlainTextEdit(parent);
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && column.max_length > 0) {
        line->setMaxLength(column.max_length);
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && column.secret) {
        // What is typed can be read while typing; it is masked again once the cell is left.
        line->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    }
    return editor;
}

void RuleGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // The item is found by the table's own rule (without regard to case where the checks
        // compare so); the index goes first, because setting it replaces an editable box's
        // text, and the cell's own text is then put back as it is stored.
        const auto* model = static_cast<const RuleTableModel*>(index.model());
        const QString text = index.data(Qt::EditRole).toString();
        const int at =
            model->Table().Item_Index(index.column(), index.row() + 1, text.toStdString());
        box->setCurrentIndex(at);
        if (box->isEditable()) {
            box->setEditText(text);
        } else if (at < 0) {
            box->setPlaceholderText(text);
        }
        box->setProperty(kPickedProperty, false);
        return;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
        text->setPlainText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RuleGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    // For an editable box, the typed text is always stored. The picked index is the current item
    // only when that item's text equals the typed text exactly, and -1 otherwise; for example,
    // item "Int" and typed "int" give -1. For a box that cannot be edited, nothing is written
    // unless the user activated a valid item.
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const bool picked = box->property(kPickedProperty).toBool();
        if (box->isEditable()) {
            model->setData(index, box->currentText(), Qt::EditRole);
            const bool is_item = box->currentIndex() >= 0 &&
                                 box->itemText(box->currentIndex()) == box->currentText();
            model->setData(index, is_item ? box->currentIndex() : -1, RuleTableModel::kPickedRole);
        } else if (picked && box->currentIndex() >= 0) {
            model->setData(index, box->currentText(), Qt::EditRole);
            model->setData(index, box->currentIndex(), RuleTableModel::kPickedRole);
        }
        return;
    }
    // Multi-line columns write back the whole plain text, line breaks included.
    if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
        model->setData(index, text->toPlainText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

RuleGrid::RuleGrid(AppContext& ctx, std::shared_ptr<core::rules::RuleTable> shared, QWidget* parent)
    : QTableView(parent), ctx_(ctx), model_(new RuleTableModel(ctx, std::move(shared), this)) {
    const core::rules::RuleTable& table = model_->Table();
    setObjectName(QString::fromUtf8(table.Schema().name.data(),
                                    static_cast<qsizetype>(table.Schema().name.size())));
    // The row header is hidden and sized before the model arrives: a shown one would measure
    // the text of hundreds of row numbers that are never drawn, and each row would be resized.
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press on a selected cell opens its editor with that key, alongside the double-click,
    // selected-click and edit-key triggers.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (grid_events_ && index.column() == 0) {
            // The whole row, whatever the view's own selection behaviour allows.
            const QItemSelection row(model_->index(index.row(), 0),
                                     model_->index(index.row(), model_->columnCount() - 1));
            selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        }
    });
    // Sizing by header double-click needs both grid events and the user setting
    // Double_Click_Auto_Size.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int section) {
        if (grid_events_ && ctx_.shell.settings.Double_Click_Auto_Size) {
            resizeColumnToContents(section);
        }
    });
}

// Returns at once if the model is already attached, so callers may call it freely. The delegate
// and the schema's column widths are set along with the model. The closing Refresh then finds the
// model attached, so it reloads and applies the hidden columns instead of calling Attach again.
void RuleGrid::Attach() {
    if (model() == model_) {
        return;
    }
    // The program creates every window at start-up, and attaching a model to a view costs
    // more than building the view: the grid takes its model when it is first filled, shown
    // or looked up.
    setModel(model_);
    setItemDelegate(new RuleGridDelegate(this));
    for (int c = 0; c < Table().Cols(); ++c) {
        setColumnWidth(c, Table().Column(c).width);
    }
    Refresh();
}

// Returns a table row counted from 1. With no current cell it falls back to row 1, so row actions
// then act on the first row.
int RuleGrid::Current_Row() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() + 1 : 1;
}

// col is a view column and row counts from 1, so Set_Current_Cell(1, 5) selects model row 4,
// column 1. Attaching first lets this work on a grid that has not been shown.
void RuleGrid::Set_Current_Cell(int col, int row) {
    Attach();
    setCurrentIndex(model_->index(row - 1, col));
}

// A grid without its model attaches instead, and Attach ends by calling Refresh again. Both paths
// therefore finish with the model reset and the hidden columns applied.
void RuleGrid::Refresh() {
    if (model() != model_) {
        Attach();
        return;
    }
    model_->Reload();
    for (int c = 0; c < Table().Cols(); ++c) {
        setColumnHidden(c, Table().Hidden(c));
    }
}

// The model is attached before the base show, so the first paint already has the model, delegate
// and column widths.
void RuleGrid::showEvent(QShowEvent* event) {
    Attach();
    QTableView::showEvent(event);
}

// Columns listed in dialog_columns_ open no editor in the cell on a double-click. Other triggers,
// such as a key press, still edit them.
bool RuleGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == DoubleClicked && std::find(dialog_columns_.begin(), dialog_columns_.end(),
                                              index.column()) != dialog_columns_.end()) {
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

// Only Enter or Return, with grid events on and the jump setting enabled, is handled here; every
// other key keeps the QTableView behaviour. An Enter with no current cell or in column 0 is
// accepted and does nothing.
void RuleGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || !grid_events_ || !ctx_.shell.settings.enable_jump_field_tables) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Enter moves to the next cell, then to column 1 of the next row, wrapping to row 1.
    event->accept();
    const QModelIndex index = currentIndex();
    if (!index.isValid() || index.column() == 0) {
        return;
    }
    const int grid_row = index.row() + 1;
    // Hidden columns are skipped. With 11 table rows, 10 of them shown, Enter in the last visible
    // column of row 10 wraps to column 1 of row 1, while on row 4 it moves to row 5.
    for (int c = index.column() + 1; c < Table().Cols(); ++c) {
        if (!isColumnHidden(c)) {
            Set_Current_Cell(c, grid_row);
            return;
        }
    }
    Set_Current_Cell(1, grid_row == Table().Rows() - 1 ? 1 : grid_row + 1);
}

}  // namespace gui
