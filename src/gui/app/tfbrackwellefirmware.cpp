/*
 * Builds the main wizard window by hand and sends every click on it through one handler. The
 * constructor runs FormCreate in a fixed order. It lays out the header and creates every step
 * button hidden and disabled. The active profile then shows and places a subset and fixes the
 * window size. Only after that does it start the shell, enable the timer and fill the texts with
 * Set_Lang. Step buttons are found by object name in buttons_, and the same name keys
 * step_actions_, so a button acts only once an action is registered for its name. An update timer
 * fires one minute after it starts and then every two hours while internet and update checks are
 * both on, and closing the window saves the shell settings.
 */
#include "app/tfbrackwellefirmware.h"

#include <QCloseEvent>
#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <initializer_list>

#include "app/profile.h"
#include "app/update_check.h"
#include "app/wizard_layout.h"
#include "common/click_label.h"
#include "common/fit_text.h"
#include "common/update_client.h"
#include "common/window_style.h"

namespace gui {

namespace {

// Milliseconds, as QTimer takes them: the first update check comes one minute after the timer
// starts.
constexpr int kUpdateFirstInterval = 60'000;
// 7,200,000 ms is two hours; Timer_UpdateTimer switches to this interval after its first run and
// keeps it.
constexpr int kUpdateInterval = 7'200'000;
// "The file %s could not be saved ...: " followed by the reason.
constexpr int kTextFileNotSaved = 1107;

// Reads the view's bytes as UTF-8 with an explicit length, so the view need not end in a null
// character.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Gives a child label its object name and position only; its size comes later, mostly from
// adjustSize once its text is known.
QLabel* make_label(QWidget* parent, const char* name, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    return label;
}

// The style's icon from its own images at the sizes the buttons show (`images`, Qt's resource
// names). Asking the style for the icon decodes every size it has, 128 px ones included, while
// the main window is built at start-up; a Qt without those images gets the style's icon.
QIcon style_icon(const QStyle* style, QStyle::StandardPixmap pixmap,
                 std::initializer_list<const char*> images) {
    QIcon icon;
    for (const char* image : images) {
        icon.addFile(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") +
                     QString::fromLatin1(image));
    }
    return icon.isNull() ? style->standardIcon(pixmap) : icon;
}

}  // namespace

// ctx_ is held by reference, so the AppContext must outlive this window.
TFBrackwelleFirmWare::TFBrackwelleFirmWare(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFBrackwelleFirmWare"));
    FormCreate();
}

// Apply_Profile needs the labels and buttons the two builders create, and the window is centred
// only after Apply_Profile has fixed its size.
void TFBrackwelleFirmWare::FormCreate() {
    // The text table starts empty; the shell fills it once the settings are read.
    ctx_.shell.Text_Table.Clear();
    // A fixed border with only the system menu and close: no resizing, no maximising.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    Apply_Window_Style(this);
    Lay_Out_Header();
    Create_Step_Buttons();
    Apply_Profile();
    Centre_On_Screen(this);

    // The shell starts before the update timer is evaluated and before Set_Lang, and both of those
    // read the shell's settings or texts.
    core::app::Start_Shell(ctx_.shell, ctx_.app_dir);
    Update_Timer_Enabled();

    setWindowTitle(qs(core::app::kMakerWebName) + qs(core::app::kWindowTitleSuffix));
    L_SW_Code_->setText(qs(core::app::kSoftwareCode));
    L_SW_Desc_->setText(qs(core::app::kProductDescription));
    // make_label gave these labels no size, so adjustSize grows each one to fit the text just set.
    L_SW_Code_->adjustSize();
    L_SW_Desc_->adjustSize();
    Set_Lang();
}

// Creates the fixed parts of the window at the design's positions. Step labels are made for the
// largest count and left hidden, and Apply_Profile shows as many as the active profile uses.
void TFBrackwelleFirmWare::Lay_Out_Header() {
    L_SW_Code_ = make_label(this, "L_SW_Code", 16, 8);
    QFont code_font = font();
    code_font.setPointSize(24);
    L_SW_Code_->setFont(code_font);
    Set_Text_Colour(L_SW_Code_, Qt::darkGray);  // the grey of the design, 128, 128, 128

    L_SW_Desc_ = make_label(this, "L_SW_Desc", 16, 42);
    QFont bold = font();
    bold.setBold(true);
    L_SW_Desc_->setFont(bold);
    Set_Text_Colour(L_SW_Desc_, Qt::darkGray);

    // The update link starts hidden; Timer_UpdateTimer fills it in and shows it only when
    // Check_Version reports a newer version.
    LL_Update_ = make_label(this, "LL_Update", 208, 19);
    LL_Update_->setTextFormat(Qt::RichText);
    LL_Update_->hide();
    // The label does not open links itself; the href goes to the dialogs service.
    connect(LL_Update_, &QLabel::linkActivated, this,
            [this](const QString& url) { ctx_.dialogs.Open_Url(url); });

    // Every header icon button is 50 px square on the top row, with a 32 px icon, and reports to
    // the shared Btn_Click.
    auto icon_button = [this](const char* name, int left, const QIcon& icon) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 8, 50, 50);
        b->setIcon(icon);
        b->setIconSize(QSize(32, 32));
        // The lambda captures the button pointer, and Btn_Click compares it with Btn_Close_,
        // Btn_Opz_ and Btn_Info_ to choose what to do.
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    // The style draws its information icon at one size already.
    Btn_Info_ =
        icon_button("Btn_Info", 516, style()->standardIcon(QStyle::SP_MessageBoxInformation));
    Btn_Opz_ = icon_button(
        "Btn_Opz", 574,
        style_icon(style(), QStyle::SP_FileDialogDetailedView, {"viewdetailed-32.png"}));
    Btn_Close_ = icon_button(
        "Btn_Close", 632,
        style_icon(style(), QStyle::SP_DialogCloseButton, {"standardbutton-close-32.png"}));

    L_Begin_ = make_label(this, "L_Begin", 16, 84);
    L_Begin_->setFont(bold);

    Shape2_ = new QFrame(this);
    Shape2_->setObjectName(QStringLiteral("Shape2"));
    Shape2_->setGeometry(80, 70, 348, 36);
    Shape2_->setStyleSheet(QStringLiteral("QFrame#Shape2 { border: 1px solid silver; }"));
    L_Name_Conf_ = make_label(this, "L_Name_Conf", 87, 75);
    L_Name_Conf_L2_ = make_label(this, "L_Name_Conf_L2", 87, 88);

    // Label n is named L_Step_n and placed at kStepLabelTop + kStepPitch × (n − 1): label 1 sits
    // at kStepLabelTop itself, and each next one sits one pitch lower.
    for (int n = 1; n <= wizard::kStepLabelCount; ++n) {
        auto* label = make_label(this, ("L_Step_" + std::to_string(n)).c_str(), 16,
                                 wizard::kStepLabelTop + wizard::kStepPitch * (n - 1));
        label->setFont(bold);
        label->hide();
        step_labels_.append(label);
    }

    // ClickLabel provides the click callback that a plain QLabel lacks; the widget is kept through
    // the QLabel pointer L_Tolvex_.
    auto* tolvex = new ClickLabel(this);
    tolvex->setObjectName(QStringLiteral("L_Tolvex"));
    // This position is provisional: Apply_Profile moves the label to the height of the last step
    // label shown.
    tolvex->move(565, 392);
    tolvex->On_Click([this] { L_TolvexClick(); });
    L_Tolvex_ = tolvex;
    L_Tolvex_->setFont(bold);
    Set_Text_Colour(L_Tolvex_, Qt::blue);
    L_Tolvex_->setCursor(Qt::PointingHandCursor);
    L_Tolvex_->setText(qs(core::app::kMakerName));
    L_Tolvex_->adjustSize();
    L_Tolvex_->hide();

    // A plain one-pixel horizontal rule; Apply_Profile gives it its geometry under the last step
    // button.
    Shape1_ = new QFrame(this);
    Shape1_->setObjectName(QStringLiteral("Shape1"));
    Shape1_->setFrameShape(QFrame::HLine);
    Shape1_->setFrameShadow(QFrame::Plain);

    // The timer is created stopped with the one-minute first interval; Update_Timer_Enabled
    // decides whether it runs.
    timer_update_ = new QTimer(this);
    timer_update_->setObjectName(QStringLiteral("Timer_Update"));
    timer_update_->setInterval(kUpdateFirstInterval);
    connect(timer_update_, &QTimer::timeout, this, [this] { Timer_UpdateTimer(); });
}

// One button per kStepButtons entry, each keyed by its object name in buttons_. That name is the
// one Set_Step_Action, Step_Button and Apply_Profile look up.
void TFBrackwelleFirmWare::Create_Step_Buttons() {
    // One copy serves every button.
    const QIcon arrow =
        style_icon(style(), QStyle::SP_ArrowRight, {"right-16.png", "right-32.png"});
    for (const auto& def : wizard::kStepButtons) {
        auto* b = new QPushButton(this);
        const QString name = qs(def.name);
        b->setObjectName(name);
        b->setGeometry(def.left, def.top, wizard::kStepButtonWidth, wizard::kStepButtonHeight);
        b->setIcon(arrow);
        // A button whose caption is kNoText keeps its design caption for good; Set_Lang gives
        // every other button a translated caption.
        if (def.caption == wizard::kNoText) {
            b->setText(qs(def.design_caption));
        }
        // Hidden and disabled until the profile shows it: a hidden step is never reachable.
        b->hide();
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        // QHash::insert replaces an existing key, so if two definitions share a name, only the
        // later button can be found by name.
        buttons_.insert(name, b);
    }
}

// Shows the first step_count step labels and moves, enables and shows each button listed in the
// profile. It then sizes the rule and the window from the last step button.
void TFBrackwelleFirmWare::Apply_Profile() {
    const auto& profile = wizard::kActiveProfile;
    for (int n = 0; n < profile.step_count; ++n) {
        step_labels_[n]->show();
    }
    // The maker label lines up with the last step label shown.
    L_Tolvex_->move(565, step_labels_[profile.step_count - 1]->y());
    L_Tolvex_->show();
    for (const auto& place : profile.shown) {
        QPushButton* b = buttons_.value(qs(place.name));
        b->move(place.left, place.top);
        b->setEnabled(true);
        b->show();
    }
    // Heights follow the last step button's top. With a top of 300, the rule sits at 351 and the
    // window is 452 px high, so the window grows with the steps shown.
    const int last_top = buttons_.value(qs(wizard::kLastStepButton))->y();
    Shape1_->setGeometry(10, last_top + 51, 674, 1);
    setFixedSize(wizard::kClientWidth, last_top + 152);
}

// Runs on start-up and again after the options close with OK. QTimer::start on a running timer
// restarts its count, with whichever interval is current.
void TFBrackwelleFirmWare::Update_Timer_Enabled() {
    const auto& s = ctx_.shell.settings;
    if (s.enable_internet && s.enable_update) {
        timer_update_->start();
    } else {
        timer_update_->stop();
    }
}

// Stops the timer before checking and restarts it at the end, so the next check is counted from
// the end of this one.
void TFBrackwelleFirmWare::Timer_UpdateTimer() {
    timer_update_->stop();
    if (Check_Version(ctx_)) {
        const QString url =
            qs(core::app::Download_Url(ctx_.web_host.toStdString(), core::app::kHardwareCode));
        // The label renders rich text, so both the URL and the caption are HTML-escaped; an
        // unescaped quote or & would break the anchor.
        LL_Update_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(url.toHtmlEscaped(), ctx_.Text(19).toHtmlEscaped()));
        LL_Update_->adjustSize();
        LL_Update_->show();
    } else {
        LL_Update_->hide();
    }
    // From the second run on, checks are two hours apart whatever the outcome.
    timer_update_->setInterval(kUpdateInterval);
    timer_update_->start();
}

// Builds the home-page URL for this software from the web host and opens it through the dialogs
// service.
void TFBrackwelleFirmWare::L_TolvexClick() {
    ctx_.dialogs.Open_Url(
        qs(core::app::Home_Url(ctx_.web_host.toStdString(), core::app::kSoftwareCode)));
}

// Refills every translated text from ctx_.Text and creates nothing, so it can run again whenever
// the language changes.
void TFBrackwelleFirmWare::Set_Lang() {
    for (const auto& def : wizard::kStepButtons) {
        QPushButton* b = buttons_.value(qs(def.name));
        if (def.caption != wizard::kNoText) {
            b->setText(ctx_.Text(def.caption));
        }
        if (def.hint != wizard::kNoText) {
            b->setToolTip(ctx_.Text(def.hint));
        }
    }
    L_Begin_->setText(ctx_.Text(0));
    // L_Begin_ takes text 0 and step label n takes text n + 1. Every label is filled, hidden ones
    // included.
    for (int n = 0; n < step_labels_.size(); ++n) {
        step_labels_[n]->setText(ctx_.Text(n + 1));
        step_labels_[n]->adjustSize();
    }
    Btn_Info_->setToolTip(ctx_.Text(12));
    Btn_Opz_->setToolTip(ctx_.Text(13));
    Btn_Close_->setToolTip(ctx_.Text(14));

    L_Begin_->adjustSize();
    // Both lines stay inside their frame; a long project name is cut, whole in the tooltip.
    const bool open = ctx_.shell.Project_Open();
    // With a project open, the frame shows text 11 above the project name; without one, it shows
    // texts 9 and 10.
    const QString lines[] = {
        ctx_.Text(open ? 11 : 9),
        open ? QString::fromStdString(ctx_.shell.settings.projectname) : ctx_.Text(10)};
    QLabel* labels[] = {L_Name_Conf_, L_Name_Conf_L2_};
    for (int i = 0; i < 2; ++i) {
        // Each label ends 3 px inside Shape2's right edge. geometry().right() is 80 + 348 − 1 =
        // 427, so a label at x 87 is 427 − 87 − 3 = 337 px wide.
        labels[i]->resize(Shape2_->geometry().right() - labels[i]->x() - 3,
                          labels[i]->sizeHint().height());
        Set_Fitting_Text(labels[i], lines[i]);
    }
}

// Uses the routine set through Set_Change_Language when there is one; otherwise it refreshes only
// this window.
void TFBrackwelleFirmWare::Change_Language() {
    if (change_language_) {
        change_language_();
    } else {
        Set_Lang();
    }
}

// A second action for the same button name replaces the first.
void TFBrackwelleFirmWare::Set_Step_Action(const QString& button, std::function<void()> action) {
    step_actions_.insert(button, std::move(action));
}

// QHash::value returns null for a name that no step button has.
QPushButton* TFBrackwelleFirmWare::Step_Button(const QString& name) const {
    return buttons_.value(name);
}

// Hidden or disabled buttons are ignored, so a call for a step the profile does not show does
// nothing. Close and Options never need a project.
void TFBrackwelleFirmWare::Btn_Click(QPushButton* button) {
    if (button == nullptr || button->isHidden() || !button->isEnabled()) {
        return;
    }
    const QString name = button->objectName();
    if (button == Btn_Close_) {
        close();
        return;
    }
    if (button == Btn_Opz_) {
        // Settings are saved and the timer re-evaluated only when the options action reports OK;
        // with no action set, the button does nothing.
        if (options_action_ && options_action_()) {
            Save_Setting();
            Update_Timer_Enabled();
        }
        return;
    }
    // Info and the steps whose object names appear in kProjectlessSteps run without an open
    // project.
    const bool projectless =
        button == Btn_Info_ ||
        std::any_of(wizard::kProjectlessSteps.begin(), wizard::kProjectlessSteps.end(),
                    [&](std::string_view n) { return qs(n) == name; });
    // Any other step needs an open project; without one, the user sees error text 18 and no action
    // runs.
    if (!projectless && !ctx_.shell.Project_Open()) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(18), MsgButtons::Ok);
        return;
    }
    // Runs the action registered under the button's object name; a step with no action does
    // nothing.
    if (const auto it = step_actions_.constFind(name); it != step_actions_.constEnd()) {
        it.value()();
    }
}

void TFBrackwelleFirmWare::FormClose() {
    Save_Setting();
}

// Save_Shell_Settings returns an empty string on success and a reason string on failure.
void TFBrackwelleFirmWare::Save_Setting() {
    const std::string failure = core::app::Save_Shell_Settings(ctx_.shell);
    if (!failure.empty()) {
        // The user must learn that the options and the open project will not be remembered.
        QString message = ctx_.Text(kTextFileNotSaved);
        // QString::replace swaps every %s for the settings file path, and the failure reason is
        // appended after the message.
        message.replace(QStringLiteral("%s"),
                        QString::fromStdString(ctx_.shell.folders.Settings_File().string()));
        ctx_.dialogs.Message(this, MsgKind::Error, message + QString::fromStdString(failure),
                             MsgButtons::Ok);
    }
}

// Saving comes before the event is accepted; a failed save shows its message but still lets the
// window close.
void TFBrackwelleFirmWare::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

}  // namespace gui
