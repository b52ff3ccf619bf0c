// window-gallery: opens any window of the family by its class name over a project folder, or
// renders it offscreen into a PNG. It creates the whole window set through the configurator's
// own registry, so a window appears here as soon as the program creates it.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/settings.h"
#include "app/windows.h"
#include "gallery.h"

namespace fs = std::filesystem;

namespace {

// Exit status for a refused command line or an unknown window name; 1 is used for a PNG that
// cannot be written.
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "usage: window-gallery NAME [PROJECT_DIR] [--lang NAME] [--png FILE]\n"
    "       window-gallery --list\n"
    "       window-gallery --help\n";

constexpr const char* kHelp =
    "\n"
    "Opens the window of class NAME (for example TFSet_PDO_Access) as its wizard step shows it,\n"
    "with every other window created as at the configurator's start-up, including the windows\n"
    "this build's profile hides.\n"
    "\n"
    "  PROJECT_DIR   project folder made the active project for this run (default: the\n"
    "                project the settings file remembers)\n"
    "  --lang NAME   language file LANGUAGE/NAME.lng beside the program (English, Italiano,\n"
    "                Deutsch, ...; default: the language of the settings file)\n"
    "  --png FILE    render the window offscreen into the PNG FILE instead of opening it\n"
    "  --list        print the class names of the windows this build carries\n"
    "\n"
    "What is done in an opened window is real: OK writes the project's file. The settings\n"
    "file is left as it was found.\n"
    "Exit status: 0 success, 1 the PNG could not be written, 2 bad usage or unknown name.\n";

// The parsed command line; project, lang and png stay empty unless given.
struct Args {
    std::string name;
    std::optional<fs::path> project;
    std::optional<std::string> lang;
    std::optional<std::string> png;
    bool list = false;
    bool help = false;
};

int bad_usage(const std::string& message) {
    std::cerr << "window-gallery: " << message << '\n' << kUsage;
    return kBadUsage;
}

// Empty on success, else the reason the command line is refused.
std::string parse(int argc, char** argv, Args& args) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the option's value and advances i past it, so "--png out.png"
        // consumes both words; an option given last, with no value after it, gives an error.
        auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= argc) {
                return std::string(arg) + " needs a value";
            }
            into = argv[++i];
            return std::string();
        };
        std::string error;
        if (arg == "--help" || arg == "-h") {
            args.help = true;
        } else if (arg == "--list") {
            args.list = true;
        } else if (arg == "--lang") {
            error = value(args.lang);
        } else if (arg == "--png") {
            error = value(args.png);
        } else if (arg.starts_with("--")) {
            error = "unknown option " + std::string(arg);
        } else {
            positional.emplace_back(arg);
        }
        if (!error.empty()) {
            return error;
        }
    }
    // --help or --list skips the positional checks, so "window-gallery --list extra words" is
    // accepted.
    if (args.help || args.list) {
        return {};
    }
    if (positional.empty()) {
        return "a window class name is needed";
    }
    // The first positional word is the class name and the second the project folder; a third, as
    // in "NAME dir extra", is refused by name.
    if (positional.size() > 2) {
        return "unexpected argument " + positional[2];
    }
    args.name = positional[0];
    if (positional.size() == 2) {
        args.project = positional[1];
    }
    return {};
}

std::string joined(const std::vector<std::string_view>& names) {
    std::string out;
    for (auto name : names) {
        out += "  ";
        out += name;
        out += '\n';
    }
    return out;
}

// Empty when the name is one the registry builds, else the message that says why not.
std::string unknown_window(const std::string& name) {
    // A name in the creation order that is not among the built windows is reported as not built
    // yet, and any other unknown name as nonexistent; both messages list the built windows.
    const auto built = gui::Built_Windows();
    if (std::find(built.begin(), built.end(), name) != built.end()) {
        return {};
    }
    const auto& order = gui::kCreationOrder;
    const bool planned = std::find(order.begin(), order.end(), name) != order.end();
    return (planned ? name + " is not built yet" : "no window is called " + name) +
           "; the windows this build carries are:\n" + joined(built);
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    // Everything that can be refused is checked before QApplication is created, so bad usage exits
    // without starting Qt.
    if (const auto error = parse(argc, argv, args); !error.empty()) {
        return bad_usage(error);
    }
    if (args.help) {
        std::cout << kUsage << kHelp;
        return 0;
    }
    if (args.list) {
        std::cout << joined(gui::Built_Windows());
        return 0;
    }
    if (const auto error = unknown_window(args.name); !error.empty()) {
        std::cerr << "window-gallery: " << error;
        return kBadUsage;
    }
    std::error_code ec;
    // The error_code overload keeps a failing status check from throwing; a path that cannot be
    // checked counts as no folder.
    if (args.project && !fs::is_directory(*args.project, ec)) {
        return bad_usage("no project folder " + args.project->string());
    }
    const fs::path app_dir = core::app::Executable_Dir();
    // The language is checked here so the error can list the known names; Use_Language below
    // checks again, and its result is not used.
    if (args.lang) {
        const auto languages =
            gallery::Languages(core::app::Folders::From_App_Dir(app_dir).language);
        if (std::find(languages.begin(), languages.end(), *args.lang) == languages.end()) {
            std::string known;
            for (const auto& l : languages) {
                known += ' ' + l;
            }
            return bad_usage("no language " + *args.lang + " in LANGUAGE; there are:" + known);
        }
    }

    // A render never appears on the screen.
    if (args.png) {
        // The platform is chosen when QApplication is constructed, so the variable must be set
        // before that line.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    gui::QtDialogs on_screen;
    gallery::UnattendedDialogs unattended;
    // A render uses UnattendedDialogs so no message box waits for a user; an opened window gets
    // the on-screen dialogs.
    gallery::Gallery gallery(app_dir, args.png ? static_cast<gui::Dialogs&>(unattended)
                                               : static_cast<gui::Dialogs&>(on_screen));
    if (args.project) {
        gallery.Open_Project(*args.project);
    }
    if (args.lang) {
        gallery.Use_Language(*args.lang);
    }
    QWidget* window = gallery.Window(args.name);

    if (args.png) {
        const QImage image = gallery::Render(window);
        // A null image and a failed save both give exit status 1.
        if (image.isNull() || !image.save(QString::fromStdString(*args.png), "PNG")) {
            std::cerr << "window-gallery: cannot write " << *args.png << '\n';
            return 1;
        }
        return 0;
    }
    // The steps show their windows modally; the wizard is the one main window.
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        // exec runs the dialog's own event loop and returns when the dialog closes; the program
        // then ends with 0 whatever the dialog's result.
        dialog->exec();
        return 0;
    }
    // A window that is not a dialog runs the application's event loop, and its result becomes the
    // exit status.
    window->show();
    return QApplication::exec();
}
