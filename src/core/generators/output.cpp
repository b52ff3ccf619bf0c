/*
 * Shared helpers for the generator steps: the time stamp written into output, CR LF joining,
 * suffix and integer parsing, refusals built from the text table, checks of the project folder and
 * its input files, and the final save. Check_Project and Check_Inputs return a GenResult only when
 * they refuse, so a caller can stop at the first one that does. Save_Output asks the overwrite
 * question before Write_File_Atomic and turns its empty or non-empty reason into Written or
 * Failed.
 */
#include "generators/output.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "common/atomic_file.h"
#include "common/number.h"
#include "common/project_file.h"
#include "common/xml.h"

namespace core::generators {

namespace fs = std::filesystem;

Stamp Generation_Stamp() {
    // getenv gives nullptr for an unset variable, which the overload treats as "no fixed instant".
    return Generation_Stamp(std::getenv("SOURCE_DATE_EPOCH"));
}

Stamp Generation_Stamp(const char* source_date_epoch) {
    std::tm tm{};
    bool fixed = false;
    // An empty value counts as unset and falls through to the local clock.
    if (source_date_epoch != nullptr && *source_date_epoch != '\0') {
        const std::string_view text(source_date_epoch);
        // Digits only, at most 12 of them, so strtoll cannot overflow and a sign or blank falls
        // back to the clock; e.g. "86400" gives 1970-01-02 00:00:00 UTC, while "-5" or "12a" gives
        // local time.
        if (std::all_of(text.begin(), text.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
            text.size() <= 12) {
            const auto seconds =
                static_cast<std::time_t>(std::strtoll(source_date_epoch, nullptr, 10));
            // A failed conversion leaves `fixed` false, so the clock is used instead.
            fixed = ::gmtime_r(&seconds, &tm) != nullptr;
        }
    }
    if (!fixed) {
        const std::time_t now =
            std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        ::localtime_r(&now, &tm);
    }
    // tm_year counts from 1900 and tm_mon from 0; e.g. tm_year 70 and tm_mon 0 become 1970 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The last line also gets CR LF; an empty list gives an empty string.
std::string Crlf_Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Compares the last tail.size() bytes case-folded one by one; e.g. "OUT.MIB" ends with ".mib", and
// an empty tail always matches.
bool Ends_With_No_Case(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) {
        return false;
    }
    const auto end = text.substr(text.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

std::optional<int> Int_Value(std::string_view text) {
    const auto trimmed = Trim(text);
    const int value = Str_To_Int_Def(trimmed);
    // Str_To_Int_Def gives -1 for anything that is not a number.
    if (value == -1 && trimmed != "-1") {
        return std::nullopt;
    }
    return value;
}

GenResult Refused(const lang::TextTable& texts, int text) {
    // The text number is kept beside the message so a caller can tell which refusal it was; `file`
    // stays empty.
    return {GenResult::Status::Refused, text, texts[text], {}};
}

GenResult Refused(std::string message) {
    return {GenResult::Status::Refused, 0, std::move(message), {}};
}

std::string Refusal_Text(const lang::TextTable& texts, int text,
                         std::initializer_list<std::string> values) {
    const std::string& pattern = texts[text];
    std::string out;
    auto next = values.begin();
    // A "%s" with no value left is copied as is; e.g. pattern "File %s: %s" with {"a"} gives "File
    // a: %s".
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' &&
            next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::optional<GenResult> Check_Project(const fs::path& project_dir, const lang::TextTable& texts) {
    std::error_code ec;
    // An empty path is refused too; errors from is_directory are swallowed, so an unreadable path
    // counts as no folder.
    if (project_dir.empty() || !fs::is_directory(project_dir, ec)) {
        auto r = Refused(texts, kTextNoProject);
        r.file = project_dir;
        return r;
    }
    return std::nullopt;
}

bool Load_Input(pugi::xml_document& doc, const fs::path& project_dir, std::string_view name,
                const lang::TextTable& texts, std::string& error) {
    const auto file = project_dir / name;
    const auto read = Read_Project_File(file, doc);
    // A missing file is not damaged: it returns false without setting `error`.
    if (read.Is_Damaged()) {
        error = Damaged_File_Message(texts, file, read);
    }
    return read.state == FileState::Read;
}

std::optional<GenResult> Check_Inputs(const fs::path& project_dir, const lang::TextTable& texts,
                                      std::initializer_list<std::string_view> names) {
    for (const auto name : names) {
        const auto file = project_dir / name;
        // Files are probed in the order given and the first damaged one is reported.
        if (const auto read = Probe_Project_File(file); read.Is_Damaged()) {
            auto r = Refused(Damaged_File_Message(texts, file, read));
            r.file = file;
            return r;
        }
    }
    return std::nullopt;
}

GenResult Save_Output(const fs::path& file, std::string_view text,
                      const std::function<bool(const fs::path&)>& overwrite) {
    using Status = GenResult::Status;
    std::error_code ec;
    // symlink_status makes a dangling link count as existing; an empty `overwrite` replaces the
    // file without asking.
    if (overwrite && fs::exists(fs::symlink_status(file, ec)) && !overwrite(file)) {
        return {Status::Kept, 0, {}, file};
    }
    if (auto reason = Write_File_Atomic(file, text); !reason.empty()) {
        return {Status::Failed, 0, std::move(reason), file};
    }
    return {Status::Written, 0, {}, file};
}

}  // namespace core::generators
