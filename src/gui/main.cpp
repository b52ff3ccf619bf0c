/*
 * Creates the shell, dialogs tied to its text table, and the application context, then shows the
 * wizard and runs the Qt event loop. The declaration order makes each object that refers to an
 * earlier one be destroyed before it.
 */
#include <QApplication>

#include "app/settings.h"
#include "app/shell.h"
#include "app/tfbrackwellefirmware.h"
#include "app/windows.h"
#include "common/app_context.h"
#include "common/dialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    core::app::Shell shell;
    gui::QtDialogs dialogs(&shell.Text_Table);
    gui::AppContext ctx{shell, dialogs, core::app::Executable_Dir()};
    gui::Windows windows(ctx);
    windows.Wizard()->show();
    return QApplication::exec();
}
