#pragma once

#include <QLabel>
#include <QString>
#include <filesystem>

#include "app/shell.h"
#include "app/tfbrackwellefirmware.h"
#include "app/windows.h"
#include "scripted_dialogs.h"

namespace test {

// A whole start-up of the configurator in a temporary application folder.
struct StartedApp {
    explicit StartedApp(const std::filesystem::path& app_dir, quint16 web_port = 80)
        : ctx{shell, dialogs, app_dir, QStringLiteral("127.0.0.1"), web_port}, windows(ctx) {}
    core::app::Shell shell;
    ScriptedDialogs dialogs;
    gui::AppContext ctx;
    gui::Windows windows;

    gui::TFBrackwelleFirmWare* wizard() const { return windows.Wizard(); }
    template <class T>
    T* window(const char* class_name) const {
        return dynamic_cast<T*>(windows.Find(class_name));
    }
    template <class T = QWidget>
    T* child(QWidget* parent, const char* name) const {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    QString label(const char* name) const { return child<QLabel>(wizard(), name)->text(); }
};

}  // namespace test
