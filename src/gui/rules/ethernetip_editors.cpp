/*
 * Three dialogs over EtherNet/IP scanner rules and EDS content. EdsGridDialog builds the common
 * frame: a title panel, one table, OK and Cancel. It refills the table through FormShow on each
 * show the program asks for. TFEtherNEtIP_EDS reads the EDS file named in EDS_FileName and lists
 * its connections, and TFEtherNetIP_Data_Seg edits a copy of one target configuration's
 * parameters. The scanner rule editor reaches both through Sibling: the import button runs the EDS
 * dialog and passes the chosen connection to Import_Connection, and a double click on the Data
 * Segment column edits a copy of that row's target, written back only on OK.
 */
#include "rules/ethernetip_editors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "common/window_style.h"
#include "mbus/sibling.h"
#include "rules/rule_grid.h"

namespace gui {

namespace enip = core::rules::ethernetip;
namespace rd = core::readers;

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Items are enabled and selectable but not editable, so a double click selects rather than opening
// an editor; only a non-enumerated Value cell in the parameter grid is created editable.
QTableWidgetItem* read_only_item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

constexpr int kConnColumns = 9;   // texts 4206 .. 4214
constexpr int kParamColumns = 9;  // texts 6306 .. 6314
// kValue holds the editable text or the enumeration combo box; kValueInt mirrors the numeric
// value, so an enumeration's choice also shows its number.
enum ParamColumn { kParam, kName, kNumBytes, kDataType, kValue, kDefault, kMin, kMax, kValueInt };

}  // namespace

// Cancel rejects here, but OK is left to the subclasses because one accepts at once and the other
// validates first; each subclass calls Set_Lang at the end of its own constructor.
EdsGridDialog::EdsGridDialog(AppContext& ctx, QWidget* parent, const char* name,
                             const char* grid_name, int first_text, int columns)
    : QDialog(parent), ctx_(ctx), first_text_(first_text), columns_(columns) {
    auto* outer = Dialog_Frame(this, name, 900, 400, title_);
    grid_ = Named(new QTableWidget(this), grid_name);
    grid_->setColumnCount(columns);
    grid_->verticalHeader()->hide();
    outer->addWidget(grid_, 1);
    auto* row = new QHBoxLayout;
    ok_ = Named(new QPushButton(this), "Btn_OK");
    cancel_ = Named(new QPushButton(this), "Btn_Cancel");
    for (auto* b : {ok_, cancel_}) {
        // Without auto-default, a focused button does not become the dialog's default, so Enter
        // pressed in the grid does not click it.
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        row->addWidget(b);
    }
    row->addStretch(1);
    outer->addLayout(row);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Every text is an offset from first_text_. For example, the EDS dialog (4200, nine columns) takes
// caption 4200, description 4201, buttons 4202/4203, hints 4204/4205 and headers 4206 .. 4214.
void EdsGridDialog::Set_Lang() {
    setWindowTitle(ctx_.Text(first_text_));
    title_.L_SW_Desc->setText(ctx_.Text(first_text_ + 1));
    ok_->setText(ctx_.Text(first_text_ + 2));
    cancel_->setText(ctx_.Text(first_text_ + 3));
    ok_->setToolTip(ctx_.Text(first_text_ + 4));
    cancel_->setToolTip(ctx_.Text(first_text_ + 5));
    QStringList headers;
    for (int c = 0; c < columns_; ++c) {
        headers.append(ctx_.Text(first_text_ + 6 + c));
    }
    grid_->setHorizontalHeaderLabels(headers);
}

void EdsGridDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore from minimized; only a show
    // the program requests rereads and refills, so a restore keeps the grid as it is.
    if (!event->spontaneous()) {
        FormShow();
    }
}

TFEtherNEtIP_EDS::TFEtherNEtIP_EDS(AppContext& ctx, QWidget* parent)
    : EdsGridDialog(ctx, parent, "TFEtherNEtIP_EDS", "ACG", 4200, kConnColumns) {
    // Whole rows, one at a time, with no editing: the dialog only picks a connection.
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // The double click is ignored on the placeholder row, which is the only row shown when the
    // file has no connections.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < static_cast<int>(device_.List_Conn.size())) {
            accept();
        }
    });
    // A file without connections says so once the window is up, then closes it.
    tclose_ = Named(new QTimer(this), "TClose");
    // Started from FormShow, the single-shot timer fires after the show has finished, so the
    // message appears over the shown window.
    tclose_->setSingleShot(true);
    tclose_->setInterval(10);
    connect(tclose_, &QTimer::timeout, this, [this] {
        // If the dialog was already closed before the timeout, there is nothing to report.
        if (!isVisible()) {
            return;
        }
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(4215), MsgButtons::Ok);
        reject();
    });
    Set_Lang();
}

// Rereads the file at each show, so device_ and the grid always match the current EDS_FileName.
void TFEtherNEtIP_EDS::FormShow() {
    rd::Read_EDS_File(EDS_FileName.toStdString(), device_);
    const auto& list = device_.List_Conn;
    grid_->clearContents();
    // At least one row is kept so that setCurrentCell(0, 0) has a target: 0 connections give 1
    // empty row, and 3 give 3 rows.
    grid_->setRowCount(std::max<int>(1, static_cast<int>(list.size())));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        const auto cells = rd::Conn_Row_Texts(list[static_cast<std::size_t>(r)]);
        for (int c = 0; c < kConnColumns; ++c) {
            grid_->setItem(r, c, read_only_item(qs(cells[static_cast<std::size_t>(c)])));
        }
    }
    grid_->resizeColumnsToContents();
    grid_->setCurrentCell(0, 0);
    if (list.empty()) {
        tclose_->start();
    }
}

// currentRow() is -1 with no current cell; clamping to 0 then picks the first connection. With an
// empty list, row 0 is the placeholder and the result is nothing.
std::optional<rd::TConnData> TFEtherNEtIP_EDS::Selected() const {
    const int row = std::max(0, grid_->currentRow());
    if (row >= static_cast<int>(device_.List_Conn.size())) {
        return std::nullopt;
    }
    return device_.List_Conn[static_cast<std::size_t>(row)];
}

TFEtherNetIP_Data_Seg::TFEtherNetIP_Data_Seg(AppContext& ctx, QWidget* parent)
    : EdsGridDialog(ctx, parent, "TFEtherNetIP_Data_Seg", "ASG_DataSeg", 6300, kParamColumns) {
    connect(ok_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    Set_Lang();
}

// Works on Target, which the caller sets before exec(); the Param column numbers the parameters
// from 1.
void TFEtherNetIP_Data_Seg::FormShow() {
    const auto& params = Target.ListParamObject;
    grid_->clearContents();
    grid_->setRowCount(std::max<int>(1, static_cast<int>(params.size())));
    for (int r = 0; r < static_cast<int>(params.size()); ++r) {
        auto& p = Target.ListParamObject[static_cast<std::size_t>(r)];
        const auto number = [](std::int64_t v) { return read_only_item(QString::number(v)); };
        grid_->setItem(r, kParam, number(r + 1));
        grid_->setItem(r, kName, read_only_item(qs(p.Name)));
        grid_->setItem(r, kNumBytes, number(p.DataSizeByte));
        grid_->setItem(r, kDataType, number(p.DataType));
        grid_->setItem(r, kDefault, number(p.Default));
        grid_->setItem(r, kMin, number(p.Min));
        grid_->setItem(r, kMax, number(p.Max));
        grid_->setItem(r, kValueInt, number(p.Value));
        // A non-enumerated value is typed in; its cell is the one editable item, and value_texts
        // reads it back.
        if (!p.Enum) {
            grid_->setItem(r, kValue, new QTableWidgetItem(QString::number(p.Value)));
            continue;
        }
        // An enumeration is picked by its description; the number follows.
        grid_->setItem(r, kValue, read_only_item(QString()));
        auto* box = new QComboBox(grid_);
        for (const auto& item : p.EnumString) {
            box->addItem(qs(item));
        }
        // findText gives -1 when the current enumeration text is not among the choices, which
        // leaves the box with no selection.
        box->setCurrentIndex(box->findText(qs(p.GetEnumString()), Qt::MatchExactly));
        // textActivated fires only on a user's choice and not on the setCurrentIndex above. The
        // choice updates Target immediately and refreshes the number in kValueInt, indexing by the
        // captured r.
        connect(box, &QComboBox::textActivated, this, [this, r](const QString& text) {
            auto& param = Target.ListParamObject[static_cast<std::size_t>(r)];
            param.Value = param.SetValueFromEnum(text.toStdString());
            grid_->item(r, kValueInt)->setText(QString::number(param.Value));
        });
        grid_->setCellWidget(r, kValue, box);
    }
    grid_->resizeColumnsToContents();
}

// Rows without an item give an empty text, so the result always has one entry per parameter.
std::vector<std::string> TFEtherNetIP_Data_Seg::value_texts() const {
    std::vector<std::string> texts;
    for (std::size_t r = 0; r < Target.ListParamObject.size(); ++r) {
        const auto* item = grid_->item(static_cast<int>(r), kValue);
        texts.push_back(item != nullptr ? item->text().toStdString() : std::string());
    }
    return texts;
}

// Check_Value validates every text before any is stored. Its row is 1-based, so failure row 3
// selects grid row 2. A refused OK leaves Target's typed values unchanged.
void TFEtherNetIP_Data_Seg::Btn_OKClick() {
    const auto texts = value_texts();
    if (const auto failure = rd::Check_Value(Target, texts, ctx_.shell.Text_Table)) {
        ctx_.dialogs.Message(this, MsgKind::Error, qs(failure->message), MsgButtons::Ok);
        grid_->setCurrentCell(failure->row - 1, kValue);
        return;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto& param = Target.ListParamObject[i];
        // Enumerated parameters took their value when chosen, and their cell text is empty.
        // std::stoll throws on a non-number, but it is reached only after Check_Value found no
        // failure.
        if (!param.Enum) {
            param.Value = std::stoll(texts[i]);
        }
    }
    accept();
}

namespace {

// The fields are caption, description, six button texts, six hints, no tab captions and the delete
// question 4140.
RuleEditorTexts master_texts() {
    return {4100, 4101, {4102, 4103, 4104, 4105, 4106, 4107}, {4108, 4109, 4110, 4111, 4112, 4113},
            {},   4140};
}

}  // namespace

TFEtherNetIP_Master_Access::TFEtherNetIP_Master_Access(AppContext& ctx, QWidget* parent)
    : RuleMember(ctx, "TFEtherNetIP_Master_Access", master_texts(), {.width = 1200}, parent,
                 enip::kFile) {
    Add_Grids(rules_owner_, {{nullptr, &rules_.table}});
}

void TFEtherNetIP_Master_Access::Build_Body() {
    // The view's row is 0-based and Edit_Data_Segment takes a 1-based row, so view row 0 edits
    // rules row 1.
    View(0)->setObjectName(QStringLiteral("ACG"));
    View(0)->Set_Dialog_Column(enip::kDataSegment);
    Add_Button("Btn_Import_EDS", 4159, 4160, [this] { Btn_Import_EDSClick(); });
    connect(View(0), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() == enip::kDataSegment) {
            Edit_Data_Segment(index.row() + 1);
        }
    });
}

// The target configurations are cleared only after a save that reports no failure; after a failed
// save they remain.
QString TFEtherNetIP_Master_Access::Save() {
    const QString failure = RuleMember::Save();
    if (failure.isEmpty()) {
        rules_.ArrTargetConf = {};
    }
    return failure;
}

// The grid index is ignored because there is a single grid; rows are removed and added through
// rules_ rather than through the table.
void TFEtherNetIP_Master_Access::Delete_Table_Row(int, int row) {
    rules_.Delete_Row(row);
}

void TFEtherNetIP_Master_Access::Insert_Table_Row(int, int row) {
    rules_.Insert_Row(row);
}

// Appending the rules document puts the target configurations, which the grid's cells do not show,
// into the state as well.
std::string TFEtherNetIP_Master_Access::Edit_State() const {
    return RuleEditor::Edit_State() + core::rules::ethernetip::Rules_Document(rules_);
}

// An empty name means the file dialog was cancelled. The EDS dialog reads the chosen file during
// exec(). Nothing is imported on Cancel, on the placeholder row, or when Import_Connection returns
// no row. On success, the grid reloads and the cursor moves to the imported row's IP address cell.
void TFEtherNetIP_Master_Access::Btn_Import_EDSClick() {
    const QString chosen =
        ctx_.dialogs.Open_File_Name(this, qs(ctx_.shell.project_path.string()),
                                    QStringLiteral("EtherNet/IP EDS (*.eds)|*.eds"));
    if (chosen.isEmpty()) {
        return;
    }
    auto& eds = Sibling(this, ctx_, "TFEtherNEtIP_EDS", own_eds_);
    eds.EDS_FileName = chosen;
    if (eds.exec() != QDialog::Accepted) {
        return;
    }
    const auto conn = eds.Selected();
    if (!conn) {
        return;
    }
    if (const auto row = enip::Import_Connection(rules_, eds.Device(), *conn)) {
        Grid(0)->Model()->Reload();
        Grid(0)->Set_Current_Cell(enip::kIPAddress, *row);
    }
}

// Target returns null for a row without a target configuration. The dialog edits a copy, so Cancel
// leaves rules_ untouched. The copy is cleared after either result, because the dialog held in
// own_data_seg_ outlives this call.
void TFEtherNetIP_Master_Access::Edit_Data_Segment(int row) {
    const auto* target = rules_.Target(row);
    if (target == nullptr) {
        return;
    }
    auto& editor = Sibling(this, ctx_, "TFEtherNetIP_Data_Seg", own_data_seg_);
    editor.Target = rd::CopyTargetConf(*target);
    if (editor.exec() == QDialog::Accepted) {
        rules_.Set_Values(row, editor.Target);
        Grid(0)->Model()->Reload();
    }
    editor.Target = {};
}

}  // namespace gui
