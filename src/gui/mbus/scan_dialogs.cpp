/*
 * Provides three modal input dialogs for the M-Bus side: a single start register, one start
 * register per meter in a two-column table, and a 32-digit hex wireless key. Each one builds its
 * widgets in the constructor, sets its texts in Set_Lang, and accepts only after Btn_OKClick
 * validates the input. Callers read the results through accessors after exec. In every dialog
 * Cancel is wired directly to reject.
 */
#include "mbus/scan_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/profile.h"
#include "common/fit_text.h"
#include "common/number.h"
#include "common/window_style.h"
#include "mbus/sibling.h"

namespace gui {

namespace {

constexpr int kStartWidth = 360;
constexpr int kPerMeterWidth = 420;

// The stretch pushes both buttons to the right. Only Cancel is wired here, because each dialog
// connects OK to its own validation.
QHBoxLayout* ok_cancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    ok = Named(new QPushButton(dialog), "Btn_OK");
    cancel = Named(new QPushButton(dialog), "Btn_Cancel");
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

QString software_code() {
    return QString::fromUtf8(core::app::kSoftwareCode.data(),
                             static_cast<qsizetype>(core::app::kSoftwareCode.size()));
}

}  // namespace

// ---- Start register ----

TFScanModbusStart::TFScanModbusStart(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFScanModbusStart"));
    Apply_Window_Style(this);
    setFixedWidth(kStartWidth);
    title_ = Add_Title_Panel(this, kStartWidth);
    auto* outer = new QVBoxLayout(this);
    // The top margin starts the layout just below the title panel.
    outer->setContentsMargins(8, kTitlePanelHeight + 8, 8, 8);
    auto* row = new QHBoxLayout;
    L_Start_ = Named(new QLabel(this), "L_Start");
    E_Start_ = Named(new QLineEdit(QStringLiteral("1"), this), "E_Start");
    row->addWidget(L_Start_);
    row->addWidget(E_Start_);
    outer->addLayout(row);
    outer->addLayout(ok_cancel(this, Btn_OK_, Btn_Cancel_));
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    Set_Lang();
}

void TFScanModbusStart::Set_Lang() {
    setWindowTitle(ctx_.Text(2200));
    title_.L_SW_Code->setText(software_code());
    Set_Fitting_Text(title_.L_SW_Desc, ctx_.Text(2201));
    L_Start_->setText(ctx_.Text(2202));
    Btn_OK_->setText(ctx_.Text(2203));
    Btn_Cancel_->setText(ctx_.Text(2204));
    E_Start_->setToolTip(ctx_.Text(2205));
}

void TFScanModbusStart::Btn_OKClick() {
    // The text is trimmed first, so " 42 " gives 42. Values such as "0" or "70000" fail the range
    // check, and start_ keeps its earlier value.
    const int n = core::Str_To_Int_Def(E_Start_->text().trimmed().toStdString());
    if (n < 1 || n > 65535) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(2206), MsgButtons::Ok);
        return;
    }
    start_ = n;
    accept();
}

// ---- Start register per meter ----

TFModbusStartAdd_SD::TFModbusStartAdd_SD(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFModbusStartAdd_SD"));
    Apply_Window_Style(this);
    setFixedWidth(kPerMeterWidth);
    title_ = Add_Title_Panel(this, kPerMeterWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, kTitlePanelHeight + 8, 8, 8);
    // Starts with no rows; Setup adds one row per meter.
    SG_Start_ = Named(new QTableWidget(0, 2, this), "SG_Start");
    SG_Start_->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(SG_Start_);
    CB_Enable_NS_ = Named(new QCheckBox(this), "CB_Enable_NS");
    CB_Enable_IN_ = Named(new QCheckBox(this), "CB_Enable_IN");
    outer->addWidget(CB_Enable_NS_);
    outer->addWidget(CB_Enable_IN_);
    outer->addLayout(ok_cancel(this, Btn_OK_, Btn_Cancel_));
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    Set_Lang();
}

void TFModbusStartAdd_SD::Set_Lang() {
    setWindowTitle(ctx_.Text(2400));
    title_.L_SW_Code->setText(software_code());
    Set_Fitting_Text(title_.L_SW_Desc, ctx_.Text(2401));
    SG_Start_->setHorizontalHeaderLabels({ctx_.Text(2402), ctx_.Text(2403)});
    CB_Enable_NS_->setText(ctx_.Text(2404));
    CB_Enable_IN_->setText(ctx_.Text(2405));
    Btn_OK_->setText(ctx_.Text(2406));
    Btn_Cancel_->setText(ctx_.Text(2407));
}

// Must run before exec. Column 0 holds the read-only meter id and column 1 an editable start that
// defaults to "1". A later call resizes the table and replaces the items.
void TFModbusStartAdd_SD::Setup(const QStringList& meter_ids) {
    SG_Start_->setRowCount(static_cast<int>(meter_ids.size()));
    for (int r = 0; r < meter_ids.size(); ++r) {
        auto* id = new QTableWidgetItem(meter_ids[r]);
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        SG_Start_->setItem(r, 0, id);
        SG_Start_->setItem(r, 1, new QTableWidgetItem(QStringLiteral("1")));
    }
}

// Rows are checked in order and the first bad one stops the check. Each message is prefixed with
// text 2408 and the 1-based row number, so the third row gives that text followed by "3". The
// limit here, 59999, is narrower than the single-start dialog's 65535.
void TFModbusStartAdd_SD::Btn_OKClick() {
    for (int r = 0; r < SG_Start_->rowCount(); ++r) {
        const auto* item = SG_Start_->item(r, 1);
        const QString text = item ? item->text().trimmed() : QString();
        const QString row = ctx_.Text(2408) + QString::number(r + 1);
        if (text.isEmpty()) {
            ctx_.dialogs.Message(this, MsgKind::Error, row + ctx_.Text(2409), MsgButtons::Ok);
            return;
        }
        const int n = core::Str_To_Int_Def(text.toStdString());
        if (n < 1 || n > 59999) {
            ctx_.dialogs.Message(this, MsgKind::Error, row + ctx_.Text(2410), MsgButtons::Ok);
            return;
        }
    }
    accept();
}

// Returns one value per row. A missing item becomes -1, and any negative value is returned as 1.
// Zero is kept as it is, since only negatives are replaced.
std::vector<std::int32_t> TFModbusStartAdd_SD::Starts() const {
    std::vector<std::int32_t> starts;
    for (int r = 0; r < SG_Start_->rowCount(); ++r) {
        const auto* item = SG_Start_->item(r, 1);
        const int n = item ? core::Str_To_Int_Def(item->text().trimmed().toStdString()) : -1;
        starts.push_back(n < 0 ? 1 : n);
    }
    return starts;
}

bool TFModbusStartAdd_SD::Enable_Node_State() const {
    return CB_Enable_NS_->isChecked();
}

bool TFModbusStartAdd_SD::Enable_Ident_Num() const {
    return CB_Enable_IN_->isChecked();
}

// ---- Wireless key ----

TFInsertKeyWireless::TFInsertKeyWireless(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TFInsertKeyWireless"));
    Apply_Window_Style(this);
    setFixedSize(481, 47);
    auto* row = new QHBoxLayout(this);
    L_Key_ = Named(new QLabel(this), "L_Key");
    E_Key_ = Named(new QLineEdit(this), "E_Key");
    // The length limit matches the exact 32-character check in Btn_OKClick.
    E_Key_->setMaxLength(32);
    row->addWidget(L_Key_);
    row->addWidget(E_Key_, 1);
    Btn_OK_ = Named(new QPushButton(this), "Btn_OK");
    Btn_Cancel_ = Named(new QPushButton(this), "Btn_Cancel");
    row->addWidget(Btn_OK_);
    row->addWidget(Btn_Cancel_);
    // Letters are shown and kept in upper case.
    connect(E_Key_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only on user edits, not on this setText, so the handler does not
        // recurse. The cursor is restored because setText moves it to the end.
        const int at = E_Key_->cursorPosition();
        E_Key_->setText(text.toUpper());
        E_Key_->setCursorPosition(at);
    });
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFInsertKeyWireless::Set_Lang() {
    L_Key_->setText(ctx_.Text(2300));
    Btn_OK_->setText(ctx_.Text(2301));
    Btn_Cancel_->setText(ctx_.Text(2302));
}

void TFInsertKeyWireless::Btn_OKClick() {
    const QString key = E_Key_->text();
    // The length is checked before the characters, and each failure has its own message. Only
    // digits and upper-case A to F pass.
    if (key.size() != 32) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(2304), MsgButtons::Ok);
        return;
    }
    for (const QChar c : key) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
            ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(2303), MsgButtons::Ok);
            return;
        }
    }
    accept();
}

core::mbus::Aes_Key TFInsertKeyWireless::Key() const {
    core::mbus::Aes_Key key{};
    const QString text = E_Key_->text();
    // Each byte comes from two hex characters, so "1F…" gives key[0] = 0x1F. The loop stops at the
    // key's size, or when fewer than two characters remain, and leaves any later bytes at zero.
    for (std::size_t i = 0; i < key.size() && static_cast<int>(2 * i + 1) < text.size(); ++i) {
        key[i] =
            static_cast<std::uint8_t>(text.mid(static_cast<int>(2 * i), 2).toUInt(nullptr, 16));
    }
    return key;
}

}  // namespace gui
