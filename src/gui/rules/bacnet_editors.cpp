/*
 * Holds the BACnet dialogs: an EDE import dialog, the master access rule editor, an
 * engineering-unit picker and the slave object rule editor. TFBACnetAccess looks up the
 * TFImportEDEFile sibling under its own parent widget. It hands that dialog the chosen file and
 * its BACnet type, runs it modally and, on OK, merges List_EDE_Var and the device key into its
 * rules before refreshing its grids. TFBACnetSlaveSetAccess finds a TFBACnet_Eng_Unit sibling the
 * same way and writes the picker's text back through the grid model. Both rule editors hold their
 * rules through a shared_ptr handed to Add_Grids, and both reload their rules file in FormShow.
 */
#include "rules/bacnet_editors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "params/pargen.h"
#include "rules/eng_units.h"
#include "rules/rule_grid.h"

namespace gui {

namespace bacnet = core::rules::bacnet;

namespace {

// Column order of the import table. kCommandable is last, so kCommandable + 1 is the column count
// and column c takes header text kImportHeaders + c.
enum ImportColumn {
    kN,
    kImport,
    kRead,
    kWrite,
    kName,
    kType,
    kInstance,
    kDescription,
    kCommandable
};
constexpr int kImportHeaders = 1404;  // 1404 .. 1412 in column order

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Check cell. When it is not editable, only ItemIsEnabled is set, so the tick is shown but the
// user cannot toggle it; the Commandable column uses this.
QTableWidgetItem* check_item(bool on, bool editable) {
    auto* item = new QTableWidgetItem;
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Text cell without ItemIsEditable, so it can be selected but not edited.
QTableWidgetItem* text_item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

// OK goes through Btn_OKClick so the device key is checked, while Cancel rejects at once. Every
// itemChanged reaches item_changed, which ignores changes made while filling_ is set.
TFImportEDEFile::TFImportEDEFile(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    auto* outer = Dialog_Frame(this, "TFImportEDEFile", 900, 560, title_);
    acg_ = new QTableWidget(this);
    acg_->setObjectName(QStringLiteral("ACG"));
    acg_->setColumnCount(kCommandable + 1);
    acg_->verticalHeader()->hide();
    outer->addWidget(acg_, 1);
    auto* key_row = new QHBoxLayout;
    label_ = new QLabel(this);
    e_id_ip_ = new QLineEdit(this);
    e_id_ip_->setObjectName(QStringLiteral("E_ID_IP"));
    key_row->addWidget(label_);
    key_row->addWidget(e_id_ip_, 1);
    outer->addLayout(key_row);
    auto* buttons = new QHBoxLayout;
    // Each button has autoDefault off, so none of them becomes the dialog's default button when it
    // takes focus.
    const auto button = [this, buttons](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    ok_ = button("Btn_OK");
    cancel_ = button("Btn_Cancel");
    buttons->addStretch(1);
    select_all_ = button("Btn_Select_All");
    unselect_all_ = button("Btn_Unselect_All");
    outer->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(select_all_, &QPushButton::clicked, this, [this] { Select_All(true); });
    connect(unselect_all_, &QPushButton::clicked, this, [this] { Select_All(false); });
    connect(acg_, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { item_changed(item); });
    // Runs last because it sets texts on widgets created above.
    Set_Lang();
}

void TFImportEDEFile::Set_Lang() {
    setWindowTitle(ctx_.Text(1400));
    title_.L_SW_Desc->setText(ctx_.Text(1401));
    ok_->setText(ctx_.Text(1402));
    cancel_->setText(ctx_.Text(1403));
    QStringList headers;
    // For example, kName is column 4, so its header is text 1408.
    for (int c = 0; c <= kCommandable; ++c) {
        headers.append(ctx_.Text(kImportHeaders + c));
    }
    acg_->setHorizontalHeaderLabels(headers);
    label_->setText(ctx_.Text(1415));
    select_all_->setText(ctx_.Text(1420));
    unselect_all_->setText(ctx_.Text(1421));
}

// Returns the raw edit text without trimming; its validity is checked only in Btn_OKClick.
QString TFImportEDEFile::Device_Key() const {
    return e_id_ip_->text();
}

// Only a programmatic show, such as exec(), rereads the file. A spontaneous show, such as
// restoring a minimised window, keeps the user's ticks.
void TFImportEDEFile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

// The list is rebuilt from the file at every show and kept until the next.
void TFImportEDEFile::FormShow() {
    // EDE_File must be set before exec(). When no variables came back, the result is also what
    // EDE_Problem_Message turns into the warning below.
    const auto result = core::readers::Read_EDE_File(EDE_File.toStdString());
    List_EDE_Var = result.vars;
    // While filling_ is set, item_changed ignores any itemChanged raised as the rows are built.
    filling_ = true;
    acg_->clearContents();
    // An empty list still leaves one row, which holds no items. For example, 0 variables give 1
    // blank row, and item_changed's bounds check ignores it.
    acg_->setRowCount(std::max<int>(1, static_cast<int>(List_EDE_Var.size())));
    for (int r = 0; r < static_cast<int>(List_EDE_Var.size()); ++r) {
        const auto& v = List_EDE_Var[static_cast<std::size_t>(r)];
        acg_->setItem(r, kN, text_item(QString::number(r + 1)));
        acg_->setItem(r, kImport, check_item(v.import, true));
        acg_->setItem(r, kRead, check_item(v.read, true));
        acg_->setItem(r, kWrite, check_item(v.write, true));
        acg_->setItem(r, kName, text_item(qs(v.object_name)));
        acg_->setItem(r, kType, text_item(QString::number(v.object_type)));
        acg_->setItem(r, kInstance, text_item(QString::number(v.object_instance)));
        acg_->setItem(r, kDescription, text_item(qs(v.description)));
        acg_->setItem(r, kCommandable, check_item(v.commandable, false));
    }
    filling_ = false;
    // The warning is shown from inside the show handler, and the dialog stays open with its blank
    // row.
    if (List_EDE_Var.empty()) {
        ctx_.dialogs.Message(this, MsgKind::Warning,
                             qs(core::readers::EDE_Problem_Message(result, ctx_.shell.Text_Table)),
                             MsgButtons::Ok);
    }
}

// Copies a user's tick in Import, Read or Write into the matching List_EDE_Var entry. Grid row r
// is list index r because the rows were filled in list order. Other columns are ignored.
void TFImportEDEFile::item_changed(QTableWidgetItem* item) {
    const int r = item->row();
    if (filling_ || r < 0 || r >= static_cast<int>(List_EDE_Var.size())) {
        return;
    }
    auto& v = List_EDE_Var[static_cast<std::size_t>(r)];
    const bool on = item->checkState() == Qt::Checked;
    switch (item->column()) {
        case kImport:
            v.import = on;
            break;
        case kRead:
            v.read = on;
            break;
        case kWrite:
            // Write may be ticked only for a commandable object. The message names the 1-based
            // row, so grid row 0 shows as 1. The tick is undone with filling_ set, so the
            // reverting setCheckState does not re-enter this handler.
            if (on && !v.commandable) {
                ctx_.dialogs.Message(this, MsgKind::Error,
                                     ctx_.Text(1413) + QString::number(r + 1) + ctx_.Text(1414),
                                     MsgButtons::Ok);
                filling_ = true;
                item->setCheckState(Qt::Unchecked);
                filling_ = false;
                v.write = false;
                return;
            }
            v.write = on;
            break;
        default:
            break;
    }
}

// Changes only the Import tick, both in the list and in the grid; Read and Write keep their state.
// filling_ keeps item_changed from reacting to each setCheckState.
void TFImportEDEFile::Select_All(bool on) {
    filling_ = true;
    for (int r = 0; r < static_cast<int>(List_EDE_Var.size()); ++r) {
        List_EDE_Var[static_cast<std::size_t>(r)].import = on;
        acg_->item(r, kImport)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

// Accepts only when the key is valid for App_BACnet_Type, which the caller sets before exec(). The
// error text is 1416 for BACnet/IP and 1417 for any other type.
void TFImportEDEFile::Btn_OKClick() {
    if (!bacnet::Valid_Device_Key(App_BACnet_Type, Device_Key().toStdString())) {
        ctx_.dialogs.Message(this, MsgKind::Error,
                             ctx_.Text(App_BACnet_Type == bacnet::kBACnetIP ? 1416 : 1417),
                             MsgButtons::Ok);
        return;
    }
    accept();
}

namespace {

// Copy Row and Paste Row are literal strings rather than text ids, because Build_Body hides those
// two buttons.
RuleEditorTexts master_texts() {
    return {1300,
            1301,
            {1302, 1303, 1304, 1305, "Copy Row", "Paste Row"},
            {core::rules::kNoText, core::rules::kNoText, core::rules::kNoText, core::rules::kNoText,
             core::rules::kNoText, core::rules::kNoText},
            {1306, 1307},
            1336};
}

// A primary screen narrower than 1271 pixels gives a width of 1000; a wider one, or no primary
// screen, gives 1305.
int master_width() {
    const QScreen* screen = QApplication::primaryScreen();
    return screen != nullptr && screen->geometry().width() < 1271 ? 1000 : 1305;
}

}  // namespace

// rules_owner_ goes to Add_Grids so the grids share the rules with this editor. In the order
// given, View(0) edits rules_.read and View(1) edits rules_.write.
TFBACnetAccess::TFBACnetAccess(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFBACnetAccess", master_texts(),
                 {.width = master_width(), .grid_events = false}, parent) {
    Add_Grids(rules_owner_, {{"TS_BACnet_Read", &rules_.read}, {"TS_BACnet_Write", &rules_.write}});
}

void TFBACnetAccess::Build_Body() {
    View(0)->setObjectName(QStringLiteral("ACG1"));
    View(1)->setObjectName(QStringLiteral("ACG2"));
    // This window has no copy and paste of rows.
    Button(kBtnCopyRow)->hide();
    Button(kBtnPasteRow)->hide();
    // Adds the import button, labelled with text 1359, which runs Btn_Import_CSVClick.
    Add_Button("Btn_Import_CSV", 1359, core::rules::kNoText, [this] { Btn_Import_CSVClick(); });
    // A read rule's NByte cell tells, as its rule stands, what its Object Type and Property
    // occupy.
    View(0)->Model()->Set_Cell_Hint(
        bacnet::kRdNByte, [this](const core::rules::RuleTable& read, int, int row) {
            // The hint is rebuilt on every call from the current read table, so it follows each
            // edit of that row.
            return QString::fromStdString(bacnet::NByte_Hint(read, row, ctx_.shell.Text_Table));
        });
}

// A function-local static, so every TFBACnetAccess in the process shares one folder. It stays
// empty until the first file choice.
QString& TFBACnetAccess::Last_EDE_Folder() {
    static QString folder;
    return folder;
}

std::filesystem::path TFBACnetAccess::file() const {
    return ctx_.shell.files.Path(bacnet::kMasterFile);
}

// The BACnet type is read from the ParGen file's folder. With no ParGen path or no type found, an
// error is shown and the rules reset as BACnet/IP. Either way, the master file is then loaded into
// both tables.
void TFBACnetAccess::FormShow() {
    const auto& pargen = ctx_.shell.files.Path(core::params::kParGenFile);
    const auto type =
        pargen.empty() ? std::nullopt : bacnet::Read_BACnet_Type(pargen.parent_path());
    if (!type) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(1357), MsgButtons::Ok);
    }
    rules_.Reset(type.value_or(bacnet::kBACnetIP));
    Load_File(file(), {&rules_.read, &rules_.write});
}

std::optional<core::rules::RuleFailure> TFBACnetAccess::Controllo_dati() {
    return bacnet::Controllo_dati(rules_, ctx_.shell.Text_Table);
}

QString TFBACnetAccess::Save() {
    return Save_Result(file(), bacnet::Save_Rules(rules_, file()));
}

// The import dialog is found by object name among the parent's children. With no parent or no such
// child, the click does nothing.
void TFBACnetAccess::Btn_Import_CSVClick() {
    auto* import =
        parentWidget() != nullptr
            ? parentWidget()->findChild<TFImportEDEFile*>(QStringLiteral("TFImportEDEFile"))
            : nullptr;
    if (import == nullptr) {
        return;
    }
    import->App_BACnet_Type = rules_.App_BACnet_Type;
    // The filter is in "description|pattern" form. Cancelling gives an empty name, which returns
    // before Last_EDE_Folder is touched.
    const QString chosen = ctx_.dialogs.Open_File_Name(
        this, Last_EDE_Folder(), QStringLiteral("BACnet EDE File (*.csv)|*.csv"));
    if (chosen.isEmpty()) {
        return;
    }
    if (QFileInfo::exists(chosen)) {
        import->EDE_File = chosen;
        // exec() triggers the dialog's FormShow, which reads EDE_File. After OK, List_EDE_Var
        // holds the user's ticks, which Import_EDE merges into rules_ together with the device
        // key.
        if (import->exec() == QDialog::Accepted) {
            const auto result = bacnet::Import_EDE(rules_, import->List_EDE_Var,
                                                   import->Device_Key().toStdString());
            // On overflow an error is shown, but the grids below are still refreshed.
            if (result.overflow) {
                ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(1696), MsgButtons::Ok);
            }
            // Import_EDE changes rules_ directly rather than through the models, so every grid is
            // refreshed.
            for (int g = 0; g < Grid_Count(); ++g) {
                Grid(g)->Refresh();
            }
        }
    }
    // The folder is remembered even when the chosen file did not exist or the import was
    // cancelled.
    Last_EDE_Folder() = QFileInfo(chosen).absolutePath();
}

namespace eng = core::rules::eng_units;
namespace slave = core::rules::bacnet_slave;

// The type combo is filled once from Categories, and each change of its index refills the unit
// combo. The picker is reused: callers prepare it with Open_For, run exec() and read Selected().
TFBACnet_Eng_Unit::TFBACnet_Eng_Unit(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    auto* outer = Dialog_Frame(this, "TFBACnet_Eng_Unit", 520, 300, title_);
    // Adds a line with the label (minimum width 120), the stretched field and an optional extra
    // widget. The new label is stored through the reference parameter.
    const auto row = [this, outer](QLabel*& label, QWidget* field, QWidget* extra = nullptr) {
        auto* line = new QHBoxLayout;
        label = new QLabel(this);
        label->setMinimumWidth(120);
        line->addWidget(label);
        line->addWidget(field, 1);
        if (extra != nullptr) {
            line->addWidget(extra, 1);
        }
        outer->addLayout(line);
    };
    e_selected_ = new QLineEdit(this);
    e_selected_->setObjectName(QStringLiteral("E_Selected_EU"));
    label5_ = new QLabel(this);
    label5_->setObjectName(QStringLiteral("Label5"));
    row(l_selected_, e_selected_, label5_);
    cb_type_ = new QComboBox(this);
    cb_type_->setObjectName(QStringLiteral("CB_Select_Type"));
    for (const auto& c : eng::Categories()) {
        cb_type_->addItem(QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size())));
    }
    row(l_type_, cb_type_);
    cb_unit_ = new QComboBox(this);
    cb_unit_->setObjectName(QStringLiteral("CB_Select_Unit"));
    row(l_unit_, cb_unit_);
    select_ = new QPushButton(this);
    select_->setObjectName(QStringLiteral("Btn_Select_Eng_Unit"));
    outer->addWidget(select_);
    outer->addStretch(1);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("Btn_OK"));
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);
    connect(cb_type_, &QComboBox::currentIndexChanged, this, [this] { fill_units(); });
    connect(select_, &QPushButton::clicked, this, [this] { Btn_Select_Eng_UnitClick(); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The combo was connected after the types were added, so this call is what fills the units for
    // the first type.
    fill_units();
    // Until a cell opens the picker its edit is empty, which names no unit.
    Open_For(QString());
    Set_Lang();
}

void TFBACnet_Eng_Unit::Set_Lang() {
    setWindowTitle(ctx_.Text(1600));
    title_.L_SW_Desc->setText(ctx_.Text(1601));
    select_->setText(ctx_.Text(1602));
    ok_->setText(ctx_.Text(1603));
    cancel_->setText(ctx_.Text(1604));
    l_selected_->setText(ctx_.Text(1605));
    l_type_->setText(ctx_.Text(1606));
    l_unit_->setText(ctx_.Text(1607));
    e_selected_->setToolTip(ctx_.Text(1608));
}

// Lists the units of the selected category, each carrying its number as item data, which
// Btn_Select_Eng_UnitClick reads. An index out of range leaves the unit combo empty.
void TFBACnet_Eng_Unit::fill_units() {
    cb_unit_->clear();
    const int c = cb_type_->currentIndex();
    const auto categories = eng::Categories();
    if (c < 0 || c >= static_cast<int>(categories.size())) {
        return;
    }
    for (int unit : categories[static_cast<std::size_t>(c)].units) {
        const auto name = eng::Desc_Unit(unit);
        cb_unit_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                          unit);
    }
    // Preselects the first unit; for an empty category the index stays -1.
    cb_unit_->setCurrentIndex(0);
}

// Each programmatic show refills the units, so the unit combo returns to the first unit of the
// current type.
void TFBACnet_Eng_Unit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        fill_units();
    }
}

// Text that does not parse, such as "abc" or an empty cell, gives -1. Surrounding blanks are
// trimmed first, so " 42 " shows unit 42.
void TFBACnet_Eng_Unit::Open_For(const QString& cell) {
    e_selected_->setText(cell);
    bool ok = false;
    const int n = cell.trimmed().toInt(&ok);
    show_unit(ok ? n : -1);
}

void TFBACnet_Eng_Unit::show_unit(int unit) {
    const auto name = eng::Desc_Unit(unit);
    label5_->setText(QStringLiteral("-> ") +
                     QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

QString TFBACnet_Eng_Unit::Selected() const {
    return e_selected_->text();
}

// Takes the unit number from the current item's data, or 0 when no unit is listed. The number goes
// into the edit, which Selected returns, replacing anything the user typed.
void TFBACnet_Eng_Unit::Btn_Select_Eng_UnitClick() {
    const int unit = cb_unit_->currentIndex() >= 0 ? cb_unit_->currentData().toInt() : 0;
    e_selected_->setText(QString::number(unit));
    show_unit(unit);
}

namespace {

// Unlike master_texts, every entry here is a text id.
RuleEditorTexts slave_texts() {
    return {1500,
            1501,
            {1502, 1503, 1504, 1505, 1506, 1507},
            {1510, 1511, 1512, 1513, 1514, 1515},
            {1508, 1509},
            1560};
}

}  // namespace

TFBACnetSlaveSetAccess::TFBACnetSlaveSetAccess(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFBACnetSlaveSetAccess", slave_texts(), {.width = 900}, parent) {
    Add_Grids(rules_owner_,
              {{"TS_BACnet_in_Read", &rules_.read}, {"TS_BACnet_in_Write", &rules_.write}});
}

// The read table and write table count rows from 1, while the models count from 0. That is why the
// double click passes index.row() + 1 and the length update reads row r + 1.
void TFBACnetSlaveSetAccess::Build_Body() {
    for (int g = 0; g < 2; ++g) {
        View(g)->Set_Dialog_Column(slave::kEngUnit);
        connect(View(g), &QTableView::doubleClicked, this, [this, g](const QModelIndex& index) {
            if (index.column() == slave::kEngUnit) {
                Edit_Eng_Unit(g, index.row() + 1);
            }
        });
    }
    // Choosing a type in the write grid brings its length.
    auto* model = View(1)->Model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, model](const QModelIndex& from, const QModelIndex& to) {
                // Only changes whose column range covers kDataType are handled. The setData on
                // kLength below raises dataChanged again, and this check returns early for it
                // unless its range includes kDataType.
                if (from.column() > slave::kDataType || to.column() < slave::kDataType) {
                    return;
                }
                for (int r = from.row(); r <= to.row(); ++r) {
                    // Reads the type from the table after the model has written it. An empty
                    // length leaves the kLength cell unchanged.
                    const auto length =
                        slave::Write_Type_Length(rules_.write.Cell(slave::kDataType, r + 1));
                    if (!length.empty()) {
                        model->setData(
                            model->index(r, slave::kLength),
                            QString::fromUtf8(length.data(), static_cast<qsizetype>(length.size())),
                            Qt::EditRole);
                    }
                }
            });
}

std::filesystem::path TFBACnetSlaveSetAccess::file() const {
    return ctx_.shell.files.Path(slave::kSlaveFile);
}

// row is 1-based: row 0 and rows at or beyond Rows() are ignored. The accepted text is written
// through the grid's model, not into the table directly, at model row row - 1.
void TFBACnetSlaveSetAccess::Edit_Eng_Unit(int grid, int row) {
    auto& table = grid == 0 ? rules_.read : rules_.write;
    if (row < 1 || row >= table.Rows()) {
        return;
    }
    auto* picker =
        parentWidget() != nullptr
            ? parentWidget()->findChild<TFBACnet_Eng_Unit*>(QStringLiteral("TFBACnet_Eng_Unit"))
            : nullptr;
    if (picker == nullptr) {
        return;
    }
    picker->Open_For(QString::fromStdString(table.Cell(slave::kEngUnit, row)));
    if (picker->exec() == QDialog::Accepted) {
        auto* model = Grid(grid)->Model();
        model->setData(model->index(row - 1, slave::kEngUnit), picker->Selected(), Qt::EditRole);
    }
}

void TFBACnetSlaveSetAccess::FormShow() {
    const auto& pargen = ctx_.shell.files.Path(core::params::kParGenFile);
    // With no ParGen path, Reset gets false; otherwise it gets the result of Read_Desc_Limit for
    // the ParGen folder.
    rules_.Reset(!pargen.empty() && slave::Read_Desc_Limit(pargen.parent_path()));
    Load_File(file(), {&rules_.read, &rules_.write});
}

std::optional<core::rules::RuleFailure> TFBACnetSlaveSetAccess::Controllo_dati() {
    return slave::Controllo_dati(rules_, ctx_.shell.Text_Table);
}

QString TFBACnetSlaveSetAccess::Save() {
    return Save_Result(file(), slave::Save_Rules(rules_, file()));
}

}  // namespace gui
