/*
 * Lets configurator windows be opened or rendered outside the configurator. UnattendedDialogs
 * answers every prompt without a user, and Languages lists the languages on offer. Gallery builds
 * the window set over an application folder and writes the settings file back on destruction. Its
 * project and language calls change the shared shell first and then tell the windows. Render shows
 * a window just long enough to capture its picture.
 */
#include "gallery.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "app/tfbrackwellefirmware.h"
#include "lang/lang_list.h"

namespace gallery {

namespace fs = std::filesystem;

gui::MsgAnswer UnattendedDialogs::Message(QWidget*, gui::MsgKind, const QString& text,
                                          gui::MsgButtons buttons) {
    std::cerr << "message: " << text.toStdString() << '\n';
    // Each button set gets the answer that commits nothing: Yes/No questions get No, a set with
    // Cancel gets Cancel, and a lone OK gets Ok.
    switch (buttons) {
        case gui::MsgButtons::YesNo:
        case gui::MsgButtons::YesNoDefaultNo:
            return gui::MsgAnswer::No;
        case gui::MsgButtons::YesNoCancel:
            return gui::MsgAnswer::Cancel;
        case gui::MsgButtons::Ok:
            break;
    }
    return gui::MsgAnswer::Ok;
}

QString UnattendedDialogs::Save_File_Name(QWidget*, const QString&, const QString&) {
    return {};
}

QString UnattendedDialogs::Open_File_Name(QWidget*, const QString&, const QString&) {
    return {};
}

void UnattendedDialogs::Open_Url(const QString& url) {
    std::cerr << "link not opened: " << url.toStdString() << '\n';
}

std::vector<std::string> Languages(const fs::path& language_folder) {
    // The languages the options window offers, and the built-in English.
    std::vector<std::string> names{core::app::kDefaultLanguage};
    for (const auto& file : core::lang::Create_Lang_List(language_folder)) {
        // Drops the last four characters, the length of ".lng": "Italiano.lng" gives "Italiano".
        // The find keeps a file that repeats the built-in English from being listed twice.
        std::string name = file.substr(0, file.size() - 4);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::optional<std::string> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Members are initialised in declaration order, so the settings path is set before it is read and
// the shell exists before ctx_ and windows_ take it. The settings are captured before any window
// exists that could write them.
Gallery::Gallery(const fs::path& app_dir, gui::Dialogs& dialogs)
    : settings_file_(core::app::Folders::From_App_Dir(app_dir).Settings_File()),
      settings_found_(read_file(settings_file_)),
      ctx_{shell_, dialogs, app_dir},
      windows_(ctx_) {}

Gallery::~Gallery() {
    // Nothing is written when the file is unchanged, including when it was missing and still is. A
    // file that first appeared during the run is removed; otherwise the text found at start-up is
    // written back.
    if (read_file(settings_file_) == settings_found_) {
        return;
    }
    std::error_code ec;
    if (!settings_found_) {
        fs::remove(settings_file_, ec);
        return;
    }
    std::ofstream(settings_file_, std::ios::binary | std::ios::trunc) << *settings_found_;
}

void Gallery::Open_Project(const fs::path& project_dir) {
    fs::path dir = fs::absolute(project_dir).lexically_normal();
    // A path ending in a separator has an empty filename: "/work/proj/" becomes "/work/proj", so
    // the project name is "proj" rather than empty.
    if (!dir.has_filename()) {
        dir = dir.parent_path();
    }
    shell_.project_path = dir;
    shell_.settings.projectname = dir.filename().string();
    shell_.files.Set_Files(shell_.project_path);
    // The wizard shows the active project's name.
    windows_.Wizard()->Set_Lang();
}

bool Gallery::Use_Language(const std::string& name) {
    const auto names = Languages(shell_.folders.language);
    // Only the names Languages offers are accepted, so a refused name leaves the settings and
    // windows untouched.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        return false;
    }
    shell_.settings.language = name;
    core::app::Rebuild_Text_Table(shell_);
    windows_.Change_Language();
    return true;
}

QImage Render(QWidget* window) {
    window->show();
    // The show handler, the layouts and the first paint run from posted events, some of which
    // post further ones.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    QImage image = window->grab().toImage();
    window->hide();
    return image;
}

}  // namespace gallery
