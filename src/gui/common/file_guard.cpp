/*
 * Remembers which project files a window could not read, so that a later write over them is
 * refused or confirmed first. Loaded clears all remembered damage and then records the window's
 * own file if it is damaged. Input records the first damaged input file of the show. May_Write
 * reads both records: a damaged input always refuses the write, and a damaged own file asks the
 * user. Loaded has to run before Input in each show, because it also clears the input record.
 */
#include "common/file_guard.h"

#include "common/app_context.h"

namespace gui {

namespace {

void show_damage(QWidget* window, AppContext& ctx, const std::filesystem::path& file,
                 const core::FileReport& report) {
    ctx.dialogs.Message(
        window, MsgKind::Error,
        QString::fromStdString(core::Damaged_File_Message(ctx.shell.Text_Table, file, report)),
        MsgButtons::Ok);
}

}  // namespace

void FileGuard::Loaded(QWidget* window, AppContext& ctx, const std::filesystem::path& file,
                       const core::FileReport& report) {
    // Both records are cleared first, so a new show starts with no damage remembered even when
    // this file reads whole.
    damaged_.reset();
    input_.reset();
    if (report.Is_Damaged()) {
        damaged_ = file;
        show_damage(window, ctx, file, report);
        return;
    }
    // A file that is not damaged may still have been read only in part; an empty message means it
    // was read whole, and then no dialog is shown.
    const auto partly = core::Read_In_Part_Message(ctx.shell.Text_Table, file, report);
    if (!partly.empty()) {
        ctx.dialogs.Message(window, MsgKind::Warning, QString::fromStdString(partly),
                            MsgButtons::Ok);
    }
}

void FileGuard::Input(QWidget* window, AppContext& ctx, const std::filesystem::path& file,
                      const core::FileReport& report) {
    // Only the first damaged input is kept and reported; later damaged inputs in the same show
    // neither replace it nor show a second message.
    if (report.Is_Damaged() && !input_) {
        input_.emplace(file, report);
        show_damage(window, ctx, file, report);
    }
}

bool FileGuard::May_Write(QWidget* window, AppContext& ctx) const {
    // A damaged input refuses the write outright and repeats its message; no question is asked,
    // even when the own file is damaged too.
    if (input_) {
        show_damage(window, ctx, input_->first, input_->second);
        return false;
    }
    if (!damaged_) {
        return true;
    }
    const auto question = core::Replace_Damaged_File_Question(ctx.shell.Text_Table, *damaged_);
    // Only a Yes answer allows the write; any other answer returns false.
    return ctx.dialogs.Message(window, MsgKind::Confirmation, QString::fromStdString(question),
                               MsgButtons::YesNoDefaultNo) == MsgAnswer::Yes;
}

}  // namespace gui
