// The configurator's start-up, ended as soon as the wizard is shown with every window
// created. With --grids it prints, per window created, its class name and the row and column
// count of its largest grid (0 0 without one), for the bare Qt yardstick.
#include <QApplication>
#include <QTableView>
#include <cstring>
#include <iostream>

#include "app/settings.h"
#include "app/shell.h"
#include "app/tfbrackwellefirmware.h"
#include "app/windows.h"
#include "common/built_on_show.h"
#include "common/dialogs.h"
#include "rules/rule_grid.h"

namespace {

void print_grids(const gui::Windows& windows) {
    for (auto name : windows.Created()) {
        QWidget* window = windows.Find(name);
        int rows = 0;
        int cols = 0;
        // A window that builds its controls on first show: the yardstick's table gets the
        // size of its grids all the same.
        if (auto* lazy = dynamic_cast<gui::BuiltOnShow*>(window)) {
            lazy->Build();
        }
        for (auto* grid : window->findChildren<QTableView*>()) {
            // A rule grid takes its model on first show: the yardstick's table gets its size
            // all the same.
            if (auto* rules = dynamic_cast<gui::RuleGrid*>(grid)) {
                rules->Attach();
            }
            // The wizard is every dialog's parent: count only the window's own grids.
            if (grid->window() != window || grid->model() == nullptr) {
                continue;
            }
            const int r = grid->model()->rowCount();
            const int c = grid->model()->columnCount();
            if (r > rows || (r == rows && c > cols)) {
                rows = r;
                cols = c;
            }
        }
        std::cout << name << ' ' << rows << ' ' << cols << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool grids = argc > 1 && std::strcmp(argv[1], "--grids") == 0;
    QApplication app(argc, argv);
    core::app::Shell shell;
    gui::QtDialogs dialogs;
    gui::AppContext ctx{shell, dialogs, core::app::Executable_Dir()};
    gui::Windows windows(ctx);
    windows.Wizard()->show();
    QApplication::processEvents();
    if (grids) {
        print_grids(windows);
    }
    return 0;
}
