/*
 * Locates the working folders and reads and writes the settings XML file. Loading parses the bytes
 * and takes each value from a fixed two-level element path, falling back per value to the Settings
 * defaults. Settings_Document writes the same paths, so a saved file loads back to equal values.
 * The four flags come from one table of member pointers, so reading and writing share one element
 * order. Saving checks the existing file's write permission before the atomic replace.
 */
#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/atomic_file.h"
#include "common/xml.h"

namespace core::app {

namespace fs = std::filesystem;

Folders Folders::From_App_Dir(const fs::path& app_dir) {
    Folders f;
    f.app = app_dir;
    f.master = app_dir / "MASTER";
    f.projects = app_dir / "PROJECTS";
    f.language = app_dir / "LANGUAGE";
    return f;
}

// Only missing directories are created, and only one level each, so the application folder must
// already exist. Errors stay in the local error_code.
void Folders::Create_Missing() const {
    for (const auto* dir : {&master, &projects, &language}) {
        std::error_code ec;
        if (!fs::is_directory(*dir, ec)) {
            fs::create_directory(*dir, ec);
        }
    }
}

// On Linux /proc/self/exe links to the running binary. If it cannot be read, the current working
// directory is used instead, which the error_code overload returns empty on failure.
fs::path Executable_Dir() {
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return fs::current_path(ec);
    }
    return exe.parent_path();
}

namespace {

// Pairs an element name with a pointer to a bool member, so s.*flag.value reads or writes that
// member of any Settings.
struct Flag {
    const char* element;
    bool Settings::*value;
};

// Element order of the "lastinternet" group.
constexpr Flag kFlags[] = {
    {"enable_internet", &Settings::enable_internet},
    {"enable_update", &Settings::enable_update},
    {"enable_jump_field_tables", &Settings::enable_jump_field_tables},
    {"Double_Click_Auto_Size", &Settings::Double_Click_Auto_Size},
};

}  // namespace

// When the file yields no bytes, the result is the default-constructed Settings.
Settings Load_Settings(const fs::path& file) {
    const auto bytes = xml::Read_File(file);
    return bytes ? Load_Settings_Text(*bytes) : Settings{};
}

Settings Load_Settings_Text(std::string_view bytes) {
    Settings s;
    pugi::xml_document doc;
    if (!xml::Load_Text(doc, bytes)) {
        return s;
    }
    const auto root = xml::Root(doc);
    // A missing project name stays empty, which means no project is remembered.
    s.projectname = xml::Child_Text(root, {"lastproj", "projectname"}, "");
    s.ipaddress = xml::Child_Text(root, {"lastipadd", "ipaddress"}, kDefaultIpAddress);
    s.language = xml::Child_Text(root, {"lastlang", "language"}, kDefaultLanguage);
    for (const auto& flag : kFlags) {
        // Only the exact text "1" turns a flag on.
        s.*flag.value = xml::Child_Text(root, {"lastinternet", flag.element}, "") == "1";
    }
    return s;
}

std::string Settings_Document(const Settings& s) {
    pugi::xml_document doc;
    // The loader does not check the root name; it reads the paths below xml::Root.
    auto root = doc.append_child("Conf_Settings");
    root.append_child("lastproj").append_child("projectname").text().set(s.projectname.c_str());
    root.append_child("lastipadd").append_child("ipaddress").text().set(s.ipaddress.c_str());
    root.append_child("lastlang").append_child("language").text().set(s.language.c_str());
    auto group = root.append_child("lastinternet");
    for (const auto& flag : kFlags) {
        // Writes "1" or "0", matching the loader's test for "1".
        group.append_child(flag.element).text().set(s.*flag.value ? "1" : "0");
    }
    return xml::Serialize(doc, "");
}

std::string Save_Setting(const fs::path& file, const Settings& settings) {
    // Replacing the file by renaming needs only the folder's permission; a file the user made
    // read-only is kept as the user meant it, and refused as a read-only folder is.
    struct stat st {};
    // A regular file with no write bit set, or one this process may not write, is refused with the
    // EACCES text before anything is written. A missing file, for which stat fails, or a
    // non-regular one goes straight to the atomic write.
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0)) {
        return std::string("cannot replace the file: ") + std::strerror(EACCES);
    }
    return Write_File_Atomic(file, Settings_Document(settings));
}

}  // namespace core::app
