// The configurator's start-up, ended as soon as the wizard is shown with every window
// created. Prints the number of windows created, for the bare Qt comparison.
#include <QApplication>
#include <iostream>

#include "app/settings.h"
#include "app/shell.h"
#include "app/tfbrackwellefirmware.h"
#include "app/windows.h"
#include "common/dialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    core::app::Shell shell;
    gui::QtDialogs dialogs;
    gui::AppContext ctx{shell, dialogs, core::app::Executable_Dir()};
    gui::Windows windows(ctx);
    windows.Wizard()->show();
    QApplication::processEvents();
    std::cout << windows.Created().size() << '\n';
    return 0;
}
