/*
 * Connects the wizard's file-generator steps to the core generators. Each step builds a question
 * set from a save-dialog callback and an overwrite-question callback, passes it to a core
 * Generate_ function together with the project path and the text table, and shows the returned
 * result through report. The callbacks capture the context by reference, and their question set is
 * a local of the step, so they are built and dropped within a single step call.
 * Install_Generator_Steps binds four of the steps to wizard buttons by object name. PROFINET_XML
 * needs its file-name window, so it is not among them.
 */
#include "generators/gsd_step.h"

#include "app/tfbrackwellefirmware.h"
#include "generators/ede.h"
#include "generators/eds.h"
#include "generators/gsd.h"
#include "generators/gsdml.h"
#include "generators/mib.h"
#include "generators/tfprofinetfilename.h"

namespace gui {

namespace {

namespace gen = core::generators;

// Converts using the explicit length, so a view that is not null-terminated is read only up to its
// size.
QString to_q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString project_folder(const AppContext& ctx) {
    return QString::fromStdString(ctx.shell.project_path.string());
}

// The save dialog of a step, opened at `start` (a folder, or a file to preselect).
std::function<std::string()> choose(AppContext& ctx, QWidget* parent, QString start,
                                    QString filter) {
    // start and filter are moved into the closure so it owns them. ctx is captured by reference
    // and parent as a raw pointer, so the closure must not be called after either one is gone.
    return [&ctx, parent, start = std::move(start), filter = std::move(filter)] {
        return ctx.dialogs.Save_File_Name(parent, start, filter).toStdString();
    };
}

// The overwrite question with text `text`; only Yes replaces the file.
std::function<bool(const std::filesystem::path&)> confirm(AppContext& ctx, QWidget* parent,
                                                          int text, MsgButtons buttons) {
    // The path argument is ignored, so the same question text is shown whatever file is at stake.
    // With YesNoCancel, both No and Cancel count as "keep".
    return [&ctx, parent, text, buttons](const std::filesystem::path&) {
        return ctx.dialogs.Message(parent, MsgKind::Confirmation, ctx.Text(text), buttons) ==
               MsgAnswer::Yes;
    };
}

// Refused shows the generator's message alone, and Failed prefixes it with the file path. Written,
// Kept and Cancelled show nothing, so success and a user's withdrawal both end silently.
void report(AppContext& ctx, QWidget* parent, const gen::GenResult& r) {
    switch (r.status) {
        case gen::GenResult::Status::Refused:
            ctx.dialogs.Message(parent, MsgKind::Error, QString::fromStdString(r.message),
                                MsgButtons::Ok);
            break;
        case gen::GenResult::Status::Failed:
            // A file that could not be written must not pass for a generated one.
            ctx.dialogs.Message(parent, MsgKind::Error,
                                QString::fromStdString(r.file.string() + ": " + r.message),
                                MsgButtons::Ok);
            break;
        case gen::GenResult::Status::Written:
        case gen::GenResult::Status::Kept:
        case gen::GenResult::Status::Cancelled:
            break;
    }
}

}  // namespace

void PROFIBUS_GSD(AppContext& ctx, QWidget* parent) {
    // The GSD step is the only one that takes GsdQuestions rather than GenQuestions.
    const gen::GsdQuestions ask{choose(ctx, parent, project_folder(ctx), to_q(gen::kGsdFilter)),
                                confirm(ctx, parent, gen::kTextGsdOverwrite, MsgButtons::YesNo)};
    report(ctx, parent, gen::Generate_Gsd(ctx.shell.project_path, ctx.shell.Text_Table, ask));
}

void PROFINET_XML(AppContext& ctx, QWidget* parent, TFProfinetFileName& names) {
    // The naming window is modal. Cancelling it ends the step before any save dialog opens.
    if (names.exec() != QDialog::Accepted) {
        return;
    }
    const QString name = names.Name_File_XML();
    // The dialog opens in the project folder with the composed name preselected; only the folder
    // of its answer counts.
    const QString start = project_folder(ctx) + QLatin1Char('/') + name;
    // The filter is the fixed head followed by the composed name, so the dialog offers exactly
    // that file name.
    const gen::GenQuestions ask{choose(ctx, parent, start, to_q(gen::kGsdmlFilterHead) + name),
                                confirm(ctx, parent, gen::kTextGsdmlOverwrite, MsgButtons::YesNo)};
    report(
        ctx, parent,
        gen::Generate_Gsdml(ctx.shell.project_path, name.toStdString(), ctx.shell.Text_Table, ask));
}

void Build_EDS_File(AppContext& ctx, QWidget* parent) {
    // With no confirm callback, no overwrite question is asked. EDS and EDE also take a fresh
    // Generation_Stamp on each call.
    const gen::GenQuestions ask{choose(ctx, parent, project_folder(ctx), to_q(gen::kEdsFilter)),
                                nullptr};
    report(ctx, parent,
           gen::Generate_Eds(ctx.shell.project_path, ctx.shell.Text_Table, ask,
                             gen::Generation_Stamp()));
}

void SNMP_MIB(AppContext& ctx, QWidget* parent) {
    const gen::GenQuestions ask{choose(ctx, parent, project_folder(ctx), to_q(gen::kMibFilter)),
                                confirm(ctx, parent, gen::kTextMibOverwrite, MsgButtons::YesNo)};
    report(ctx, parent, gen::Generate_Mib(ctx.shell.project_path, ctx.shell.Text_Table, ask));
}

void BACnet_EDE_File(AppContext& ctx, QWidget* parent) {
    // EDE is the only step that asks with Yes/No/Cancel; only Yes replaces the file.
    const gen::GenQuestions ask{
        choose(ctx, parent, project_folder(ctx), to_q(gen::kEdeFilter)),
        confirm(ctx, parent, gen::kTextEdeOverwrite, MsgButtons::YesNoCancel)};
    report(ctx, parent,
           gen::Generate_Ede(ctx.shell.project_path, ctx.shell.Text_Table, ask,
                             gen::Generation_Stamp()));
}

void Install_Generator_Steps(AppContext& ctx, TFBrackwelleFirmWare& wizard) {
    // Maps each wizard button object name to the step it runs. Every listed step has the plain
    // (ctx, parent) signature.
    const struct {
        const char* button;
        void (*step)(AppContext&, QWidget*);
    } steps[] = {
        {"Btn_PROFIBUS_GSD", PROFIBUS_GSD},
        {"Btn_CANopen_EDS", Build_EDS_File},
        {"Btn_SNMP_MIB", SNMP_MIB},
        {"Btn_BACnet_EDE_File", BACnet_EDE_File},
    };
    for (const auto& s : steps) {
        // The stored action captures ctx and wizard by reference, and the step's dialogs are
        // parented to the wizard, so ctx must outlive the wizard's actions.
        wizard.Set_Step_Action(QString::fromLatin1(s.button),
                               [&ctx, &wizard, step = s.step] { step(ctx, &wizard); });
    }
}

}  // namespace gui
