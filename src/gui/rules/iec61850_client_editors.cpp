/*
 * Builds and runs the IEC 61850 client window. On the left are a device list and a tree of the
 * shown device. On the right are the variables and data-set grids on tabs, with a members grid
 * split beside the data-set table. Every view reads and writes the one shared selection `sel_`,
 * which FormShow reloads from the project. Tree clicks set the two `Selected_IEC_*` pointers that
 * Add Var reads, and a change of row in the device list swaps the tree's device. Removing a device
 * detaches the tree first, so no tree node is left pointing at freed elements.
 */
#include "rules/iec61850_client_editors.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "rules/iec61850_tree.h"
#include "rules/rule_grid.h"

namespace gui {

namespace client = core::rules::iec61850_client;

namespace {

// Tab indices follow the order of the grids passed to Add_Grids in the constructor: "TS_DA" first,
// "TS_DataSet" second.
constexpr int kVariablesTab = 0;
constexpr int kDataSetTab = 1;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// Row operations are off. Rows come and go only through the Add Var and Remove Var buttons built
// in Build_Body.
TFIEC_61850_Access::TFIEC_61850_Access(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFIEC_61850_Access",
                 {66,
                  67,
                  {"OK", "Cancel", "", "", "", ""},
                  {"", "", "", "", "", ""},
                  {},
                  core::rules::kNoText},
                 {.width = 1280, .height = 640, .row_operations = false}, parent) {
    sel_.Reset(',');
    // The grids get `sel_owner_`, so each of them shares ownership of the whole selection.
    Add_Grids(sel_owner_, {{"TS_DA", &sel_.variables}, {"TS_DataSet", &sel_.datasets}});
}

// Builds the left panel, then moves the tab pages into a row beside it. The data-set page is then
// split so its members grid sits next to the data-set table.
void TFIEC_61850_Access::Build_Body() {
    // The device list and its tree to the left of the tables.
    auto* left = new QWidget(this);
    left->setFixedWidth(300);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(6, 0, 0, 0);
    lb_devices_ = new QListWidget(left);
    lb_devices_->setObjectName(QStringLiteral("LB_IEC_Devices"));
    lb_devices_->setMaximumHeight(120);
    left_layout->addWidget(lb_devices_);
    auto* device_buttons = new QHBoxLayout;
    // Captures `left` and `device_buttons` by reference; it is only called within this function,
    // while both still exist.
    const auto add_button = [&](const char* name, const char* caption, auto handler) {
        auto* b = new QPushButton(QString::fromUtf8(caption), left);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        // `this` as context disconnects the click when the window is destroyed.
        connect(b, &QPushButton::clicked, this, handler);
        device_buttons->addWidget(b);
    };
    add_button("Btn_Add_IEC_Device", "Add IEC Device", [this] { Btn_Add_IEC_DeviceClick(); });
    add_button("Btn_Remove_IEC_Device", "Remove IEC Device",
               [this] { Btn_Remove_IEC_DeviceClick(); });
    left_layout->addLayout(device_buttons);
    tree_ = new QTreeView(left);
    tree_->setObjectName(QStringLiteral("TV_IEC_Device"));
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_model_ = new IEC_Tree_Model(tree_);
    tree_->setModel(tree_model_);
    left_layout->addWidget(tree_, 1);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { tree_clicked(index); });
    // refresh_devices blocks this signal while it refills the list, so only a row change by the
    // user calls show_device.
    connect(lb_devices_, &QListWidget::currentRowChanged, this,
            [this](int row) { show_device(row); });

    // Pages() is taken out of Body and put back inside `row` with stretch 1, so the 300-wide panel
    // sits to its left.
    Body()->removeWidget(Pages());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left);
    row->addWidget(Pages(), 1);
    Body()->addLayout(row, 1);

    // The members of the data set last selected, beside the data-set table.
    QWidget* page = Pages()->widget(kDataSetTab);
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    // The data-set view leaves its page layout and enters the splitter; the splitter then takes
    // its place on the page.
    page->layout()->removeWidget(View(kDataSetTab));
    splitter->addWidget(View(kDataSetTab));
    // Aliasing shared_ptr: it points at `sel_.members` but keeps the whole selection alive, like
    // the grids from Add_Grids.
    members_grid_ = new RuleGrid(
        ctx_, std::shared_ptr<core::rules::RuleTable>(sel_owner_, &sel_.members), splitter);
    splitter->addWidget(members_grid_);
    page->layout()->addWidget(splitter);
    connect(Grid(kDataSetTab)->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { show_members(current.row() + 1); });
    connect(members_grid_->Model(), &QAbstractItemModel::dataChanged, this,
            [this] { client::Store_Members(sel_); });

    Add_Button("Btn_Add_Var", "Add Var", "", [this] { Btn_Add_VarClick(); });
    Add_Button("Btn_Remove_Var", "Remove Var", "", [this] { Btn_Remove_VarClick(); });
    // Present but hidden: rows keep the order they were picked in.
    Add_Button("Btn_Move_Up", "Move Up", "", [] {})->hide();
    Add_Button("Btn_Move_Down", "Move Down", "", [] {})->hide();
}

// `tree_` stays nullptr if Build_Body never ran. The view drops its model before the model is
// deleted, and deleting the model destroys its nodes, which clears the elements' TreeNode links.
TFIEC_61850_Access::~TFIEC_61850_Access() {
    // The tree links the shown device's elements: it goes before the selection it looks at.
    if (tree_ != nullptr) {
        tree_->setModel(nullptr);
        delete tree_model_;
    }
}

void TFIEC_61850_Access::Set_Lang() {
    RuleEditor::Set_Lang();
    // Without this check, Members_Grid() would build the whole window just to relabel it.
    if (!Built()) {
        return;
    }
    Pages()->setTabText(kVariablesTab, QStringLiteral("Variables"));
    Pages()->setTabText(kDataSetTab, QStringLiteral("DataSet"));
    Members_Grid()->Model()->Retranslate();
}

std::filesystem::path TFIEC_61850_Access::project() const {
    return ctx_.shell.project_path;
}

void TFIEC_61850_Access::FormShow() {
    // The tree and both selection pointers let go of the old devices before `sel_.Reset()`
    // replaces them.
    Tree_Model()->Set_Device(nullptr);
    shown_device_ = -1;
    Selected_IEC_DA = nullptr;
    Selected_IEC_DS = nullptr;
    sel_.Reset();
    const auto report = client::Load_Client(sel_, project());
    reload_tables();
    refresh_devices();
    Report_File(report.file, project() / client::kFile);
    // Files the project refers to but that could not be found are listed in one warning; loading
    // still goes on.
    if (!report.missing_files.empty()) {
        ctx_.dialogs.Message(this, MsgKind::Warning,
                             qs(client::Missing_Files_Message(ctx_.shell.Text_Table, report)),
                             MsgButtons::Ok);
    }
}

void TFIEC_61850_Access::reload_tables() {
    Refresh_Grids();
    // The members shown are those of `DataSet_Row_Select`, the data-set row kept in the selection.
    client::Show_Members(sel_, sel_.DataSet_Row_Select);
    Members_Grid()->Refresh();
}

void TFIEC_61850_Access::refresh_devices() {
    // The signal blocker keeps clear() and setCurrentRow() from calling show_device, so the tree
    // keeps its device. If `shown_device_` is -1 or past the end, no row is selected.
    const QSignalBlocker block(Devices());
    Devices()->clear();
    for (const auto& device : sel_.List_IEC_Dev) {
        Devices()->addItem(qs(device->fName));
    }
    if (shown_device_ >= 0 && shown_device_ < Devices()->count()) {
        Devices()->setCurrentRow(shown_device_);
    }
}

// Any number outside 0 to size-1, such as -1, empties the tree and sets `shown_device_` to -1. The
// selection pointers are cleared in every case, because they point into the previous device.
void TFIEC_61850_Access::show_device(int number) {
    Selected_IEC_DA = nullptr;
    Selected_IEC_DS = nullptr;
    const bool valid = number >= 0 && static_cast<std::size_t>(number) < sel_.List_IEC_Dev.size();
    shown_device_ = valid ? number : -1;
    Tree_Model()->Set_Device(valid ? sel_.List_IEC_Dev[static_cast<std::size_t>(number)].get()
                                   : nullptr);
    if (!valid) {
        return;
    }
    // The device and its logical devices start expanded.
    const QModelIndex device = Tree_Model()->index(0, 0);
    Tree()->expand(device);
    for (int r = 0; r < Tree_Model()->rowCount(device); ++r) {
        // Each expand makes the model build that node's children on demand.
        Tree()->expand(Tree_Model()->index(r, 0, device));
    }
}

void TFIEC_61850_Access::tree_clicked(const QModelIndex& index) {
    // The node clicked last decides what Add Var adds.
    Selected_IEC_DA = Tree_Model()->DA_Of(index);
    Selected_IEC_DS = Tree_Model()->DataSet_Of(index);
}

void TFIEC_61850_Access::show_members(int row) {
    client::Show_Members(sel_, row);
    Members_Grid()->Refresh();
}

void TFIEC_61850_Access::Btn_Add_IEC_DeviceClick() {
    const QString chosen = ctx_.dialogs.Open_File_Name(
        this, qs(project().string()),
        QStringLiteral("SCL Files (*.scd, *.ssd, *.sed, *.icd, *.iid, *.cid)|*.scd; *.ssd; "
                       "*.sed; *.icd; *.iid; *.cid;|Any File (*.*)|*.*"));
    // An empty name means the file dialog was cancelled.
    if (chosen.isEmpty()) {
        return;
    }
    const std::filesystem::path source = chosen.toStdString();
    bool overwrite = true;
    // For a file already in the catalogue, Yes overwrites it, No keeps the existing one, and
    // Cancel drops the whole addition.
    if (client::In_Catalog(sel_, project(), source)) {
        const auto answer =
            ctx_.dialogs.Message(this, MsgKind::Confirmation,
                                 ctx_.Text(client::kTextCatalogOverwrite), MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel) {
            return;
        }
        overwrite = answer == MsgAnswer::Yes;
    }
    // The catalogue takes the file on OK, with the selection that uses it.
    if (const auto error = client::Add_Catalog_Device(sel_, project(), source, overwrite)) {
        ctx_.dialogs.Message(
            this, MsgKind::Error,
            qs(client::Fill_Placeholder(ctx_.shell.Text(client::kTextSclUnreadable),
                                        source.filename().string()) +
               error->reason),
            MsgButtons::Ok);
        return;
    }
    // Only the list is refilled; the tree keeps showing the same device.
    refresh_devices();
}

void TFIEC_61850_Access::Btn_Remove_IEC_DeviceClick() {
    const int number = Devices()->currentRow();
    // currentRow is -1 when no device is selected.
    if (number < 0) {
        return;
    }
    // The tree lets go of its device's elements before that device may go.
    const int shown = shown_device_;
    show_device(-1);
    // If the core refuses the removal, the device shown before is shown again.
    if (!client::Remove_Device(sel_, number)) {
        show_device(shown);
        return;
    }
    Grid(kVariablesTab)->Model()->Reload();
    Grid(kDataSetTab)->Model()->Reload();
    // show_device(-1) left `shown_device_` at -1, so after a removal no row is selected and the
    // tree stays empty.
    refresh_devices();
}

void TFIEC_61850_Access::Btn_Add_VarClick() {
    // Without a device in the tree there is nothing to pick from.
    if (shown_device_ < 0) {
        return;
    }
    // A data attribute takes precedence. With neither pointer set, the click does nothing.
    if (Selected_IEC_DA != nullptr) {
        Pages()->setCurrentIndex(kVariablesTab);
        const int row = client::Add_Var(sel_, shown_device_, *Selected_IEC_DA);
        Grid(kVariablesTab)->Model()->Reload();
        // The new row becomes current, with the cursor on the start-byte column.
        Grid(kVariablesTab)->Set_Current_Cell(client::kStartByte, row);
    } else if (Selected_IEC_DS != nullptr) {
        Pages()->setCurrentIndex(kDataSetTab);
        const int row = client::Add_DataSet(sel_, shown_device_, *Selected_IEC_DS);
        Grid(kDataSetTab)->Model()->Reload();
        Grid(kDataSetTab)->Set_Current_Cell(client::kDsIPAddress, row);
        // Shows the new data set's members beside it.
        show_members(row);
    }
}

void TFIEC_61850_Access::Btn_Remove_VarClick() {
    // Any tab other than the variables tab removes from the data-set table.
    if (Active_Grid() == kVariablesTab) {
        client::Remove_Var(sel_, Grid(kVariablesTab)->Current_Row());
        Grid(kVariablesTab)->Model()->Reload();
        return;
    }
    client::Remove_DataSet(sel_, Grid(kDataSetTab)->Current_Row());
    Grid(kDataSetTab)->Model()->Reload();
    // Remove_DataSet may have moved `DataSet_Row_Select`, so the members follow it.
    show_members(sel_.DataSet_Row_Select);
}

std::optional<core::rules::RuleFailure> TFIEC_61850_Access::Controllo_dati() {
    return client::Controllo_dati(sel_, ctx_.shell.Text_Table);
}

QString TFIEC_61850_Access::Save() {
    return Save_Result(project() / client::kFile, client::Save_Client(sel_, project()));
}

std::string TFIEC_61850_Access::Edit_State() const {
    std::string state = client::Client_Document(sel_);
    // A catalogue file chosen to replace the one there is an edit of its own.
    for (const auto& pending : sel_.Pending_Catalog) {
        // Each pending catalogue name adds one line, so choosing a replacement file changes the
        // state even when the client document is unchanged.
        state += '\n' + pending.name;
    }
    return state;
}

}  // namespace gui
