#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/project_file.h"
#include "lang/text_table.h"

namespace core::params {

// How an element of ParGen.xml maps to its control.
enum class ParKind {
    Text,  // an edit: the text as typed
    Flag,  // a check box: "1" checked, "0" cleared
    List,  // a drop-down list: the selected item's text, empty for no selection
};

struct ParElement {
    std::string_view element;
    std::string_view control;
    ParKind kind;
    std::string_view dflt;                    // with no file at all
    std::string_view fallback;                // when the file lacks the element
    std::span<const std::string_view> items;  // list items; empty for the data-rate list
};

// The elements of ParGen.xml in file order.
extern const std::vector<ParElement> kParGenElements;

inline constexpr std::string_view kParGenFile = "ParGen.xml";
inline constexpr std::string_view kParGenRoot = "Par_Gen";
inline constexpr std::string_view kParGenVersion = "1.001";

// The parameter set of a project: one text per element, as the controls show it.
class ParGen {
public:
    // The values a new project shows (no file).
    static ParGen Defaults();

    const std::string& operator[](std::string_view element) const;
    std::string& operator[](std::string_view element);
    bool Flag(std::string_view element) const { return (*this)[element] == "1"; }
    void Set_Flag(std::string_view element, bool on) { (*this)[element] = on ? "1" : "0"; }

    // Rebuilds the dependent values after the band changed: the first data rate of the
    // band, then the payload.
    void Change_Band(std::string_view band);
    // The payload field always shows the maximum of the band and data rate.
    void Set_Max_Payload_Size();
    int Max_Payload() const;

    bool operator==(const ParGen&) const = default;

private:
    std::vector<std::string> values_;
};

// Loads ParGen.xml as the window does: defaults without a file; otherwise each element on
// its own with its fallback, the band before the data rate, the Wi-Fi DHCP box always
// cleared and the payload recomputed. A damaged file gives every element's fallback, and
// `report` says that it was damaged and why: nothing may be built from, or written over, such
// a file.
ParGen Load_ParGen(const std::filesystem::path& file, FileReport& report);
ParGen Load_ParGen(const std::filesystem::path& file);
// The same from the bytes of an existing file (a document that is not well-formed gives the
// fallbacks).
ParGen Load_ParGen_Text(std::string_view bytes);

// The whole document: root, then the version comment; elements in table order.
std::string ParGen_Document(const ParGen& values);

// Replaces the file atomically. Empty string on success, otherwise the reason.
std::string Save_ParGen(const std::filesystem::path& file, const ParGen& values);

// The first failing check of the window's OK: its text number, the full message and the
// element concerned.
struct CheckFailure {
    int text;
    std::string message;
    std::string element;
};

// Validates the four panels of the active profile in order; nothing when all pass.
std::optional<CheckFailure> Controllo_Dati(const ParGen& values, const lang::TextTable& texts);

}  // namespace core::params
