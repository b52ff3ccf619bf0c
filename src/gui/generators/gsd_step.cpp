#include "generators/gsd_step.h"

#include "app/tfbrackwellefirmware.h"
#include "generators/gsd.h"

namespace gui {

namespace {

QString to_q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void PROFIBUS_GSD(AppContext& ctx, QWidget* parent) {
    using core::generators::GsdResult;
    const auto folder = QString::fromStdString(ctx.shell.project_path.string());
    const core::generators::GsdQuestions ask{
        [&] {
            return ctx.dialogs.Save_File_Name(parent, folder, to_q(core::generators::kGsdFilter))
                .toStdString();
        },
        [&](const std::filesystem::path&) {
            return ctx.dialogs.Message(parent, MsgKind::Confirmation,
                                       ctx.Text(core::generators::kTextGsdOverwrite),
                                       MsgButtons::YesNo) == MsgAnswer::Yes;
        }};
    const auto r =
        core::generators::Generate_Gsd(ctx.shell.project_path, ctx.shell.Text_Table, ask);
    switch (r.status) {
        case GsdResult::Status::Refused:
            ctx.dialogs.Message(parent, MsgKind::Error, QString::fromStdString(r.message),
                                MsgButtons::Ok);
            break;
        case GsdResult::Status::Failed:
            // A file that could not be written must not pass for a generated one.
            ctx.dialogs.Message(parent, MsgKind::Error,
                                QString::fromStdString(r.file.string() + ": " + r.message),
                                MsgButtons::Ok);
            break;
        case GsdResult::Status::Written:
        case GsdResult::Status::Kept:
        case GsdResult::Status::Cancelled:
            break;
    }
}

void Install_Generator_Steps(AppContext& ctx, TFBrackwelleFirmWare& wizard) {
    wizard.Set_Step_Action(QStringLiteral("Btn_PROFIBUS_GSD"),
                           [&ctx, &wizard] { PROFIBUS_GSD(ctx, &wizard); });
}

}  // namespace gui
