/*
 * Builds the text of a GSD device description from two byte counts in a project's parameter file
 * and saves it. Generate_Gsd checks the project, reads PROFINET_NB_IN and PROFINET_NB_OUT through
 * Read_Gsd_Sizes, refuses out-of-range or empty sizes through Check_Gsd_Sizes, then asks for a
 * file name. Gsd_Lines assembles a boxed header, then the fixed kBody lines with braced names
 * filled from the sizes, then one module entry per block of bytes in each direction, and finally a
 * slot list that numbers every module. The module counts computed once in Gsd_Lines feed
 * Max_Module, the module numbering and the slot list, so these three always agree.
 */
#include "generators/gsd.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "app/profile.h"
#include "common/number.h"
#include "common/xml.h"
#include "params/pargen.h"

namespace core::generators {

namespace {

namespace fs = std::filesystem;

// Element names read as direct children of the parameter file's root; a missing or non-numeric
// element counts as 0 bytes.
constexpr std::string_view kBytesIn = "PROFINET_NB_IN";
constexpr std::string_view kBytesOut = "PROFINET_NB_OUT";

// Width of the header box and its rules.
constexpr std::size_t kBoxWidth = 85;

// One line of the fixed part of the file. A line with a width is a rule: its text followed by
// "=" up to that many characters. Braced names are replaced by the values of the run.
struct Line {
    // May hold braced names such as {VENDOR}; a rule line is padded and never substituted.
    std::string_view text;
    // 0 means an ordinary line; the section rules use 85, 86 or 79, so their widths differ between
    // sections.
    std::size_t rule = 0;
};

// Emitted in order, between the header and the generated module list; its last lines open the
// Module-Definition-List that modules() fills.
constexpr Line kBody[] = {
    {""},
    {""},
    {"#Profibus_DP"},
    {""},
    {""},
    {";", 85},
    {";==== Prm-Text-Def-List ", 85},
    {";", 85},
    {""},
    {"PrmText=1"},
    {"Text(0)=\"disable\""},
    {"Text(1)=\"enable\""},
    {"EndPrmText"},
    {""},
    {"PrmText  = 2"},
    {"Text(0)  = \"clock up\""},
    {"Text(1)  = \"clock down\""},
    {"EndPrmText"},
    {""},
    {"PrmText  = 3"},
    {"Text(1)  = \"10\""},
    {"Text(2)  = \"20\""},
    {"Text(3)  = \"30\""},
    {"Text(4)  = \"40\""},
    {"Text(5)  = \"50\""},
    {"EndPrmText"},
    {""},
    {""},
    {";", 86},
    {";==== Ext-User-Prm-Data-Def-List ", 86},
    {";", 86},
    {""},
    {"ExtUserPrmData=1 \"[SlotNumber]\""},
    {"Unsigned8 0 0-32"},
    {"EndExtUserPrmData"},
    {""},
    {"ExtUserPrmData=2 \"Diagnostic Alarm\""},
    {"Bit(0) 0 0-1"},
    {"Prm_Text_Ref=1"},
    {"EndExtUserPrmData"},
    {""},
    {"ExtUserPrmData=3 \"Process Alarm\""},
    {"Bit(1) 0 0-1"},
    {"Prm_Text_Ref=1"},
    {"EndExtUserPrmData"},
    {""},
    {"ExtUserPrmData=4 \"Counter mode\""},
    {"Unsigned8 0 0-1"},
    {"Prm_Text_Ref=2"},
    {"EndExtUserPrmData"},
    {""},
    {"ExtUserPrmData=5 \"Counter timebase (ms)\""},
    {"Unsigned8 1 1-5"},
    {"Prm_Text_Ref=3"},
    {"EndExtUserPrmData"},
    {""},
    {"ExtUserPrmData=6 \"Counter high-limit\""},
    {"Unsigned16 65535 0-65535"},
    {"EndExtUserPrmData"},
    {""},
    {"ExtUserPrmData=7 \"Counter low-limit\""},
    {"Unsigned16 0 0-65535"},
    {"EndExtUserPrmData"},
    {""},
    {""},
    {";", 86},
    {";==== General DP Keywords ", 86},
    {";", 86},
    {""},
    {"GSD_Revision = 5"},
    {"Vendor_Name = \"{VENDOR}\""},
    {"Model_Name = \"{MODEL}\""},
    {"Revision = \"1.00\""},
    {"Ident_Number = 0x{IDENT}"},
    {"Protocol_Ident = 0"},
    {"Station_Type = 0"},
    {"FMS_supp = 0"},
    {"Hardware_Release = \"V1.00\""},
    {"Software_Release = \"V1.00\""},
    {"Redundancy = 0"},
    {"Repeater_Ctrl_Sig = 2"},
    {"24V_Pins = 0"},
    {""},
    {""},
    {";", 79},
    {";==== Supported baudrates ", 79},
    {";", 79},
    {""},
    {"9.6_supp = 1"},
    {"19.2_supp = 1"},
    {"45.45_supp = 1"},
    {"93.75_supp = 1"},
    {"187.5_supp = 1"},
    {"500_supp = 1"},
    {"1.5M_supp = 1"},
    {"3M_supp = 1"},
    {"6M_supp = 1"},
    {"12M_supp = 1"},
    {""},
    {"MaxTsdr_9.6=15"},
    {"MaxTsdr_19.2=15"},
    {"MaxTsdr_45.45=15"},
    {"MaxTsdr_93.75=15"},
    {"MaxTsdr_187.5=15"},
    {"MaxTsdr_500=15"},
    {"MaxTsdr_1.5M=20"},
    {"MaxTsdr_3M=35"},
    {"MaxTsdr_6M=50"},
    {"MaxTsdr_12M=95"},
    {""},
    {""},
    {";", 79},
    {";==== Slave specific values ", 79},
    {";", 79},
    {""},
    {"OrderNumber=\"{MODEL}\""},
    {"Slave_Family = 9@{VENDOR}@{MODEL}"},
    {"Implementation_Type = \"VPC3+\""},
    {"Info_Text=\"{VENDOR}: {DESC}\""},
    {"Bitmap_Device = \"DPV0_1N\""},
    {"Bitmap_SF=\"DPV0_1S\""},
    {""},
    {"Freeze_Mode_supp=1"},
    {"Sync_Mode_supp=1"},
    {"Fail_Safe=1"},
    {"Auto_Baud_supp=1"},
    {"Set_Slave_Add_supp=0"},
    {""},
    {"Min_Slave_Intervall=6"},
    {""},
    {"Modular_Station=1"},
    {"Max_Module={MODULES}"},
    {"Modul_Offset=1"},
    {"Max_Input_Len={OUT}"},
    {"Max_Output_Len={IN}"},
    {"Max_Data_Len={DATA}"},
    {"Max_Diag_Data_Len=15"},
    {""},
    {"WD_Base_1ms_supp = 1"},
    {"Publisher_supp = 1"},
    {""},
    {";", 79},
    {";==== User-Prm-Data ", 79},
    {";", 79},
    {""},
    {"Max_User_Prm_Data_Len = 12"},
    {"Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00"},
    {""},
    {";", 79},
    {";==== Modulstatus ", 79},
    {";", 79},
    {""},
    {"Unit_Diag_Area = 24 - 25"},
    {"Value(1)= \"Slot 1: Module error\""},
    {"Value(2)= \"Slot 1: Wrong module\""},
    {"Value(3)= \"Slot 1: No module\""},
    {"Unit_Diag_Area_End"},
    {"Unit_Diag_Area = 26 - 27"},
    {"Value(1)= \"Slot 2: Module error\""},
    {"Value(2)= \"Slot 2: Wrong module\""},
    {"Value(3)= \"Slot 2: No module\""},
    {"Unit_Diag_Area_End"},
    {""},
    {""},
    {";", 79},
    {";==== Module-Definition-List ", 79},
    {";", 79},
    {""},
};

// The two kinds of module: what the master reads (inputs) and what it writes (outputs).
struct ModuleKind {
    // Printed inside the Module line's quoted label, before the port number.
    std::string_view name;
    std::string_view code;
};
constexpr ModuleKind kInputModule = {"DI", "0x42"};
constexpr ModuleKind kOutputModule = {"DO", "0x82"};

// One placeholder: name without braces, and its replacement text.
struct Value {
    std::string_view name;
    std::string text;
};

// Copies text, replacing each {name} found in values; an unknown name keeps its braces, e.g. "{X}"
// stays "{X}". A '{' with no later '}' stops the scan and the rest is copied unchanged.
std::string substitute(std::string_view text, const std::vector<Value>& values) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto open = text.find('{', pos);
        const auto close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            break;
        }
        // open - pos is the literal run before the brace; when pos == open it appends nothing.
        out.append(text.substr(pos, open - pos));
        const auto name = text.substr(open + 1, close - open - 1);
        const auto it = std::find_if(values.begin(), values.end(),
                                     [name](const Value& v) { return v.name == name; });
        out.append(it != values.end() ? std::string_view(it->text)
                                      : text.substr(open, close - open + 1));
        pos = close + 1;
    }
    // min guards the case where the last placeholder ended exactly at the end of text.
    out.append(text.substr(std::min(pos, text.size())));
    return out;
}

// Pads head with '=' to width, e.g. a 24-character head at width 85 gains 61 '='; a head already
// at or past width is returned unchanged.
std::string rule(std::string_view head, std::size_t width) {
    std::string line(head);
    if (line.size() < width) {
        line.append(width - line.size(), '=');
    }
    return line;
}

// Pads to 84 characters then closes with '*', giving 85, the same width as the frame lines ";* " +
// 80 '=' + " *"; longer text is not cut.
std::string box(std::string_view text) {
    std::string line = ";*" + std::string(text);
    if (line.size() < kBoxWidth - 1) {
        line.append(kBoxWidth - 1 - line.size(), ' ');
    }
    return line + "*";
}

// Two uppercase hex digits of the low byte only: 63 gives "3F", and 256 would give "00".
std::string hh(int value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(value) & 0xFFu);
    return buf;
}

// Blocks of 64 bytes, a partly filled block counting as one; none for 0 or less.
int modules_for(int bytes) {
    // Ceiling division, e.g. with 64-byte blocks 130 bytes give 2 + 1 = 3 modules and 64 gives
    // exactly 1.
    return bytes > 0 ? bytes / kGsdModuleBytes + (bytes % kGsdModuleBytes != 0 ? 1 : 0) : 0;
}

// The title line's star counts are fixed, so its width depends on the length of
// kProductDescription, while the boxed lines and the closing line are always 85 wide.
void header(std::vector<std::string>& lines) {
    const std::string indent(11, ' ');
    const std::string frame = ";* " + std::string(80, '=') + " *";
    const std::string title = " " + std::string(app::kProductDescription) + " ";
    lines.push_back(";");
    lines.push_back(";" + std::string(21, '*') + title + std::string(25, '*'));
    lines.push_back(frame);
    for (const auto& text : {
             std::string(),
             " Vendor:   " + std::string(kGsdCompany),
             indent + std::string(kGsdStreet),
             indent + std::string(kGsdTown),
             indent + std::string(kGsdProvinceCountry),
             indent + "Tel. : " + std::string(kGsdPhone),
             indent + "FAX. : " + std::string(kGsdFax),
             indent + "eMail: " + std::string(kGsdEmail),
             std::string(),
         }) {
        lines.push_back(box(text));
    }
    lines.push_back(frame);
    for (const auto& text : {
             std::string(),
             " Function:       " + std::string(app::kProductDescription),
             std::string(),
             std::string(),
             " Order Number : " + std::string(app::kHardwareCode),
             std::string(),
             std::string(),
         }) {
        lines.push_back(box(text));
    }
    lines.push_back(";" + std::string(84, '*'));
}

// Appends three lines per module, numbered from first; the caller passes first so output modules
// continue the input modules' numbering.
void modules(std::vector<std::string>& lines, const ModuleKind& kind, int bytes, int first) {
    const int count = modules_for(bytes);
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        // Every module but the last carries a full block and the last carries the remainder: 130
        // bytes give 64, 64 and 2, written as 0x3F, 0x3F and 0x01 because the length byte holds
        // carried - 1.
        const int carried = i + 1 < count ? kGsdModuleBytes : bytes - kGsdModuleBytes * i;
        lines.push_back("Module=\"" + std::string(kind.name) + "  (PORT" + std::to_string(n) +
                        ")    \" " + std::string(kind.code) + ",0x" + hh(carried - 1) + ",0x00,0x" +
                        hh(n));
        lines.push_back(std::to_string(n));
        lines.push_back("EndModule");
    }
}

// Child_Text's default "0" covers a missing element and value_or(0) covers text that Int_Value
// cannot parse, so this never fails.
int byte_count(pugi::xml_node root, std::string_view element) {
    return Int_Value(xml::Child_Text(root, {element}, "0")).value_or(0);
}

}  // namespace

GsdSizes Read_Gsd_Sizes(pugi::xml_node root) {
    return {byte_count(root, kBytesIn), byte_count(root, kBytesOut)};
}

GsdSizes Read_Gsd_Sizes(const fs::path& pargen_file) {
    pugi::xml_document doc;
    // The load result is ignored, so unreadable content yields 0 and 0, which Check_Gsd_Sizes then
    // refuses as having no module.
    xml::Load(doc, pargen_file);  // a damaged file reads as one without the elements
    return Read_Gsd_Sizes(xml::Root(doc));
}

// Returns the text id of the first problem found, checking IN range, then OUT range, then both
// zero; one side at 0 is accepted and simply produces no modules for it.
std::optional<int> Check_Gsd_Sizes(const GsdSizes& sizes) {
    if (sizes.in < 0 || sizes.in > kGsdMaxBytes) {
        return kTextGsdBytesIn;
    }
    if (sizes.out < 0 || sizes.out > kGsdMaxBytes) {
        return kTextGsdBytesOut;
    }
    if (sizes.in == 0 && sizes.out == 0) {
        return kTextGsdNoModule;
    }
    return std::nullopt;
}

// Input modules are counted from the OUT bytes and output modules from the IN bytes, matching
// Max_Input_Len={OUT} and Max_Output_Len={IN} in kBody.
std::vector<std::string> Gsd_Lines(const GsdSizes& sizes) {
    const int inputs = modules_for(sizes.out);
    const int outputs = modules_for(sizes.in);
    const std::vector<Value> values = {
        {"VENDOR", std::string(kGsdVendorName)},
        {"MODEL", std::string(app::kHardwareCode)},
        {"IDENT", std::string(kGsdIdentNumber)},
        {"DESC", std::string(app::kProductDescription)},
        {"MODULES", std::to_string(inputs + outputs)},
        {"IN", std::to_string(sizes.in)},
        {"OUT", std::to_string(sizes.out)},
        {"DATA", std::to_string(sizes.in + sizes.out)},
    };

    std::vector<std::string> lines;
    header(lines);
    for (const auto& line : kBody) {
        lines.push_back(line.rule > 0 ? rule(line.text, line.rule) : substitute(line.text, values));
    }
    // Input modules take numbers 1..inputs and output modules inputs+1..inputs+outputs, the same
    // range the slot loop below writes.
    modules(lines, kInputModule, sizes.out, 1);
    modules(lines, kOutputModule, sizes.in, inputs + 1);
    lines.insert(lines.end(), 3, std::string());
    lines.push_back("SlotDefinition");
    for (int n = 1; n <= inputs + outputs; ++n) {
        const auto s = std::to_string(n);
        // Each slot repeats its number four times, e.g. Slot(3) = "Slot 3" 3 3.
        lines.push_back("Slot(" + s + ") = \"Slot " + s + "\" " + s + " " + s);
    }
    lines.push_back("EndSlotDefinition");
    lines.insert(lines.end(), 4, std::string());
    return lines;
}

std::string Gsd_Text(const GsdSizes& sizes) {
    return Crlf_Text(Gsd_Lines(sizes));
}

// Appends the GSD extension unless the chosen name already ends with it in any letter case, so
// "dev" gains it and a name already ending in it keeps its own case.
std::string Gsd_File_Name(std::string_view chosen) {
    std::string name(chosen);
    if (!Ends_With_No_Case(name, kGsdExtension)) {
        name += kGsdExtension;
    }
    return name;
}

GsdResult Generate_Gsd(const fs::path& project_dir, const lang::TextTable& texts,
                       const GsdQuestions& ask) {
    // Project and input checks come first so a refusal is shown before the user is asked for a
    // file name.
    if (auto refusal = Check_Project(project_dir, texts)) {
        return *refusal;
    }
    if (auto refusal = Check_Inputs(project_dir, texts, {params::kParGenFile})) {
        return *refusal;
    }
    std::error_code ec;
    const auto pargen = project_dir / params::kParGenFile;
    // A failed existence check (ec set) is treated like a missing file.
    if (!fs::exists(pargen, ec)) {
        return Refused(texts, kTextGsdNoParameters);
    }
    const GsdSizes sizes = Read_Gsd_Sizes(pargen);
    if (const auto text = Check_Gsd_Sizes(sizes)) {
        return Refused(texts, *text);
    }

    // An empty choice means the user cancelled: a default result is returned and nothing is
    // written.
    const std::string chosen = ask.choose_file();
    if (chosen.empty()) {
        return {};
    }
    return Save_Output(Gsd_File_Name(chosen), Gsd_Text(sizes), ask.overwrite);
}

}  // namespace core::generators
