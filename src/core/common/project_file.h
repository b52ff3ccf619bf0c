#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"

namespace core {

// What reading a project file found. Every project file is read through Read_Project_File, so
// that a file the program cannot read is never taken for a missing or an empty one: a window
// shows why and will not write over it unless the user says so, and the checks, the compiler
// and the generators refuse to build from it.
enum class FileState {
    Missing,  // no file: the reader takes its defaults
    Read,     // read whole
    Partial,  // read, but some of it was left out (see `left_out`)
    Damaged,  // not read at all (see `damage`)
};

enum class Damage {
    None,
    NotRegular,     // a folder, FIFO, device or socket in the file's place
    Unreadable,     // the system refused to open or read it
    NotWellFormed,  // not a well-formed XML document (an empty file included)
    WrongRoot,      // well-formed, but its first element is not the file's root element
};

struct FileReport {
    FileState state = FileState::Missing;
    Damage damage = Damage::None;
    // The system's or the XML parser's own words (where the document breaks), or for a wrong
    // root the element found instead.
    std::string detail;
    std::string root;  // the root element the file must have (wrong root)
    // Read in part: per list of the file, how many of its entries were left out beyond the
    // `kept` its table holds.
    struct LeftOut {
        std::string list;
        int count = 0;
        int kept = 0;
        bool operator==(const LeftOut&) const = default;
    };
    std::vector<LeftOut> left_out;

    bool Found() const { return state != FileState::Missing; }
    bool Is_Damaged() const { return state == FileState::Damaged; }
    // Marks the file as read in part: `count` entries of `list` did not fit.
    void Leave_Out(std::string list, int count, int kept);
};

// The root element of a project file of the fixed file set, by file name; empty for a name
// outside the set (any root is then taken).
std::string_view Project_File_Root(std::string_view file_name);

// Reads `file` into `doc` (left empty unless the state is Read). `root` names the element the
// document must start with; empty takes any. A folder or FIFO is refused without blocking.
FileReport Read_Xml_File(const std::filesystem::path& file, std::string_view root,
                         pugi::xml_document& doc);
// The same over bytes already in memory.
FileReport Read_Xml_Text(std::string_view text, std::string_view root, pugi::xml_document& doc);

// A project file, its root element taken from the file set by the file's name.
FileReport Read_Project_File(const std::filesystem::path& file, pugi::xml_document& doc);
// Only what Read_Project_File would say of the file.
FileReport Probe_Project_File(const std::filesystem::path& file);

// The first of `files` that is damaged, for the steps that build from several files and must
// not build from defaults in place of one.
struct DamagedFile {
    std::filesystem::path file;
    FileReport report;
};
std::optional<DamagedFile> First_Damaged(std::initializer_list<std::filesystem::path> files);

// Text numbers of the messages about a damaged file; each says the file is kept as it is.
inline constexpr int kTextFileNotWellFormed = 1113;
inline constexpr int kTextFileNotRegular = 1114;
inline constexpr int kTextFileWrongRoot = 1115;
inline constexpr int kTextFileCannotOpen = 1116;
// The question before a window writes over a file it could not read.
inline constexpr int kTextReplaceDamagedFile = 1117;

// What the user is told about a damaged `file`: the file's name and the reason, translated,
// followed on a new line by the system's or the parser's words where there are any.
std::string Damaged_File_Message(const lang::TextTable& texts, const std::filesystem::path& file,
                                 const FileReport& report);

// The warning after a file was read in part: text 1106 with the file's name, then per list
// what was left out (text 1118); empty unless the file was read in part.
inline constexpr int kTextReadInPart = 1106;
inline constexpr int kTextLeftOut = 1118;
std::string Read_In_Part_Message(const lang::TextTable& texts, const std::filesystem::path& file,
                                 const FileReport& report);

// The question asked before a window replaces a file it could not read (answer No keeps it).
std::string Replace_Damaged_File_Question(const lang::TextTable& texts,
                                          const std::filesystem::path& file);

// Text `text` with each "%s" replaced by the next of `values`; values beyond the placeholders
// are appended after a blank, so a translation that lost one still names the file.
std::string Fill_Texts(std::string text, std::initializer_list<std::string> values);

}  // namespace core
