/*
 * An options dialog with three tabs: a paged chooser of language flags, the internet and update
 * switches, and two editing settings. Each show reloads the tabs from the shell's settings and the
 * language folder. Only OK writes the boxes and the chosen language back into the settings, and
 * Cancel leaves them as they were. Choosing a language rebuilds the shell's text table at once and
 * calls the change-language routine, while the configured language stays as it was until OK. The
 * update check runs only when asked and shows its result as a link or a plain line.
 */
#include "app/tfsoftoptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

#include "app/profile.h"
#include "app/update_check.h"
#include "common/click_label.h"
#include "common/update_client.h"
#include "common/window_style.h"

namespace gui {

namespace {

constexpr int kWidth = 509;
constexpr int kHeight = 373;

// Sets the object name and returns the widget with its own type, so a widget can be created and
// named in one expression.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// QString::fromStdString reads the bytes as UTF-8.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

TFSoftOptions::TFSoftOptions(AppContext& ctx, std::function<void()> change_language,
                             QWidget* parent)
    : QDialog(parent), ctx_(ctx), change_language_(std::move(change_language)) {
    setObjectName(QStringLiteral("TFSoftOptions"));
    Apply_Window_Style(this);
    setFixedSize(kWidth, kHeight);
    title_ = Add_Title_Panel(this, kWidth);

    // Tab indexes follow this order, 0 language, 1 connection, 2 settings, and Set_Lang's
    // setTabText calls depend on it.
    PC_Options_ = named(new QTabWidget(this), "PC_Options");
    PC_Options_->setGeometry(8, kTitlePanelHeight + 8, kWidth - 16, 262);
    PC_Options_->addTab(Build_Language_Page(), QString());
    PC_Options_->addTab(Build_Connection_Page(), QString());
    PC_Options_->addTab(Build_Settings_Page(), QString());

    Btn_OK_ = named(new QPushButton(this), "Btn_OK");
    Btn_OK_->setGeometry(kWidth - 200, kHeight - 42, 90, 30);
    Btn_Cancel_ = named(new QPushButton(this), "Btn_Cancel");
    Btn_Cancel_->setGeometry(kWidth - 100, kHeight - 42, 90, 30);
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // FormShow switches to the language tab on every show, so this index holds only until the
    // first show.
    PC_Options_->setCurrentIndex(1);
    Set_Lang();
}

QWidget* TFSoftOptions::Build_Language_Page() {
    auto* page = named(new QWidget, "TS_Language");
    L_Sel_Lang_ = named(new QLabel(page), "L_Sel_Lang");
    L_Sel_Lang_->setGeometry(12, 8, 460, 18);
    QFont bold = font();
    bold.setBold(true);
    L_Sel_Lang_->setFont(bold);
    static const char* const kImages[] = {"I_L1", "I_L2", "I_L3", "I_L4", "I_L5", "I_L6"};
    static const char* const kLabels[] = {"L_L1", "L_L2", "L_L3", "L_L4", "L_L5", "L_L6"};
    for (int k = 0; k < core::lang::kLangSlots; ++k) {
        // Slots go three to a row, 150 px apart across and 86 px apart down: k 3 sits at x 24, y
        // 122, under the first slot.
        const int x = 24 + (k % 3) * 150;
        const int y = 36 + (k / 3) * 86;
        auto* image = named(new ClickLabel(page), kImages[k]);
        image->setGeometry(x, y, 64, 42);
        image->setScaledContents(true);
        image->setCursor(Qt::PointingHandCursor);
        // The image and its caption both report the one-based slot number k + 1.
        image->On_Click([this, k] { LangClick(k + 1); });
        auto* label = named(new ClickLabel(page), kLabels[k]);
        label->setGeometry(x, y + 46, 130, 18);
        label->setCursor(Qt::PointingHandCursor);
        label->On_Click([this, k] { LangClick(k + 1); });
        I_L_[static_cast<std::size_t>(k)] = image;
        L_L_[static_cast<std::size_t>(k)] = label;
    }
    Btn_Prev_ = named(new QPushButton(page), "Btn_Prev");
    Btn_Prev_->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    Btn_Prev_->setGeometry(12, 206, 32, 24);
    Btn_Next_ = named(new QPushButton(page), "Btn_Next");
    Btn_Next_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    Btn_Next_->setGeometry(440, 206, 32, 24);
    L_Page_Lang_ = named(new QLabel(page), "L_Page_Lang");
    L_Page_Lang_->setGeometry(180, 210, 140, 18);
    L_Page_Lang_->setAlignment(Qt::AlignCenter);
    // Prev and Next share Btn_NextClick and differ only in direction.
    connect(Btn_Prev_, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(Btn_Next_, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });
    return page;
}

QWidget* TFSoftOptions::Build_Connection_Page() {
    auto* page = named(new QWidget, "TS_Con_Options");
    CB_En_Con_ = named(new QCheckBox(page), "CB_En_Con");
    CB_En_Con_->setGeometry(16, 16, 440, 22);
    CB_Update_ = named(new QCheckBox(page), "CB_Update");
    CB_Update_->setGeometry(16, 46, 440, 22);
    Btn_Check_Update_ = named(new QPushButton(page), "Btn_Check_Update");
    Btn_Check_Update_->setGeometry(16, 84, 200, 30);
    LL_Check_Update_ = named(new QLabel(page), "LL_Check_Update");
    LL_Check_Update_->setGeometry(16, 126, 440, 20);
    LL_Check_Update_->setTextFormat(Qt::RichText);
    connect(LL_Check_Update_, &QLabel::linkActivated, this,
            [this](const QString& url) { ctx_.dialogs.Open_Url(url); });
    // A click on either box re-evaluates which of the dependent controls are enabled.
    for (auto* box : {CB_En_Con_, CB_Update_}) {
        connect(box, &QCheckBox::clicked, this, [this] { Update_CheckBox(); });
    }
    connect(Btn_Check_Update_, &QPushButton::clicked, this, [this] { Btn_Check_UpdateClick(); });
    return page;
}

QWidget* TFSoftOptions::Build_Settings_Page() {
    auto* page = named(new QWidget, "TS_Soft_Settings");
    CB_Soft_Set_Jump_Table_ = named(new QCheckBox(page), "CB_Soft_Set_Jump_Table");
    CB_Soft_Set_Jump_Table_->setGeometry(16, 16, 460, 22);
    CB_DoubleClick_Auto_Size_ = named(new QCheckBox(page), "CB_DoubleClick_Auto_Size");
    CB_DoubleClick_Auto_Size_->setGeometry(16, 46, 460, 22);
    for (auto* box : {CB_Soft_Set_Jump_Table_, CB_DoubleClick_Auto_Size_}) {
        connect(box, &QCheckBox::clicked, this, [this] { Update_CheckBox(); });
    }
    return page;
}

void TFSoftOptions::Set_Lang() {
    setWindowTitle(ctx_.Text(300));
    title_.L_SW_Desc->setText(ctx_.Text(301));
    PC_Options_->setTabText(0, ctx_.Text(302));
    PC_Options_->setTabText(1, ctx_.Text(303));
    PC_Options_->setTabText(2, ctx_.Text(319));
    CB_En_Con_->setText(ctx_.Text(309));
    CB_Update_->setText(ctx_.Text(310));
    Btn_Check_Update_->setText(ctx_.Text(311));
    Btn_OK_->setText(ctx_.Text(312));
    Btn_Cancel_->setText(ctx_.Text(313));
    CB_Soft_Set_Jump_Table_->setText(ctx_.Text(320));
    CB_DoubleClick_Auto_Size_->setText(ctx_.Text(321));
    // The language page is refreshed only once FormShow has loaded the list or the language in
    // use; at construction both are still empty.
    if (!SL_Languages_.empty() || !Language_In_Use_.empty()) {
        Update_Lang_Page(Show_Page_);
    }
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFSoftOptions::FormShow() {
    // The language in use is reset from the settings on every show, so a choice followed by Cancel
    // does not carry over.
    Language_In_Use_ = ctx_.shell.settings.language;
    Create_Lang_List();
    const auto& s = ctx_.shell.settings;
    CB_En_Con_->setChecked(s.enable_internet);
    CB_Update_->setChecked(s.enable_update);
    CB_Soft_Set_Jump_Table_->setChecked(s.enable_jump_field_tables);
    CB_DoubleClick_Auto_Size_->setChecked(s.Double_Click_Auto_Size);
    // setChecked does not emit clicked, so the enable states are brought up to date here by hand.
    Update_CheckBox();
    // A previous check result is hidden on each opening.
    LL_Check_Update_->hide();
    PC_Options_->setCurrentIndex(0);
}

void TFSoftOptions::Update_CheckBox() {
    // With internet use off, both the update box and the check button are disabled, whatever the
    // box shows.
    CB_Update_->setEnabled(CB_En_Con_->isChecked());
    Btn_Check_Update_->setEnabled(CB_Update_->isEnabled() && CB_Update_->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    if (Check_Version(ctx_)) {
        const QString url = QString::fromStdString(
            core::app::Download_Url(ctx_.web_host.toStdString(), core::app::kHardwareCode));
        // The label renders rich text, so the URL and both captions are HTML-escaped; the negative
        // answer then shows as plain text.
        LL_Check_Update_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                      .arg(url.toHtmlEscaped(), ctx_.Text(314).toHtmlEscaped()));
    } else {
        LL_Check_Update_->setText(ctx_.Text(315).toHtmlEscaped());
    }
    LL_Check_Update_->show();
}

// Copies the language in use and all four boxes into the shell settings; saving them is left to
// the caller, as the main window's Btn_Click does after OK.
void TFSoftOptions::Btn_OKClick() {
    auto& s = ctx_.shell.settings;
    s.language = Language_In_Use_;
    s.enable_internet = CB_En_Con_->isChecked();
    s.enable_update = CB_Update_->isChecked();
    s.enable_jump_field_tables = CB_Soft_Set_Jump_Table_->isChecked();
    s.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size_->isChecked();
    accept();
}

// Reloads the language list from the language folder and shows page 1 again.
void TFSoftOptions::Create_Lang_List() {
    SL_Languages_ = core::lang::Create_Lang_List(ctx_.shell.folders.language);
    Update_Lang_Page(1);
}

void TFSoftOptions::Show_Selected_Language() {
    L_Sel_Lang_->setText(ctx_.Text(304) + qs(Language_In_Use_));
}

// Stores the page in Show_Page_, which LangClick and Btn_NextClick read. It then applies the page
// count, the arrow visibility and each slot from the view.
void TFSoftOptions::Update_Lang_Page(int page) {
    Show_Page_ = page;
    const auto view =
        core::lang::Update_Lang_Page(SL_Languages_, page, ctx_.shell.folders.language);
    Show_Selected_Language();
    L_Page_Lang_->setText(ctx_.Text(305) + QString::number(page) + ctx_.Text(306) +
                          QString::number(view.page_count));
    Btn_Prev_->setVisible(view.prev_visible);
    Btn_Next_->setVisible(view.next_visible);
    for (std::size_t k = 0; k < view.entries.size(); ++k) {
        const auto& slot = view.entries[k];
        L_L_[k]->setVisible(slot.visible);
        L_L_[k]->setText(qs(slot.name));
        QPixmap flag;
        // A flag is loaded only for a visible slot that names a file; a failed load leaves a null
        // pixmap.
        if (slot.visible && !slot.flag.empty()) {
            flag.load(QString::fromStdString(slot.flag.string()));
        }
        I_L_[k]->setPixmap(flag);
        // The image hides whenever no picture loaded, while its caption can still show.
        I_L_[k]->setVisible(slot.visible && !flag.isNull());
    }
}

void TFSoftOptions::Btn_NextClick(bool next) {
    // Next_Lang_Page turns the current page, a step of +1 or −1 and the number of languages into
    // the page to show.
    Update_Lang_Page(core::lang::Next_Lang_Page(SL_Languages_.size(), Show_Page_, next ? 1 : -1));
}

// k is the one-based slot on the current page; a slot with no language returns without asking
// anything.
void TFSoftOptions::LangClick(int k) {
    const auto chosen = core::lang::Lang_Of_Slot(SL_Languages_, Show_Page_, k);
    if (!chosen) {
        return;
    }
    // The question places the current and the chosen language names between texts 316, 317 and
    // 318.
    const QString question =
        ctx_.Text(316) + qs(Language_In_Use_) + ctx_.Text(317) + qs(*chosen) + ctx_.Text(318);
    if (ctx_.dialogs.Message(this, MsgKind::Confirmation, question, MsgButtons::YesNo) !=
        MsgAnswer::Yes) {
        return;
    }
    Language_In_Use_ = *chosen;
    // The configured language changes only on OK; the texts follow the choice at once.
    auto& language = ctx_.shell.settings.language;
    // The setting is switched only for the rebuild and restored right after, so Rebuild_Text_Table
    // reads the new language while the settings keep the old one until OK.
    const std::string previous = language;
    language = *chosen;
    core::app::Rebuild_Text_Table(ctx_.shell);
    language = previous;
    // The routine passed in refreshes the window texts from the rebuilt table; without one, only
    // this dialog's selected-language line changes.
    if (change_language_) {
        change_language_();
    }
    Show_Selected_Language();
}

}  // namespace gui
