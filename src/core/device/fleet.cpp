/*
 * Turns a fleet CSV into one parameter set per device and provisions the devices in parallel.
 * Parse_Fleet_Csv splits the text with Csv_Records and checks the header and rows;
 * Device_Parameters_Of then enters each device's values into a copy of the base ParGen in the
 * order the parameter window would take them. Run_Fleet hands device indexes to worker threads,
 * and each worker runs Provision_Device: copy the project without bin, save that device's ParGen,
 * run Update_Device_From_Project, then remove the copy. Log_Line and Parse_Log_Line write and read
 * one JSON line per outcome, and Done_Devices turns an earlier log into the skip set passed in
 * through Fleet_Setup::done.
 */
#include "device/fleet.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/number.h"
#include "common/project_file.h"
#include "device/update_job.h"
#include "lorawan/lorawan_rules.h"
#include "params/lorawan_tables.h"
#include "params/profiles.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

namespace core::device {

namespace {

using Clock = std::chrono::steady_clock;

// These are the two list elements that depend on each other in Device_Parameters_Of: the band
// decides which data-rate items exist.
constexpr std::string_view kBand = "LoRa_RF_Band";
constexpr std::string_view kDataRate = "LoRa_DataRate";

// `line` is the text line on which the record starts. It can differ from the record's index when
// blank lines are skipped or a quoted field spans line breaks.
struct Record {
    int line = 0;
    std::vector<std::string> fields;
};

// The records of a CSV text. Unquoted fields lose their surrounding blanks; quoted ones are
// kept exactly.
std::vector<Record> Csv_Records(std::string_view text, char separator) {
    std::vector<Record> records;
    Record record;
    std::string field;
    bool quoted_field = false;
    int line = 1;
    record.line = line;
    // A quoted field is stored exactly as read and any other field is trimmed. Resetting
    // quoted_field here lets the next field start unquoted.
    const auto end_field = [&] {
        record.fields.push_back(quoted_field ? field : std::string(Trim(field)));
        field.clear();
        quoted_field = false;
    };
    const auto end_record = [&] {
        end_field();
        // A record holding a single empty field comes from an empty or all-blank line and is
        // dropped. A line holding only a separator yields two empty fields and is kept.
        const bool blank = record.fields.size() == 1 && record.fields[0].empty();
        if (!blank) {
            records.push_back(std::move(record));
        }
        // The next record takes `line` after it was advanced past the newline, so it starts on the
        // following line.
        record = Record{};
        record.line = line;
    };
    bool in_quotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_quotes) {
            // Inside quotes, a doubled quote stands for one quote character, and the second quote
            // is consumed by stepping past it.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                in_quotes = false;
            } else {
                // A line break inside quotes stays in the field but still advances the count, so
                // later records report their true line. Carriage returns are kept inside quotes.
                if (c == '\n') {
                    ++line;
                }
                field += c;
            }
        } else if (c == '"' && Trim(field).empty()) {
            field.clear();
            in_quotes = true;
            quoted_field = true;
        } else if (c == separator) {
            end_field();
        } else if (c == '\n') {
            ++line;
            end_record();
        } else if (c != '\r') {
            field += c;
        }
    }
    // This ends a last record that has no trailing newline. Text that ends in a newline leaves
    // nothing pending here.
    if (!field.empty() || !record.fields.empty() || quoted_field) {
        end_record();
    }
    return records;
}

// A linear search of the element table by name. It returns nullptr for a name the table lacks, and
// callers turn that into a refusal.
const params::ParElement* Element_Of(std::string_view name) {
    for (const auto& e : params::kParGenElements) {
        if (e.element == name) {
            return &e;
        }
    }
    return nullptr;
}

// The row of the parameter window that holds `control`: an edit, a list, a check box, or one
// of a dotted row's four edits (prefix and 1 .. 4).
const params::RowDef* Row_Of_Control(std::string_view control) {
    // Returns the first matching row, searching the panels in catalogue order.
    for (const auto& panel : params::Panel_Catalogue()) {
        for (const auto& row : panel.rows) {
            if (row.control == control || row.check == control) {
                return &row;
            }
            // A dotted row's edits are named by the row's control plus one digit from 1 to 4. For
            // a control "X", the names "X1" to "X4" match, but "X5" and "X12" do not.
            if (row.field == params::FieldKind::Octets &&
                control.size() == row.control.size() + 1 && control.starts_with(row.control) &&
                control.back() >= '1' && control.back() <= '4') {
                return &row;
            }
        }
    }
    return nullptr;
}

// Bytes up to 32, meaning control characters and space, pass, as do hex digits in either case.
bool Passes_Hex_Filter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 32 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The value as the control would hold it after it was typed, or nothing when the control
// cannot hold it. Lists are checked against their items later, once the band is known.
std::optional<std::string> As_Typed(const params::ParElement& e, std::string value) {
    // `row` is null when no window row holds the element, and then no hex or length rule applies.
    const auto* row = Row_Of_Control(e.control);
    switch (e.kind) {
        // A check box takes only "1" or "0". Any other text, including "true" or an empty cell, is
        // refused.
        case params::ParKind::Flag:
            if (value != "1" && value != "0") {
                return std::nullopt;
            }
            break;
        // List values are checked in Device_Parameters_Of instead, because the data-rate items
        // depend on the band chosen there.
        case params::ParKind::List:
            break;
        case params::ParKind::Text:
            if (row != nullptr && row->hex) {
                if (!std::all_of(value.begin(), value.end(), Passes_Hex_Filter)) {
                    return std::nullopt;
                }
                // Lower-case hex letters are raised before the length check, so "0a1b" becomes
                // "0A1B".
                std::transform(value.begin(), value.end(), value.begin(), [](char c) {
                    return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
                });
            }
            // A max_length of 0 or less sets no limit. The length is counted in bytes.
            if (row != nullptr && row->max_length > 0 &&
                value.size() > static_cast<std::size_t>(row->max_length)) {
                return std::nullopt;
            }
            break;
    }
    return value;
}

// An element whose control has no row is never fixed.
bool Is_Fixed(const params::ParElement& e) {
    const auto* row = Row_Of_Control(e.control);
    return row != nullptr && (row->read_only || row->disabled);
}

std::string Refused(const lang::TextTable& texts, std::string_view element,
                    const std::string& value) {
    // The message is filled with the value first and the element name second.
    return Fill_Texts(texts[kTextValueRefused], {value, std::string(element)});
}

std::string Number_Text(int n) {
    return std::to_string(n);
}

}  // namespace

Fleet_List Parse_Fleet_Csv(std::string_view text, const std::string& file,
                           const lang::TextTable& texts) {
    // Three leading bytes are dropped when present, so that the first header name can compare
    // equal to its element.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    const auto first_line = text.substr(0, text.find('\n'));
    // Only the first line decides the separator. For example, "address;Band" uses ';', while
    // "address,Band;x" uses ','.
    const char separator = first_line.find(',') == std::string_view::npos &&
                                   first_line.find(';') != std::string_view::npos
                               ? ';'
                               : ',';
    const auto records = Csv_Records(text, separator);
    Fleet_List list;
    // Every refusal clears `devices`, so a refused list never carries a partial set of devices
    // next to its error.
    const auto refuse = [&](std::string error) {
        list.devices.clear();
        list.error = std::move(error);
        return list;
    };
    // An empty or all-blank text has no header, so it is reported as having no address column.
    if (records.empty()) {
        return refuse(Fill_Texts(texts[kTextNoAddressColumn], {file}));
    }
    const auto& header = records.front().fields;
    std::optional<std::size_t> address_column;
    for (std::size_t i = 0; i < header.size(); ++i) {
        // A name counts as repeated when it appears in an earlier column. This catches a second
        // `address` column as well, which then falls to the unknown-column refusal.
        const bool repeated = std::find(header.begin(), header.begin() + static_cast<long>(i),
                                        header[i]) != header.begin() + static_cast<long>(i);
        if (header[i] == kAddressColumn && !repeated) {
            address_column = i;
        } else if (repeated || Element_Of(header[i]) == nullptr) {
            return refuse(Fill_Texts(texts[kTextUnknownColumn], {header[i], file}));
        }
    }
    if (!address_column) {
        return refuse(Fill_Texts(texts[kTextNoAddressColumn], {file}));
    }
    // Maps each address to the line that first listed it, so the duplicate message can name both
    // lines.
    std::map<std::string, int> first_line_of;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const auto& record = records[r];
        const auto line = Number_Text(record.line);
        // Each row must have exactly as many fields as the header. The message gives the line, the
        // file, the count found and the count expected.
        if (record.fields.size() != header.size()) {
            return refuse(
                Fill_Texts(texts[kTextCellCount],
                           {line, file, Number_Text(static_cast<int>(record.fields.size())),
                            Number_Text(static_cast<int>(header.size()))}));
        }
        const auto& typed = record.fields[*address_column];
        const auto ip = Parse_Ipv4(typed);
        if (!ip) {
            return refuse(Fill_Texts(texts[kTextBadAddress], {line, file, typed}));
        }
        Fleet_Device device;
        device.line = record.line;
        // The address is stored as Ipv4_Text renders it, and duplicates are compared in that form
        // rather than as typed.
        device.address = Ipv4_Text(*ip);
        const auto [known, added] = first_line_of.emplace(device.address, record.line);
        if (!added) {
            return refuse(Fill_Texts(texts[kTextDuplicateDevice],
                                     {line, file, device.address, Number_Text(known->second)}));
        }
        // Values keep their column order without the address column. Empty cells are passed on as
        // empty strings.
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (i != *address_column) {
                device.values.emplace_back(header[i], record.fields[i]);
            }
        }
        list.devices.push_back(std::move(device));
    }
    return list;
}

Device_Parameters Device_Parameters_Of(const params::ParGen& base, const Fleet_Device& device,
                                       const lang::TextTable& texts) {
    // Works on a copy, so one base serves every device unchanged.
    params::ParGen p = base;
    std::vector<std::pair<const params::ParElement*, std::string>> typed;
    // In this first pass every name must be a known element and every value must pass As_Typed.
    // Nothing is applied until all cells pass, so any bad cell refuses the device whatever its
    // column.
    for (const auto& [name, value] : device.values) {
        const auto* e = Element_Of(name);
        if (e == nullptr) {
            return {std::nullopt, Refused(texts, name, value)};
        }
        auto as_typed = As_Typed(*e, value);
        if (!as_typed) {
            return {std::nullopt, Refused(texts, name, value)};
        }
        typed.emplace_back(e, std::move(*as_typed));
    }
    // The band is chosen first: choosing it rebuilds the data-rate list and selects its first
    // item, and only then can a data rate of that band be chosen.
    std::stable_partition(typed.begin(), typed.end(),
                          [](const auto& t) { return t.first->element == kBand; });
    for (const auto& [e, value] : typed) {
        // Fixed elements are not entered here. They are compared after the payload size has been
        // recomputed.
        if (Is_Fixed(*e)) {
            continue;
        }
        if (e->kind == params::ParKind::List) {
            // The data-rate items come from the band already in `p`. The partition guarantees that
            // a band given in the row has been applied, even when its column comes after the data
            // rate.
            const auto items = e->element == kDataRate ? params::Data_Rate_Items(p[kBand])
                                                       : std::vector<std::string_view>(
                                                             e->items.begin(), e->items.end());
            if (std::find(items.begin(), items.end(), value) == items.end()) {
                return {std::nullopt, Refused(texts, e->element, value)};
            }
            if (e->element == kBand) {
                // Change_Band runs only when the band differs. Re-entering the base's band
                // therefore keeps the base's data rate instead of resetting it to the first item.
                if (p[kBand] != value) {
                    p.Change_Band(value);
                }
                continue;
            }
        }
        p[e->element] = value;
    }
    // This runs after all entries and before the fixed-field comparison, so a fixed field that it
    // sets is compared with the value it sets.
    p.Set_Max_Payload_Size();
    // A read-only or disabled field cannot be typed into: only the value it shows anyway is
    // taken.
    for (const auto& [e, value] : typed) {
        if (Is_Fixed(*e) && p[e->element] != value) {
            return {std::nullopt, Refused(texts, e->element, value)};
        }
    }
    // The final check runs on the complete set, and its message becomes the device's error.
    if (const auto failure = params::Controllo_Dati(p, texts)) {
        return {std::nullopt, failure->message};
    }
    return {std::move(p), {}};
}

std::string Log_Line(const Device_Outcome& outcome) {
    // ordered_json keeps the keys in insertion order, so every log line reads address, result,
    // seconds, bytes, error, image.
    nlohmann::ordered_json j;
    j["address"] = outcome.address;
    j["result"] = std::string(Result_Name(outcome.result));
    // Seconds are rounded to milliseconds, so 12.34567 becomes 12.346.
    j["seconds"] = std::round(outcome.seconds * 1000.0) / 1000.0;
    j["bytes"] = outcome.bytes;
    // An empty error is written as null, which Parse_Log_Line reads back as an empty string.
    j["error"] =
        outcome.error.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(outcome.error);
    j["image"] = outcome.image;
    // The dump is compact and on one line. Invalid UTF-8 in a message is replaced instead of
    // throwing, so the line is still written.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<Device_Outcome> Parse_Log_Line(std::string_view line) {
    // Parsing with exceptions off gives a discarded value for malformed text instead of throwing.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return std::nullopt;
    }
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_string()) {
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    const auto address = text("address");
    const auto result_name = text("result");
    // A result name that is not in the table makes the line unusable, the same as a missing
    // address.
    const auto result = result_name ? Result_Of(*result_name) : std::nullopt;
    if (!address || !result) {
        return std::nullopt;
    }
    Device_Outcome outcome;
    outcome.address = *address;
    outcome.result = *result;
    outcome.image = text("image").value_or("");
    outcome.error = text("error").value_or("");
    // Missing or wrongly typed optional fields keep their defaults of 0. `bytes` is read only when
    // it is an unsigned integer, so a negative or fractional value is ignored.
    if (const auto it = j.find("seconds"); it != j.end() && it->is_number()) {
        outcome.seconds = it->get<double>();
    }
    if (const auto it = j.find("bytes"); it != j.end() && it->is_number_unsigned()) {
        outcome.bytes = it->get<std::uint64_t>();
    }
    return outcome;
}

std::set<std::pair<std::string, std::string>> Done_Devices(std::string_view log_text) {
    std::set<std::pair<std::string, std::string>> done;
    while (!log_text.empty()) {
        // `find` gives npos for a last line without a newline, and `min` turns that into the rest
        // of the text.
        const auto end = std::min(log_text.find('\n'), log_text.size());
        const auto outcome = Parse_Log_Line(log_text.substr(0, end));
        // Steps past the newline too. The cap lets a last line without one empty the text and end
        // the loop.
        log_text.remove_prefix(std::min(end + 1, log_text.size()));
        // Only Ok lines with a digest count. Failed, skipped, checked and unreadable lines add
        // nothing.
        if (outcome && outcome->result == Device_Result::Ok && !outcome->image.empty()) {
            done.emplace(outcome->address, outcome->image);
        }
    }
    return done;
}

std::optional<std::string> Fleet_Project_Refusal(const std::filesystem::path& project,
                                                 const lang::TextTable& texts) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as no project instead of throwing.
    if (!std::filesystem::is_directory(project, ec)) {
        return texts[kTextNoProject];
    }
    // Only ParGen and the rules file are checked, and the first damaged one is reported.
    if (const auto damaged =
            First_Damaged({project / params::kParGenFile, project / lorawan::kRulesFile})) {
        return Damaged_File_Message(texts, damaged->file, damaged->report);
    }
    return std::nullopt;
}

namespace {

// The project folder without its image, which each copy compiles for itself.
std::string Copy_Project(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    // A copy left at the same place is removed first so no old file carries over. The removal's
    // own error is not checked.
    std::filesystem::remove_all(to, ec);
    std::filesystem::create_directories(to, ec);
    // A failure to create the folder is reported as "path: message". An empty result means
    // success.
    if (ec) {
        return to.string() + ": " + ec.message();
    }
    for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
        // Only a top-level entry named bin is skipped.
        if (entry.path().filename() == "bin") {
            continue;
        }
        std::filesystem::copy(entry.path(), to / entry.path().filename(),
                              std::filesystem::copy_options::recursive, ec);
        if (ec) {
            return entry.path().string() + ": " + ec.message();
        }
    }
    // An error from iterating `from` ends the loop with `ec` set and is reported here.
    return ec ? from.string() + ": " + ec.message() : std::string();
}

Device_Outcome Provision_Device(const std::filesystem::path& project, const params::ParGen& base,
                                const Fleet_Device& device, const Fleet_Setup& setup) {
    const auto& texts = *setup.update.texts;
    const auto start = Clock::now();
    // Every refusal also carries the time elapsed since `start`.
    const auto failed = [&](std::string error) {
        Device_Outcome outcome;
        outcome.address = device.address;
        outcome.result = Device_Result::Failed;
        outcome.error = std::move(error);
        outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return outcome;
    };
    auto parameters = Device_Parameters_Of(base, device, texts);
    if (!parameters.values) {
        return failed(std::move(parameters.error));
    }
    // Each copy is named by its address. Parse_Fleet_Csv refuses duplicate addresses, so
    // concurrent workers never share a copy folder.
    const auto copy = setup.work_folder / device.address;
    if (auto failure = Copy_Project(project, copy); !failure.empty()) {
        return failed(rules::Save_Failure_Message(texts[rules::kTextFileNotSaved], copy, failure));
    }
    if (auto failure = params::Save_ParGen(copy / params::kParGenFile, *parameters.values);
        !failure.empty()) {
        return failed(rules::Save_Failure_Message(texts[rules::kTextFileNotSaved],
                                                  copy / params::kParGenFile, failure));
    }
    Device_Job job;
    job.project = copy;
    job.address = device.address;
    // The copy has no bin folder, so compilation is forced instead of relying on file times.
    job.force_compile = true;
    // Captures by reference. This is valid because the update finishes before this function
    // returns.
    job.already_done = [&](const std::string& image) {
        return setup.done.contains({device.address, image});
    };
    auto outcome = Update_Device_From_Project(job, setup.update);
    // Seconds are measured again from `start`, so they include copying and saving as well as the
    // update.
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::error_code ec;
    // The copy is removed whatever the outcome, and removal errors are ignored.
    std::filesystem::remove_all(copy, ec);
    return outcome;
}

}  // namespace

std::vector<Device_Outcome> Run_Fleet(const std::filesystem::path& project, const Fleet_List& list,
                                      const Fleet_Setup& setup) {
    // Loaded once, and read by every worker, each of which copies it per device.
    const auto base = params::Load_ParGen(project / params::kParGenFile);
    // Outcomes are pre-filled with addresses and the default Not_Started result, so devices never
    // reached keep that result in list order.
    std::vector<Device_Outcome> outcomes(list.devices.size());
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        outcomes[i].address = list.devices[i].address;
    }
    std::atomic<std::size_t> next{0};
    std::mutex report;
    const auto work = [&] {
        for (;;) {
            // The stop flag is checked before an index is taken, so once it is set no new device
            // starts, while running ones finish.
            if (setup.stop != nullptr && setup.stop->load()) {
                return;
            }
            // The atomic post-increment gives each index to exactly one worker. An index past the
            // end ends that worker.
            const std::size_t i = next++;
            if (i >= list.devices.size()) {
                return;
            }
            Device_Outcome outcome;
            try {
                outcome = Provision_Device(project, base, list.devices[i], setup);
            } catch (const std::exception& e) {
                // One device's trouble (a file system error while copying) is its own failure.
                outcome.address = list.devices[i].address;
                // A device caught here keeps seconds at 0 and an empty image.
                outcome.result = Device_Result::Failed;
                outcome.error = e.what();
            }
            // The mutex orders the writes to `outcomes` and the `finished` calls, so the callback
            // runs one call at a time.
            const std::lock_guard lock(report);
            outcomes[i] = std::move(outcome);
            if (setup.finished) {
                setup.finished(outcomes[i]);
            }
        }
    };
    // `jobs` is raised to at least 1 and then capped at the device count. With jobs 4 and 2
    // devices there are 2 threads, and an empty list starts none.
    const auto workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, setup.jobs)),
                                               list.devices.size());
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w) {
        threads.emplace_back(work);
    }
    // Joining every thread means all outcomes are written and every callback has returned before
    // the vector is returned.
    for (auto& t : threads) {
        t.join();
    }
    return outcomes;
}

}  // namespace core::device
