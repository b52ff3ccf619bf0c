/*
 * Implements the paste dialog. The constructor builds a fixed-width form with an address grid and
 * a three-column register table. `Setup` must run before each `exec`: it records the form type and
 * a pointer to the network, shows the widgets for that type, and lays out three table rows per
 * variable group. `Input` reads the form back using the group descriptions saved by `Setup`.
 * `Btn_OKClick` validates that input against the network with `Check_New_ID` and accepts only when
 * no failure is reported.
 */
#include "mbus/tfnewidnode.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/profile.h"
#include "common/window_style.h"
#include "mbus/sibling.h"

namespace gui {

namespace {

// Used both as the dialog's fixed width and as the width of the title panel, so the two always
// match.
constexpr int kWidth = 520;
// Rows of one variable's group: register, second register, time-point register.
constexpr int kGroupRows = 3;

// Makes a cell read-only. Columns 0 and 2 use it, which leaves column 1, the only column `Input`
// reads, as the one the user can edit.
QTableWidgetItem* fixed_cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

TFNewIDNode::TFNewIDNode(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFNewIDNode"));
    Apply_Window_Style(this);
    setFixedWidth(kWidth);
    title_ = Add_Title_Panel(this, kWidth);
    auto* outer = new QVBoxLayout(this);
    // The top margin adds `kTitlePanelHeight` so that the grid starts below the title panel that
    // `Add_Title_Panel` placed on the dialog.
    outer->setContentsMargins(8, kTitlePanelHeight + 8, 8, 8);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    RB_Primary_ = Named(new QRadioButton(this), "RB_Primary");
    RB_Secondary_ = Named(new QRadioButton(this), "RB_Secondary");
    E_Primary_ = Named(new QLineEdit(this), "E_Primary");
    E_Secondary_ = Named(new QLineEdit(this), "E_Secondary");
    L_wMBus_Address_ = Named(new QLabel(this), "L_wMBus_Address");
    E_wMBus_Address_ = Named(new QLineEdit(this), "E_wMBus_Address");
    L_RSSI_ = Named(new QLabel(this), "L_RSSI");
    E_RSSI_ = Named(new QLineEdit(this), "E_RSSI");
    L_Node_State_ = Named(new QLabel(this), "L_Node_State");
    E_Node_State_ = Named(new QLineEdit(this), "E_Node_State");
    L_Ident_Num_ = Named(new QLabel(this), "L_Ident_Num");
    E_Ident_Num_ = Named(new QLineEdit(this), "E_Ident_Num");
    int row = 0;
    grid->addWidget(RB_Primary_, row, 0);
    grid->addWidget(E_Primary_, row++, 1);
    grid->addWidget(RB_Secondary_, row, 0);
    grid->addWidget(E_Secondary_, row++, 1);
    grid->addWidget(L_wMBus_Address_, row, 0);
    grid->addWidget(E_wMBus_Address_, row++, 1);
    grid->addWidget(L_RSSI_, row, 0);
    grid->addWidget(E_RSSI_, row++, 1);
    grid->addWidget(L_Node_State_, row, 0);
    grid->addWidget(E_Node_State_, row++, 1);
    grid->addWidget(L_Ident_Num_, row, 0);
    grid->addWidget(E_Ident_Num_, row++, 1);
    L_Registers_ = Named(new QLabel(this), "L_Registers");
    outer->addWidget(L_Registers_);
    // The table starts with zero rows; `Setup` sets the row count for each paste.
    SG_Registers_ = Named(new QTableWidget(0, 3, this), "SG_Registers");
    SG_Registers_->setHorizontalHeaderLabels({QStringLiteral("Desc. Reg."), QStringLiteral("Index"),
                                              QStringLiteral("Description Variable")});
    SG_Registers_->horizontalHeader()->setStretchLastSection(true);
    SG_Registers_->setMinimumHeight(160);
    outer->addWidget(SG_Registers_);
    auto* buttons = new QHBoxLayout;
    Btn_OK_ = Named(new QPushButton(this), "Btn_OK");
    Btn_Cancel_ = Named(new QPushButton(this), "Btn_Cancel");
    buttons->addStretch();
    buttons->addWidget(Btn_OK_);
    buttons->addWidget(Btn_Cancel_);
    outer->addLayout(buttons);
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Runs while `form_type_` still has its default of 1, so the node texts 2000 and 2002 show
    // until `Setup` calls this again with the real type.
    Set_Lang();
}

void TFNewIDNode::Set_Lang() {
    title_.L_SW_Code->setText(QString::fromUtf8(
        core::app::kSoftwareCode.data(), static_cast<qsizetype>(core::app::kSoftwareCode.size())));
    title_.L_SW_Code->adjustSize();
    // Form type 2, the variable paste, selects texts 2001 and 2003; every other type selects 2000
    // and 2002.
    setWindowTitle(ctx_.Text(form_type_ == 2 ? 2001 : 2000));
    title_.L_SW_Desc->setText(ctx_.Text(form_type_ == 2 ? 2003 : 2002));
    RB_Primary_->setText(ctx_.Text(2006));
    RB_Secondary_->setText(ctx_.Text(2007));
    L_Node_State_->setText(ctx_.Text(2008));
    L_Ident_Num_->setText(ctx_.Text(2009));
    L_Registers_->setText(ctx_.Text(2010));
    L_RSSI_->setText(ctx_.Text(2011));
    L_wMBus_Address_->setText(ctx_.Text(2012));
    Btn_OK_->setText(ctx_.Text(2004));
    Btn_Cancel_->setText(ctx_.Text(2005));
}

void TFNewIDNode::Setup(const core::mbus::New_ID_Input& in, const core::mbus::Nodi_List& nodes) {
    form_type_ = in.form_type;
    // Only the address is kept, so the list passed in must outlive every later OK click on this
    // dialog.
    nodes_ = &nodes;
    Set_Lang();
    // Form type 1 shows the primary and secondary address rows and type 3 shows the wireless
    // address and RSSI rows. State and ident are hidden only for type 2, which therefore shows no
    // address fields at all.
    const bool wired = in.form_type == 1;
    const bool wireless = in.form_type == 3;
    for (QWidget* w : {static_cast<QWidget*>(RB_Primary_), static_cast<QWidget*>(RB_Secondary_),
                       static_cast<QWidget*>(E_Primary_), static_cast<QWidget*>(E_Secondary_)}) {
        w->setVisible(wired);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(L_wMBus_Address_), static_cast<QWidget*>(E_wMBus_Address_),
          static_cast<QWidget*>(L_RSSI_), static_cast<QWidget*>(E_RSSI_)}) {
        w->setVisible(wireless);
    }
    for (QWidget* w : {static_cast<QWidget*>(L_Node_State_), static_cast<QWidget*>(E_Node_State_),
                       static_cast<QWidget*>(L_Ident_Num_), static_cast<QWidget*>(E_Ident_Num_)}) {
        w->setVisible(in.form_type != 2);
    }
    RB_Primary_->setChecked(in.primary);
    // Both buttons are set explicitly, so the radio pair always matches `in.primary` whatever
    // state the previous paste left behind.
    RB_Secondary_->setChecked(!in.primary);
    E_Primary_->setText(QString::fromStdString(in.primary_address));
    E_Secondary_->setText(QString::fromStdString(in.secondary_address));
    E_wMBus_Address_->setText(QString::fromStdString(in.w_address));
    E_RSSI_->setText(QString::fromStdString(in.rssi));
    E_Node_State_->setText(QString::fromStdString(in.node_state));
    E_Ident_Num_->setText(QString::fromStdString(in.ident));
    // Cleared so that `Input` produces exactly one group for each group of this paste and nothing
    // from the previous one.
    descriptions_.clear();
    // A copy without variables still shows one empty row.
    const int groups = static_cast<int>(in.groups.size());
    // With 2 groups the table gets 6 rows; with 0 groups it gets 1 blank row.
    SG_Registers_->setRowCount(std::max(1, groups * kGroupRows));
    // Removes the items left by the previous paste while keeping the row count that was just set.
    SG_Registers_->clearContents();
    for (int g = 0; g < groups; ++g) {
        const auto& group = in.groups[static_cast<std::size_t>(g)];
        descriptions_.push_back(group.description);
        const QString values[kGroupRows] = {QString::fromStdString(group.reg),
                                            QString::fromStdString(group.scale),
                                            QString::fromStdString(group.time_point)};
        for (int r = 0; r < kGroupRows; ++r) {
            const int row = g * kGroupRows + r;
            // Each row of a group takes its label from text 1902, 1903 or 1904 by its position r,
            // and its editable value from the matching entry of `values`.
            SG_Registers_->setItem(row, 0, fixed_cell(ctx_.Text(1902 + r)));
            SG_Registers_->setItem(row, 1, new QTableWidgetItem(values[r]));
            // The description is repeated on all three rows of a group so that each row shows
            // which variable it belongs to.
            SG_Registers_->setItem(row, 2, fixed_cell(QString::fromStdString(group.description)));
        }
    }
}

core::mbus::New_ID_Input TFNewIDNode::Input() const {
    core::mbus::New_ID_Input in;
    in.form_type = form_type_;
    in.primary = RB_Primary_->isChecked();
    in.primary_address = E_Primary_->text().toStdString();
    in.secondary_address = E_Secondary_->text().toStdString();
    in.w_address = E_wMBus_Address_->text().toStdString();
    in.rssi = E_RSSI_->text().toStdString();
    in.node_state = E_Node_State_->text().toStdString();
    in.ident = E_Ident_Num_->text().toStdString();
    // A row with no item in column 1 yields an empty string; typed values are trimmed.
    const auto cell = [this](int row) {
        const auto* item = SG_Registers_->item(row, 1);
        return item ? item->text().trimmed().toStdString() : std::string();
    };
    // Loops over `descriptions_` rather than the row count, so the blank row of a zero-group paste
    // adds no group. For example, group 1 is read from rows 3, 4 and 5.
    for (std::size_t g = 0; g < descriptions_.size(); ++g) {
        const int row = static_cast<int>(g) * kGroupRows;
        in.groups.push_back({descriptions_[g], cell(row), cell(row + 1), cell(row + 2)});
    }
    return in;
}

void TFNewIDNode::Btn_OKClick() {
    // An empty list stands in when `Setup` has not stored a network, so the check still runs.
    const core::mbus::Nodi_List none;
    const auto failures =
        core::mbus::Check_New_ID(Input(), nodes_ ? *nodes_ : none, ctx_.shell.Text_Table);
    // Each failure gets its own message box, and the dialog closes only when the list is empty.
    for (const auto& f : failures) {
        ctx_.dialogs.Message(this, MsgKind::Error, QString::fromStdString(f.message),
                             MsgButtons::Ok);
    }
    if (failures.empty()) {
        accept();
    }
}

}  // namespace gui
