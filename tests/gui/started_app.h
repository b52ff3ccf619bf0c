#pragma once

#include <QLabel>
#include <QString>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "app/tfbrackwellefirmware.h"
#include "app/windows.h"
#include "scripted_dialogs.h"
#include "support/temp_dir.h"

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

// Files of a project: name and content.
using ProjectFiles = std::vector<std::pair<std::string, std::string>>;

// Makes `dir` an application folder whose settings reopen project P, holding `files`; gives
// the folder, for a StartedApp that starts with P open.
inline std::filesystem::path Project_P_Folder(const std::filesystem::path& dir,
                                              const ProjectFiles& files = {}) {
    std::filesystem::create_directories(dir / "PROJECTS" / "P");
    for (const auto& [name, content] : files) {
        Write_File(dir / "PROJECTS" / "P" / name, content);
    }
    Write_File(dir / "Brackwell.xml",
               "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
               "</Conf_Settings>");
    return dir;
}

}  // namespace test
