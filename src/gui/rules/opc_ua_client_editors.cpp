/*
 * Implements the OPC UA client editor together with its add/modify and scan dialogs.
 * TFOPC_UA_Client_Access keeps OPC_UA_Server_List as objects, loads it in FormShow and writes it
 * in Save. The server grid shows that list, and the two variable grids show the selected server's
 * read and write lists. Each model change in a variable grid is copied back into the server by
 * Save_Variable unless filling_ is set. Add and Modify share one TFOPC_UA_Add_Server: FormType and
 * Server are set before exec, and Server is read back after accept. Scan uses
 * TFOPC_UA_Scan_Server, which browses on a timer after it is shown. Both dialogs come from
 * Set_Add_Dialog and Set_Scan_Dialog; while either is null its buttons do nothing.
 */
#include "rules/opc_ua_client_editors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "common/window_style.h"
#include "rules/rule_grid.h"

namespace gui {

namespace opc_ua = core::rules::opc_ua;
using core::app::OpcUaTable;

namespace {

// Turning autoDefault off keeps Enter typed in a field of a dialog from pressing the button.
QPushButton* make_button(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(100);
    return b;
}

// Item i holds the text of code i, so a combo's currentIndex is the code in `table`. FormShow
// relies on this when it maps stored text back through OPC_UA_Code.
void fill_names(QComboBox* box, OpcUaTable table, int count) {
    for (int code = 0; code < count; ++code) {
        box->addItem(QString::fromStdString(core::app::OPC_UA_Text(table, code)));
    }
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

std::string text_of(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TFOPC_UA_Add_Server

namespace {

constexpr int kAddWidth = 520;
constexpr int kAddHeight = 520;
constexpr int kLabelLeft = 16;
constexpr int kBoxLeft = 176;
constexpr int kBoxWidth = 320;
constexpr int kRichHeight = 92;

// The labels in their text order: 5604 is the Enable box's own caption.
enum AddLabel { kLAddress, kLAuth, kLUser, kLPass, kLCert, kLKey, kLSecType, kLPolicy, kLMnem };

}  // namespace

TFOPC_UA_Add_Server::TFOPC_UA_Add_Server(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFOPC_UA_Add_Server"));
    Apply_Window_Style(this);
    setFixedSize(kAddWidth, kAddHeight);
    auto* title_host = new QWidget(this);
    title_host->setGeometry(0, 0, kAddWidth, kTitlePanelHeight);
    title_ = Add_Title_Panel(title_host, kAddWidth);

    CB_OPC_UA_Server_Enable = new QCheckBox(this);
    CB_OPC_UA_Server_Enable->setObjectName(QStringLiteral("CB_OPC_UA_Server_Enable"));
    CB_OPC_UA_Server_Enable->setGeometry(kLabelLeft, 72, kBoxWidth, 22);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto combo = [this](const char* name, OpcUaTable table, int count) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        fill_names(c, table, count);
        return c;
    };
    const auto rich = [this](const char* name) {
        auto* e = new QPlainTextEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    E_Server_Add = edit("E_Server_Add");
    CB_Auth = combo("CB_Auth", OpcUaTable::UserIdentity, 3);
    E_User = edit("E_User");
    E_Pass = edit("E_Pass");
    // Readable while it is typed, masked once the field is left.
    E_Pass->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    RE_Certificate = rich("RE_Certificate");
    RE_Priv_Key = rich("RE_Priv_Key");
    CB_Sec_Type = combo("CB_Sec_Type", OpcUaTable::MessageSecurityMode, 3);
    CB_Sec_Policy = combo("CB_Sec_Policy", OpcUaTable::SecurityPolicy, 6);
    E_Mnemonic = edit("E_Mnemonic");
    // Creates nine labels named Label1 to Label9; their order follows AddLabel, and Set_Lang gives
    // label i the text 5605 + i.
    for (int i = kLAddress; i <= kLMnem; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        labels_.push_back(l);
    }
    // The address and identity rows never move; every row below them is placed by Change_Fields.
    E_Server_Add->setGeometry(kBoxLeft, 104, kBoxWidth, 22);
    CB_Auth->setGeometry(kBoxLeft, 136, kBoxWidth, 22);
    // Each label sits 3 pixels lower than its box (107 against 104) so that the text lines up with
    // the box's contents.
    labels_[kLAddress]->setGeometry(kLabelLeft, 107, kBoxLeft - kLabelLeft, 18);
    labels_[kLAuth]->setGeometry(kLabelLeft, 139, kBoxLeft - kLabelLeft, 18);

    ok_ = make_button(this, "Btn_OK");
    cancel_ = make_button(this, "Btn_Cancel");
    ok_->setGeometry(kAddWidth - 232, kAddHeight - 40, 100, 28);
    cancel_->setGeometry(kAddWidth - 120, kAddHeight - 40, 100, 28);
    connect(ok_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Identity and security mode both change the layout and the policy box, so each of these
    // combos reruns both steps.
    connect(CB_Auth, &QComboBox::currentIndexChanged, this, [this] {
        Change_Fields();
        Check_Authorization();
    });
    connect(CB_Sec_Type, &QComboBox::currentIndexChanged, this, [this] {
        Change_Fields();
        Check_Authorization();
    });
    Set_Lang();
    Change_Fields();
    Check_Authorization();
}

void TFOPC_UA_Add_Server::Set_Lang() {
    // FormType 2 (modify) uses texts 5602 and 5603; any other value uses the add texts 5600 and
    // 5601.
    const bool modify = FormType == 2;
    setWindowTitle(ctx_.Text(modify ? 5602 : 5600));
    title_.L_SW_Desc->setText(ctx_.Text(modify ? 5603 : 5601));
    CB_OPC_UA_Server_Enable->setText(ctx_.Text(5604));
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setText(ctx_.Text(5605 + static_cast<int>(i)));
    }
    ok_->setText(ctx_.Text(5614));
    cancel_->setText(ctx_.Text(5615));
}

// Spontaneous shows come from the window system, such as a restore after minimising. Only a show
// requested by the program reloads the fields, so a restore keeps what the user has typed.
void TFOPC_UA_Add_Server::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFOPC_UA_Add_Server::FormShow() {
    // The caption follows the mode.
    Set_Lang();
    // Modify mode fills the fields from Server. Add mode clears them, checks Enable and puts every
    // combo on its first entry.
    if (FormType == 2) {
        CB_OPC_UA_Server_Enable->setChecked(Server.Enable);
        E_Server_Add->setText(qs(Server.ServerAddress));
        // The stored text is turned back into a combo index; fields() later stores currentText, so
        // the value round-trips through the same table.
        CB_Auth->setCurrentIndex(
            core::app::OPC_UA_Code(OpcUaTable::UserIdentity, Server.Authorization));
        E_User->setText(qs(Server.UserName));
        E_Pass->setText(qs(Server.Password));
        RE_Certificate->setPlainText(qs(Server.Certificate));
        RE_Priv_Key->setPlainText(qs(Server.PrivateKey));
        CB_Sec_Type->setCurrentIndex(
            core::app::OPC_UA_Code(OpcUaTable::MessageSecurityMode, Server.SecurityType));
        CB_Sec_Policy->setCurrentIndex(
            core::app::OPC_UA_Code(OpcUaTable::SecurityPolicy, Server.SecurityPolicy));
        E_Mnemonic->setText(qs(Server.Mnemonic));
    } else {
        CB_OPC_UA_Server_Enable->setChecked(true);
        for (auto* e : {E_Server_Add, E_User, E_Pass, E_Mnemonic}) {
            e->clear();
        }
        RE_Certificate->clear();
        RE_Priv_Key->clear();
        CB_Auth->setCurrentIndex(0);
        CB_Sec_Type->setCurrentIndex(0);
        CB_Sec_Policy->setCurrentIndex(0);
    }
    // setCurrentIndex emits currentIndexChanged only when the index actually changes, so the
    // layout and policy state are refreshed here explicitly.
    Change_Fields();
    Check_Authorization();
    E_Server_Add->setFocus();
}

void TFOPC_UA_Add_Server::Change_Fields() {
    // Identity index 1 shows the user name and password; index 2 shows the certificate and private
    // key; any other index shows neither pair.
    const int identity = CB_Auth->currentIndex();
    const bool user = identity == 1;
    const bool cert = identity == 2;
    for (QWidget* w : {static_cast<QWidget*>(E_User), static_cast<QWidget*>(labels_[kLUser]),
                       static_cast<QWidget*>(E_Pass), static_cast<QWidget*>(labels_[kLPass])}) {
        w->setVisible(user);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(RE_Certificate), static_cast<QWidget*>(labels_[kLCert]),
          static_cast<QWidget*>(RE_Priv_Key), static_cast<QWidget*>(labels_[kLKey])}) {
        w->setVisible(cert);
    }
    const auto place = [this](QWidget* box, AddLabel label, int top, int height) {
        box->setGeometry(kBoxLeft, top, kBoxWidth, height);
        labels_[label]->setGeometry(kLabelLeft, top + 3, kBoxLeft - kLabelLeft, 18);
    };
    place(E_User, kLUser, 168, 22);
    place(E_Pass, kLPass, 200, 22);
    place(RE_Certificate, kLCert, 168, kRichHeight);
    place(RE_Priv_Key, kLKey, 268, kRichHeight);
    // The security rows start below whichever fields are visible. With no extra fields they start
    // at 168. With user fields, which sit at 168 and 200, they start at 232. With certificate
    // fields (168 + 92 ending at 260, then 268 + 92 ending at 360) they start at 368. The type,
    // policy and mnemonic rows then follow 32 pixels apart.
    const int first = cert ? 368 : user ? 232 : 168;
    place(CB_Sec_Type, kLSecType, first, 22);
    place(CB_Sec_Policy, kLPolicy, first + 32, 22);
    place(E_Mnemonic, kLMnem, first + 64, 22);
}

void TFOPC_UA_Add_Server::Check_Authorization() {
    // Message security index 0 counts as unsecured; the policy is then forced back to its first
    // entry and locked.
    const bool secured = CB_Sec_Type->currentIndex() > 0;
    if (!secured) {
        CB_Sec_Policy->setCurrentIndex(0);
    }
    CB_Sec_Policy->setEnabled(secured);
}

// Reads every field, including hidden ones. The variable lists are left empty here; Btn_OKClick
// supplies them.
opc_ua::TOPC_UA_Server TFOPC_UA_Add_Server::fields() const {
    opc_ua::TOPC_UA_Server s;
    s.Enable = CB_OPC_UA_Server_Enable->isChecked();
    s.ServerAddress = text_of(E_Server_Add);
    s.Authorization = CB_Auth->currentText().toStdString();
    s.UserName = text_of(E_User);
    s.Password = text_of(E_Pass);
    s.Certificate = RE_Certificate->toPlainText().toStdString();
    s.PrivateKey = RE_Priv_Key->toPlainText().toStdString();
    s.SecurityType = CB_Sec_Type->currentText().toStdString();
    s.SecurityPolicy = CB_Sec_Policy->currentText().toStdString();
    s.Mnemonic = text_of(E_Mnemonic);
    return s;
}

void TFOPC_UA_Add_Server::Btn_OKClick() {
    opc_ua::TOPC_UA_Server s = fields();
    // Controlla_Dati returns a text id, and 0 means the data passed. On any other value the
    // message is shown and the dialog stays open.
    if (const int text = opc_ua::Controlla_Dati(s); text != 0) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(text), MsgButtons::Ok);
        return;
    }
    // Carries the existing variable lists over from Server. In add mode they are empty because
    // Add_Server reset Server before exec.
    s.Var_List_R = std::move(Server.Var_List_R);
    s.Var_List_W = std::move(Server.Var_List_W);
    Server = std::move(s);
    accept();
}

// ---------------------------------------------------------------------------------------------
// TFOPC_UA_Scan_Server

namespace {

struct SelectButton {
    const char* name;
    int caption;
    int col;
    bool on;
};
// The captions of these four buttons come from Set_Lang as 5711 + position, so this order must
// stay in step with it. The col and on fields are captured by each button's handler.
constexpr SelectButton kSelectButtons[] = {
    {"Btn_Select_All_R", 5711, opc_ua::kScRead, true},
    {"Btn_Clear_All_R", 5712, opc_ua::kScRead, false},
    {"Btn_Select_All_W", 5713, opc_ua::kScWrite, true},
    {"Btn_Clear_All_W", 5714, opc_ua::kScWrite, false},
};

}  // namespace

TFOPC_UA_Scan_Server::TFOPC_UA_Scan_Server(AppContext& ctx, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      table_owner_(std::make_shared<core::rules::RuleTable>(opc_ua::Scan_Grid_Schema())) {
    setObjectName(QStringLiteral("TFOPC_UA_Scan_Server"));
    Apply_Window_Style(this);
    resize(1000, 560);
    auto* outer = Add_Title_Layout(this, 4000, title_);

    LWaiting = new QLabel(this);
    LWaiting->setObjectName(QStringLiteral("LWaiting"));
    LWaiting->setAlignment(Qt::AlignCenter);
    QFont bold = LWaiting->font();
    bold.setBold(true);
    LWaiting->setFont(bold);
    LWaiting->hide();
    outer->addWidget(LWaiting);
    L_Message = new QLabel(this);
    L_Message->setObjectName(QStringLiteral("L_Message"));
    L_Message->setWordWrap(true);
    L_Message->setContentsMargins(8, 0, 8, 0);
    L_Message->hide();
    outer->addWidget(L_Message);

    // The table is reset before the grid that shares it is created.
    table_.Reset();
    grid_ = new RuleGrid(ctx_, table_owner_, this);
    outer->addWidget(grid_, 1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    for (const auto& b : kSelectButtons) {
        auto* button = make_button(this, b.name);
        row->addWidget(button);
        buttons_.push_back(button);
        connect(button, &QPushButton::clicked, this, [this, b] { Select_All(b.col, b.on); });
    }
    row->addStretch(1);
    auto* ok = make_button(this, "Btn_OK");
    auto* cancel = make_button(this, "Btn_Cancel");
    row->addWidget(ok);
    row->addWidget(cancel);
    buttons_.push_back(ok);
    buttons_.push_back(cancel);
    outer->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    Timer_Scan = new QTimer(this);
    Timer_Scan->setObjectName(QStringLiteral("Timer_Scan"));
    // Although the interval is 100 ms, Timer_ScanTimer stops the timer first, so each start leads
    // to one browse.
    Timer_Scan->setInterval(100);
    connect(Timer_Scan, &QTimer::timeout, this, [this] { Timer_ScanTimer(); });
    // A dialog closed before its scan began does not browse behind the user's back.
    connect(this, &QDialog::finished, this, [this] {
        Timer_Scan->stop();
        done_ = true;
    });
    Set_Lang();
}

TFOPC_UA_Scan_Server::~TFOPC_UA_Scan_Server() {
    // The grid reads the table while Qt tears it down; the table goes first otherwise.
    delete grid_;
}

void TFOPC_UA_Scan_Server::Set_Lang() {
    setWindowTitle(ctx_.Text(5700));
    title_.L_SW_Desc->setText(ctx_.Text(5701));
    // Position i gets text 5711 + i, so the four select buttons come first and OK and Cancel take
    // 5715 and 5716. The order of the pushes in the constructor fixes this.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setText(ctx_.Text(5711 + static_cast<int>(i)));
    }
    LWaiting->setText(ctx_.Text(5717));
    // Retranslate refreshes the grid's own captions, which the loop above does not cover.
    grid_->Model()->Retranslate();
}

std::filesystem::path TFOPC_UA_Scan_Server::Library() const {
    return ctx_.app_dir / core::editors::kSearchLibraryFile;
}

void TFOPC_UA_Scan_Server::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFOPC_UA_Scan_Server::FormShow() {
    L_Message->hide();
    // Empties the grid first so that results from an earlier scan are not shown while the next one
    // runs.
    opc_ua::Show_Scan_List(table_, {});
    grid_->Refresh();
    // Without an address no browse is attempted, and the grid is filled from List_Var as it
    // stands.
    if (Server.server_address.empty()) {
        Show_Variables_List();
        return;
    }
    List_Var.clear();
    done_ = false;
    LWaiting->show();
    // The timer lets the window appear before the browse blocks it.
    Timer_Scan->start();
}

void TFOPC_UA_Scan_Server::Timer_ScanTimer() {
    Timer_Scan->stop();
    // Runs the browse in the GUI thread, so the window does not respond until Scan returns.
    const auto result = core::editors::OPC_UA_Search_Library(Library()).Scan(Server);
    LWaiting->hide();
    using core::editors::OPC_UA_Search_Outcome;
    // Library_Missing gets its own text; every other outcome apart from Browsed gets the
    // export-missing text. In both cases List_Var is left as FormShow cleared it.
    if (result.outcome != OPC_UA_Search_Outcome::Browsed) {
        const int text = result.outcome == OPC_UA_Search_Outcome::Library_Missing
                             ? core::editors::kTextSearchLibraryMissing
                             : core::editors::kTextSearchExportMissing;
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(text), MsgButtons::Ok);
    } else {
        // A successful browse replaces List_Var; an empty result also shows the message returned
        // with it.
        List_Var = result.variables;
        if (List_Var.empty()) {
            // A server that cannot be reached or refuses the identity says why here.
            L_Message->setText(ctx_.Text(5718) + qs(result.message));
            L_Message->show();
        }
    }
    Show_Variables_List();
    // done_ turns true only after the grid holds the result, so Scan_Done() never reports a scan
    // whose rows are not yet shown.
    done_ = true;
}

void TFOPC_UA_Scan_Server::Show_Variables_List() {
    opc_ua::Show_Scan_List(table_, List_Var);
    grid_->Refresh();
}

void TFOPC_UA_Scan_Server::Select_All(int col, bool on) {
    opc_ua::Select_All(table_, col, on);
    grid_->Model()->Reload();
}

// ---------------------------------------------------------------------------------------------
// TFOPC_UA_Client_Access

namespace {

struct ServerButton {
    const char* name;
    int caption;
    int hint;
};
// The order of this table must match server_buttons_: Build_Body connects entries 0 to 3 to Add,
// Delete, Modify and Scan by index, and Set_Lang reads captions and hints by the same index.
constexpr ServerButton kServerButtons[] = {
    {"Btn_Add_Server", 5402, 5406},
    {"Btn_Delete_Server", 5403, 5407},
    {"Btn_Modify_Server", 5404, 5408},
    {"Btn_Scan_Server", 5405, 5409},
};

}  // namespace

TFOPC_UA_Client_Access::TFOPC_UA_Client_Access(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFOPC_UA_Client_Access",
                 {5400,
                  5401,
                  {5410, 5411, 5412, 5413, 5414, 5415},
                  {5417, 5418, 5419, 5420, 5421, 5422},
                  {5424, 5425},
                  5493},
                 {.width = 1100, .height = 680}, parent),
      tables_owner_(
          std::make_shared<Tables>(Tables{core::rules::RuleTable(opc_ua::Server_Grid_Schema()),
                                          core::rules::RuleTable(opc_ua::Var_Grid_Schema(false)),
                                          core::rules::RuleTable(opc_ua::Var_Grid_Schema(true))})) {
    // The server table is filled with an empty list before any grid exists.
    opc_ua::Show_Server_List(server_table_, {});
    // Only the read and write tables become grids 0 and 1; the server grid is built separately in
    // Build_Body.
    Add_Grids(tables_owner_, {{"TS_Var_Read", &var_r_}, {"TS_Var_Write", &var_w_}});
}

void TFOPC_UA_Client_Access::Build_Body() {
    // The server panel above the variables' page control.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("P_Server"));
    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(8, 4, 8, 4);
    auto* row = new QHBoxLayout;
    for (const auto& b : kServerButtons) {
        auto* button = make_button(panel, b.name);
        row->addWidget(button);
        server_buttons_.push_back(button);
    }
    row->addStretch(1);
    panel_layout->addLayout(row);
    server_grid_ = new RuleGrid(
        ctx_, std::shared_ptr<core::rules::RuleTable>(tables_owner_, &server_table_), panel);
    // The server grid is read-only: servers change only through the add/modify dialog, which keeps
    // OPC_UA_Server_List the single source.
    server_grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    server_grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    server_grid_->setFixedHeight(170);
    panel_layout->addWidget(server_grid_);
    // Inserting at position 0 of the body places the server panel above the variable pages.
    Body()->insertWidget(0, panel);

    Add_Button("Btn_AutoPosition", 5416, 5423, [this] { Btn_AutoPositionClick(); });

    connect(server_buttons_[0], &QPushButton::clicked, this, [this] { Add_Server(); });
    connect(server_buttons_[1], &QPushButton::clicked, this, [this] { Delete_Server(); });
    connect(server_buttons_[2], &QPushButton::clicked, this, [this] { Modify_Server(); });
    connect(server_buttons_[3], &QPushButton::clicked, this, [this] { Scan_Server(); });
    // The selection model comes with the grid's model: attach it before listening to it.
    server_grid_->Attach();
    connect(server_grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Show_OPC_UA_Var_List(); });
    connect(server_grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double click on a row of a listed server modifies that server; a double click on any
        // row past the end of the list adds a new one.
        if (i.row() < static_cast<int>(OPC_UA_Server_List.size())) {
            Modify_Server();
        } else {
            Add_Server();
        }
    });
    // Every change in a variable grid goes into its server at once, so that nothing typed is
    // lost whichever control the user turns to next.
    for (int g = 0; g < 2; ++g) {
        RuleTableModel* model = View(g)->Model();
        // Both edits and full resets are written back. Resets that come from Show_OPC_UA_Var_List
        // and FormShow are ignored because filling_ is set while they happen.
        connect(model, &QAbstractItemModel::dataChanged, this, [this, g] { Save_Variable(g); });
        connect(model, &QAbstractItemModel::modelReset, this, [this, g] { Save_Variable(g); });
    }
}

TFOPC_UA_Client_Access::~TFOPC_UA_Client_Access() = default;

void TFOPC_UA_Client_Access::Set_Lang() {
    RuleEditor::Set_Lang();
    // Before Build the buttons and the server grid do not exist yet.
    if (!Built()) {
        return;
    }
    for (std::size_t i = 0; i < server_buttons_.size(); ++i) {
        server_buttons_[i]->setText(ctx_.Text(kServerButtons[i].caption));
        server_buttons_[i]->setToolTip(ctx_.Text(kServerButtons[i].hint));
    }
    server_grid_->Model()->Retranslate();
}

std::filesystem::path TFOPC_UA_Client_Access::file() const {
    return ctx_.shell.files.Path(opc_ua::kClientFile);
}

int TFOPC_UA_Client_Access::selected() const {
    const QModelIndex index = Server_Grid()->currentIndex();
    // The grid may show rows beyond the list; such rows, or no current row, give -1.
    if (!index.isValid() || index.row() >= static_cast<int>(OPC_UA_Server_List.size())) {
        return -1;
    }
    return index.row();
}

void TFOPC_UA_Client_Access::FormShow() {
    core::FileReport read;
    // Errors from reading the file are collected in `read` and reported only after the editor is
    // filled.
    OPC_UA_Server_List = opc_ua::Load_Client(file(), read);
    Ind_Server = -1;
    Show_OPC_UA_Server_List();
    // With servers, row 1 is selected; with an empty list, row 0 clears the selection and blanks
    // the variable grids.
    Select_Server(OPC_UA_Server_List.empty() ? 0 : 1);
    filling_ = true;
    Refresh_Grids();
    filling_ = false;
    Report_File(read, file());
}

void TFOPC_UA_Client_Access::Show_OPC_UA_Server_List() {
    opc_ua::Show_Server_List(server_table_, OPC_UA_Server_List);
    Server_Grid()->Refresh();
}

// `row` counts from 1: Set_Current_Cell takes it as it is, while selectRow takes row - 1 from 0.
void TFOPC_UA_Client_Access::Select_Server(int row) {
    if (row < 1) {
        Server_Grid()->setCurrentIndex({});
        Show_OPC_UA_Var_List();
        return;
    }
    Server_Grid()->Set_Current_Cell(opc_ua::kSgAddress, row);
    Server_Grid()->selectRow(row - 1);
    Show_OPC_UA_Var_List();
}

void TFOPC_UA_Client_Access::Show_OPC_UA_Var_List() {
    const int s = selected();
    // filling_ stays set across both Reloads so that their modelReset signals do not copy the
    // grids back. Ind_Server changes only afterwards, so neither the old nor the new server
    // receives half-loaded lists.
    filling_ = true;
    if (s < 0) {
        opc_ua::Show_Var_List(var_r_, {});
        opc_ua::Show_Var_List(var_w_, {});
    } else {
        opc_ua::Show_Var_List(var_r_, OPC_UA_Server_List[static_cast<std::size_t>(s)].Var_List_R);
        opc_ua::Show_Var_List(var_w_, OPC_UA_Server_List[static_cast<std::size_t>(s)].Var_List_W);
    }
    Grid(0)->Model()->Reload();
    Grid(1)->Model()->Reload();
    filling_ = false;
    Ind_Server = s;
    // Without a server there is nothing the variables could belong to.
    Pages()->setEnabled(s >= 0);
}

void TFOPC_UA_Client_Access::Save_Variable(int grid) {
    // Also ignores the signals from a grid when no server is shown or when the index has fallen
    // outside the list.
    if (filling_ || Ind_Server < 0 || Ind_Server >= static_cast<int>(OPC_UA_Server_List.size())) {
        return;
    }
    auto& server = OPC_UA_Server_List[static_cast<std::size_t>(Ind_Server)];
    (grid == 0 ? server.Var_List_R : server.Var_List_W) =
        opc_ua::Var_List_Of(grid == 0 ? var_r_ : var_w_);
}

void TFOPC_UA_Client_Access::Add_Server() {
    if (add_ == nullptr) {
        return;
    }
    // Resetting Server makes the added server start with empty variable lists, since Btn_OKClick
    // carries over whatever lists Server holds.
    add_->FormType = 1;
    add_->Server = {};
    if (add_->exec() != QDialog::Accepted) {
        return;
    }
    OPC_UA_Server_List.push_back(add_->Server);
    Show_OPC_UA_Server_List();
    // The new server is last; for example, with 3 servers it sits at index 3 and is selected as
    // row 4.
    Select_Server(static_cast<int>(OPC_UA_Server_List.size()));
}

void TFOPC_UA_Client_Access::Modify_Server() {
    const int s = selected();
    if (s < 0 || add_ == nullptr) {
        return;
    }
    add_->FormType = 2;
    // The copy includes the variable lists, which Btn_OKClick carries over unchanged.
    add_->Server = OPC_UA_Server_List[static_cast<std::size_t>(s)];
    if (add_->exec() != QDialog::Accepted) {
        return;
    }
    OPC_UA_Server_List[static_cast<std::size_t>(s)] = add_->Server;
    Show_OPC_UA_Server_List();
    Select_Server(s + 1);
}

void TFOPC_UA_Client_Access::Delete_Server() {
    const int s = selected();
    if (s < 0 || ctx_.dialogs.Message(this, MsgKind::Confirmation, ctx_.Text(5489),
                                      MsgButtons::YesNoCancel) != MsgAnswer::Yes) {
        return;
    }
    OPC_UA_Server_List.erase(OPC_UA_Server_List.begin() + s);
    // Ind_Server is cleared before the grids refresh so that no save can target the erased or
    // shifted index.
    Ind_Server = -1;
    Show_OPC_UA_Server_List();
    // Selects the row that took the deleted one's place, or the new last row. For example,
    // deleting index 2 of 3 gives min(3, 2) = 2, the last row. Deleting the only server gives 0,
    // which clears the selection.
    Select_Server(std::min(s + 1, static_cast<int>(OPC_UA_Server_List.size())));
}

void TFOPC_UA_Client_Access::Append_Scanned(std::vector<opc_ua::TOPC_UA_Variable>& list, int col,
                                            int question) {
    // An empty list receives the ticked variables without a question. Otherwise Yes keeps the
    // existing ones and appends, No replaces them, and Cancel leaves the list as it was.
    if (!list.empty()) {
        const auto answer = ctx_.dialogs.Message(this, MsgKind::Confirmation, ctx_.Text(question),
                                                 MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel) {
            return;
        }
        if (answer == MsgAnswer::No) {
            list.clear();
        }
    }
    // Takes the rows ticked in column `col` of the scan grid, matched against the scan dialog's
    // List_Var.
    auto added = opc_ua::Ticked_Variables(scan_->Table(), scan_->List_Var, col);
    list.insert(list.end(), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
}

void TFOPC_UA_Client_Access::Scan_Server() {
    const int s = selected();
    if (s < 0) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(5490), MsgButtons::Ok);
        return;
    }
    if (scan_ == nullptr) {
        return;
    }
    scan_->Server = opc_ua::Server_To_Discover(OPC_UA_Server_List[static_cast<std::size_t>(s)]);
    // A cancelled dialog or a scan that found nothing changes no list.
    if (scan_->exec() != QDialog::Accepted || scan_->List_Var.empty()) {
        return;
    }
    auto& server = OPC_UA_Server_List[static_cast<std::size_t>(s)];
    // Read and write lists get separate questions, so one can be kept and the other replaced.
    Append_Scanned(server.Var_List_R, opc_ua::kScRead, 5491);
    Append_Scanned(server.Var_List_W, opc_ua::kScWrite, 5492);
    // Reloads the variable grids from the changed server while filling_ blocks the write-back.
    Show_OPC_UA_Var_List();
}

void TFOPC_UA_Client_Access::Btn_AutoPositionClick() {
    const int s = selected();
    if (s < 0 || ctx_.dialogs.Message(this, MsgKind::Confirmation, ctx_.Text(5494),
                                      MsgButtons::YesNo) != MsgAnswer::Yes) {
        return;
    }
    // Auto_Pos receives the whole list with the selected index, then the grids are reloaded from
    // it.
    opc_ua::Auto_Pos(OPC_UA_Server_List, static_cast<std::size_t>(s));
    Show_OPC_UA_Var_List();
}

std::optional<core::rules::RuleFailure> TFOPC_UA_Client_Access::Controllo_dati() {
    // Checks every server, not only the one shown.
    const auto failure = opc_ua::Controllo_Dati(OPC_UA_Server_List, ctx_.shell.Text_Table);
    if (!failure) {
        // Blank rows are only left out, never the end of a list: show the lists as they are
        // saved, so no question about rows below a blank one is asked for nothing.
        Show_OPC_UA_Var_List();
        return std::nullopt;
    }
    // Show the failing variable in its server's grid.
    Select_Server(failure->server + 1);
    // A write-list failure points at grid 1 and a read-list failure at grid 0. The variable index
    // from 0 becomes a row from 1, and the column is derived from the failure's text id.
    return core::rules::RuleFailure{failure->text, failure->message, failure->write ? 1 : 0,
                                    failure->variable + 1, opc_ua::Failure_Column(failure->text)};
}

QString TFOPC_UA_Client_Access::Save() {
    // The path is resolved once for saving and again for the message Save_Result builds.
    return Save_Result(file(), opc_ua::Save_Client(OPC_UA_Server_List, file()));
}

std::string TFOPC_UA_Client_Access::Edit_State() const {
    return opc_ua::Client_Document(OPC_UA_Server_List);
}

}  // namespace gui
