#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace core::app {

// The working folders beside the executable.
struct Folders {
    std::filesystem::path app;  // folder of the running executable
    std::filesystem::path master;
    std::filesystem::path projects;
    std::filesystem::path language;

    static Folders From_App_Dir(const std::filesystem::path& app_dir);
    // Creates MASTER, PROJECTS and LANGUAGE in that order where missing; failures are ignored
    // (later file operations in them report their own errors).
    void Create_Missing() const;
    std::filesystem::path Settings_File() const { return app / "Brackwell.xml"; }
};

// Folder of the running executable.
std::filesystem::path Executable_Dir();

inline constexpr const char* kDefaultIpAddress = "192.168.2.205";
inline constexpr const char* kDefaultLanguage = "English";

// The values of Brackwell.xml.
struct Settings {
    std::string projectname;
    std::string ipaddress = kDefaultIpAddress;
    std::string language = kDefaultLanguage;
    bool enable_internet = false;
    bool enable_update = false;
    bool enable_jump_field_tables = false;
    bool Double_Click_Auto_Size = false;

    bool operator==(const Settings&) const = default;
};

// Reads the settings file value by value. A missing file, a file that is not well-formed XML,
// or a missing element gives the default of the values concerned. Nothing is written.
Settings Load_Settings(const std::filesystem::path& file);
// The same from the file's bytes.
Settings Load_Settings_Text(std::string_view bytes);

// The whole settings document as written to disk.
std::string Settings_Document(const Settings& settings);

// Writes the whole settings file, replacing it atomically. Returns an empty string or the
// failure reason.
std::string Save_Setting(const std::filesystem::path& file, const Settings& settings);

}  // namespace core::app
