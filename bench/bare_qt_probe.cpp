// The yardstick for the start-up: a bare Qt program of the same shape as the configurator.
// Each argument ROWSxCOLS stands for one window in creation order: the first is the main
// window, the others are dialogs; a window with rows or columns gets one table of that size,
// the size of the real window's largest grid. Ends once the main window is shown.
#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void add_table(QWidget* window, const char* size) {
    int rows = 0;
    int cols = 0;
    if (std::sscanf(size, "%dx%d", &rows, &cols) == 2 && (rows > 0 || cols > 0)) {
        new QTableWidget(rows, cols, window);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget main_window;
    if (argc > 1) {
        add_table(&main_window, argv[1]);
    }
    std::vector<std::unique_ptr<QDialog>> dialogs;
    for (int i = 2; i < argc; ++i) {
        dialogs.push_back(std::make_unique<QDialog>(&main_window));
        add_table(dialogs.back().get(), argv[i]);
    }
    main_window.show();
    QApplication::processEvents();
    return 0;
}
