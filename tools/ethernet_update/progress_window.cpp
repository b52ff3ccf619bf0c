/*
 * Decides whether to show a progress window and, if so, runs the update on a worker thread inside
 * a Qt event loop. Lines the update reports are posted to the log as queued calls. When the thread
 * finishes, the result label is set, Close is enabled, and after a success the window closes on a
 * timer.
 */
#include "progress_window.h"

#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

constexpr int kCloseAfterSuccessMs = 1500;

}  // namespace

bool Window_Wanted() {
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    const bool display = std::getenv("DISPLAY") != nullptr ||
                         std::getenv("WAYLAND_DISPLAY") != nullptr ||
                         std::getenv("QT_QPA_PLATFORM") != nullptr;
    // A window is shown only when stdout is not a terminal and at least one of DISPLAY,
    // WAYLAND_DISPLAY or QT_QPA_PLATFORM is set.
    return !terminal && display;
}

int Run_With_Window(
    const std::string& title,
    const std::function<int(const std::function<void(const std::string&)>&)>& update) {
    // QApplication keeps references to argc and argv, so they are locals that outlive app.
    int argc = 1;
    char name[] = "Ethernet_Update";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QString::fromStdString(title));
    window.resize(520, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* log = new QPlainTextEdit(&window);
    log->setReadOnly(true);
    auto* result = new QLabel(&window);
    auto* close = new QPushButton(QStringLiteral("Close"), &window);
    close->setEnabled(false);
    layout->addWidget(log, 1);
    layout->addWidget(result);
    layout->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
    window.show();

    // Stays 1 unless the worker stores the update's result; the finished handler reads it only
    // after the thread has ended.
    int status = 1;
    // The transfer blocks on its socket, so it runs on its own thread; lines reach the window
    // as queued calls carrying the text.
    QThread* worker = QThread::create([&] {
        status = update([&](const std::string& line) {
            QMetaObject::invokeMethod(
                log, [log, text = QString::fromStdString(line)] { log->appendPlainText(text); },
                Qt::QueuedConnection);
        });
    });
    QObject::connect(worker, &QThread::finished, &window, [&] {
        result->setText(status == 0 ? QStringLiteral("Update completed.")
                                    : QStringLiteral("Update FAILED (see above)."));
        close->setEnabled(true);
        // A failure stays on screen until the user has read it and closes the window.
        if (status == 0) {
            QTimer::singleShot(kCloseAfterSuccessMs, &window, &QWidget::close);
        }
    });
    worker->start();
    QApplication::exec();
    // exec returns once the window closes; waiting before delete keeps the worker's references to
    // these locals valid until it is done.
    worker->wait();
    delete worker;
    return status;
}
