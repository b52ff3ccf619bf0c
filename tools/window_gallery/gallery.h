#pragma once

#include <QImage>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"
#include "app/windows.h"
#include "common/app_context.h"
#include "common/dialogs.h"

class QWidget;

namespace gallery {

// Dialogs for a render nobody watches: a message goes to standard error and gets the answer
// that changes nothing (OK, No or Cancel); file dialogs are cancelled; links are not opened.
class UnattendedDialogs final : public gui::Dialogs {
public:
    gui::MsgAnswer Message(QWidget* parent, gui::MsgKind kind, const QString& text,
                           gui::MsgButtons buttons) override;
    QString Save_File_Name(QWidget* parent, const QString& folder, const QString& filter) override;
    QString Open_File_Name(QWidget* parent, const QString& folder, const QString& filter) override;
    void Open_Url(const QString& url) override;
};

// The language names a LANGUAGE folder offers (as the options window lists them, without
// ".lng"), sorted; English is always among them because it is built in.
std::vector<std::string> Languages(const std::filesystem::path& language_folder);

// The whole window set over one application folder, created as the configurator creates it at
// start-up (through the same registry), so every window the program carries can be looked at.
class Gallery {
public:
    Gallery(const std::filesystem::path& app_dir, gui::Dialogs& dialogs);
    // Puts the settings file back as it was found.
    ~Gallery();
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    // Class names of the windows created, in creation order.
    std::vector<std::string_view> Names() const { return windows_.Created(); }
    QWidget* Window(std::string_view class_name) const { return windows_.Find(class_name); }
    const core::app::Shell& Shell() const { return shell_; }

    // Makes the folder the active project for this run, wherever it lies.
    void Open_Project(const std::filesystem::path& project_dir);
    // Switches every window to the language, as the options window does; false (nothing
    // changed) when LANGUAGE has no such file.
    bool Use_Language(const std::string& name);

private:
    // The settings file as found (nullopt: there was none). The project and language of a
    // gallery run are for that run only, yet closing the wizard or confirming the options
    // window writes the settings, as in the configurator.
    std::filesystem::path settings_file_;
    std::optional<std::string> settings_found_;
    core::app::Shell shell_;
    gui::AppContext ctx_;
    gui::Windows windows_;
};

// Shows the window (without waiting for it to close, so it is not modal), lets it load its
// file and lay itself out, and returns its picture. The window is hidden again afterwards.
QImage Render(QWidget* window);

}  // namespace gallery
