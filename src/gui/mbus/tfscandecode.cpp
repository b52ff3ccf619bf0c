/*
 * Runs a meter scan through a converter and turns the result into M-Bus configuration. The user
 * sets options, and Start hands them to the `TMBusScanDecode` engine together with callbacks. The
 * engine's threads report through signals that are queued into the window: wired progress lines,
 * and wireless rows as each meter arrives. A one-second timer polls the engine, and when the scan
 * ends it builds the wired result tree and switches the window's style. Meter lists live in
 * `Lists()`, and Save_Conf passes the ticked meters to the transfer functions. Closing aborts any
 * running scan and pauses the engine.
 */
#include "mbus/tfscandecode.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/parsers.h"
#include "app/profile.h"
#include "common/fit_text.h"
#include "common/number.h"
#include "common/window_style.h"
#include "common/xml.h"
#include "mbus/meter_bus.h"
#include "mbus/scan_dialogs.h"
#include "mbus/sibling.h"
#include "params/pargen.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

namespace gui {

namespace {

using namespace core::mbus;

constexpr int kWidth = 900;
constexpr int kHeight = 640;
// `Poll` checks for the end of the scan once per interval, so results appear up to this long after
// the engine finishes.
constexpr int kPollMs = 1000;
// How long `done` sleeps after aborting a running scan before it clears the engine's in-scan flag.
constexpr int kCloseWaitMs = 100;
constexpr int kTextConfigurationSaved = 2130;
constexpr int kTextAnotherScan = 2126;
constexpr int kTextAnalyzerNotFound = 2129;
constexpr int kTextFileExists = 2137;
constexpr int kTextConverterLost = 1061;
constexpr int kTextIncompleteScan = 1062;

// Index 3, "2400", is preselected. Start parses the text as a number, while Save_Conf stores only
// the index.
const QStringList kBaudRates = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"};
// Parallel to `kModes` by index. Start sends `kModeCodes[CB_Mode_ index]`, so selecting "N1" at
// index 2 sends 15; both lists must keep the same order and length.
constexpr std::array<std::int32_t, 5> kModeCodes = {1, 5, 15, 17, 11};
const QStringList kModes = {"S", "T", "N1", "N2", "C"};
// Only the selected index of this list reaches the engine; the text is display only.
const QStringList kChannels = {"1a @ 4800 bps", "1b @ 4800 bps", "2a @ 2400 bps",
                               "2b @ 2400 bps", "3a @ 4800 bps", "3b @ 4800 bps",
                               "0 @ 19200 bps", "2a @ 4800 bps", "2b @ 4800 bps"};

// Zero-padded, upper-case hexadecimal: `hex(10, 2)` gives "0A" and `hex(0x1234, 8)` gives
// "00001234".
QString hex(unsigned value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// The converter's address elements of ParGen.xml by device code.
const char* ip_prefix(std::int32_t code) {
    switch (code) {
        case 15:
            return "Modbus_TCP_Slave_IP";
        case 11:
        case 17:
        case 20:
            return "PROFINET_IP";
        case 6:
            return "BACnet_IP";
        case 10:
        case 16:
        case 19:
            return "Eth_IP";
        case 18:
            return "Ethernet_IP";
        default:
            return "IP_";
    }
}

}  // namespace

TFScanDecode::TFScanDecode(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFScanDecode"));
    Apply_Window_Style(this);
    resize(kWidth, kHeight);
    title_ = Add_Title_Panel(this, kWidth);
    // The engine is given a reference to the same lists that the window later reads and clears.
    TR_ScanDecode_ = std::make_unique<TMBusScanDecode>(Lists());
    const auto label = [this](const char* name) { return Named(new QLabel(this), name); };
    const auto combo = [this](const char* name) { return Named(new QComboBox(this), name); };
    const auto check = [this](const char* name) { return Named(new QCheckBox(this), name); };

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, kTitlePanelHeight + 8, 8, 8);
    P_Options_ = Named(new QWidget(this), "P_Options");
    auto* g = new QGridLayout(P_Options_);
    g->setContentsMargins(0, 0, 0, 0);
    L_Scan_Method_ = label("L_Scan_Method");
    CB_Scan_Method_ = combo("CB_Scan_Method");
    L_Scan_By_ = label("L_Scan_By");
    CB_Scan_By_ = combo("CB_Scan_By");
    L_Hardware_ = label("L_Hardware");
    CB_Hardware_ = combo("CB_Hardware");
    L_IP_ = label("L_IP");
    auto* ip = new QHBoxLayout;
    const char* ip_names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    // Initial address parts. FormShow keeps each one when ParGen.xml is missing or lacks the
    // matching element.
    const char* ip_design[] = {"192", "168", "2", "205"};
    for (std::size_t k = 0; k < 4; ++k) {
        E_IP_[k] = Named(new QLineEdit(QString::fromLatin1(ip_design[k]), this), ip_names[k]);
        E_IP_[k]->setMaximumWidth(44);
        ip->addWidget(E_IP_[k]);
    }
    // A "." typed in one of the first three parts moves on to the next one.
    for (std::size_t k = 0; k < 4; ++k) {
        // Drops every dot from the edited text. Typing "192." in the first part leaves "192" and
        // selects the second part; in the fourth part the dot is only removed.
        connect(E_IP_[k], &QLineEdit::textEdited, this, [this, k](const QString& text) {
            if (!text.contains(u'.')) {
                return;
            }
            E_IP_[k]->setText(QString(text).remove(u'.'));
            if (k < 3) {
                E_IP_[k + 1]->setFocus();
                E_IP_[k + 1]->selectAll();
            }
        });
    }
    L_Com_Port_ = label("L_Com_Port");
    CB_Com_Port_ = combo("CB_Com_Port");
    Btn_Refresh_Ports_ = Named(new QPushButton(QStringLiteral("↻"), this), "Btn_Refresh_Ports");
    L_Port_ = label("L_Port");
    E_Port_ = Named(new QLineEdit(QStringLiteral("502"), this), "E_Port");
    L_Parameters_ = label("L_Parameters");
    L_Baudrate_ = label("L_Baudrate");
    CB_Baudrate_ = combo("CB_Baudrate");
    CB_Baudrate_->addItems(kBaudRates);
    CB_Baudrate_->setCurrentIndex(3);
    L_Parity_ = label("L_Parity");
    CB_Parity_ = combo("CB_Parity");
    CB_Parity_->addItems({"NONE", "EVEN", "ODD"});
    CB_Parity_->setCurrentIndex(1);
    L_Mode_ = label("L_Mode");
    CB_Mode_ = combo("CB_Mode");
    CB_Mode_->addItems(kModes);
    L_Radio_Channel_ = label("L_Radio_Channel");
    CB_Radio_Channel_ = combo("CB_Radio_Channel");
    CB_Radio_Channel_->addItems(kChannels);
    L_Options_ = label("L_Options");
    CB_App_Reset_ = check("CB_App_Reset");
    CB_SND_NKE_ = check("CB_SND_NKE");
    L_Cut_After_ = label("L_Cut_After");
    // Default of 3, which is also the value Start and Save_Conf use when this text parses
    // negative.
    E_Cut_After_ = Named(new QLineEdit(QStringLiteral("3"), this), "E_Cut_After");
    CB_Fix_C_ = check("CB_Fix_C");
    CB_Fix_C_Value_ = combo("CB_Fix_C_Value");
    CB_Fix_C_Value_->addItems({"0x5X", "0x7X"});
    CB_Check_BCD_ = check("CB_Check_BCD");
    CB_Remote_ = check("CB_Remote");
    int r = 0;
    g->addWidget(L_Scan_Method_, r, 0);
    g->addWidget(CB_Scan_Method_, r++, 1, 1, 2);
    g->addWidget(L_Scan_By_, r, 0);
    g->addWidget(CB_Scan_By_, r++, 1, 1, 2);
    g->addWidget(L_Hardware_, r, 0);
    g->addWidget(CB_Hardware_, r++, 1, 1, 2);
    g->addWidget(L_IP_, r, 0);
    g->addLayout(ip, r++, 1, 1, 2);
    g->addWidget(L_Com_Port_, r, 0);
    g->addWidget(CB_Com_Port_, r, 1);
    g->addWidget(Btn_Refresh_Ports_, r++, 2);
    g->addWidget(L_Port_, r, 0);
    g->addWidget(E_Port_, r++, 1);
    g->addWidget(L_Parameters_, r++, 0, 1, 3);
    g->addWidget(L_Baudrate_, r, 0);
    g->addWidget(CB_Baudrate_, r++, 1);
    g->addWidget(L_Parity_, r, 0);
    g->addWidget(CB_Parity_, r++, 1);
    g->addWidget(L_Mode_, r, 0);
    g->addWidget(CB_Mode_, r++, 1);
    g->addWidget(L_Radio_Channel_, r, 0);
    g->addWidget(CB_Radio_Channel_, r++, 1);
    g->addWidget(L_Options_, r++, 0, 1, 3);
    g->addWidget(CB_App_Reset_, r++, 0, 1, 3);
    g->addWidget(CB_SND_NKE_, r++, 0, 1, 3);
    g->addWidget(L_Cut_After_, r, 0);
    g->addWidget(E_Cut_After_, r++, 1);
    g->addWidget(CB_Fix_C_, r, 0);
    g->addWidget(CB_Fix_C_Value_, r++, 1);
    g->addWidget(CB_Check_BCD_, r++, 0, 1, 3);
    g->addWidget(CB_Remote_, r++, 0, 1, 3);
    // Stretching the row below the last option keeps the options packed at the top.
    g->setRowStretch(r, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(P_Options_, 1);
    Btn_Start_Scan_ = Named(new QPushButton(this), "Btn_Start_Scan");
    Btn_Stop_Scan_ = Named(new QPushButton(this), "Btn_Stop_Scan");
    Btn_Abort_Scan_ = Named(new QPushButton(this), "Btn_Abort_Scan");
    Btn_New_Scan_ = Named(new QPushButton(this), "Btn_New_Scan");
    Btn_Save_Conf_ = Named(new QPushButton(this), "Btn_Save_Conf");
    Btn_Save_Node_Add_ = Named(new QPushButton(this), "Btn_Save_Node_Add");
    for (auto* b : {Btn_Start_Scan_, Btn_Stop_Scan_, Btn_Abort_Scan_, Btn_New_Scan_, Btn_Save_Conf_,
                    Btn_Save_Node_Add_}) {
        left->addWidget(b);
    }
    outer->addLayout(left);

    auto* right = new QVBoxLayout;
    L_Progress_ = label("L_Progress");
    LB_Devices_ = Named(new QListWidget(this), "LB_Devices");
    L_Slaves_ = label("L_Slaves");
    TV_Result_ = Named(new QTreeWidget(this), "TV_Result");
    TV_Result_->setHeaderHidden(true);
    SG_Wireless_ = Named(new QTableWidget(0, 13, this), "SG_Wireless");
    SG_Wireless_->setHorizontalHeaderLabels({"N", "Date Time", "Message Type", "Manufacturer (LLA)",
                                             "Address (LLA)", "Version (LLA)", "Device Type (LLA)",
                                             "Manufacturer (ALA)", "Address (ALA)", "Version (ALA)",
                                             "Device Type (ALA)", "RSSI", "Cripted"});
    // Must hold one width for each of the 13 columns created above.
    const int widths[] = {40, 65, 90, 120, 90, 85, 110, 120, 90, 85, 110, 50, 70};
    for (int c = 0; c < 13; ++c) {
        SG_Wireless_->setColumnWidth(c, widths[c]);
    }
    SG_Wireless_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV_Wireless_ = Named(new QTreeWidget(this), "TV_Wireless");
    TV_Wireless_->setHeaderHidden(true);
    for (QWidget* w : {static_cast<QWidget*>(L_Progress_), static_cast<QWidget*>(LB_Devices_),
                       static_cast<QWidget*>(L_Slaves_), static_cast<QWidget*>(TV_Result_),
                       static_cast<QWidget*>(SG_Wireless_), static_cast<QWidget*>(TV_Wireless_)}) {
        right->addWidget(w);
    }
    outer->addLayout(right, 2);

    Timer_Poll_ = new QTimer(this);
    Timer_Poll_->setInterval(kPollMs);
    connect(Timer_Poll_, &QTimer::timeout, this, [this] { Poll(); });
    // Queued connections carry the engine's callbacks into this window's thread before any widget
    // is touched.
    connect(this, &TFScanDecode::Slave_Progress, this, &TFScanDecode::On_Progress,
            Qt::QueuedConnection);
    connect(this, &TFScanDecode::Wireless_Row, this, &TFScanDecode::On_Wireless_Row,
            Qt::QueuedConnection);
    connect(Btn_Start_Scan_, &QPushButton::clicked, this, [this] { Btn_Start_ScanClick(); });
    connect(Btn_Stop_Scan_, &QPushButton::clicked, this, [this] { Btn_Stop_ScanClick(); });
    connect(Btn_Abort_Scan_, &QPushButton::clicked, this, [this] { Btn_Abort_ScanClick(); });
    connect(Btn_New_Scan_, &QPushButton::clicked, this, [this] { Btn_New_ScanClick(); });
    connect(Btn_Save_Conf_, &QPushButton::clicked, this, [this] { Save_Conf(0); });
    connect(Btn_Save_Node_Add_, &QPushButton::clicked, this, [this] { Save_Conf(1); });
    connect(Btn_Refresh_Ports_, &QPushButton::clicked, this, [this] { Lay_Out_Options(); });
    connect(CB_Scan_Method_, &QComboBox::currentIndexChanged, this, [this] { Lay_Out_Options(); });
    connect(CB_Hardware_, &QComboBox::currentIndexChanged, this, [this] { Lay_Out_Options(); });
    connect(SG_Wireless_, &QTableWidget::cellClicked, this,
            [this](int row, int) { Build_Wireless_Tree(row); });
    connect(SG_Wireless_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { Wireless_Double_Click(row); });
    connect(TV_Wireless_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // Ticking a wireless meter or record sets its flag for the transfer.
        const int meter = SG_Wireless_->currentRow();
        if (meter < 0 || item->data(0, Qt::UserRole).isNull()) {
            return;
        }
        const int record = item->data(0, Qt::UserRole).toInt();
        const bool on = item->checkState(0) == Qt::Checked;
        Lists().With_Wireless([&](wMBus_List& list) {
            // Bounds are checked against the live list, so a stale row or record index cannot
            // write past its end.
            if (meter >= static_cast<int>(list.size())) {
                return;
            }
            auto& m = list[static_cast<std::size_t>(meter)];
            // -1 is the meter's own line and any other value indexes its records, following the
            // `UserRole` values set by `Build_Wireless_Tree`.
            if (record < 0) {
                m.Enable = on;
            } else if (record < static_cast<int>(m.List_Var.size())) {
                m.List_Var[static_cast<std::size_t>(record)].Enable = on;
            }
        });
    });
    Set_Lang();
    Set_Style(Style::Idle);
}

TFScanDecode::~TFScanDecode() {
    // The engine's threads call back into this window: they stop before it goes.
    TR_ScanDecode_.reset();
}

TFScanModbusStart& TFScanDecode::Start_Dialog() {
    return Sibling(this, ctx_, "TFScanModbusStart", own_start_);
}

TFModbusStartAdd_SD& TFScanDecode::Per_Meter_Dialog() {
    return Sibling(this, ctx_, "TFModbusStartAdd_SD", own_per_meter_);
}

TFInsertKeyWireless& TFScanDecode::Key_Dialog() {
    return Sibling(this, ctx_, "TFInsertKeyWireless", own_key_);
}

core::mbus::Scanned_Meters& TFScanDecode::Lists() {
    // Uses the application-wide scanned-meter lists when the shell has them; otherwise it uses
    // this window's own lists.
    return ctx_.shell.scanned_meters ? *ctx_.shell.scanned_meters : own_lists_;
}

void TFScanDecode::Use_Scan_Clock(double speed) {
    // The engine is replaced only between scans; while scanning, the request is ignored.
    if (TR_ScanDecode_->FInScan()) {
        return;
    }
    // The run event's state is read before replacement and set again on the new engine, so a
    // window that was running stays running.
    const bool running = TR_ScanDecode_->Event_Run().Is_Set();
    TR_ScanDecode_ = std::make_unique<TMBusScanDecode>(Lists(), Scan_Clock(speed));
    if (running) {
        TR_ScanDecode_->Event_Run().Set();
    }
}

void TFScanDecode::Set_Lang() {
    const auto t = [this](int n) { return ctx_.Text(n); };
    setWindowTitle(Without_Accelerators(t(2100)));
    title_.L_SW_Code->setText(QString::fromUtf8(
        core::app::kSoftwareCode.data(), static_cast<qsizetype>(core::app::kSoftwareCode.size())));
    title_.L_SW_Desc->setText(Without_Accelerators(t(2101)));
    L_Scan_Method_->setText(t(2102));
    L_Scan_By_->setText(t(2103));
    L_Hardware_->setText(t(2104));
    L_IP_->setText(t(2105));
    L_Com_Port_->setText(t(2106));
    Btn_Refresh_Ports_->setToolTip(t(2107));
    L_Parameters_->setText(t(2108));
    L_Baudrate_->setText(t(2109));
    L_Parity_->setText(t(2110));
    L_Options_->setText(t(2111));
    CB_App_Reset_->setText(t(2112));
    CB_SND_NKE_->setText(t(2113));
    L_Cut_After_->setText(t(2114));
    CB_Fix_C_->setText(t(2115));
    Btn_Start_Scan_->setText(t(2116));
    Btn_Stop_Scan_->setText(t(2117));
    L_Progress_->setText(t(2118));
    Btn_Abort_Scan_->setText(t(2120));
    Btn_New_Scan_->setText(t(2121));
    Btn_Save_Conf_->setText(t(2122));
    Btn_Save_Node_Add_->setText(t(2123));
    CB_Check_BCD_->setText(t(2124));
    CB_Remote_->setText(t(2125));
    L_Port_->setText(t(2131));
    L_Mode_->setText(t(2132));
    L_Radio_Channel_->setText(t(2133));
    // Refills a combo box with signals blocked, so translating does not trigger `Lay_Out_Options`.
    // The index is kept and clamped to the new list: index 1 of a two-item list stays 1, and an
    // empty box (index -1) becomes 0.
    const auto refill = [](QComboBox* box, const QStringList& items) {
        const QSignalBlocker block(box);
        const int at = std::max(0, box->currentIndex());
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(std::min(at, static_cast<int>(items.size()) - 1));
    };
    refill(CB_Scan_Method_, {t(2134), t(2135)});
    refill(CB_Scan_By_, {t(2136), t(2139)});
    refill(CB_Hardware_, {t(2140), t(2141)});
}

void TFScanDecode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows requested by the program run FormShow; shows that come from the window system,
    // such as restoring a minimised window, leave the options alone.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFScanDecode::FormShow() {
    // Form type 0 always starts with the first scan method.
    if (Form_Type == 0) {
        CB_Scan_Method_->setCurrentIndex(0);
    }
    {
        // Signals are blocked while the port list is rebuilt.
        const QSignalBlocker block(CB_Com_Port_);
        CB_Com_Port_->clear();
        for (const auto& port : core::app::List_Serial_Ports()) {
            CB_Com_Port_->addItem(QString::fromStdString(port));
        }
        CB_Com_Port_->setCurrentIndex(0);
    }
    // Paired with `Reset` in `done`; each show lets the engine run again.
    TR_ScanDecode_->Event_Run().Set();
    const auto pargen = ctx_.shell.project_path / core::params::kParGenFile;
    std::error_code ec;
    if (std::filesystem::exists(pargen, ec)) {
        pugi::xml_document doc;
        // Reads the four address parts for this device code from ParGen.xml. Each part falls back
        // to the text already in its edit when its element is absent.
        core::xml::Load(doc, pargen);
        const auto root = core::xml::Root(doc);
        const std::string prefix = ip_prefix(XML_Code_Dev);
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string name = prefix + std::to_string(k + 1);
            const auto current = E_IP_[k]->text().toStdString();
            E_IP_[k]->setText(QString::fromStdString(core::xml::Child_Text(root, {name}, current)));
        }
    }
    Set_Style(Style::Idle);
}

bool TFScanDecode::Wireless() const {
    // Wireless needs both form type 1 and the second scan method; every other combination uses the
    // wired options.
    return Form_Type == 1 && CB_Scan_Method_->currentIndex() == 1;
}

void TFScanDecode::Lay_Out_Options() {
    const bool wireless = Wireless();
    const bool serial = CB_Hardware_->currentIndex() == 1;
    L_Scan_Method_->setVisible(Form_Type == 1);
    CB_Scan_Method_->setVisible(Form_Type == 1);
    for (auto* w : E_IP_) {
        w->setVisible(!serial);
    }
    L_IP_->setVisible(!serial);
    for (QWidget* w : {static_cast<QWidget*>(L_Com_Port_), static_cast<QWidget*>(CB_Com_Port_),
                       static_cast<QWidget*>(Btn_Refresh_Ports_)}) {
        w->setVisible(serial);
    }
    L_Port_->setVisible(wireless);
    E_Port_->setVisible(wireless);
    for (QWidget* w : std::initializer_list<QWidget*>{
             L_Scan_By_, CB_Scan_By_, L_Parameters_, L_Baudrate_, CB_Baudrate_, L_Parity_,
             CB_Parity_, CB_App_Reset_, CB_SND_NKE_, L_Cut_After_, E_Cut_After_, CB_Fix_C_,
             CB_Fix_C_Value_}) {
        w->setVisible(!wireless);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             L_Mode_, CB_Mode_, L_Radio_Channel_, CB_Radio_Channel_, CB_Check_BCD_, CB_Remote_}) {
        w->setVisible(wireless);
    }
    // For device codes 12, 15 and 18 the wireless port is forced to 10001, and only code 18 lets
    // the user change it.
    if (wireless && (XML_Code_Dev == 12 || XML_Code_Dev == 15 || XML_Code_Dev == 18)) {
        E_Port_->setText(QStringLiteral("10001"));
        E_Port_->setEnabled(XML_Code_Dev == 18);
    }
}

void TFScanDecode::Set_Style(Style style) {
    style_ = style;
    {
        // The window scans through the converter on the network.
        const QSignalBlocker block(CB_Hardware_);
        // Forcing index 0 before `Lay_Out_Options` means the serial widgets stay hidden; the
        // signal blocker keeps this change from calling layout a second time.
        CB_Hardware_->setCurrentIndex(0);
        CB_Hardware_->setEnabled(false);
    }
    Lay_Out_Options();
    const bool idle = style == Style::Idle;
    const bool running = style == Style::Wired_Running || style == Style::Wireless_Running;
    const bool done = style == Style::Wired_Done || style == Style::Wireless_Done;
    const bool wireless = style == Style::Wireless_Running || style == Style::Wireless_Done;
    P_Options_->setVisible(idle);
    Btn_Start_Scan_->setVisible(idle);
    Btn_Stop_Scan_->setVisible(running);
    Btn_Abort_Scan_->setVisible(running);
    Btn_New_Scan_->setVisible(done);
    Btn_Save_Conf_->setVisible(done);
    // Device codes whose result cannot be saved with per-meter starts. A wired scan hides the
    // button for 6, 11, 15 and 20, a wireless scan only for 15.
    const std::vector<std::int32_t> no_node_add =
        wireless ? std::vector<std::int32_t>{15} : std::vector<std::int32_t>{6, 11, 15, 20};
    Btn_Save_Node_Add_->setVisible(done && std::find(no_node_add.begin(), no_node_add.end(),
                                                     XML_Code_Dev) == no_node_add.end());
    // The progress list is visible only during a wired scan and the result tree only after one;
    // the wireless grid and tree serve both wireless styles.
    L_Progress_->setVisible(style == Style::Wired_Running);
    LB_Devices_->setVisible(style == Style::Wired_Running);
    L_Slaves_->setVisible(style == Style::Wired_Done);
    TV_Result_->setVisible(style == Style::Wired_Done);
    SG_Wireless_->setVisible(wireless);
    TV_Wireless_->setVisible(wireless);
}

QString TFScanDecode::Address() const {
    if (CB_Hardware_->currentIndex() == 1) {
        return CB_Com_Port_->currentText();
    }
    QStringList parts;
    for (auto* e : E_IP_) {
        parts << e->text().trimmed();
    }
    return parts.join(u'.');
}

void TFScanDecode::Btn_Start_ScanClick() {
    auto& engine = *TR_ScanDecode_;
    // Only one scan runs at a time; a second Start is refused with a message.
    if (engine.FInScan()) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(kTextAnotherScan), MsgButtons::Ok);
        return;
    }
    const auto transport =
        CB_Hardware_->currentIndex() == 1 ? TSelectHard::shSerial : TSelectHard::shEthernet;
    const std::string address = Address().toStdString();
    bool started = false;
    if (Wireless()) {
        const int port = core::Str_To_Int_Def(E_Port_->text().trimmed().toStdString());
        // Old wireless results are cleared from the lists, the row cache and both views before the
        // engine starts filling them again.
        Lists().Clear_Wireless();
        wireless_rows_.clear();
        SG_Wireless_->setRowCount(0);
        TV_Wireless_->clear();
        started = engine.Start_Scan_Wireless(
            transport, address,
            [this](std::size_t index, const TSlave_wMBus& meter) {
                emit Wireless_Row(static_cast<int>(index), meter);
            },
            CB_Remote_->isChecked(), CB_Radio_Channel_->currentIndex(),
            kModeCodes[static_cast<std::size_t>(std::max(0, CB_Mode_->currentIndex()))],
            static_cast<std::uint16_t>(port < 0 || port > 65535 ? 65535 : port));
        if (started) {
            Set_Style(Style::Wireless_Running);
        }
    } else {
        Lists().Clear_Wired();
        TV_Result_->clear();
        LB_Devices_->clear();
        // A baud text that parses negative falls back to 2400 and a negative cut value falls back
        // to 3.
        const int baud_number = core::Str_To_Int_Def(CB_Baudrate_->currentText().toStdString());
        const int cut_number = core::Str_To_Int_Def(E_Cut_After_->text().trimmed().toStdString());
        started = engine.Start_Scan(
            CB_Scan_By_->currentIndex() == 1 ? TScanType::saSecondaryAddress
                                             : TScanType::saPrimaryAddress,
            transport,
            [this](int kind, std::uint32_t id, int found, int search) {
                emit Slave_Progress(kind, id, found, search);
            },
            CB_Remote_->isChecked(), static_cast<std::uint8_t>(CB_Fix_C_Value_->currentIndex()),
            CB_Fix_C_->isChecked(), cut_number < 0 ? 3 : cut_number, CB_SND_NKE_->isChecked(),
            CB_App_Reset_->isChecked(), CB_Parity_->currentIndex(),
            baud_number < 0 ? 2400 : baud_number, address);
        if (started) {
            Set_Style(Style::Wired_Running);
        }
    }
    // If either kind of start fails, the window stays idle, shows the analyzer-not-found text and
    // never starts the timer.
    if (!started) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(kTextAnalyzerNotFound),
                             MsgButtons::Ok);
        return;
    }
    Timer_Poll_->start();
}

void TFScanDecode::Btn_Stop_ScanClick() {
    if (TR_ScanDecode_->FInScan()) {
        TR_ScanDecode_->Stop_Scan();
    }
}

void TFScanDecode::Btn_Abort_ScanClick() {
    if (TR_ScanDecode_->FInScan()) {
        TR_ScanDecode_->Abort_Scan();
    }
}

void TFScanDecode::Btn_New_ScanClick() {
    Lists().Clear_Wired();
    TV_Result_->clear();
    Set_Style(Style::Idle);
}

// Turns engine progress codes into list lines. Kind 1 and kind 3 give a line only when search is
// 2. For kind 2, search 1 prints the id in decimal, with "[NOT FOUND]" when found is 0, and any
// other search prints the id as 8 hex digits. Any other combination adds nothing.
void TFScanDecode::On_Progress(int kind, quint32 id, int found, int search) {
    QString line;
    if (kind == 1 && search == 2) {
        line = ctx_.Text(2127);
    } else if (kind == 2 && search == 1) {
        line = QStringLiteral("ID = %1\t").arg(id) +
               (found ? QString() : QStringLiteral("[NOT FOUND]"));
    } else if (kind == 2) {
        line = QStringLiteral("ID = ") + hex(id, 8);
    } else if (kind == 3 && search == 2) {
        line = ctx_.Text(2128);
    }
    if (line.isEmpty()) {
        return;
    }
    auto* item = new QListWidgetItem(line, LB_Devices_);
    // Lines marked not found are red; all the others are blue.
    item->setForeground(line.contains(QStringLiteral("[NOT FOUND]")) ? QColor(Qt::red)
                                                                     : QColor(Qt::blue));
    LB_Devices_->scrollToBottom();
}

void TFScanDecode::Poll() {
    // The timer keeps firing until the engine leaves its scan; after that the timer stops and the
    // outcome is read once.
    if (TR_ScanDecode_->FInScan()) {
        return;
    }
    Timer_Poll_->stop();
    const auto result = TR_ScanDecode_->FResult();
    // A missing analyzer returns the window to idle without building any results.
    if (result == kResultNoAnalyzer) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(kTextAnalyzerNotFound),
                             MsgButtons::Ok);
        Set_Style(Style::Idle);
        return;
    }
    // Wireless rows have already been shown as they arrived, so a finished wireless scan only
    // changes the style.
    if (style_ == Style::Wireless_Running) {
        Set_Style(Style::Wireless_Done);
        return;
    }
    // A converter lost during the search: the meters read until then stay to be looked at and
    // transferred, marked as the result of a search that did not cover the bus.
    const bool partial = result == kResultConverterLost;
    if (partial) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(kTextConverterLost), MsgButtons::Ok);
    }
    Build_Result_Tree(partial);
    Set_Style(Style::Wired_Done);
}

// With `filler_text` set, records not marked as real wireless variables show "Idle Filler" as
// their heading. Every record gets a checkbox from its `Enable` flag and twelve plain detail lines
// below it.
QTreeWidgetItem* TFScanDecode::Add_Record(QTreeWidgetItem* parent, const TVariable_MBus& r,
                                          bool filler_text) {
    const QString value = QString::fromStdString(r.ValueStr);
    const QString desc = QString::fromStdString(r.Desc_Type_Data);
    const QString head = filler_text && !r.Real_Wireless_Var
                             ? QStringLiteral("Idle Filler")
                             : QStringLiteral("Value = %1 - Type = %2 (U%3S%4T%5)")
                                   .arg(value, desc)
                                   .arg(r.device)
                                   .arg(r.storage_number)
                                   .arg(r.tarif);
    auto* item = new QTreeWidgetItem(parent, {head});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, r.Enable ? Qt::Checked : Qt::Unchecked);
    const QStringList details = {
        QStringLiteral("Storage Number = %1").arg(r.storage_number),
        QStringLiteral("Tariff = %1").arg(r.tarif),
        QStringLiteral("Unit = %1").arg(r.device),
        QStringLiteral("Data Field = ") + QString::fromUtf8(r.DataFieldStr),
        QStringLiteral("Function Field = ") + QString::fromUtf8(r.FunctionFieldStr),
        QStringLiteral("Type = ") + desc,
        QStringLiteral("Value = ") + value,
        QStringLiteral("DIF = ") + QString::fromStdString(r.DIF),
        QStringLiteral("VIF = $") + hex(r.VIF, 2),
        QStringLiteral("DIFE = ") + QString::fromStdString(r.DIFE),
        QStringLiteral("VIFE = ") + QString::fromStdString(r.VIFE),
        QStringLiteral("DATA = $") + QString::fromStdString(r.totdati),
    };
    for (const auto& d : details) {
        new QTreeWidgetItem(item, {d});
    }
    return item;
}

void TFScanDecode::Build_Result_Tree(bool partial) {
    TV_Result_->clear();
    // Builds the tree from a local copy of the wired list, so the tree keeps the list's order,
    // which `Ticks` relies on.
    const auto meters = Lists().Wired();
    for (const auto& m : meters) {
        auto* item = new QTreeWidgetItem(
            TV_Result_,
            {QStringLiteral("Primary Address = %1 - Secondary Address = %2 - Manufacturer = "
                            "%3(%4) - Version = %5 - Type = %6")
                 .arg(m.Primary_Addresss)
                 .arg(QString::fromStdString(m.Secondary_Addresss),
                      QString::fromStdString(m.descManufacture))
                 .arg(m.Manufacture)
                 .arg(m.Version)
                 .arg(m.Medium)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every meter and record starts ticked, whatever its `Enable` flag holds.
        item->setCheckState(0, Qt::Checked);
        for (const auto& r : m.List_Var) {
            Add_Record(item, r, false)->setCheckState(0, Qt::Checked);
        }
    }
    QString count = ctx_.Text(2119) + QStringLiteral(" %1").arg(meters.size());
    if (partial) {
        count += u' ' + ctx_.Text(kTextIncompleteScan);
    }
    L_Slaves_->setText(count);
}

// Gives one entry per top-level meter and one flag per direct child record, in tree order; the
// detail lines are grandchildren and are not read.
std::vector<Meter_Ticks> TFScanDecode::Ticks() const {
    std::vector<Meter_Ticks> ticks;
    for (int i = 0; i < TV_Result_->topLevelItemCount(); ++i) {
        const auto* meter = TV_Result_->topLevelItem(i);
        Meter_Ticks t;
        t.meter = meter->checkState(0) == Qt::Checked;
        for (int r = 0; r < meter->childCount(); ++r) {
            t.records.push_back(meter->child(r)->checkState(0) == Qt::Checked);
        }
        ticks.push_back(std::move(t));
    }
    return ticks;
}

void TFScanDecode::On_Wireless_Row(int index, const TSlave_wMBus& m) {
    if (index < 0) {
        return;
    }
    // A row can arrive past the current end. If rows 0 to 2 exist and index 5 arrives, the cache
    // and the grid grow to 6 rows and rows 3 and 4 stay empty until they arrive.
    if (static_cast<int>(wireless_rows_.size()) <= index) {
        wireless_rows_.resize(static_cast<std::size_t>(index) + 1);
    }
    wireless_rows_[static_cast<std::size_t>(index)] = m;
    if (SG_Wireless_->rowCount() <= index) {
        SG_Wireless_->setRowCount(index + 1);
    }
    const auto stamp = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(m.DateTime.time_since_epoch()).count());
    // Shows a value in decimal with two hex digits, for example "12 (0C)".
    const auto number = [](unsigned v) { return QStringLiteral("%1 (%2)").arg(v).arg(hex(v, 2)); };
    const QStringList cells = {
        QString::number(index + 1),
        stamp.toString(Qt::TextDate),
        QStringLiteral("0x") + hex(m.Message_Type, 2),
        QString::fromStdString(m.LLA_Manu_str) + "(" + hex(m.LLA_Manufacturer, 4) + ")",
        hex(static_cast<std::uint32_t>(m.LLA_Address), 8),
        number(m.LLA_Version),
        number(m.LLA_DeviceType),
        QString::fromStdString(m.ALA_Manu_str) + "(" + hex(m.ALA_Manufacturer, 4) + ")",
        hex(static_cast<std::uint32_t>(m.ALA_Address), 8),
        number(m.ALA_Version),
        number(m.ALA_DeviceType),
        QString::number(m.RSSI),
        m.Cripted ? QStringLiteral("CRIPTED") : QStringLiteral("PLAIN"),
    };
    const QColor colour = m.Cripted ? QColor(255, 187, 185) : QColor(168, 255, 168);
    // Column 0, the row number, keeps the default background; the other cells are coloured by the
    // encrypted flag.
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c > 0) {
            item->setBackground(colour);
        }
        SG_Wireless_->setItem(index, c, item);
    }
    // If the updated row is the one selected, its tree is rebuilt so that it shows the new data.
    if (SG_Wireless_->currentRow() == index) {
        Build_Wireless_Tree(index);
    }
}

void TFScanDecode::Build_Wireless_Tree(int row) {
    // Blocked so that setting check states while building does not write back to the lists through
    // `itemChanged`.
    const QSignalBlocker block(TV_Wireless_);
    TV_Wireless_->clear();
    if (row < 0 || row >= static_cast<int>(wireless_rows_.size())) {
        return;
    }
    const auto& m = wireless_rows_[static_cast<std::size_t>(row)];
    auto* item = new QTreeWidgetItem(
        TV_Wireless_,
        {QStringLiteral("Manufacturer = %1 - Address = %2 - Version = %3 - Device Type = %4 - ")
             .arg(QString::fromStdString(m.ALA_Manu_str),
                  hex(static_cast<std::uint32_t>(m.ALA_Address), 8))
             .arg(m.ALA_Version)
             .arg(m.ALA_DeviceType) +
         (m.Cripted ? QStringLiteral("CRIPTED!!") : QString())});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, m.Enable ? Qt::Checked : Qt::Unchecked);
    // -1 marks the meter line and each record stores its index, which is how the `itemChanged`
    // handler finds its target.
    item->setData(0, Qt::UserRole, -1);
    for (std::size_t r = 0; r < m.List_Var.size(); ++r) {
        Add_Record(item, m.List_Var[r], true)->setData(0, Qt::UserRole, static_cast<int>(r));
    }
    item->setExpanded(true);
}

void TFScanDecode::Wireless_Double_Click(int row) {
    // Only rows marked encrypted open the key dialog.
    if (row < 0 || row >= static_cast<int>(wireless_rows_.size()) ||
        !wireless_rows_[static_cast<std::size_t>(row)].Cripted) {
        return;
    }
    // The key dialog opens at the pointer, kept inside the window.
    QPoint at = mapFromGlobal(QCursor::pos());
    // Only the right and bottom edges are clamped, so a pointer near the bottom-right corner pulls
    // the dialog back inside the window.
    at.setX(std::min(at.x(), width() - Key_Dialog().width()));
    at.setY(std::min(at.y(), height() - Key_Dialog().height()));
    Key_Dialog().move(mapToGlobal(at));
    if (Key_Dialog().exec() == QDialog::Accepted) {
        // The key is passed to the engine together with the row's index into the wireless list.
        TR_ScanDecode_->Insert_Wireless_Key(static_cast<std::size_t>(row), Key_Dialog().Key());
    }
}

void TFScanDecode::Save_Conf(int mode) {
    TSaveConfXML request;
    std::error_code ec;
    // When the file exists, Yes appends (1), No sets `Append` to 0 and Cancel stops the save.
    if (std::filesystem::exists(FileName_MBus, ec)) {
        const auto answer = ctx_.dialogs.Message(
            this, MsgKind::Confirmation, ctx_.Text(kTextFileExists), MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel) {
            return;
        }
        request.Append = answer == MsgAnswer::Yes ? 1 : 0;
    }
    const bool wireless = Wireless();
    const auto wired_meters = Lists().Wired();
    const auto wireless_meters = Lists().Wireless();
    const bool asks = Asks_Start_Register(XML_Code_Dev);
    // Mode 1 asks for a start for each meter, labelling wireless meters by address and wired ones
    // by "primary - secondary". Mode 0 asks for one start only when appending. Either dialog being
    // cancelled stops the save.
    if (mode == 1 && asks) {
        QStringList ids;
        if (wireless) {
            for (const auto& m : wireless_meters) {
                ids << QString::number(m.ALA_Address);
            }
        } else {
            for (const auto& m : wired_meters) {
                ids << QStringLiteral("%1 - %2")
                           .arg(m.Primary_Addresss)
                           .arg(QString::fromStdString(m.Secondary_Addresss));
            }
        }
        Per_Meter_Dialog().Setup(ids);
        if (Per_Meter_Dialog().exec() != QDialog::Accepted) {
            return;
        }
        request.SMN_Array = Per_Meter_Dialog().Starts();
        request.En_NodeState = Per_Meter_Dialog().Enable_Node_State();
        request.En_IdeNum = Per_Meter_Dialog().Enable_Ident_Num();
    } else if (mode == 0 && request.Append == 1 && asks) {
        if (Start_Dialog().exec() != QDialog::Accepted) {
            return;
        }
        request.Mod_Start = Start_Dialog().Start();
    }
    const int cut_number = core::Str_To_Int_Def(E_Cut_After_->text().trimmed().toStdString());
    request.XML_Code_Dev = XML_Code_Dev;
    request.Index_Baud = CB_Baudrate_->currentIndex();
    request.Index_Par = CB_Parity_->currentIndex();
    request.Node_ID_Type = CB_Scan_By_->currentIndex();
    request.SND_NKE = CB_SND_NKE_->isChecked() ? 1 : 0;
    request.Reset_App = CB_App_Reset_->isChecked() ? 1 : 0;
    // The same fallback of 3 used by Start when the cut text parses negative.
    request.Cut_After = cut_number < 0 ? 3 : cut_number;
    request.StartModnode = mode;
    request.Check_BCD = CB_Check_BCD_->isChecked();
    request.File_Name = FileName_MBus;
    // Wireless meters carry the flags ticked in the wireless tree, while wired meters are paired
    // with the result tree's ticks.
    const auto result = wireless ? Transfer_Wireless(wireless_meters, request)
                                 : Transfer_Wired(wired_meters, Ticks(), request);
    if (!result.error.empty()) {
        // An unreadable target gives the damaged-file message; any other error gives the not-saved
        // message with the error text.
        const auto message =
            result.unreadable
                ? core::Damaged_File_Message(ctx_.shell.Text_Table, FileName_MBus, result.file)
                : core::rules::Save_Failure_Message(ctx_.shell.Text(core::rules::kTextFileNotSaved),
                                                    FileName_MBus, result.error);
        ctx_.dialogs.Message(this, MsgKind::Error, QString::fromStdString(message), MsgButtons::Ok);
        return;
    }
    // The success message appears only when the transfer reports that it wrote the file.
    if (result.written) {
        ctx_.dialogs.Message(this, MsgKind::Information, ctx_.Text(kTextConfigurationSaved),
                             MsgButtons::Ok);
    }
}

// Accept, reject and window close all pass through here, so the engine is always paused when the
// window closes.
void TFScanDecode::done(int result) {
    // Closing aborts a running scan, gives it a moment, and pauses the engine.
    if (TR_ScanDecode_->FInScan()) {
        TR_ScanDecode_->Abort_Scan();
        QThread::msleep(kCloseWaitMs);
        TR_ScanDecode_->Clear_In_Scan();
    }
    Timer_Poll_->stop();
    // Undoes the `Set` done by FormShow.
    TR_ScanDecode_->Event_Run().Reset();
    QDialog::done(result);
}

}  // namespace gui
