#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"

// The EDE file a BACnet device's vendor ships: a semicolon-separated list of the device's
// objects below a "# mandatory" header line. Any bytes read to a defined result.
namespace core::readers {

// One object (data line) of an EDE file, with the user's choice (import, read, write).
struct TBACnet_Var {
    std::string keyname;
    std::int32_t device_obj_instance = -1;
    std::string object_name;
    std::int32_t object_type = -1;
    std::int32_t object_instance = -1;
    std::string description;
    std::string present_value_default;
    std::string min_present_value;
    std::string max_present_value;
    bool commandable = false;
    bool support_COV = false;
    std::string hi_limit;
    std::string low_limit;
    std::string stete_text_reference;
    std::string unit_code;
    std::string vendor_specific_address;
    bool import = false;
    bool read = false;
    bool write = false;
};

// Why a file gave no object, for the message naming the line.
enum class EdeProblem { None, NoHeader, NoDataLine, TypeNotNumber, TypeNotTaken };

struct EdeReadResult {
    std::vector<TBACnet_Var> vars;  // the kept objects, in file order
    int data_start = 0;             // first data line, counted from 1 (0: no header found)
    EdeProblem problem = EdeProblem::None;
    int problem_line = 0;        // the first dropped data line, counted from 1
    std::string problem_detail;  // the object-type field of that line
};

// The object types an import takes over, with the rule texts and sizes it gives them.
struct EdeObjectType {
    int code;
    std::string_view object_type;  // Object Type cell
    int nbyte;
    std::string_view data_type;  // Data Type cell of write rules
};
const EdeObjectType* Find_EDE_Object_Type(int code);

// Reads an EDE file's text: a byte-order mark is honoured, UTF-8 text is kept and any other
// text is Windows-1252; CR LF, LF and CR end lines. Fields are separated by ";" outside
// double quotes. Objects of a type that is not taken over are dropped; the rest get import
// and read set, and write when commandable.
EdeReadResult Read_EDE_Text(std::string_view bytes);
// The same from a file; a file that cannot be read reads as empty.
EdeReadResult Read_EDE_File(const std::filesystem::path& file);

// The message when a file gave no object (empty when it gave some): text 1690 and the reason
// with the line it concerns.
std::string EDE_Problem_Message(const EdeReadResult& result, const lang::TextTable& texts);

}  // namespace core::readers
