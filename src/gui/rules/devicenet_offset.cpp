/*
 * Edits the DeviceNet slaves' byte offsets, with a slave list on the left and Byte IN and Byte OUT
 * rule grids on the right. The grids are bound to two shared tables, byte_in_ and byte_out_, which
 * hold copies of the selected slave's tables. Update_Slave_DN writes those copies back into the
 * slave chosen before (Slave_Before_Select), then loads the new one. FormShow reloads slaves and
 * offsets from their files. OK copies back the shown slave, checks every slave and writes the
 * offset file when file_guard_ allows. Controls are built lazily through BuiltOnShow.
 */
#include "rules/devicenet_offset.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/window_style.h"
#include "rules/rule_file.h"
#include "rules/rule_grid.h"

namespace gui {

namespace dn = core::rules::devicenet;

namespace {

constexpr int kWidth = 760;

// Wraps content in a named tab page with an empty tab title. Set_Lang names tabs 0 and 1, in the
// order the pages are added.
QWidget* page(QTabWidget* pages, const char* name, QWidget* content) {
    auto* p = new QWidget(pages);
    p->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    pages->addTab(p, QString());
    return p;
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// The two tables exist before the controls, so the grids made in Build_Controls can share them.
TFDefOffset::TFDefOffset(AppContext& ctx, QWidget* parent)
    : BuiltOnShow(ctx, parent),
      ctx_(ctx),
      byte_in_(std::make_shared<core::rules::RuleTable>(dn::Byte_IN_Schema())),
      byte_out_(std::make_shared<core::rules::RuleTable>(dn::Byte_OUT_Schema())) {
    setObjectName(QStringLiteral("TFDefOffset"));
    Apply_Window_Style(this);
    resize(kWidth, 600);
    Set_Lang();
}

void TFDefOffset::Build_Controls() {
    auto* layout = Add_Title_Layout(this, kWidth, title_);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    // Read-only slave list with four columns: ID, input bytes, output bytes and mnemonic. A row is
    // chosen by single selection.
    ACG_DN_Slaves = new QTableWidget(0, 4, this);
    ACG_DN_Slaves->setObjectName(QStringLiteral("ACG_DN_Slaves"));
    ACG_DN_Slaves->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ACG_DN_Slaves->setSelectionBehavior(QAbstractItemView::SelectRows);
    ACG_DN_Slaves->setSelectionMode(QAbstractItemView::SingleSelection);
    ACG_DN_Slaves->verticalHeader()->hide();
    body->addWidget(ACG_DN_Slaves, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ACG_ByteIN = new RuleGrid(ctx_, byte_in_, PageControl1);
    ACG_ByteOUT = new RuleGrid(ctx_, byte_out_, PageControl1);
    page(PageControl1, "TS_ByteIN", ACG_ByteIN);
    page(PageControl1, "TS_ByteOUT", ACG_ByteOUT);
    body->addWidget(PageControl1, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    for (auto* b : {Btn_OK, Btn_Cancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ACG_DN_Slaves, &QTableWidget::cellClicked, this,
            [this](int row, int) { Update_Slave_DN(row); });
}

void TFDefOffset::Set_Lang() {
    setWindowTitle(ctx_.Text(3900));
    if (!Built()) {
        return;  // the build gives every control its text
    }
    title_.L_SW_Desc->setText(ctx_.Text(3901));
    Btn_OK->setText(ctx_.Text(3902));
    Btn_Cancel->setText(ctx_.Text(3903));
    Btn_OK->setToolTip(ctx_.Text(3904));
    Btn_Cancel->setToolTip(ctx_.Text(3905));
    PageControl1->setTabText(0, ctx_.Text(3906));
    PageControl1->setTabText(1, ctx_.Text(3907));
    ACG_DN_Slaves->setHorizontalHeaderLabels(
        {ctx_.Text(3908), ctx_.Text(3909), ctx_.Text(3910), ctx_.Text(3911)});
    ACG_DN_Slaves->setToolTip(ctx_.Text(3920));
    ACG_ByteIN->Model()->Retranslate();
    ACG_ByteOUT->Model()->Retranslate();
}

void TFDefOffset::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised window is a spontaneous show: the user's edits stay.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFDefOffset::FormShow() {
    const auto net_file = ctx_.shell.files.Path(dn::kNetFile);
    const auto offset_file = ctx_.shell.files.Path(dn::kOffsetFile);
    core::FileReport net;
    List_Slaves_DN = dn::Load_Slave_DN(net_file, net);
    const auto offsets = dn::Load_Offset_Slave_DN(offset_file, List_Slaves_DN);
    // -1 makes the first Update_Slave_DN skip writing the freshly reset grids into any slave.
    Slave_Before_Select = -1;
    ACG_DN_Slaves->clearContents();
    ACG_DN_Slaves->setRowCount(static_cast<int>(List_Slaves_DN.size()));
    for (std::size_t i = 0; i < List_Slaves_DN.size(); ++i) {
        const auto& s = List_Slaves_DN[i];
        const int r = static_cast<int>(i);
        ACG_DN_Slaves->setItem(r, 0, new QTableWidgetItem(text(s.ID)));
        ACG_DN_Slaves->setItem(r, 1, new QTableWidgetItem(text(s.NB_IN)));
        ACG_DN_Slaves->setItem(r, 2, new QTableWidgetItem(text(s.NB_OUT)));
        ACG_DN_Slaves->setItem(r, 3, new QTableWidgetItem(text(s.Mnemonic)));
    }
    // With no slave both byte grids are empty.
    *byte_in_ = core::rules::RuleTable(dn::Byte_IN_Schema());
    *byte_out_ = core::rules::RuleTable(dn::Byte_OUT_Schema());
    Show_Bytes();
    PageControl1->setCurrentIndex(0);
    // Loads slave 0's tables when there is a slave; otherwise the empty tables stay shown.
    Select_First();
    file_guard_.Loaded(this, ctx_, offset_file, offsets);
    // Without the slaves of the network file, saving would drop every slave's offsets.
    file_guard_.Input(this, ctx_, net_file, net);
}

void TFDefOffset::Select_First() {
    if (!List_Slaves_DN.empty()) {
        Update_Slave_DN(0);
    }
}

// Copies the grid tables back into the slave shown last. Before any slave has been shown, it does
// nothing.
void TFDefOffset::Save_Data_ByteIN_ByteOUT() {
    if (Slave_Before_Select < 0) {
        return;
    }
    auto& s = List_Slaves_DN[static_cast<std::size_t>(Slave_Before_Select)];
    s.Bytes_IN = *byte_in_;
    s.Bytes_OUT = *byte_out_;
}

// Forces the lazy build first, so the returned grid exists even before the window has been shown.
RuleGrid* TFDefOffset::Byte_Grid(bool out) const {
    Build();
    RuleGrid* grid = out ? ACG_ByteOUT : ACG_ByteIN;
    grid->Attach();
    return grid;
}

void TFDefOffset::Show_Bytes() {
    ACG_ByteIN->Refresh();
    ACG_ByteOUT->Refresh();
}

// Rows out of range are ignored. The shown slave must be saved before Slave_Before_Select moves to
// row; otherwise its edits would be lost or written into the new slave.
void TFDefOffset::Update_Slave_DN(int row) {
    if (row < 0 || row >= static_cast<int>(List_Slaves_DN.size())) {
        return;
    }
    Save_Data_ByteIN_ByteOUT();
    ACG_DN_Slaves->selectRow(row);
    Slave_Before_Select = row;
    // The grids show copies of the slave's byte tables until another slave is chosen or OK.
    const auto& s = List_Slaves_DN[static_cast<std::size_t>(row)];
    *byte_in_ = s.Bytes_IN;
    *byte_out_ = s.Bytes_OUT;
    Show_Bytes();
}

// Joins the cell texts of both tables of every slave. For the shown slave it uses the live grid
// tables, so an edit in any slave changes the string.
std::string TFDefOffset::Edit_State() const {
    std::string state;
    for (std::size_t i = 0; i < List_Slaves_DN.size(); ++i) {
        const bool shown = static_cast<int>(i) == Slave_Before_Select;
        const auto& s = List_Slaves_DN[i];
        state += core::rules::Cell_Texts(shown ? *byte_in_ : s.Bytes_IN);
        state += core::rules::Cell_Texts(shown ? *byte_out_ : s.Bytes_OUT);
    }
    return state;
}

// The shown slave is saved first, so Check_Data sees its unsaved edits. On a failure,
// failure->byte + 1 is the grid row made current; for example, byte 3 becomes row 4 of the Byte
// OUT grid.
void TFDefOffset::Btn_OKClick() {
    Save_Data_ByteIN_ByteOUT();
    if (const auto failure = dn::Check_Data(List_Slaves_DN, ctx_.shell.Text_Table)) {
        ctx_.dialogs.Message(this, MsgKind::Error, text(failure->message), MsgButtons::Ok);
        // Show the second claimant's byte.
        Update_Slave_DN(failure->slave);
        PageControl1->setCurrentIndex(1);
        ACG_ByteOUT->Set_Current_Cell(dn::kByteOffset, failure->byte + 1);
        return;
    }
    if (!file_guard_.May_Write(this, ctx_)) {
        return;
    }
    const auto file = ctx_.shell.files.Path(dn::kOffsetFile);
    // An empty reason means the file was written. Otherwise the message joins the not-saved text,
    // the path and the reason, and the dialog stays open.
    const std::string reason = dn::Save_Offset_Slave_DN(file, List_Slaves_DN);
    if (!reason.empty()) {
        ctx_.dialogs.Message(this, MsgKind::Error,
                             text(core::rules::Save_Failure_Message(
                                 ctx_.shell.Text(core::rules::kTextFileNotSaved), file, reason)),
                             MsgButtons::Ok);
        return;
    }
    accept();
}

}  // namespace gui
