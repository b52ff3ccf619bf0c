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
#include <tuple>

#include "mbus/sibling.h"
#include "rules/rule_grid.h"

namespace gui {

namespace enip = core::rules::ethernetip;
namespace rd = core::readers;

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QTableWidgetItem* read_only_item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// OK and Cancel under a dialog's body.
std::pair<QPushButton*, QPushButton*> ok_cancel(QDialog* dialog, QVBoxLayout* outer) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    auto* ok = Named(new QPushButton(dialog), "Btn_OK");
    auto* cancel = Named(new QPushButton(dialog), "Btn_Cancel");
    for (auto* b : {ok, cancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        row->addWidget(b);
    }
    row->addStretch(1);
    outer->addLayout(row);
    return {ok, cancel};
}

// Header texts of consecutive numbers.
QStringList headers(const AppContext& ctx, int first, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list.append(ctx.Text(first + i));
    }
    return list;
}

constexpr int kConnColumns = 9;   // texts 4206 .. 4214
constexpr int kParamColumns = 9;  // texts 6306 .. 6314
enum ParamColumn { kParam, kName, kNumBytes, kDataType, kValue, kDefault, kMin, kMax, kValueInt };

}  // namespace

TFEtherNEtIP_EDS::TFEtherNEtIP_EDS(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    auto* outer = Dialog_Frame(this, "TFEtherNEtIP_EDS", 900, 400, title_);
    acg_ = Named(new QTableWidget(this), "ACG");
    acg_->setColumnCount(kConnColumns);
    acg_->verticalHeader()->hide();
    acg_->setSelectionBehavior(QAbstractItemView::SelectRows);
    acg_->setSelectionMode(QAbstractItemView::SingleSelection);
    acg_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(acg_, 1);
    std::tie(ok_, cancel_) = ok_cancel(this, outer);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(acg_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < static_cast<int>(device_.List_Conn.size())) {
            accept();
        }
    });
    // A file without connections says so once the window is up, then closes it.
    tclose_ = Named(new QTimer(this), "TClose");
    tclose_->setSingleShot(true);
    tclose_->setInterval(10);
    connect(tclose_, &QTimer::timeout, this, [this] {
        if (!isVisible()) {
            return;
        }
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(4215), MsgButtons::Ok);
        reject();
    });
    Set_Lang();
}

void TFEtherNEtIP_EDS::Set_Lang() {
    setWindowTitle(ctx_.Text(4200));
    title_.L_SW_Desc->setText(ctx_.Text(4201));
    ok_->setText(ctx_.Text(4202));
    cancel_->setText(ctx_.Text(4203));
    ok_->setToolTip(ctx_.Text(4204));
    cancel_->setToolTip(ctx_.Text(4205));
    acg_->setHorizontalHeaderLabels(headers(ctx_, 4206, kConnColumns));
}

void TFEtherNEtIP_EDS::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFEtherNEtIP_EDS::FormShow() {
    rd::Read_EDS_File(EDS_FileName.toStdString(), device_);
    const auto& list = device_.List_Conn;
    acg_->clearContents();
    acg_->setRowCount(std::max<int>(1, static_cast<int>(list.size())));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        const auto cells = rd::Conn_Row_Texts(list[static_cast<std::size_t>(r)]);
        for (int c = 0; c < kConnColumns; ++c) {
            acg_->setItem(r, c, read_only_item(qs(cells[static_cast<std::size_t>(c)])));
        }
    }
    acg_->resizeColumnsToContents();
    acg_->setCurrentCell(0, 0);
    if (list.empty()) {
        tclose_->start();
    }
}

std::optional<rd::TConnData> TFEtherNEtIP_EDS::Selected() const {
    const int row = std::max(0, acg_->currentRow());
    if (row >= static_cast<int>(device_.List_Conn.size())) {
        return std::nullopt;
    }
    return device_.List_Conn[static_cast<std::size_t>(row)];
}

TFEtherNetIP_Data_Seg::TFEtherNetIP_Data_Seg(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    auto* outer = Dialog_Frame(this, "TFEtherNetIP_Data_Seg", 900, 400, title_);
    asg_ = Named(new QTableWidget(this), "ASG_DataSeg");
    asg_->setColumnCount(kParamColumns);
    asg_->verticalHeader()->hide();
    outer->addWidget(asg_, 1);
    std::tie(ok_, cancel_) = ok_cancel(this, outer);
    connect(ok_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFEtherNetIP_Data_Seg::Set_Lang() {
    setWindowTitle(ctx_.Text(6300));
    title_.L_SW_Desc->setText(ctx_.Text(6301));
    ok_->setText(ctx_.Text(6302));
    cancel_->setText(ctx_.Text(6303));
    ok_->setToolTip(ctx_.Text(6304));
    cancel_->setToolTip(ctx_.Text(6305));
    asg_->setHorizontalHeaderLabels(headers(ctx_, 6306, kParamColumns));
}

void TFEtherNetIP_Data_Seg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFEtherNetIP_Data_Seg::FormShow() {
    const auto& params = Target.ListParamObject;
    asg_->clearContents();
    asg_->setRowCount(std::max<int>(1, static_cast<int>(params.size())));
    for (int r = 0; r < static_cast<int>(params.size()); ++r) {
        auto& p = Target.ListParamObject[static_cast<std::size_t>(r)];
        const auto number = [](std::int64_t v) { return read_only_item(QString::number(v)); };
        asg_->setItem(r, kParam, number(r + 1));
        asg_->setItem(r, kName, read_only_item(qs(p.Name)));
        asg_->setItem(r, kNumBytes, number(p.DataSizeByte));
        asg_->setItem(r, kDataType, number(p.DataType));
        asg_->setItem(r, kDefault, number(p.Default));
        asg_->setItem(r, kMin, number(p.Min));
        asg_->setItem(r, kMax, number(p.Max));
        asg_->setItem(r, kValueInt, number(p.Value));
        if (!p.Enum) {
            asg_->setItem(r, kValue, new QTableWidgetItem(QString::number(p.Value)));
            continue;
        }
        // An enumeration is picked by its description; the number follows.
        asg_->setItem(r, kValue, read_only_item(QString()));
        auto* box = new QComboBox(asg_);
        for (const auto& item : p.EnumString) {
            box->addItem(qs(item));
        }
        box->setCurrentIndex(box->findText(qs(p.GetEnumString()), Qt::MatchExactly));
        connect(box, &QComboBox::textActivated, this, [this, r](const QString& text) {
            auto& param = Target.ListParamObject[static_cast<std::size_t>(r)];
            param.Value = param.SetValueFromEnum(text.toStdString());
            asg_->item(r, kValueInt)->setText(QString::number(param.Value));
        });
        asg_->setCellWidget(r, kValue, box);
    }
    asg_->resizeColumnsToContents();
}

std::vector<std::string> TFEtherNetIP_Data_Seg::value_texts() const {
    std::vector<std::string> texts;
    for (std::size_t r = 0; r < Target.ListParamObject.size(); ++r) {
        const auto* item = asg_->item(static_cast<int>(r), kValue);
        texts.push_back(item != nullptr ? item->text().toStdString() : std::string());
    }
    return texts;
}

void TFEtherNetIP_Data_Seg::Btn_OKClick() {
    const auto texts = value_texts();
    if (const auto failure = rd::Check_Value(Target, texts, ctx_.shell.Text_Table)) {
        ctx_.dialogs.Message(this, MsgKind::Error, qs(failure->message), MsgButtons::Ok);
        asg_->setCurrentCell(failure->row - 1, kValue);
        return;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto& param = Target.ListParamObject[i];
        if (!param.Enum) {
            param.Value = std::stoll(texts[i]);
        }
    }
    accept();
}

namespace {

RuleEditorTexts master_texts() {
    return {4100, 4101, {4102, 4103, 4104, 4105, 4106, 4107}, {4108, 4109, 4110, 4111, 4112, 4113},
            {},   4140};
}

}  // namespace

// The grid shows this window's own rule table, so it goes before the table does.
TFEtherNetIP_Master_Access::~TFEtherNetIP_Master_Access() {
    Release_Grids();
}

TFEtherNetIP_Master_Access::TFEtherNetIP_Master_Access(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFEtherNetIP_Master_Access", master_texts(), {.width = 1200}, parent) {
    Add_Grids({{nullptr, &rules_.table}});
    Grid(0)->setObjectName(QStringLiteral("ACG"));
    Add_Button("Btn_Import_EDS", 4159, 4160, [this] { Btn_Import_EDSClick(); });
    connect(Grid(0), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() == enip::kDataSegment) {
            Edit_Data_Segment(index.row() + 1);
        }
    });
    Set_Lang();
}

std::filesystem::path TFEtherNetIP_Master_Access::file() const {
    return ctx_.shell.files.Path(enip::kFile);
}

void TFEtherNetIP_Master_Access::FormShow() {
    rules_.Reset();
    const auto report = enip::Load_Rules(rules_, file());
    Refresh_Grids();
    Report_Load(report, file());
}

std::optional<core::rules::RuleFailure> TFEtherNetIP_Master_Access::Controllo_dati() {
    return enip::Controllo_dati(rules_, ctx_.shell.Text_Table);
}

QString TFEtherNetIP_Master_Access::Save() {
    const QString failure = Save_Result(file(), enip::Save_Rules(rules_, file()));
    if (failure.isEmpty()) {
        rules_.ArrTargetConf = {};
    }
    return failure;
}

void TFEtherNetIP_Master_Access::Delete_Table_Row(int, int row) {
    rules_.Delete_Row(row);
}

void TFEtherNetIP_Master_Access::Insert_Table_Row(int, int row) {
    rules_.Insert_Row(row);
}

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
