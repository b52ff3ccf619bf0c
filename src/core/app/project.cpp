/*
 * Manages project folders under the projects folder: creating one whose name is new regardless of
 * case and portable, listing the existing ones sorted without regard to case, and choosing which
 * listed name to select. ProjectFiles maps each name of kProjectFiles to its path inside the
 * current project once Set_Files has been called. Names are compared through Equal_No_Case, so
 * names differing only in case count as the same project.
 */
#include "app/project.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "common/paths.h"

namespace core::app {

namespace fs = std::filesystem;

void ProjectFiles::Set_Files(const fs::path& project_path) {
    // Paths are rebuilt in kProjectFiles order so Path finds them by index; an empty project path
    // leaves every entry empty.
    paths_.clear();
    for (auto name : kProjectFiles) {
        paths_.push_back(project_path.empty() ? fs::path() : project_path / name);
    }
}

const fs::path& ProjectFiles::Path(std::string_view file_name) const {
    // A static empty path gives a lasting reference for unlisted names, and also before Set_Files
    // has filled paths_.
    static const fs::path none;
    for (std::size_t i = 0; i < kProjectFiles.size() && i < paths_.size(); ++i) {
        if (kProjectFiles[i] == file_name) {
            return paths_[i];
        }
    }
    return none;
}

bool Equal_No_Case(std::string_view a, std::string_view b) {
    // Byte by byte through tolower, so multi-byte UTF-8 letters match only when identical.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

namespace {

// Characters that the converter family's project folders never hold: they are refused on
// the desktop systems projects travel between, and "/" would leave PROJECTS.
bool portable_name(std::string_view name) {
    if (!Is_Plain_File_Name(name)) {
        return false;
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32 ||
            std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
            return false;
        }
    }
    // Such names would silently lose their last character elsewhere.
    return name.back() != '.' && name.back() != ' ';
}

}  // namespace

std::optional<int> Create_New_Project(const Folders& folders, std::string_view name) {
    if (name.empty()) {
        return kTextNameEmpty;
    }
    std::error_code ec;
    // A folder with exactly this name is caught first, then any listed project differing only in
    // case.
    if (Is_Plain_File_Name(name) && fs::is_directory(folders.projects / name, ec)) {
        return kTextNameExists;
    }
    for (const auto& existing : List_Projects(folders.projects)) {
        if (Equal_No_Case(existing, name)) {
            return kTextNameExists;
        }
    }
    // Characters are checked only after the existence tests, so an existing but unportable name
    // reports exists, not refused.
    if (!portable_name(name)) {
        return kTextNameRefused;
    }
    const fs::path folder = folders.projects / name;
    // A folder already there makes create_directory return false, which also counts as refused.
    if (!fs::create_directory(folder, ec) || ec) {
        return kTextNameRefused;
    }
    // A missing bin folder is created again by the image compiler.
    fs::create_directories(folder / "bin", ec);
    // No value means success; a number is the index of the message text.
    return std::nullopt;
}

std::vector<std::string> List_Projects(const fs::path& projects_folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(projects_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        // Entries whose type cannot be read are skipped; a listing error stops the loop with the
        // names read so far.
        if (it->is_directory(type_ec)) {
            names.push_back(it->path().filename().string());
        }
    }
    // The file system's own order is arbitrary on some systems; users expect the names sorted.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) {
                                                return std::tolower(static_cast<unsigned char>(x)) <
                                                       std::tolower(static_cast<unsigned char>(y));
                                            });
    });
    return names;
}

std::optional<std::size_t> Select_Project(const std::vector<std::string>& names,
                                          std::string_view active_name) {
    // The active project is found regardless of case; failing that the first name is chosen, and
    // only an empty list selects nothing.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (Equal_No_Case(names[i], active_name)) {
            return i;
        }
    }
    if (!names.empty()) {
        return 0;
    }
    return std::nullopt;
}

}  // namespace core::app
