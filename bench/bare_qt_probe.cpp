// A bare Qt program of the same shape: one main window and N - 1 empty dialogs, ended once
// the main window is shown.
#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    QWidget main_window;
    std::vector<std::unique_ptr<QDialog>> dialogs;
    for (int i = 1; i < count; ++i) {
        dialogs.push_back(std::make_unique<QDialog>(&main_window));
    }
    main_window.show();
    QApplication::processEvents();
    return 0;
}
