#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/scl_text.h"

// IEC 61850 SCL files: the model of one IED (logical devices, logical nodes, data objects and
// attributes resolved through the file's type templates, data sets with their GOOSE names).
namespace core::readers {

// Every element keeps a non-owning link to the display node the editor creates for it; the
// core never looks at it.
using TreeNodeLink = void*;

// Data objects and attributes are the bulk of a model: their texts are shared (Scl_Text) and
// their references put together when read (Scl_Reference).
struct TIEC_DA {
    Scl_Reference fReference;  // full object reference, e.g. E1LD0/MMXU1.TotW.mag.f
    Scl_Text fFC;              // functional constraint
    Scl_Text fbType;           // basic type
    Scl_Text fName;
    std::vector<std::unique_ptr<TIEC_DA>> List_DA;  // nested attributes of a structured type
    TreeNodeLink TreeNode = nullptr;
};

struct TIEC_DO {
    Scl_Text fName;
    std::vector<std::unique_ptr<TIEC_DO>> List_DO;  // nested data objects
    std::vector<std::unique_ptr<TIEC_DA>> List_DA;
    TreeNodeLink TreeNode = nullptr;
};

struct TIEC_DataSet {
    std::string fName;
    std::string fReference;
    std::string fGooseName;               // the GSEControl publishing this data set, when any
    std::vector<const TIEC_DA*> List_DA;  // members, owned by their data objects
    TreeNodeLink TreeNode = nullptr;
};

struct TIEC_LN {
    std::string flnClass;
    std::string flnType;
    std::string fPrefix;
    std::string fInst;
    std::vector<std::unique_ptr<TIEC_DO>> List_DO;
    std::vector<std::unique_ptr<TIEC_DataSet>> List_DataSet;
    TreeNodeLink TreeNode = nullptr;
};

struct TIEC_LDevice {
    std::string fName;  // the LDevice's inst
    std::vector<std::unique_ptr<TIEC_LN>> List_LN;
    TreeNodeLink TreeNode = nullptr;
};

struct TIEC_Device {
    std::string fName;      // IED name
    std::string fFileName;  // file name without folder
    std::vector<std::unique_ptr<TIEC_LDevice>> List_LDevice;
    TreeNodeLink TreeNode = nullptr;
};

// Bounds that keep a hostile file from exhausting the stack or the memory.
struct SclLimits {
    // Nesting of data objects and attributes below a logical node; real files stay below 10.
    int max_depth = 32;
    // Data objects and attributes of the whole model.
    std::size_t max_elements = 2'000'000;
};

// Why a file could not be read. `line` is the parser's line, 0 when the failure has none.
struct SclError {
    int line = 0;
    std::string reason;
};

// Builds the model of the first IED of an SCL file into `device` (replacing what it held).
// On failure the device is left empty and the reason is returned: a file that cannot be read,
// XML that is not well-formed, or type templates that refer to themselves or nest too deep.
// A well-formed file without SCL, IED or DataTypeTemplates gives an empty device, no error.
std::optional<SclError> Read_IEC_Device(TIEC_Device& device, const std::filesystem::path& file,
                                        const SclLimits& limits = {});

// The same from the file's bytes; `file_name` becomes fFileName.
std::optional<SclError> Read_IEC_Device_Buffer(TIEC_Device& device, std::string_view bytes,
                                               std::string_view file_name,
                                               const SclLimits& limits = {});

// Searches, all giving nullptr when nothing matches.
// First logical device whose inst equals `name`.
const TIEC_LDevice* Find_LDevice(const TIEC_Device& device, std::string_view name);
// First logical node whose lnClass equals `ln_class`.
const TIEC_LN* Find_LN(const TIEC_LDevice& ldevice, std::string_view ln_class);
// Depth-first over the data objects: each child's name, then that child's own subtree.
const TIEC_DO* Find_DO(const TIEC_LN& ln, std::string_view name);
const TIEC_DO* Find_DO(const TIEC_DO& parent, std::string_view name);
// The same over the data attributes (of a data object: its attributes, not its nested objects).
const TIEC_DA* Find_DA(const TIEC_DO& parent, std::string_view name);
const TIEC_DA* Find_DA(const TIEC_DA& parent, std::string_view name);
// The first attribute, descending into the first nested attribute down to a leaf.
const TIEC_DA* Find_First_DA(const TIEC_DO& parent);
const TIEC_DA* Find_First_DA(const TIEC_DA& parent);

}  // namespace core::readers
