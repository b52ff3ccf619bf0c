/*
 * Edits a network of meter nodes, each with its own list of variables, and writes it back to the
 * project's network file. nodes_ holds the data, and TV_Network_ mirrors it: under the root
 * NODE_ORIG_, child row k is nodes_[k] and grandchild row j is that node's Var_List[j], so every
 * add, paste and delete changes both at the same index. Selecting a tree item sets IND_NODO_ and
 * IND_VAR_, and Refresh_Fields then copies that node and variable into the two pages through
 * Node_Input and Variable_Input. The add buttons read the pages back, check them and either
 * replace the selection or append. Each real show reloads the file, OK saves nodes_, and pasting
 * asks the shared TFNewIDNode dialog for new identities.
 */
#include "mbus/tfmeter_bus.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/window_style.h"
#include "mbus/network.h"
#include "mbus/sibling.h"
#include "mbus/tfnewidnode.h"
#include "mbus/value_lists.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

namespace gui {

namespace {

using namespace core::mbus;

// Also the width given to the title panel, so the panel spans the whole default window.
constexpr int kWidth = 900;
constexpr int kHeight = 640;
// Size of the cut-after list, whose items read "1" to "250"; the stored value is the item's index,
// so "1" is stored as 0.
constexpr int kCutAfterItems = 250;
constexpr const char* kImportFilter = "XML File (*.xml)|*.xml";

// Builds from data and size, so the view need not end in a null character.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Every field read through this loses leading and trailing blanks; the descriptions and
// E_VIF_ASCII_ are read without it and keep theirs.
std::string str(const QLineEdit* e) {
    return e->text().trimmed().toStdString();
}

// Refills the box from a fixed list; item i of the list becomes combo index i, which is the value
// the pages read and store.
template <std::size_t N>
void fill(QComboBox* box, const std::array<std::string_view, N>& items) {
    box->clear();
    for (const auto item : items) {
        box->addItem(qs(item));
    }
    box->setCurrentIndex(0);
}

}  // namespace

TFMeter_Bus::TFMeter_Bus(AppContext& ctx, QWidget* parent) : EditingDialog(ctx, parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFMeter_Bus"));
    Apply_Window_Style(this);
    resize(kWidth, kHeight);
    title_ = Add_Title_Panel(this, kWidth);
    // Each helper creates a widget owned by this dialog and gives it its objectName, so widgets
    // can be found by name.
    const auto edit = [this](const char* name) { return Named(new QLineEdit(this), name); };
    const auto check = [this](const char* name) { return Named(new QCheckBox(this), name); };
    const auto label = [this](const char* name) { return Named(new QLabel(this), name); };
    const auto combo = [this](const char* name) { return Named(new QComboBox(this), name); };

    auto* outer = new QVBoxLayout(this);
    // The top margin leaves room for the title panel, which is not part of this layout.
    outer->setContentsMargins(8, kTitlePanelHeight + 8, 8, 8);
    auto* middle = new QHBoxLayout;
    outer->addLayout(middle, 1);
    TV_Network_ = Named(new QTreeWidget(this), "TV_Network");
    TV_Network_->setHeaderHidden(true);
    TV_Network_->setMinimumWidth(300);
    TV_Network_->setContextMenuPolicy(Qt::CustomContextMenu);
    middle->addWidget(TV_Network_, 1);
    PC_Pages_ = Named(new QTabWidget(this), "PC_Pages");
    middle->addWidget(PC_Pages_, 2);

    // Node page: the shared fields, then the wired and the wireless sets.
    auto* node_page = new QWidget(PC_Pages_);
    auto* node_grid = new QGridLayout(node_page);
    CB_Enable_Node_ = check("CB_Enable_Node");
    L_Description_ = label("L_Description");
    E_Description_ = edit("E_Description");
    L_MBus_Type_ = label("L_MBus_Type");
    CB_MBus_Type_ = combo("CB_MBus_Type");
    node_grid->addWidget(CB_Enable_Node_, 0, 0, 1, 2);
    node_grid->addWidget(L_Description_, 1, 0);
    node_grid->addWidget(E_Description_, 1, 1, 1, 3);
    node_grid->addWidget(L_MBus_Type_, 2, 0);
    node_grid->addWidget(CB_MBus_Type_, 2, 1);

    // The wired and wireless sets sit in grid rows 3 and 4; Show_MBus_Type keeps exactly one of
    // them visible.
    P_Wired_ = Named(new QWidget(node_page), "P_Wired");
    auto* wired = new QGridLayout(P_Wired_);
    wired->setContentsMargins(0, 0, 0, 0);
    RB_Primary_ = Named(new QRadioButton(P_Wired_), "RB_Primary");
    RB_Secondary_ = Named(new QRadioButton(P_Wired_), "RB_Secondary");
    E_Primary_ = edit("E_Primary");
    E_Secondary_ = edit("E_Secondary");
    CB_Node_State_ = check("CB_Node_State");
    E_Node_State_ = edit("E_Node_State");
    CB_Ident_Num_ = check("CB_Ident_Num");
    E_Ident_Num_ = edit("E_Ident_Num");
    CB_BCD_IN_ = check("CB_BCD_IN");
    L_Swap_ = label("L_Swap");
    CB_Swap_ = combo("CB_Swap");
    CB_SND_NKE_ = check("CB_SND_NKE");
    CB_Reset_App_ = check("CB_Reset_App");
    L_Var_List_ = label("L_Var_List");
    CB_Var_List_ = combo("CB_Var_List");
    L_Cut_After_ = label("L_Cut_After");
    CB_Cut_After_ = combo("CB_Cut_After");
    L_Frames_ = label("L_Frames");
    CB_Access_Number_ = check("CB_Access_Number");
    E_Access_Number_ = edit("E_Access_Number");
    int r = 0;
    wired->addWidget(RB_Primary_, r, 0);
    wired->addWidget(E_Primary_, r, 1);
    wired->addWidget(RB_Secondary_, r, 2);
    wired->addWidget(E_Secondary_, r++, 3);
    wired->addWidget(CB_Node_State_, r, 0);
    wired->addWidget(E_Node_State_, r, 1);
    wired->addWidget(CB_Ident_Num_, r, 2);
    wired->addWidget(E_Ident_Num_, r++, 3);
    wired->addWidget(CB_BCD_IN_, r, 0, 1, 2);
    wired->addWidget(L_Swap_, r, 2);
    wired->addWidget(CB_Swap_, r++, 3);
    wired->addWidget(CB_SND_NKE_, r, 0);
    wired->addWidget(CB_Reset_App_, r, 1);
    wired->addWidget(L_Var_List_, r, 2);
    wired->addWidget(CB_Var_List_, r++, 3);
    wired->addWidget(L_Cut_After_, r, 0);
    wired->addWidget(CB_Cut_After_, r, 1);
    wired->addWidget(L_Frames_, r++, 2);
    wired->addWidget(CB_Access_Number_, r, 0);
    wired->addWidget(E_Access_Number_, r++, 1);
    node_grid->addWidget(P_Wired_, 3, 0, 1, 4);

    P_Wireless_ = Named(new QWidget(node_page), "P_Wireless");
    auto* radio = new QGridLayout(P_Wireless_);
    radio->setContentsMargins(0, 0, 0, 0);
    const char* wnames[] = {"E_wMBus_ManID", "E_wMBus_Add", "E_wMBus_Ver", "E_wMBus_DevType"};
    const char* wlabels[] = {"L_wMBus_ManID", "L_wMBus_Add", "L_wMBus_Ver", "L_wMBus_DevType"};
    // Two label/edit pairs per row: k = 3 gives row 1, label in column 2 and edit in column 3.
    for (std::size_t k = 0; k < 4; ++k) {
        L_wMBus_[k] = label(wlabels[k]);
        E_wMBus_[k] = edit(wnames[k]);
        radio->addWidget(L_wMBus_[k], static_cast<int>(k / 2), static_cast<int>(k % 2) * 2);
        radio->addWidget(E_wMBus_[k], static_cast<int>(k / 2), static_cast<int>(k % 2) * 2 + 1);
    }
    CB_Key_Enable_ = check("CB_Key_Enable");
    radio->addWidget(CB_Key_Enable_, 2, 0, 1, 2);
    auto* keys = new QGridLayout;
    // Sixteen key bytes in two blocks of eight columns, each block a label row over an edit row: k
    // = 10 gives label row 2, edit row 3, column 2.
    for (std::size_t k = 0; k < 16; ++k) {
        L_Key_[k] = Named(new QLabel(this), QStringLiteral("L_Key_%1").arg(k + 1));
        E_Key_[k] = Named(new QLineEdit(this), QStringLiteral("E_Key_%1").arg(k + 1));
        E_Key_[k]->setMaximumWidth(48);
        keys->addWidget(L_Key_[k], static_cast<int>(k / 8) * 2, static_cast<int>(k % 8));
        keys->addWidget(E_Key_[k], static_cast<int>(k / 8) * 2 + 1, static_cast<int>(k % 8));
    }
    radio->addLayout(keys, 3, 0, 1, 4);
    CB_wNode_State_ = check("CB_wNode_State");
    E_wNode_State_ = edit("E_wNode_State");
    CB_wIdent_Num_ = check("CB_wIdent_Num");
    E_wIdent_Num_ = edit("E_wIdent_Num");
    CB_RSSI_ = check("CB_RSSI");
    E_RSSI_ = edit("E_RSSI");
    CB_wAccess_Number_ = check("CB_wAccess_Number");
    E_wAccess_Number_ = edit("E_wAccess_Number");
    CB_wBCD_IN_ = check("CB_wBCD_IN");
    L_wSwap_ = label("L_wSwap");
    CB_wSwap_ = combo("CB_wSwap");
    L_wVar_List_ = label("L_wVar_List");
    CB_wVar_List_ = combo("CB_wVar_List");
    radio->addWidget(CB_wNode_State_, 4, 0);
    radio->addWidget(E_wNode_State_, 4, 1);
    radio->addWidget(CB_wIdent_Num_, 4, 2);
    radio->addWidget(E_wIdent_Num_, 4, 3);
    radio->addWidget(CB_RSSI_, 5, 0);
    radio->addWidget(E_RSSI_, 5, 1);
    radio->addWidget(CB_wAccess_Number_, 5, 2);
    radio->addWidget(E_wAccess_Number_, 5, 3);
    radio->addWidget(CB_wBCD_IN_, 6, 0, 1, 2);
    radio->addWidget(L_wSwap_, 6, 2);
    radio->addWidget(CB_wSwap_, 6, 3);
    radio->addWidget(L_wVar_List_, 7, 2);
    radio->addWidget(CB_wVar_List_, 7, 3);
    node_grid->addWidget(P_Wireless_, 4, 0, 1, 4);

    CB_MSD_ = check("CB_MSD");
    E_MSD_ = edit("E_MSD");
    L_MSD_Length_ = label("L_MSD_Length");
    E_MSD_Length_ = edit("E_MSD_Length");
    L_MSD_Offset_ = label("L_MSD_Offset");
    E_MSD_Offset_ = edit("E_MSD_Offset");
    node_grid->addWidget(CB_MSD_, 5, 0);
    node_grid->addWidget(E_MSD_, 5, 1);
    node_grid->addWidget(L_MSD_Length_, 6, 0);
    node_grid->addWidget(E_MSD_Length_, 6, 1);
    node_grid->addWidget(L_MSD_Offset_, 6, 2);
    node_grid->addWidget(E_MSD_Offset_, 6, 3);
    Btn_Add_Node_ = Named(new QPushButton(this), "Btn_Add_Node");
    node_grid->addWidget(Btn_Add_Node_, 7, 3);
    // Row 8 takes the spare height, so the fields stay packed at the top of the page.
    node_grid->setRowStretch(8, 1);
    PC_Pages_->addTab(node_page, QString());

    // Variable page.
    auto* var_page = new QWidget(PC_Pages_);
    auto* vg = new QGridLayout(var_page);
    CB_Enable_Var_ = check("CB_Enable_Var");
    L_Var_Description_ = label("L_Var_Description");
    E_Var_Description_ = edit("E_Var_Description");
    L_Type_ = label("L_Type");
    CB_Type_ = combo("CB_Type");
    L_VIF_ASCII_ = label("L_VIF_ASCII");
    E_VIF_ASCII_ = edit("E_VIF_ASCII");
    L_Function_ = label("L_Function");
    CB_Function_ = combo("CB_Function");
    L_Dimension_ = label("L_Dimension");
    CB_Dimension_ = combo("CB_Dimension");
    L_Length_ = label("L_Length");
    E_Length_ = edit("E_Length");
    L_Unit_ = label("L_Unit");
    CB_Unit_ = combo("CB_Unit");
    L_Storage_ = label("L_Storage");
    E_Storage_ = edit("E_Storage");
    L_Tariff_ = label("L_Tariff");
    E_Tariff_ = edit("E_Tariff");
    L_VIFE_ = label("L_VIFE");
    CB_VIFE_ = combo("CB_VIFE");
    L_Position_Data_ = label("L_Position_Data");
    E_Position_Data_ = edit("E_Position_Data");
    CB_BCDtoINT_ = check("CB_BCDtoINT");
    CB_Conv_Float_ = check("CB_Conv_Float");
    CB_Force_Int32_ = check("CB_Force_Int32");
    L_Post_Operation_ = label("L_Post_Operation");
    CB_Post_Operation_ = combo("CB_Post_Operation");
    L_Position_ = label("L_Position");
    E_Position_ = edit("E_Position");
    vg->addWidget(CB_Enable_Var_, 0, 0, 1, 2);
    // Each pair becomes one row, label in column 0 and control in column 1, starting at row 1; the
    // thirteen pairs leave vr at 14 for the add button.
    const std::pair<QWidget*, QWidget*> rows[] = {
        {L_Var_Description_, E_Var_Description_},
        {L_Type_, CB_Type_},
        {L_VIF_ASCII_, E_VIF_ASCII_},
        {L_Function_, CB_Function_},
        {L_Dimension_, CB_Dimension_},
        {L_Length_, E_Length_},
        {L_Unit_, CB_Unit_},
        {L_Storage_, E_Storage_},
        {L_Tariff_, E_Tariff_},
        {L_VIFE_, CB_VIFE_},
        {L_Position_Data_, E_Position_Data_},
        {L_Post_Operation_, CB_Post_Operation_},
        {L_Position_, E_Position_},
    };
    int vr = 1;
    for (const auto& [l, w] : rows) {
        vg->addWidget(l, vr, 0);
        vg->addWidget(w, vr++, 1);
    }
    GB_Time_Point_ = Named(new QGroupBox(var_page), "GB_Time_Point");
    auto* tp = new QGridLayout(GB_Time_Point_);
    CB_Time_Point_ = Named(new QCheckBox(GB_Time_Point_), "CB_Time_Point");
    tp->addWidget(CB_Time_Point_, 0, 0, 1, 6);
    const char* tp_names[] = {"E_TP_YY", "E_TP_MM", "E_TP_DD", "E_TP_HH", "E_TP_MI", "E_TP_SS"};
    for (std::size_t k = 0; k < 6; ++k) {
        L_TP_[k] = new QLabel(GB_Time_Point_);
        E_TP_[k] = Named(new QLineEdit(GB_Time_Point_), tp_names[k]);
        // Only the year can be typed; Year_Changed fills the other five from it.
        E_TP_[k]->setReadOnly(k > 0);
        tp->addWidget(L_TP_[k], 1, static_cast<int>(k));
        tp->addWidget(E_TP_[k], 2, static_cast<int>(k));
    }
    // The time-point group spans rows 1 to 5 in columns 2 and 3, beside the label/control rows.
    vg->addWidget(GB_Time_Point_, 1, 2, 5, 2);
    vg->addWidget(CB_BCDtoINT_, 6, 2);
    vg->addWidget(CB_Conv_Float_, 7, 2);
    vg->addWidget(CB_Force_Int32_, 8, 2);
    Btn_Add_Var_ = Named(new QPushButton(this), "Btn_Add_Var");
    vg->addWidget(Btn_Add_Var_, vr, 3);
    // The row under the add button takes the spare height.
    vg->setRowStretch(vr + 1, 1);
    PC_Pages_->addTab(var_page, QString());

    auto* buttons = new QHBoxLayout;
    Btn_Import_ = Named(new QPushButton(this), "Btn_Import");
    Btn_OK_ = Named(new QPushButton(this), "Btn_OK");
    Btn_Cancel_ = Named(new QPushButton(this), "Btn_Cancel");
    buttons->addWidget(Btn_Import_);
    buttons->addStretch();
    buttons->addWidget(Btn_OK_);
    buttons->addWidget(Btn_Cancel_);
    outer->addLayout(buttons);

    PM_Tree_ = new QMenu(this);
    // The order of these names is the index order that the connects below and Set_Lang's captions
    // 1780 onward rely on.
    const char* action_names[] = {"Copy_Variable", "Paste_Variable", "Copy_Node", "Paste_Node",
                                  "Delete_Item"};
    for (std::size_t k = 0; k < actions_.size(); ++k) {
        actions_[k] = Named(new QAction(this), action_names[k]);
        // Separators go before Copy_Node and before Delete_Item, splitting the menu into variable,
        // node and delete groups.
        if (k == 2 || k == 4) {
            PM_Tree_->addSeparator();
        }
        PM_Tree_->addAction(actions_[k]);
    }

    // Fixed lists; their order is the file format.
    fill(CB_Type_, kTypeOfDataList);
    fill(CB_Function_, kFunctionFieldList);
    fill(CB_Dimension_, kDimensionList);
    fill(CB_VIFE_, kVifeList);
    fill(CB_Post_Operation_, kPostOperationList);
    fill(CB_Swap_, kSwapIdentList);
    fill(CB_wSwap_, kSwapIdentList);
    fill(CB_Var_List_, kVarListTypeList);
    fill(CB_wVar_List_, kVarListTypeList);
    // Eleven items "0" to "10"; the stored unit is the index, so index u shows the text u.
    for (int u = 0; u <= 10; ++u) {
        CB_Unit_->addItem(QString::number(u));
    }
    // OK saves and closes only through Btn_OKClick; Cancel closes with no write.
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(Btn_Import_, &QPushButton::clicked, this, [this] { Btn_ImportClick(); });
    connect(Btn_Add_Node_, &QPushButton::clicked, this, [this] { Btn_Add_NodeClick(); });
    connect(Btn_Add_Var_, &QPushButton::clicked, this, [this] { Btn_Add_VarClick(); });
    connect(actions_[0], &QAction::triggered, this, [this] { Copy_VariableClick(); });
    connect(actions_[1], &QAction::triggered, this, [this] { Paste_VariableClick(); });
    connect(actions_[2], &QAction::triggered, this, [this] { Copy_NodeClick(); });
    connect(actions_[3], &QAction::triggered, this, [this] { Paste_NodeClick(); });
    connect(actions_[4], &QAction::triggered, this, [this] { Delete_ItemClick(); });
    connect(TV_Network_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PM_Tree_->popup(TV_Network_->viewport()->mapToGlobal(at));
    });
    // Any change of current item, by mouse, keyboard or code, recomputes the selection and
    // refreshes both pages.
    connect(TV_Network_, &QTreeWidget::currentItemChanged, this, [this] { Selection_Changed(); });
    // Switching the M-Bus type only swaps which field set is visible; the hidden set keeps its
    // values and is still read by Read_Node_Page.
    connect(CB_MBus_Type_, &QComboBox::currentIndexChanged, this, [this] { Show_MBus_Type(); });
    // Both lists drive which variable fields are enabled.
    connect(CB_Type_, &QComboBox::currentIndexChanged, this, [this] { Apply_Control_Rules(); });
    connect(CB_Dimension_, &QComboBox::currentIndexChanged, this,
            [this] { Apply_Control_Rules(); });
    // Fires on typed and on programmatic text alike, so Show_Variable's year also refreshes the
    // derived fields.
    connect(E_TP_[0], &QLineEdit::textChanged, this, [this] { Year_Changed(); });
    // Must run before Show_Node: CB_MBus_Type_ gets its items only in Set_Lang, and Show_Node
    // selects one of them by index.
    Set_Lang();
    // The pages start as for a new node and a new variable.
    Show_Node(Node_Input{});
    Variable_Input fresh;
    // position_data is emptied after default construction, so that field starts blank whatever
    // Variable_Input puts there.
    fresh.position_data.clear();
    Show_Variable(fresh);
}

TFMeter_Bus::~TFMeter_Bus() = default;

// The same dialog serves node and variable pastes; Sibling returns the parent's "TFNewIDNode" if
// it has one, else one created on first use and kept in own_new_id_.
TFNewIDNode& TFMeter_Bus::New_ID() {
    return Sibling(this, ctx_, "TFNewIDNode", own_new_id_);
}

// Every caption comes from the language text table by number; a few, such as "SS", "RSSI" and
// "Force Integer 32", are fixed.
void TFMeter_Bus::Set_Lang() {
    const auto t = [this](int n) { return ctx_.Text(n); };
    setWindowTitle(t(1700));
    title_.L_SW_Code->setText(qs(core::app::kSoftwareCode));
    title_.L_SW_Desc->setText(t(1701));
    Btn_OK_->setText(t(1702));
    Btn_Cancel_->setText(t(1703));
    Btn_Import_->setText(t(1704));
    PC_Pages_->setTabText(0, t(1705));
    PC_Pages_->setTabText(1, t(1706));
    CB_Enable_Node_->setText(t(1707));
    L_Description_->setText(t(1708));
    RB_Primary_->setText(t(1709));
    RB_Secondary_->setText(t(1710));
    CB_Node_State_->setText(t(1711));
    CB_Ident_Num_->setText(t(1712));
    CB_BCD_IN_->setText(t(1713));
    L_Swap_->setText(t(1714));
    CB_SND_NKE_->setText(t(1715));
    CB_Reset_App_->setText(t(1716));
    L_Var_List_->setText(t(1717));
    L_Cut_After_->setText(t(1718));
    L_Frames_->setText(t(1719));
    CB_MSD_->setText(t(1720));
    L_MSD_Length_->setText(t(1721));
    L_MSD_Offset_->setText(t(1722));
    CB_Enable_Var_->setText(t(1725));
    L_Var_Description_->setText(t(1726));
    L_Type_->setText(t(1727));
    L_VIF_ASCII_->setText(t(1728));
    L_Function_->setText(t(1729));
    L_Dimension_->setText(t(1730));
    L_Length_->setText(t(1731));
    L_Unit_->setText(t(1732));
    L_Position_Data_->setText(t(1733));
    L_Storage_->setText(t(1735));
    L_Tariff_->setText(t(1736));
    L_VIFE_->setText(t(1737));
    GB_Time_Point_->setTitle(t(1738));
    CB_Time_Point_->setText(t(1739));
    // Captions 1740 to 1744 label the first five time-point fields; the sixth is fixed below.
    for (std::size_t k = 0; k < 5; ++k) {
        L_TP_[k]->setText(t(1740 + static_cast<int>(k)));
    }
    L_TP_[5]->setText(QStringLiteral("SS"));
    CB_BCDtoINT_->setText(t(1745));
    CB_Conv_Float_->setText(t(1746));
    CB_Force_Int32_->setText(QStringLiteral("Force Integer 32"));
    L_Position_->setText(t(1747));
    L_MBus_Type_->setText(t(1750));
    {
        // Blocked so that clearing and refilling the list does not call Show_MBus_Type halfway; it
        // is called once at the end instead.
        const QSignalBlocker block(CB_MBus_Type_);
        CB_MBus_Type_->clear();
        CB_MBus_Type_->addItems({t(1751), t(1752)});
        // Resets to wired; the Refresh_Fields call below puts back the selected node's type when a
        // node is selected.
        CB_MBus_Type_->setCurrentIndex(kWired);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        L_wMBus_[k]->setText(t(1753 + static_cast<int>(k)));
    }
    CB_Key_Enable_->setText(t(1757));
    for (std::size_t k = 0; k < 16; ++k) {
        L_Key_[k]->setText(t(1758 + static_cast<int>(k)));
    }
    CB_wNode_State_->setText(t(1774));
    CB_wIdent_Num_->setText(t(1775));
    CB_wBCD_IN_->setText(t(1776));
    L_wSwap_->setText(t(1777));
    L_wVar_List_->setText(t(1778));
    CB_RSSI_->setText(QStringLiteral("RSSI"));
    L_Post_Operation_->setText(t(1779));
    for (std::size_t k = 0; k < actions_.size(); ++k) {
        actions_[k]->setText(t(1780 + static_cast<int>(k)));
    }
    CB_Access_Number_->setText(t(1785));
    CB_wAccess_Number_->setText(t(1786));
    Refresh_Fields();
    Show_MBus_Type();
}

// The network file always lives directly in the current project folder, so it follows a change of
// project_path.
std::filesystem::path TFMeter_Bus::file() const {
    return ctx_.shell.project_path / kNetworkFileName;
}

void TFMeter_Bus::Fit_List_Popups() {
    // The long captions of these two lists open wider than their boxes. Measured at the first
    // show rather than at start-up, where every window is created and measuring their items
    // would cost more than the rest of this window.
    if (popups_fitted_) {
        return;
    }
    popups_fitted_ = true;
    // Each popup gets the widest item text plus 12 pixels and the list's extra, plus a scroll
    // bar's width when there are more items than the popup shows at once: a widest CB_Type_ item
    // of 200 pixels and a short list give 242.
    for (const auto& [box, extra] : {std::pair{CB_Type_, 30}, std::pair{CB_VIFE_, 65}}) {
        int widest = 0;
        for (int i = 0; i < box->count(); ++i) {
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        }
        box->view()->setMinimumWidth(widest + 12 + extra +
                                     (box->count() > box->maxVisibleItems()
                                          ? box->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                                          : 0));
    }
}

void TFMeter_Bus::showEvent(QShowEvent* event) {
    // Called on every show, but the popups_fitted_ flag makes it measure only once.
    Fit_List_Popups();
    QDialog::showEvent(event);
    // Only a real show reloads the file; a window brought back by the system keeps its edits.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFMeter_Bus::FormShow() {
    {
        // Refilled on each show with signals blocked, so the reset to index 0 triggers nothing;
        // Load then shows the selected values.
        const QSignalBlocker block(CB_Cut_After_);
        CB_Cut_After_->clear();
        for (int n = 1; n <= kCutAfterItems; ++n) {
            CB_Cut_After_->addItem(QString::number(n));
        }
        CB_Cut_After_->setCurrentIndex(0);
    }
    Load();
    // The variable page returns to its by-type layout until a node is selected.
    Layout_Variable_Page(0);
    // The pages now match the file, so there is nothing unsaved.
    Is_Change_ = false;
}

void TFMeter_Bus::Load() {
    // Held for the whole rebuild, so any currentItemChanged from clearing or adding items cannot
    // run Selection_Changed against a half-built tree; the indexes are reset by hand below.
    const QSignalBlocker block(TV_Network_);
    TV_Network_->clear();
    // NODE_ORIG_ is the only top-level item; every node is a child of it.
    NODE_ORIG_ = new QTreeWidgetItem(TV_Network_, {QStringLiteral("M-Bus Network")});
    const auto loaded = Load_Network(file());
    nodes_ = loaded.nodes;
    unreadable_ = loaded.unreadable;
    for (const auto& node : nodes_) {
        Add_Node_Item(node);
    }
    NODE_ORIG_->setExpanded(true);
    IND_NODO_ = IND_VAR_ = -1;
    // The copy buffers outlive a reload, so paste stays available if something was copied before.
    actions_[1]->setEnabled(Copy_Var_.has_value());
    actions_[3]->setEnabled(Copy_Node_.has_value());
    Refresh_Fields();
    Show_MBus_Type();
    // The guard is given the outcome of this load; May_Write consults it before OK writes.
    file_guard_.Loaded(this, ctx_, file(), loaded.file);
    // A load error is shown only when the file was not flagged as unreadable.
    if (!unreadable_ && !loaded.error.empty()) {
        Error(loaded.error);
    }
}

// Adds the node as the last child of the root and one grandchild per variable in Var_List order,
// keeping rows and indexes matched; callers append the node to nodes_ at the same time.
QTreeWidgetItem* TFMeter_Bus::Add_Node_Item(const TNodo& node) {
    auto* item = new QTreeWidgetItem(NODE_ORIG_, {QString::fromStdString(Node_Caption(node))});
    for (const auto& v : node.Var_List) {
        new QTreeWidgetItem(item, {QString::fromStdString(Variable_Caption(v))});
    }
    return item;
}

void TFMeter_Bus::Error(const std::string& message) {
    ctx_.dialogs.Message(this, MsgKind::Error, QString::fromStdString(message), MsgButtons::Ok);
}

// A negative or out-of-range node selects the root, which leaves nothing selected for editing; a
// negative variable selects the node itself.
void TFMeter_Bus::Select(int node, int variable) {
    if (node < 0 || node >= NODE_ORIG_->childCount()) {
        TV_Network_->setCurrentItem(NODE_ORIG_);
        return;
    }
    auto* item = NODE_ORIG_->child(node);
    TV_Network_->setCurrentItem(variable >= 0 ? item->child(variable) : item);
}

// The depth of the current item decides what is selected: a child of the root sets only IND_NODO_,
// a grandchild sets both, and the root or no item leaves both at -1.
void TFMeter_Bus::Selection_Changed() {
    IND_NODO_ = IND_VAR_ = -1;
    auto* item = TV_Network_->currentItem();
    if (item && item->parent() == NODE_ORIG_) {
        IND_NODO_ = NODE_ORIG_->indexOfChild(item);
    } else if (item && item->parent() && item->parent()->parent() == NODE_ORIG_) {
        IND_NODO_ = NODE_ORIG_->indexOfChild(item->parent());
        IND_VAR_ = item->parent()->indexOfChild(item);
    }
    Refresh_Fields();
    // A variable opens the variable page and a node the node page; selecting the root keeps the
    // current page.
    if (IND_VAR_ >= 0) {
        PC_Pages_->setCurrentIndex(1);
    } else if (IND_NODO_ >= 0) {
        PC_Pages_->setCurrentIndex(0);
    }
}

// With no valid node selected the pages keep what they last showed; only the captions and the
// enable and visibility rules are refreshed.
void TFMeter_Bus::Refresh_Fields() {
    const bool node = IND_NODO_ >= 0 && IND_NODO_ < static_cast<int>(nodes_.size());
    // Caption 1724 when a node itself is selected, the case in which Btn_Add_NodeClick changes
    // that node instead of adding one.
    Btn_Add_Node_->setText(ctx_.Text(node && IND_VAR_ < 0 ? 1724 : 1723));
    // Caption 1749 when a variable is selected, the case in which Btn_Add_VarClick replaces it.
    Btn_Add_Var_->setText(ctx_.Text(node && IND_VAR_ >= 0 ? 1749 : 1748));
    if (node) {
        const TNodo& n = nodes_[static_cast<std::size_t>(IND_NODO_)];
        Show_Node(Node_Input_Of(n));
        if (IND_VAR_ >= 0 && IND_VAR_ < static_cast<int>(n.Var_List.size())) {
            Show_Variable(Variable_Input_Of(n.Var_List[static_cast<std::size_t>(IND_VAR_)]));
        } else {
            Variable_Input fresh;
            fresh.position_data.clear();
            Show_Variable(fresh);
        }
        // The page layout follows the node's list type, whatever CB_Var_List_ currently shows.
        Layout_Variable_Page(n.Var_List_Type);
    }
    Apply_Control_Rules();
    Show_MBus_Type();
}

void TFMeter_Bus::Show_MBus_Type() {
    const bool wireless = CB_MBus_Type_->currentIndex() == kWireless;
    P_Wired_->setVisible(!wireless);
    P_Wireless_->setVisible(wireless);
}

void TFMeter_Bus::Apply_Control_Rules() {
    E_VIF_ASCII_->setEnabled(CB_Type_->currentIndex() == kTypeVifInAscii);
    if (IND_NODO_ >= 0 && IND_NODO_ < static_cast<int>(nodes_.size())) {
        // A node whose list type is 1 always uses the time point; for other list types it is
        // enabled only for the time-point data type. With no node selected the group is left as it
        // was.
        const bool by_position = nodes_[static_cast<std::size_t>(IND_NODO_)].Var_List_Type == 1;
        GB_Time_Point_->setEnabled(by_position || CB_Type_->currentIndex() == kTypeTimePoint);
    }
    const bool variable_length = CB_Dimension_->currentIndex() == kDimensionVariableLength;
    E_Length_->setEnabled(variable_length);
    // Unchecked before it is disabled, because Read_Variable_Page reads the box whether enabled or
    // not and would otherwise keep a hidden conversion.
    if (variable_length) {
        CB_Conv_Float_->setChecked(false);
    }
    CB_Conv_Float_->setEnabled(!variable_length);
}

void TFMeter_Bus::Year_Changed() {
    // Each read-only field shows the year plus its position: year 2020 gives 2021 to 2025, and a
    // year not above zero gives 0 in all five.
    const auto year = Typed_Number(str(E_TP_[0]));
    for (std::size_t k = 1; k < 6; ++k) {
        E_TP_[k]->setText(QString::number(year > 0 ? year + static_cast<long long>(k) : 0));
    }
}

void TFMeter_Bus::Layout_Variable_Page(int list_type) {
    // List type 0 shows the by-type fields and hides the position field; any other type does the
    // reverse and enables the time-point group.
    const bool by_type = list_type == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{
             L_Type_, CB_Type_, L_VIF_ASCII_, E_VIF_ASCII_, L_Function_, CB_Function_, L_Unit_,
             CB_Unit_, L_Storage_, E_Storage_, L_Tariff_, E_Tariff_, L_VIFE_, CB_VIFE_}) {
        w->setVisible(by_type);
    }
    L_Position_->setVisible(!by_type);
    E_Position_->setVisible(!by_type);
    if (!by_type) {
        GB_Time_Point_->setEnabled(true);
    }
}

// Reads both the wired and the wireless sets whatever the M-Bus type; mbus_type tells which set
// applies.
Node_Input TFMeter_Bus::Read_Node_Page() const {
    Node_Input in;
    in.enable = CB_Enable_Node_->isChecked();
    in.description = E_Description_->text().toStdString();
    in.mbus_type = static_cast<std::uint8_t>(CB_MBus_Type_->currentIndex());
    in.primary = RB_Primary_->isChecked();
    in.primary_address = str(E_Primary_);
    in.secondary_address = str(E_Secondary_);
    in.node_state_on = CB_Node_State_->isChecked();
    in.node_state = str(E_Node_State_);
    in.ident_on = CB_Ident_Num_->isChecked();
    in.ident = str(E_Ident_Num_);
    in.bcd = CB_BCD_IN_->isChecked();
    in.swap = CB_Swap_->currentIndex();
    in.snd_nke = CB_SND_NKE_->isChecked();
    in.reset_app = CB_Reset_App_->isChecked();
    in.list_type = CB_Var_List_->currentIndex();
    in.cut_after = CB_Cut_After_->currentIndex();
    in.access_on = CB_Access_Number_->isChecked();
    in.access = str(E_Access_Number_);
    in.man_id = str(E_wMBus_[0]);
    in.address = str(E_wMBus_[1]);
    in.version = str(E_wMBus_[2]);
    in.device_type = str(E_wMBus_[3]);
    in.key_enable = CB_Key_Enable_->isChecked();
    for (std::size_t k = 0; k < 16; ++k) {
        in.key[k] = str(E_Key_[k]);
    }
    in.w_node_state_on = CB_wNode_State_->isChecked();
    in.w_node_state = str(E_wNode_State_);
    in.w_ident_on = CB_wIdent_Num_->isChecked();
    in.w_ident = str(E_wIdent_Num_);
    in.rssi_on = CB_RSSI_->isChecked();
    in.rssi = str(E_RSSI_);
    in.w_bcd = CB_wBCD_IN_->isChecked();
    in.w_swap = CB_wSwap_->currentIndex();
    in.w_list_type = CB_wVar_List_->currentIndex();
    in.w_access_on = CB_wAccess_Number_->isChecked();
    in.w_access = str(E_wAccess_Number_);
    in.msd_on = CB_MSD_->isChecked();
    in.msd = str(E_MSD_);
    in.msd_length = str(E_MSD_Length_);
    in.msd_offset = str(E_MSD_Offset_);
    return in;
}

// Setting CB_MBus_Type_ here fires its change signal, so the right field set becomes visible.
void TFMeter_Bus::Show_Node(const Node_Input& in) {
    const auto set = [](QLineEdit* e, const std::string& s) {
        e->setText(QString::fromStdString(s));
    };
    CB_Enable_Node_->setChecked(in.enable);
    set(E_Description_, in.description);
    CB_MBus_Type_->setCurrentIndex(in.mbus_type);
    RB_Primary_->setChecked(in.primary);
    // Set explicitly because auto-exclusive radio buttons ignore setChecked(false) on the checked
    // one, so the line above alone could not switch to secondary.
    RB_Secondary_->setChecked(!in.primary);
    set(E_Primary_, in.primary_address);
    set(E_Secondary_, in.secondary_address);
    CB_Node_State_->setChecked(in.node_state_on);
    set(E_Node_State_, in.node_state);
    CB_Ident_Num_->setChecked(in.ident_on);
    set(E_Ident_Num_, in.ident);
    CB_BCD_IN_->setChecked(in.bcd);
    CB_Swap_->setCurrentIndex(in.swap);
    CB_SND_NKE_->setChecked(in.snd_nke);
    CB_Reset_App_->setChecked(in.reset_app);
    CB_Var_List_->setCurrentIndex(in.list_type);
    CB_Cut_After_->setCurrentIndex(in.cut_after);
    CB_Access_Number_->setChecked(in.access_on);
    set(E_Access_Number_, in.access);
    set(E_wMBus_[0], in.man_id);
    set(E_wMBus_[1], in.address);
    set(E_wMBus_[2], in.version);
    set(E_wMBus_[3], in.device_type);
    CB_Key_Enable_->setChecked(in.key_enable);
    for (std::size_t k = 0; k < 16; ++k) {
        set(E_Key_[k], in.key[k]);
    }
    CB_wNode_State_->setChecked(in.w_node_state_on);
    set(E_wNode_State_, in.w_node_state);
    CB_wIdent_Num_->setChecked(in.w_ident_on);
    set(E_wIdent_Num_, in.w_ident);
    CB_RSSI_->setChecked(in.rssi_on);
    set(E_RSSI_, in.rssi);
    CB_wBCD_IN_->setChecked(in.w_bcd);
    CB_wSwap_->setCurrentIndex(in.w_swap);
    CB_wVar_List_->setCurrentIndex(in.w_list_type);
    CB_wAccess_Number_->setChecked(in.w_access_on);
    set(E_wAccess_Number_, in.w_access);
    CB_MSD_->setChecked(in.msd_on);
    set(E_MSD_, in.msd);
    set(E_MSD_Length_, in.msd_length);
    set(E_MSD_Offset_, in.msd_offset);
}

// Combo values are indexes into the fixed lists; numeric fields stay text for Check_Variable to
// judge.
Variable_Input TFMeter_Bus::Read_Variable_Page() const {
    Variable_Input in;
    in.enable = CB_Enable_Var_->isChecked();
    in.description = E_Var_Description_->text().toStdString();
    in.type = CB_Type_->currentIndex();
    in.vif_ascii = E_VIF_ASCII_->text().toStdString();
    in.function = CB_Function_->currentIndex();
    in.dimension = CB_Dimension_->currentIndex();
    in.length = str(E_Length_);
    in.unit = CB_Unit_->currentIndex();
    in.storage = str(E_Storage_);
    in.tariff = str(E_Tariff_);
    in.vife = CB_VIFE_->currentIndex();
    in.position_data = str(E_Position_Data_);
    in.time_point = CB_Time_Point_->isChecked();
    in.year = str(E_TP_[0]);
    in.bcd = CB_BCDtoINT_->isChecked();
    in.to_float = CB_Conv_Float_->isChecked();
    in.force_int32 = CB_Force_Int32_->isChecked();
    in.post_operation = CB_Post_Operation_->currentIndex();
    in.position = str(E_Position_);
    return in;
}

void TFMeter_Bus::Show_Variable(const Variable_Input& in) {
    CB_Enable_Var_->setChecked(in.enable);
    E_Var_Description_->setText(QString::fromStdString(in.description));
    // Changing the type or dimension fires Apply_Control_Rules, so the enabled fields follow the
    // shown variable.
    CB_Type_->setCurrentIndex(in.type);
    E_VIF_ASCII_->setText(QString::fromStdString(in.vif_ascii));
    CB_Function_->setCurrentIndex(in.function);
    CB_Dimension_->setCurrentIndex(in.dimension);
    E_Length_->setText(QString::fromStdString(in.length));
    CB_Unit_->setCurrentIndex(in.unit);
    E_Storage_->setText(QString::fromStdString(in.storage));
    E_Tariff_->setText(QString::fromStdString(in.tariff));
    CB_VIFE_->setCurrentIndex(in.vife);
    E_Position_Data_->setText(QString::fromStdString(in.position_data));
    CB_Time_Point_->setChecked(in.time_point);
    // The textChanged signal runs Year_Changed, so the five derived fields follow this year.
    E_TP_[0]->setText(QString::fromStdString(in.year));
    CB_BCDtoINT_->setChecked(in.bcd);
    CB_Conv_Float_->setChecked(in.to_float);
    CB_Force_Int32_->setChecked(in.force_int32);
    CB_Post_Operation_->setCurrentIndex(in.post_operation);
    E_Position_->setText(QString::fromStdString(in.position));
}

void TFMeter_Bus::Btn_Add_NodeClick() {
    // Modifies only when a node itself is selected; with a variable selected the click adds a new
    // node.
    const bool modify = IND_NODO_ >= 0 && IND_VAR_ < 0;
    const Node_Input in = Read_Node_Page();
    const auto failures =
        Check_Node(in, nodes_, {IND_NODO_, IND_VAR_}, modify, ctx_.shell.Text_Table);
    // Every failure is reported, one message after another, and nothing changes.
    if (!failures.empty()) {
        for (const auto& f : failures) {
            Error(f.message);
        }
        return;
    }
    if (modify) {
        auto& node = nodes_[static_cast<std::size_t>(IND_NODO_)];
        Apply_Node_Input(node, in);
        // The tree caption is rebuilt so it shows the changed fields.
        NODE_ORIG_->child(IND_NODO_)->setText(0, QString::fromStdString(Node_Caption(node)));
    } else {
        // A new node goes last in both nodes_ and the tree.
        nodes_.push_back(Node_From_Input(in));
        Add_Node_Item(nodes_.back());
    }
    NODE_ORIG_->setExpanded(true);
    Is_Change_ = true;
}

void TFMeter_Bus::Btn_Add_VarClick() {
    if (IND_NODO_ < 0 || IND_NODO_ >= static_cast<int>(nodes_.size())) {
        return;  // nothing selected: the button does nothing
    }
    const bool modify = IND_VAR_ >= 0;
    const Variable_Input in = Read_Variable_Page();
    // When replacing, skip names the variable being replaced; for a new one it is
    // default-constructed.
    const Tree_Selection skip = modify ? Tree_Selection{IND_NODO_, IND_VAR_} : Tree_Selection{};
    if (const auto f = Check_Variable(in, nodes_, skip, ctx_.shell.Text_Table)) {
        Error(f->message);
        return;
    }
    auto& node = nodes_[static_cast<std::size_t>(IND_NODO_)];
    auto* node_item = NODE_ORIG_->child(IND_NODO_);
    if (modify) {
        auto& v = node.Var_List[static_cast<std::size_t>(IND_VAR_)];
        // The variable is rebuilt from the page outright and its tree caption refreshed.
        v = Variable_From_Input(in);
        node_item->child(IND_VAR_)->setText(0, QString::fromStdString(Variable_Caption(v)));
    } else {
        // A new variable goes last in the node's Var_List and as its last tree child, and the node
        // is expanded to show it.
        node.Var_List.push_back(Variable_From_Input(in));
        new QTreeWidgetItem(node_item,
                            {QString::fromStdString(Variable_Caption(node.Var_List.back()))});
        node_item->setExpanded(true);
    }
    NODE_ORIG_->setExpanded(true);
    Is_Change_ = true;
}

void TFMeter_Bus::Btn_OKClick() {
    // The file on disk is the user's: an empty network replaces it only when the user says so.
    if (!file_guard_.May_Write(this, ctx_)) {
        return;
    }
    // Writes the whole of nodes_, changed or not; on failure the dialog stays open so nothing is
    // lost.
    if (const auto failure = Save_Network(nodes_, file()); !failure.empty()) {
        Error(core::rules::Save_Failure_Message(ctx_.shell.Text(core::rules::kTextFileNotSaved),
                                                file(), failure));
        return;
    }
    accept();
}

void TFMeter_Bus::Btn_ImportClick() {
    const auto chosen = ctx_.dialogs.Open_File_Name(
        this, QString::fromStdString(ctx_.shell.project_path.string()), qs(kImportFilter));
    if (chosen.isEmpty()) {
        return;
    }
    // exists with an error code cannot throw; a failed check counts as no file, so no confirmation
    // is asked.
    std::error_code ec;
    if (std::filesystem::exists(file(), ec) &&
        ctx_.dialogs.Message(this, MsgKind::Confirmation, ctx_.Text(1906), MsgButtons::YesNo) !=
            MsgAnswer::Yes) {
        return;
    }
    const std::filesystem::path path = chosen.toStdString();
    // Given both the chosen file and the network file's path; Load below then reads the network
    // from the network file.
    const auto imported = Import_Network(path, file());
    if (imported.unreadable) {
        Error(core::Damaged_File_Message(ctx_.shell.Text_Table, path, imported.file));
        return;
    }
    // Rereading discards any unsaved edits in the pages; the tree then matches the file, hence no
    // pending change.
    Load();
    Is_Change_ = false;
}

void TFMeter_Bus::Copy_VariableClick() {
    if (IND_NODO_ < 0 || IND_NODO_ >= static_cast<int>(nodes_.size())) {
        Error(ctx_.shell.Text(1898));
        return;
    }
    const auto& vars = nodes_[static_cast<std::size_t>(IND_NODO_)].Var_List;
    if (IND_VAR_ < 0 || IND_VAR_ >= static_cast<int>(vars.size())) {
        Error(ctx_.shell.Text(1897));
        return;
    }
    // The copy stays in Copy_Var_ until the next copy, and across reloads.
    Copy_Var_ = vars[static_cast<std::size_t>(IND_VAR_)];
    actions_[1]->setEnabled(true);
}

void TFMeter_Bus::Paste_VariableClick() {
    if (!Copy_Var_) {
        Error(ctx_.shell.Text(1901));
        return;
    }
    if (IND_NODO_ < 0 || IND_NODO_ >= static_cast<int>(nodes_.size())) {
        Error(ctx_.shell.Text(1905));
        return;
    }
    // Setup must come before exec: it hands the dialog the copy's proposed identity and the
    // current nodes.
    New_ID().Setup(New_ID_For_Variable(*Copy_Var_), nodes_);
    if (New_ID().exec() != QDialog::Accepted) {
        return;
    }
    const auto in = New_ID().Input();
    // Only the first group the dialog returns is used; no group, or a failed paste, adds nothing.
    const auto pasted = in.groups.empty() ? std::nullopt : Paste_Variable(*Copy_Var_, in.groups[0]);
    if (!pasted) {
        return;
    }
    // The pasted variable goes last in the selected node's list and as its last tree child; unlike
    // Btn_Add_VarClick, the node is not expanded.
    auto& node = nodes_[static_cast<std::size_t>(IND_NODO_)];
    node.Var_List.push_back(*pasted);
    new QTreeWidgetItem(NODE_ORIG_->child(IND_NODO_),
                        {QString::fromStdString(Variable_Caption(*pasted))});
    Is_Change_ = true;
}

void TFMeter_Bus::Copy_NodeClick() {
    // An index past the end and a negative index get different messages.
    if (IND_NODO_ >= static_cast<int>(nodes_.size())) {
        Error(ctx_.shell.Text(1900));
        return;
    }
    if (IND_NODO_ < 0) {
        Error(ctx_.shell.Text(1899));
        return;
    }
    Copy_Node_ = Copy_Of_Node(nodes_[static_cast<std::size_t>(IND_NODO_)]);
    actions_[3]->setEnabled(true);
}

void TFMeter_Bus::Paste_NodeClick() {
    // Without a copy this does nothing and shows no message; the action stays disabled until a
    // node is copied.
    if (!Copy_Node_) {
        return;
    }
    New_ID().Setup(New_ID_For_Node(*Copy_Node_), nodes_);
    if (New_ID().exec() != QDialog::Accepted) {
        return;
    }
    // Unlike a variable paste, the whole dialog input goes to Paste_Node.
    const auto pasted = Paste_Node(*Copy_Node_, New_ID().Input());
    if (!pasted) {
        return;
    }
    nodes_.push_back(*pasted);
    Add_Node_Item(nodes_.back());
    Is_Change_ = true;
}

void TFMeter_Bus::Delete_ItemClick() {
    const bool node = IND_NODO_ >= 0 && IND_NODO_ < static_cast<int>(nodes_.size());
    // Question 1893 for the whole network, 1894 for a node and 1895 for a variable.
    const int question = !node ? 1893 : IND_VAR_ < 0 ? 1894 : 1895;
    if (ctx_.dialogs.Message(this, MsgKind::Confirmation, ctx_.Text(question), MsgButtons::YesNo) !=
        MsgAnswer::Yes) {
        return;
    }
    // With no node selected, delete empties the whole network and rebuilds a bare root; the old
    // root went with the clear.
    if (!node) {
        nodes_.clear();
        const QSignalBlocker block(TV_Network_);
        TV_Network_->clear();
        NODE_ORIG_ = new QTreeWidgetItem(TV_Network_, {QStringLiteral("M-Bus Network")});
    } else if (IND_VAR_ < 0) {
        // Model first, then the tree item at the same index, so rows stay matched to nodes_ and
        // Var_List.
        nodes_.erase(nodes_.begin() + IND_NODO_);
        delete NODE_ORIG_->child(IND_NODO_);
    } else {
        auto& vars = nodes_[static_cast<std::size_t>(IND_NODO_)].Var_List;
        vars.erase(vars.begin() + IND_VAR_);
        delete NODE_ORIG_->child(IND_NODO_)->child(IND_VAR_);
    }
    // The old indexes may now point past the end or at a shifted row, so the selection is
    // recomputed from the tree.
    Selection_Changed();
    Is_Change_ = true;
}

}  // namespace gui
