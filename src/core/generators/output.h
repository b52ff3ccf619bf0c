#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"

namespace core::generators {

// Text number of the refusal when no project folder is open.
inline constexpr int kTextNoProject = 18;

// The calendar instant a generator writes into its file.
struct Stamp {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const Stamp&) const = default;
};

// The instant of a generation: the one named by SOURCE_DATE_EPOCH (seconds since the epoch, in
// UTC) when that variable holds a whole non-negative number, so that scripts and tests get
// byte-stable files; otherwise the local time of the clock.
Stamp Generation_Stamp();
// The same rule over the variable's text (nullptr: unset).
Stamp Generation_Stamp(const char* source_date_epoch);

// Every line followed by CR LF.
std::string Crlf_Text(const std::vector<std::string>& lines);

bool Ends_With_No_Case(std::string_view text, std::string_view tail);

// A whole decimal number after trimming, or nothing.
std::optional<int> Int_Value(std::string_view text);

// How a run of a generator step ended.
struct GenResult {
    enum class Status {
        Written,    // `file` holds the new text
        Cancelled,  // no name was chosen
        Kept,       // the file existed and was not to be overwritten
        Refused,    // `message` says why; nothing was asked or written
        Failed,     // writing `file` failed; `message` holds the reason
    };
    Status status = Status::Cancelled;
    int text = 0;  // text number of a refusal from the text table, 0 for other refusals
    std::string message;
    std::filesystem::path file;
};

// What a step asks its front end: a file name (empty for cancel), and whether an existing file
// may be replaced.
struct GenQuestions {
    std::function<std::string()> choose_file;
    std::function<bool(const std::filesystem::path&)> overwrite;
};

GenResult Refused(const lang::TextTable& texts, int text);
GenResult Refused(std::string message);

// Text numbers of the refusals of project files that cannot be described.
inline constexpr int kTextListMissing = 4810;
inline constexpr int kTextTooManyPdos = 4811;
inline constexpr int kTextPdoDimension = 4812;
inline constexpr int kTextSdoNotNumbers = 4813;
inline constexpr int kTextTooManyTrapRules = 4814;

// Text `text` with each "%s" replaced by the next of `values`, in order; a "%s" beyond the
// values is left as it is, so a translation cannot ask for values that are not there.
std::string Refusal_Text(const lang::TextTable& texts, int text,
                         std::initializer_list<std::string> values);

// Refuses unless `project_dir` is an existing folder.
std::optional<GenResult> Check_Project(const std::filesystem::path& project_dir,
                                       const lang::TextTable& texts);

// Loads the project file `name` of `project_dir` into `doc`: false when the file is missing, or
// when it is damaged, which sets `error` (a generator refuses such a file rather than describe
// it as empty).
bool Load_Input(pugi::xml_document& doc, const std::filesystem::path& project_dir,
                std::string_view name, const lang::TextTable& texts, std::string& error);

// Refuses, naming the file and why, when one of the project files `names` that a generator
// reads is damaged: it never builds from defaults in its place.
std::optional<GenResult> Check_Inputs(const std::filesystem::path& project_dir,
                                      const lang::TextTable& texts,
                                      std::initializer_list<std::string_view> names);

// Replaces `file` with `text` atomically; when the file exists and `overwrite` is given, it is
// asked first and a No keeps the file.
GenResult Save_Output(const std::filesystem::path& file, std::string_view text,
                      const std::function<bool(const std::filesystem::path&)>& overwrite);

}  // namespace core::generators
