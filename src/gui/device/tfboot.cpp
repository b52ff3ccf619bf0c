/*
 * A device update dialog. The user types a four-part IPv4 address, chooses an update option and
 * read-back, and presses Update. Btn_UpdateClick checks the needed files, and the image pair for
 * every option except 1. It then pings the device on a worker thread while an InputBlock drops
 * input. Only when the device answers does it store the choices in the shell, write the updater's
 * operations file, run the updater and report how it ended. ping_res_ and no_echo_ carry
 * Send_Ping's outcome to the messages in Btn_UpdateClick. Update_Device is the entry point from
 * the wizard: it checks the project files, compiles and saves the device image, and then runs this
 * dialog modally.
 */
#include "device/tfboot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <future>
#include <thread>

#include "app/parsers.h"
#include "common/input_block.h"
#include "common/project_file.h"
#include "common/window_style.h"
#include "device/device_image.h"
#include "device/image_pair.h"
#include "device/start_program.h"
#include "device/update_file.h"
#include "lorawan/lorawan_rules.h"
#include "rules/rule_file.h"

namespace gui {

namespace {

using namespace std::chrono_literals;

// Text numbers of the messages, looked up in the text table through ctx_.Text.
constexpr int kTextNotFound = 1036;
constexpr int kTextCheckAddress = 1037;
constexpr int kTextNoEcho = 1038;
constexpr int kTextMissingFile = 1039;
constexpr int kTextNotStarted = 1040;
constexpr int kTextPairRefused = 1041;
constexpr int kTextUpdateDone = 1042;
constexpr int kTextUpdateFailed = 1043;
constexpr int kTextUpdateUnusable = 1044;
constexpr int kTextUpdaterKilled = 1045;
constexpr int kTextUpdaterRunning = 1046;
// The updater's exit status for an operations file, or a file it names, that cannot be used.
constexpr int kUpdaterUnusable = 2;
constexpr int kTextPayload = 30;
// Each echo request waits up to this long for its reply, and consecutive requests are spaced at
// least this far apart.
constexpr auto kReplyWait = 400ms;
// New requests start only while the total is not exceeded, so the last one can run past it by up
// to one reply wait.
constexpr auto kPingTotal = 5000ms;
// The limit handed to Start_Program for the updater run.
constexpr auto kUpdaterLimit = 150s;

// Lets the window repaint while it waits; the caller's InputBlock drops the user's input.
void keep_painted() {
    InputBlock::Process_Events();
}

QString with_file(QString text, const std::filesystem::path& file) {
    // QString::replace swaps every "%s" in the text, not just the first one.
    return text.replace(QStringLiteral("%s"), QString::fromStdString(file.string()));
}

QString with_number(QString text, int number) {
    return text.replace(QStringLiteral("%s"), QString::number(number));
}

}  // namespace

TFBoot::TFBoot(AppContext& ctx, core::device::EchoClient* echo, QWidget* parent)
    : QDialog(parent), ctx_(ctx), echo_(echo) {
    if (echo_ == nullptr) {
        // Without a client from the caller, the dialog makes a system echo client; own_echo_ keeps
        // it alive while echo_ points at it.
        own_echo_ = core::device::Make_System_Echo();
        echo_ = own_echo_.get();
    }
    setObjectName(QStringLiteral("TFBoot"));
    Apply_Window_Style(this);
    setFixedSize(449, 230);
    title_ = Add_Title_Panel(this, 449);
    // The title panel is made 69 pixels high, and every control below is placed from y = 69.
    title_.L_SW_Code->parentWidget()->setFixedHeight(69);

    L_IP_ = new QLabel(this);
    L_IP_->setObjectName(QStringLiteral("L_IP"));
    L_IP_->setGeometry(12, 69 + 4, 420, 16);
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        e->setGeometry(12 + i * 60, 69 + 22, 50, 22);
        // The dialog filters each field's keys so it can handle ".".
        e->installEventFilter(this);
        E_IP_[static_cast<std::size_t>(i)] = e;
    }
    L_Options_ = new QLabel(this);
    L_Options_->setObjectName(QStringLiteral("L_Options"));
    L_Options_->setGeometry(12, 118 + 4, 420, 16);
    CB_Update_Options_ = new QComboBox(this);
    CB_Update_Options_->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options_->setGeometry(12, 118 + 24, 230, 24);
    CB_Update_Option_Read_Back_ = new QCheckBox(this);
    CB_Update_Option_Read_Back_->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back_->setGeometry(260, 118 + 24, 180, 24);
    Btn_Update_ = new QPushButton(this);
    Btn_Update_->setObjectName(QStringLiteral("Btn_Update"));
    Btn_Update_->setGeometry(12, 190 + 6, 220, 28);
    Btn_Update_->setAutoDefault(false);
    Btn_Cancel_ = new QPushButton(this);
    Btn_Cancel_->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel_->setGeometry(449 - 112, 190 + 6, 100, 28);
    Btn_Cancel_->setAutoDefault(false);
    connect(Btn_Update_, &QPushButton::clicked, this, [this] { Btn_UpdateClick(); });
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

TFBoot::~TFBoot() = default;

void TFBoot::Set_Lang() {
    setWindowTitle(ctx_.Text(1002));
    title_.L_SW_Desc->setText(ctx_.Text(1003));
    L_IP_->setText(ctx_.Text(1006));
    L_Options_->setText(ctx_.Text(1014));
    for (int i = 0; i < 4; ++i) {
        E_IP_[static_cast<std::size_t>(i)]->setToolTip(ctx_.Text(1021 + i));
    }
    // Clearing the items resets the selection, so the current index is saved first; -1 is clamped
    // to 0.
    const int selected = std::max(0, CB_Update_Options_->currentIndex());
    CB_Update_Options_->clear();
    CB_Update_Options_->addItems({ctx_.Text(1015), ctx_.Text(1016), ctx_.Text(1017)});
    CB_Update_Options_->setCurrentIndex(selected);
    CB_Update_Options_->setToolTip(ctx_.Text(1032));
    CB_Update_Option_Read_Back_->setText(ctx_.Text(1018));
    CB_Update_Option_Read_Back_->setToolTip(ctx_.Text(1033));
    Btn_Update_->setText(ctx_.Text(1020));
    Btn_Update_->setToolTip(ctx_.Text(1035));
    Btn_Cancel_->setText(ctx_.Text(1019));
    Btn_Cancel_->setToolTip(ctx_.Text(1034));
}

void TFBoot::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored from the task bar shows again spontaneously: keep what was typed.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFBoot::FormShow() {
    Set_Lang();
    const auto& remembered = ctx_.shell.settings.ipaddress;
    // The remembered address fills the fields only when Check_IPv4 accepts it; otherwise they keep
    // what they show.
    if (const auto parts = core::app::Check_IPv4(remembered)) {
        for (std::size_t i = 0; i < 4; ++i) {
            E_IP_[i]->setText(QString::fromStdString((*parts)[i]));
        }
    }
    CB_Update_Options_->setCurrentIndex(ctx_.shell.update_option);
    CB_Update_Option_Read_Back_->setChecked(ctx_.shell.read_back);
    // Focus starts in the first address field.
    E_IP_[0]->setFocus();
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
        // "." moves to the next address field and is never typed into one.
        for (std::size_t i = 0; i + 1 < E_IP_.size(); ++i) {
            if (watched == E_IP_[i]) {
                E_IP_[i + 1]->setFocus();
                E_IP_[i + 1]->selectAll();
            }
        }
        // Every "." is swallowed, including one typed in the last field, which has no next field
        // to move to.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::string TFBoot::Address() const {
    std::array<std::string, 4> fields;
    for (std::size_t i = 0; i < E_IP_.size(); ++i) {
        fields[i] = E_IP_[i]->text().toStdString();
    }
    // Device_Address builds the address from the four raw field texts.
    return core::device::Device_Address(fields);
}

bool TFBoot::Send_Ping(const std::string& address) {
    using core::device::EchoOutcome;
    // Input stays dropped for the whole ping, including both painting loops.
    const InputBlock no_input;
    // Both outcome fields are reset on every call, so an earlier press leaves nothing behind.
    ping_res_ = 0;
    no_echo_ = false;
    const auto start = std::chrono::steady_clock::now();
    int answers = 0;
    while (std::chrono::steady_clock::now() - start <= kPingTotal) {
        const auto sent = std::chrono::steady_clock::now();
        // The echo runs on another thread so the window thread can keep painting. The address is
        // captured by value, and echo_ is used from that thread.
        auto reply = std::async(std::launch::async,
                                [this, address] { return echo_->Echo(address, kReplyWait); });
        // The result is polled every 10 ms, and the window is repainted between polls.
        while (reply.wait_for(10ms) != std::future_status::ready) {
            keep_painted();
        }
        switch (reply.get()) {
            case EchoOutcome::Reply:
                ping_res_ = 1;
                break;
            case EchoOutcome::Timeout:
                ping_res_ = 2;
                break;
            case EchoOutcome::NoMeans:
                no_echo_ = true;
                // No means to send an echo sets no_echo_, so the caller shows its own message for
                // that case. An error returns false and leaves ping_res_ as the last request set
                // it.
                return false;
            case EchoOutcome::Error:
                return false;
        }
        // Two replies end the ping early; they need not be consecutive. For example, reply,
        // time-out, reply stops at the third request with true.
        if (ping_res_ == 1 && ++answers == 2) {
            break;
        }
        // Requests go out no faster than one per reply wait.
        while (std::chrono::steady_clock::now() - sent < kReplyWait) {
            keep_painted();
            std::this_thread::sleep_for(10ms);
        }
    }
    // Only the last outcome counts: reply then time-outs until the total runs out leaves 2, and
    // the result is false.
    return ping_res_ == 1;
}

void TFBoot::Btn_UpdateClick() {
    auto& shell = ctx_.shell;
    // With no item selected, the index -1 is clamped to option 0.
    const int option = std::max(0, CB_Update_Options_->currentIndex());
    // Nothing is started for an update the updater could only begin and then fail.
    if (const auto missing =
            core::device::Missing_Update_File(option, shell.folders.master, shell.project_path)) {
        ctx_.dialogs.Message(this, MsgKind::Error, with_file(ctx_.Text(kTextMissingFile), *missing),
                             MsgButtons::Ok);
        return;
    }
    // Banks of two different compilations would each pass the device's own checks.
    if (option != 1) {
        // Option 1 skips this check.
        const auto pair = core::device::Check_Device_Image_Pair(shell.project_path);
        if (pair.state != core::device::Pair_State::Matched) {
            // The message is the refusal text with the project's bin folder put in for "%s",
            // followed by the pair's reason in parentheses.
            ctx_.dialogs.Message(
                this, MsgKind::Error,
                with_file(ctx_.Text(kTextPairRefused), shell.project_path / "bin") +
                    QStringLiteral(" (") + QString::fromStdString(pair.reason) +
                    QStringLiteral(")"),
                MsgButtons::Ok);
            return;
        }
    }
    const std::string address = Address();
    // Address and options are stored only after the device answers, so an address that got no
    // reply is not remembered.
    if (Send_Ping(address)) {
        shell.settings.ipaddress = address;
        shell.update_option = option;
        shell.read_back = CB_Update_Option_Read_Back_->isChecked();
        const core::device::UpdateChoice choice{address, shell.update_option, shell.read_back};
        // A non-empty result is the reason the operations file could not be written; the message
        // then names that file in the app folder.
        const std::string failure = core::device::Compile_XML_Parameter_New_Boot(
            choice, shell.folders.app, shell.folders.master, shell.project_path);
        if (!failure.empty()) {
            ctx_.dialogs.Message(this, MsgKind::Error,
                                 QString::fromStdString(core::rules::Save_Failure_Message(
                                     shell.Text(core::rules::kTextFileNotSaved),
                                     shell.folders.app / core::device::kUpdateFile, failure)),
                                 MsgButtons::Ok);
            return;
        }
        const auto updater = shell.folders.app / core::device::kUpdaterProgram;
        core::device::Program_Run run;
        {
            // Input is dropped only while the updater runs. The block ends before the outcome
            // message, so the user can answer it. keep_painted is Start_Program's callback.
            const InputBlock no_input;
            run = core::device::Start_Program(updater, {}, kUpdaterLimit, keep_painted);
        }
        Show_Updater_Outcome(run, updater);
        return;
    }
    // The checks run in order: no means to ping, then a time-out as the last result (a warning),
    // and otherwise, for an error or no result at all, a request to check the address.
    if (no_echo_) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(kTextNoEcho), MsgButtons::Ok);
    } else if (ping_res_ == 2) {
        ctx_.dialogs.Message(this, MsgKind::Warning, ctx_.Text(kTextNotFound), MsgButtons::Ok);
    } else {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(kTextCheckAddress), MsgButtons::Ok);
    }
}

// The updater's exit status is its only report back: a failure must not pass unnoticed.
void TFBoot::Show_Updater_Outcome(const core::device::Program_Run& run,
                                  const std::filesystem::path& updater) {
    using End = core::device::Program_Run::End;
    switch (run.end) {
        case End::Not_Started:
            ctx_.dialogs.Message(this, MsgKind::Error,
                                 with_file(ctx_.Text(kTextNotStarted), updater), MsgButtons::Ok);
            return;
        case End::Exited:
            // Only exit status 0 counts as success.
            if (run.code == 0) {
                ctx_.dialogs.Message(this, MsgKind::Information, ctx_.Text(kTextUpdateDone),
                                     MsgButtons::Ok);
            } else {
                ctx_.dialogs.Message(
                    this, MsgKind::Error,
                    with_number(ctx_.Text(run.code == kUpdaterUnusable ? kTextUpdateUnusable
                                                                       : kTextUpdateFailed),
                                run.code),
                    MsgButtons::Ok);
            }
            return;
        case End::Killed:
            // For a killed updater, run.code is also put into the message.
            ctx_.dialogs.Message(this, MsgKind::Error,
                                 with_number(ctx_.Text(kTextUpdaterKilled), run.code),
                                 MsgButtons::Ok);
            return;
        case End::Still_Running:
            // An updater still running is reported as a warning, not an error.
            ctx_.dialogs.Message(this, MsgKind::Warning, ctx_.Text(kTextUpdaterRunning),
                                 MsgButtons::Ok);
            return;
    }
}

void Update_Device(AppContext& ctx, QWidget* wizard, TFBoot& boot) {
    const auto& files = ctx.shell.files;
    const auto pargen = files.Path("ParGen.xml");
    const auto rules = files.Path(core::lorawan::kRulesFile);
    // The first damaged file of the two is reported, and nothing is compiled.
    if (const auto damaged = core::First_Damaged({pargen, rules})) {
        ctx.dialogs.Message(wizard, MsgKind::Error,
                            QString::fromStdString(core::Damaged_File_Message(
                                ctx.shell.Text_Table, damaged->file, damaged->report)),
                            MsgButtons::Ok);
        return;
    }
    // The configuration check has to pass before any image is built.
    if (!core::lorawan::Check_Config_LoraWAN(pargen, rules)) {
        ctx.dialogs.Message(wizard, MsgKind::Error, ctx.Text(kTextPayload), MsgButtons::Ok);
        return;
    }
    const auto image = core::device::Compile_Device_Image(pargen, rules);
    const std::string failure = core::device::Save_Device_Image(image, ctx.shell.project_path);
    // If saving fails, the reason is shown together with the project's bin folder, and the dialog
    // does not open.
    if (!failure.empty()) {
        ctx.dialogs.Message(wizard, MsgKind::Error,
                            QString::fromStdString(core::rules::Save_Failure_Message(
                                ctx.shell.Text(core::rules::kTextFileNotSaved),
                                ctx.shell.project_path / "bin", failure)),
                            MsgButtons::Ok);
        return;
    }
    boot.Set_Form_Type(1);
    // The dialog runs modally; its non-spontaneous show event calls FormShow, which fills the
    // fields again.
    boot.exec();
}

}  // namespace gui
