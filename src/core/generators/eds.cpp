/*
 * Builds the text of a CANopen EDS data sheet from the project's PDO file and SDO server file.
 * Read_Eds_Inputs loads both files, stops at the first refusal and turns the SDO rows into
 * manufacturer objects with Build_SDO_Index. Eds_Lines then writes the file and device info, the
 * numbered object lists and one section per object, and Eds_Text joins the lines with CRLF. The
 * list counts and the sections written later both come from the same PDO counts and SDO table, so
 * they describe the same objects. Generate_Eds reads and checks everything before asking for a
 * file name, and it leaves the overwrite question to Save_Output.
 */
#include "generators/eds.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/xml.h"
#include "rules/canopen.h"

namespace core::generators {

namespace {

namespace fs = std::filesystem;

// The communication objects every data sheet of the converter lists, section by section.
constexpr std::string_view kFixedObjects[] = {
    "[1000]",
    "ParameterName=Device Type",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=const",
    "DefaultValue=0x000101A4",
    "PDOMapping=0",
    "",
    "[1001]",
    "ParameterName=Error Register",
    "ObjectType=0x07",
    "DataType=0x0005",
    "AccessType=ro",
    "DefaultValue=0x00",
    "PDOMapping=0",
    "",
    "[1005]",
    "ParameterName=COB-ID SYNC",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=rw",
    "DefaultValue=0x80000080",
    "PDOMapping=0",
    "",
    "[1006]",
    "ParameterName=Communication Cycle Period",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=rw",
    "DefaultValue=0x00000000",
    "PDOMapping=0",
    "",
    "[1008]",
    "ParameterName=Manufacturer Device Name",
    "ObjectType=0x07",
    "DataType=0x0009",
    "AccessType=const",
    "DefaultValue=s1",
    "PDOMapping=0",
    "",
    "[1014]",
    "ParameterName=COB-ID EMCY",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=ro",
    "DefaultValue=$NODEID+0x80",
    "PDOMapping=0",
    "",
    "[1016]",
    "SubNumber=3",
    "ParameterName=Heartbeat Consumer Entries",
    "ObjectType=0x08",
    "",
    "[1016sub0]",
    "ParameterName=Number of Entries",
    "ObjectType=0x07",
    "DataType=0x0005",
    "AccessType=ro",
    "DefaultValue=0x02",
    "PDOMapping=0",
    "",
    "[1016sub1]",
    "ParameterName=Consumer Heartbeat Time 1",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=rw",
    "DefaultValue=0x00000000",
    "PDOMapping=0",
    "",
    "[1016sub2]",
    "ParameterName=Consumer Heartbeat Time 2",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=rw",
    "DefaultValue=0x00000000",
    "PDOMapping=0",
    "",
    "[1017]",
    "ParameterName=Producer Heartbeat Time",
    "ObjectType=0x07",
    "DataType=0x0006",
    "AccessType=rw",
    "DefaultValue=0x000003E8",
    "PDOMapping=0",
    "",
    "[1018]",
    "SubNumber=5",
    "ParameterName=Identity Object",
    "ObjectType=0x09",
    "",
    "[1018sub0]",
    "ParameterName=number of entries",
    "ObjectType=0x07",
    "DataType=0x0005",
    "AccessType=ro",
    "DefaultValue=0x4",
    "PDOMapping=0",
    "",
    "[1018sub1]",
    "ParameterName=Vendor Id",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=ro",
    "PDOMapping=0",
    "",
    "[1018sub2]",
    "ParameterName=Product Code",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=ro",
    "PDOMapping=0",
    "",
    "[1018sub3]",
    "ParameterName=Revision number",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=ro",
    "PDOMapping=0",
    "",
    "[1018sub4]",
    "ParameterName=Serial number",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=ro",
    "PDOMapping=0",
    "",
    "[1029]",
    "SubNumber=2",
    "ParameterName=Error Behaviour",
    "ObjectType=0x08",
    "",
    "[1029sub0]",
    "ParameterName=Number of Entries",
    "ObjectType=0x07",
    "DataType=0x0005",
    "AccessType=ro",
    "DefaultValue=1",
    "PDOMapping=0",
    "",
    "[1029sub1]",
    "ParameterName=Communication Error",
    "ObjectType=0x07",
    "DataType=0x0005",
    "AccessType=rw",
    "DefaultValue=0x0",
    "PDOMapping=0",
    "",
    "[1280]",
    "SubNumber=4",
    "ParameterName=Client SDO Parameter 1",
    "ObjectType=0x09",
    "",
    "[1280sub0]",
    "ParameterName=Number of Entries",
    "ObjectType=0x07",
    "DataType=0x0005",
    "AccessType=ro",
    "DefaultValue=0x03",
    "PDOMapping=0",
    "",
    "[1280sub1]",
    "ParameterName=COB-ID Client -> Server",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=rw",
    "PDOMapping=0",
    "",
    "[1280sub2]",
    "ParameterName=COB-ID Server -> Client",
    "ObjectType=0x07",
    "DataType=0x0007",
    "AccessType=rw",
    "PDOMapping=0",
    "",
    "[1280sub3]",
    "ParameterName=Node ID of the SDO Server",
    "ObjectType=0x07",
    "DataType=0x0005",
    "AccessType=rw",
    "PDOMapping=0",
};

// Data-object name codes of receive and transmit PDO number 1, 2, ...
constexpr std::string_view kReceiveCodes[kEdsMaxPdos] = {
    "b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",  "aa", "ab", "ac", "ad", "ae",
    "af", "ag", "ah", "ai", "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
// Both code tables hold kEdsMaxPdos entries and are indexed by PDO position. read_pdos refuses
// lists longer than kEdsMaxPdos, which keeps Eds_Lines within them.
constexpr std::string_view kTransmitCodes[kEdsMaxPdos] = {
    "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "ca", "cb", "cc", "cd", "ce",
    "cf", "cg", "ch", "ci", "cl", "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

// Uppercase hexadecimal, zero-padded to at least `digits`; a wider value keeps all its digits. For
// example, hex(0x1A00, 4) gives "1A00" and hex(255, 2) gives "FF".
std::string hex(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

// The sub-index is hexadecimal, as the index is: a master reads "sub10" as sub-index 16.
std::string sub_header(unsigned index, unsigned sub) {
    // For example, sub_header(0x1400, 3) gives "[1400sub3]", and sub-index 16 gives "[1400sub10]".
    return "[" + hex(index, 4) + "sub" + hex(sub, 1) + "]";
}

// A variable entry of the dictionary: ObjectType 0x07 and the lines that follow it.
void variable(std::vector<std::string>& out, std::string header, std::string name,
              std::string_view data_type, std::string_view access, std::string default_value,
              std::string_view mapping = "0") {
    // Every entry ends with an empty line that separates it from the next section. Mapping
    // defaults to "0"; data_object passes "1" for its mappable entries.
    out.push_back(std::move(header));
    out.push_back("ParameterName=" + name);
    out.push_back("ObjectType=0x07");
    out.push_back("DataType=" + std::string(data_type));
    out.push_back("AccessType=" + std::string(access));
    out.push_back("DefaultValue=" + default_value);
    out.push_back("PDOMapping=" + std::string(mapping));
    out.emplace_back();
}

void record(std::vector<std::string>& out, unsigned index, int sub_number, std::string name,
            std::string_view object_type) {
    // SubNumber counts all sub-entries, sub-index 0 included, so callers pass 4 or dimension + 1.
    out.push_back("[" + hex(index, 4) + "]");
    out.push_back("SubNumber=" + std::to_string(sub_number));
    out.push_back("ParameterName=" + name);
    out.push_back("ObjectType=" + std::string(object_type));
    out.emplace_back();
}

void communication(std::vector<std::string>& out, unsigned index, std::string_view kind, int n,
                   const EdsPdo& pdo) {
    // The four sub-entries, 0 to 3, match SubNumber 4. The COB-ID is written with eight hex
    // digits, so 0x201 gives "0x00000201".
    record(out, index, 4, std::string(kind) + " PDO Communication Parameter " + std::to_string(n),
           "0x09");
    variable(out, sub_header(index, 0), "Number of Entries", "0x0005", "ro", "0x03");
    variable(out, sub_header(index, 1), "COB-ID", "0x0007", "rw",
             "0x" + hex(static_cast<unsigned>(pdo.cob_id), 8));
    variable(out, sub_header(index, 2), "Transmission Type", "0x0005", "rw", "0xFE");
    variable(out, sub_header(index, 3), "Inhibit Time", "0x0006", "rw", "0x0");
}

void mapping(std::vector<std::string>& out, unsigned index, std::string name, unsigned object,
             const EdsPdo& pdo) {
    // Sub-index 0 holds the dimension in two hex digits, followed by one mapping entry per byte of
    // the PDO.
    record(out, index, pdo.dimension + 1, std::move(name), "0x09");
    variable(out, sub_header(index, 0), "Number of Entries", "0x0005", "ro",
             "0x" + hex(static_cast<unsigned>(pdo.dimension), 2));
    for (int k = 1; k <= pdo.dimension; ++k) {
        // Each entry packs the data object's index, the sub-index k and a bit length of 8, as a
        // CANopen mapping entry is laid out. Object 0x7000 with k = 1 gives "0x70000108", which
        // matches one UNSIGNED8 entry of that data object.
        variable(out, sub_header(index, static_cast<unsigned>(k)),
                 "Mapping Entry " + std::to_string(k), "0x0007", "ro",
                 "0x" + hex(object, 4) + hex(static_cast<unsigned>(k), 2) + "08");
    }
}

void data_object(std::vector<std::string>& out, unsigned index, std::string name,
                 std::string_view code, std::string_view count_access,
                 std::string_view entry_access, const EdsPdo& pdo) {
    // ObjectType 0x08 makes an array. Its entries are named code plus position, so receive PDO 1
    // with dimension 8 gives "b1" to "b8". Each entry is an UNSIGNED8 that can be mapped.
    record(out, index, pdo.dimension + 1, std::move(name), "0x08");
    variable(out, sub_header(index, 0), "Number of Entries", "0x0005", count_access,
             "0x" + hex(static_cast<unsigned>(pdo.dimension), 2));
    for (int k = 1; k <= pdo.dimension; ++k) {
        variable(out, sub_header(index, static_cast<unsigned>(k)),
                 std::string(code) + std::to_string(k), "0x0005", entry_access, "0x00", "1");
    }
}

// The lines of an application variable after its ParameterName: type, limits, default, access.
void application_variable(std::vector<std::string>& out, const SDO_Sub_Type& s) {
    // Each row holds the data type, low limit, high limit and default for one size. Quantity 1
    // selects UNSIGNED8, 2 selects UNSIGNED16, and any other value, including 4 and 0, selects
    // UNSIGNED32.
    static constexpr std::string_view kSizes[3][4] = {
        {"0x0005", "0x00", "0xFF", "0x00"},
        {"0x0006", "0x0000", "0xFFFF", "0x0000"},
        {"0x0007", "0x00000000", "0xFFFFFFFF", "0x00000000"},
    };
    const auto& size = kSizes[s.Quantity == 1 ? 0 : s.Quantity == 2 ? 1 : 2];
    out.push_back("ObjectType=0x7");
    out.push_back("DataType=" + std::string(size[0]));
    out.push_back("LowLimit=" + std::string(size[1]));
    out.push_back("HighLimit=" + std::string(size[2]));
    out.push_back("DefaultValue=" + std::string(size[3]));
    // Build_SDO_Index sets Readonly to 1 for rows of the read list and 0 for the write list, so
    // read rows become ro and write rows rw.
    out.push_back(s.Readonly == 1 ? "AccessType=ro" : "AccessType=rw");
    out.push_back("PDOMapping=0");
    out.emplace_back();
}

void manufacturer_object(std::vector<std::string>& out, const SDO_Index& entry) {
    const auto& subs = entry.Sub_Indexs;
    // Eds_Lines calls this only for entries with at least one sub-index, so front() and back()
    // always have an element.
    if (subs.size() == 1 && subs.front().Sub == 0) {
        // Sub-index 0 alone is a plain variable: in a record it would hold the highest
        // sub-index, an UNSIGNED8, and a master would refuse data of another size there.
        out.push_back("[" + hex(entry.Index, 4) + "]");
        out.push_back("ParameterName=Application Variable");
        application_variable(out, subs.front());
        return;
    }
    // Sub-indexes are sorted in ascending order, so a first sub-index other than 0 means no row
    // gives sub-index 0, and one is generated holding the highest sub-index. Rows 1 and 3 give
    // SubNumber=3 and a sub 0 DefaultValue of 0x03.
    const bool generated_sub0 = subs.front().Sub != 0;
    out.push_back("[" + hex(entry.Index, 4) + "]");
    out.push_back("SubNumber=" + std::to_string(subs.size() + (generated_sub0 ? 1 : 0)));
    out.push_back("ParameterName=App Vars");
    out.push_back("ObjectType=0x9");
    out.emplace_back();
    if (generated_sub0) {
        out.push_back(sub_header(entry.Index, 0));
        out.push_back("ParameterName=Largest Sub-Index supported");
        out.push_back("ObjectType=0x7");
        out.push_back("DataType=0x0005");
        out.push_back("AccessType=ro");
        out.push_back("DefaultValue=0x" + hex(subs.back().Sub, 2));
        out.push_back("PDOMapping=0");
        out.emplace_back();
    }
    // When sub-index 0 comes from a row alongside others, it is written here from that row like
    // the rest, not generated.
    for (const auto& s : subs) {
        out.push_back(sub_header(entry.Index, s.Sub));
        out.push_back("ParameterName=Application Variable");
        application_variable(out, s);
    }
}

// The PDOs of one list of the PDO file; an empty `error` when they can be described.
std::vector<EdsPdo> read_pdos(pugi::xml_node list, const lang::TextTable& texts,
                              std::string& error) {
    std::vector<EdsPdo> pdos;
    // Only element rows count. A missing or non-numeric COB-ID gives 0, and a missing Dimension
    // gives 8.
    for (const auto row : list.children()) {
        if (row.type() != pugi::node_element) {
            continue;
        }
        EdsPdo pdo;
        pdo.cob_id = Int_Value(row.attribute("COB-ID").value()).value_or(0);
        pdo.dimension = Int_Value(row.attribute("Dimension").value()).value_or(8);
        // The first bad row refuses the whole list. Its number in the message counts element rows
        // from 1.
        if (pdo.dimension < 1 || pdo.dimension > 8) {
            error =
                Refusal_Text(texts, kTextPdoDimension,
                             {std::string(kPdoFile), list.name(), std::to_string(pdos.size() + 1)});
            return {};
        }
        pdos.push_back(pdo);
    }
    // The count is checked after every row has been read, so the message reports the full number
    // of PDOs in the list.
    if (pdos.size() > kEdsMaxPdos) {
        error = Refusal_Text(texts, kTextTooManyPdos,
                             {std::string(kPdoFile), list.name(), std::to_string(pdos.size()),
                              std::to_string(kEdsMaxPdos)});
        return {};
    }
    return pdos;
}

std::vector<SdoObject> read_sdo_objects(pugi::xml_node list, int list_number,
                                        const lang::TextTable& texts,
                                        std::vector<rules::canopen::SdoServerObject>& dictionary,
                                        std::string& error) {
    std::vector<SdoObject> objects;
    for (const auto row : list.children()) {
        if (row.type() != pugi::node_element) {
            continue;
        }
        // Index and SubIndex must both be numbers. NByte defaults to 4, which application_variable
        // writes as UNSIGNED32.
        const auto index = Int_Value(row.attribute("Index").value());
        const auto sub = Int_Value(row.attribute("SubIndex").value());
        if (!index || !sub) {
            error = Refusal_Text(
                texts, kTextSdoNotNumbers,
                {std::string(kSdoServerFile), list.name(), std::to_string(objects.size() + 1)});
            return {};
        }
        objects.push_back({*index, *sub, Int_Value(row.attribute("NByte").value()).value_or(4)});
        // The dictionary row is the 1-based row within this list, tagged 0 for read and 1 for
        // write, so Check_SDO_Server_Objects can name where a conflict is.
        dictionary.push_back({list_number, static_cast<int>(objects.size()), *index, *sub});
    }
    return objects;
}

}  // namespace

std::vector<SDO_Index> Build_SDO_Index(const std::vector<SdoObject>& read,
                                       const std::vector<SdoObject>& write) {
    std::vector<SDO_Index> table;
    // Rows are grouped by index in the order each index first appears, found by a linear search.
    // Index, sub-index and byte count are narrowed to 16, 8 and 8 bits.
    const auto add = [&table](const SdoObject& o, std::uint8_t readonly) {
        const auto index = static_cast<std::uint16_t>(o.index);
        auto it = std::find_if(table.begin(), table.end(),
                               [index](const SDO_Index& e) { return e.Index == index; });
        if (it == table.end()) {
            table.push_back({index, {}});
            it = std::prev(table.end());
        }
        it->Sub_Indexs.push_back({static_cast<std::uint8_t>(o.sub_index),
                                  static_cast<std::uint8_t>(o.bytes),
                                  readonly,
                                  {}});
    };
    for (const auto& o : read) {
        add(o, 1);
    }
    for (const auto& o : write) {
        add(o, 0);
    }
    // A stable sort by sub-index within each index: manufacturer_object relies on the lowest
    // sub-index coming first and the highest last, and equal sub-indexes keep read rows before
    // write rows.
    for (auto& e : table) {
        std::stable_sort(
            e.Sub_Indexs.begin(), e.Sub_Indexs.end(),
            [](const SDO_Sub_Type& a, const SDO_Sub_Type& b) { return a.Sub < b.Sub; });
    }
    return table;
}

EdsRead Read_Eds_Inputs(const fs::path& project_dir, const lang::TextTable& texts) {
    EdsRead r;
    // The document lives only inside this block. When Load_Input returns false, the PDO lists stay
    // empty.
    if (pugi::xml_document doc; Load_Input(doc, project_dir, kPdoFile, texts, r.error)) {
        const auto root = xml::Root(doc);
        for (const char* list : {"Receive_PDO", "Transmit_PDO"}) {
            // Both lists must be present. A missing one refuses before any PDO is read.
            if (!root.child(list)) {
                r.error = Refusal_Text(texts, kTextListMissing, {std::string(kPdoFile), list});
                return r;
            }
        }
        r.inputs.receive = read_pdos(root.child("Receive_PDO"), texts, r.error);
        if (!r.error.empty()) {
            return r;
        }
        r.inputs.transmit = read_pdos(root.child("Transmit_PDO"), texts, r.error);
        if (!r.error.empty()) {
            return r;
        }
    }
    // If Load_Input failed and set an error, reading stops here before the SDO file is opened. If
    // it failed with the error left empty, reading goes on with no PDOs.
    if (!r.error.empty()) {
        return r;
    }
    if (pugi::xml_document doc; Load_Input(doc, project_dir, kSdoServerFile, texts, r.error)) {
        const auto root = xml::Root(doc);
        std::vector<rules::canopen::SdoServerObject> dictionary;
        const auto read = read_sdo_objects(root.child("SDO_Read"), 0, texts, dictionary, r.error);
        if (!r.error.empty()) {
            return r;
        }
        const auto write = read_sdo_objects(root.child("SDO_Write"), 1, texts, dictionary, r.error);
        if (!r.error.empty()) {
            return r;
        }
        // The dictionary built from both lists is checked as one, and only after both have been
        // read without error.
        if (const auto failure = rules::canopen::Check_SDO_Server_Objects(dictionary, texts)) {
            r.error = std::string(kSdoServerFile) + ": " + failure->message;
            return r;
        }
        r.inputs.sdo = Build_SDO_Index(read, write);
    }
    return r;
}

std::string Eds_Date_Text(const Stamp& at) {
    char buf[32];
    // The month comes first: month 3, day 5 gives "03-05-" followed by the four-digit year.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", at.month, at.day, at.year);
    return buf;
}

std::string Eds_Time_Text(const Stamp& at) {
    // 12-hour clock: hour 0 gives "12:..AM", hour 12 gives "12:..PM", and 13:07 gives "01:07PM".
    const int hour = at.hour % 12 == 0 ? 12 : at.hour % 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d%s", hour, at.minute, at.hour < 12 ? "AM" : "PM");
    return buf;
}

std::vector<std::string> Eds_Lines(const EdsInputs& in, const Stamp& at) {
    const std::string vendor(kEdsVendorName);
    const std::string time = Eds_Time_Text(at);
    const std::string date = Eds_Date_Text(at);
    const auto rx = in.receive.size();
    const auto tx = in.transmit.size();
    std::vector<std::string> out = {
        "[FileInfo]",
        "FileName=" + std::string(kEdsFileName),
        "FileVersion=1",
        "FileRevision=0",
        "EDSVersion=4.0",
        "Description=" + std::string(kEdsProductName),
        "CreationTime=" + time,
        "CreationDate=" + date,
        "CreatedBy=" + vendor,
        "ModificationTime=" + time,
        "ModificationDate=" + date,
        "ModifiedBy=" + vendor,
        "",
        "[DeviceInfo]",
        "VendorName=" + vendor,
        "VendorNumber=0x00",
        "ProductName=" + std::string(kEdsProductName),
        "ProductNumber=" + std::string(kEdsProductNumber),
        "RevisionNumber=0x0",
        "OrderCode=HDX9M20",
        "BaudRate_10=1",
        "BaudRate_20=1",
        "BaudRate_50=1",
        "BaudRate_125=1",
        "BaudRate_250=1",
        "BaudRate_500=1",
        "BaudRate_800=0",
        "BaudRate_1000=1",
        "DynamicChannelsSupported=0",
        "GroupMessaging=0",
        "LSS_Supported=0",
        "Granularity=0",
        "SimpleBootUpSlave=1",
        "SimpleBootUpMaster=0",
        "NrOfRXPDO=" + std::to_string(rx),
        "NrOfTXPDO=" + std::to_string(tx),
        "",
        "[Comments]",
        "Lines=0",
        "",
        "[DummyUsage]",
    };
    // Writes Dummy0001 to Dummy0007, all set to 0.
    for (int d = 1; d <= 7; ++d) {
        out.push_back("Dummy000" + std::to_string(d) + "=0");
    }
    // The optional count is the eight fixed objects plus three per receive PDO and three per
    // transmit PDO (communication, mapping and data object). With rx = 2 and tx = 1 it is 17, the
    // number of lines written after it.
    out.insert(out.end(), {"", "[MandatoryObjects]", "SupportedObjects=3", "1=0x1000", "2=0x1001",
                           "3=0x1018", "", "[OptionalObjects]",
                           "SupportedObjects=" + std::to_string(3 * rx + 3 * tx + 8)});
    // n numbers the optional objects from 1, continuing from the fixed ones into the PDO lists.
    int n = 0;
    for (const auto* fixed :
         {"0x1005", "0x1006", "0x1008", "0x1014", "0x1016", "0x1017", "0x1029", "0x1280"}) {
        out.push_back(std::to_string(++n) + "=" + fixed);
    }
    // Lists consecutive indexes from `base`: base 0x1400 with two PDOs gives 0x1400 and 0x1401.
    const auto list = [&](unsigned base, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back(std::to_string(++n) + "=0x" + hex(base + static_cast<unsigned>(i), 4));
        }
    };
    list(0x1400, rx);
    list(0x1600, rx);
    list(0x1800, tx);
    list(0x1A00, tx);
    list(0x7000, rx);
    list(0x7050, tx);
    out.insert(out.end(),
               {"", "[ManufacturerObjects]", "SupportedObjects=" + std::to_string(in.sdo.size())});
    // The manufacturer list starts numbering again at 1.
    n = 0;
    for (const auto& e : in.sdo) {
        out.push_back(std::to_string(++n) + "=0x" + hex(e.Index, 4));
    }
    out.emplace_back();
    out.insert(out.end(), std::begin(kFixedObjects), std::end(kFixedObjects));

    // Sections follow in this order: receive communication from 0x1400, receive mapping from
    // 0x1600, transmit communication from 0x1800 and transmit mapping from 0x1A00. Then come the
    // data objects from 0x7000 and 0x7050, and last the manufacturer objects.
    for (std::size_t i = 0; i < rx; ++i) {
        communication(out, 0x1400 + static_cast<unsigned>(i), "Receive", static_cast<int>(i) + 1,
                      in.receive[i]);
    }
    for (std::size_t i = 0; i < rx; ++i) {
        // Receive mapping i points at data object 0x7000 + i, the array written for the same PDO
        // further down.
        mapping(out, 0x1600 + static_cast<unsigned>(i), "Receive PDO Mapping Parameter",
                0x7000 + static_cast<unsigned>(i), in.receive[i]);
    }
    for (std::size_t i = 0; i < tx; ++i) {
        communication(out, 0x1800 + static_cast<unsigned>(i), "Transmit", static_cast<int>(i) + 1,
                      in.transmit[i]);
    }
    for (std::size_t i = 0; i < tx; ++i) {
        mapping(out, 0x1A00 + static_cast<unsigned>(i),
                "Transmit PDO Mapping Parameter " + std::to_string(i + 1),
                0x7050 + static_cast<unsigned>(i), in.transmit[i]);
    }
    for (std::size_t i = 0; i < rx; ++i) {
        // Receive arrays write their count as "ro" and their entries as "rww". Transmit arrays
        // below use "rw" and "rwr".
        data_object(out, 0x7000 + static_cast<unsigned>(i), "RPDO" + std::to_string(i + 1),
                    kReceiveCodes[i], "ro", "rww", in.receive[i]);
    }
    for (std::size_t i = 0; i < tx; ++i) {
        data_object(out, 0x7050 + static_cast<unsigned>(i), "TPDO" + std::to_string(i + 1),
                    kTransmitCodes[i], "rw", "rwr", in.transmit[i]);
    }
    // Entries without sub-indexes are skipped, since manufacturer_object needs at least one.
    for (const auto& e : in.sdo) {
        if (!e.Sub_Indexs.empty()) {
            manufacturer_object(out, e);
        }
    }
    out.emplace_back();
    return out;
}

std::string Eds_Text(const EdsInputs& inputs, const Stamp& at) {
    return Crlf_Text(Eds_Lines(inputs, at));
}

GenResult Generate_Eds(const fs::path& project_dir, const lang::TextTable& texts,
                       const GenQuestions& ask, const Stamp& at) {
    if (auto refusal = Check_Project(project_dir, texts)) {
        return *refusal;
    }
    if (auto refusal = Check_Inputs(project_dir, texts, {kPdoFile, kSdoServerFile})) {
        return *refusal;
    }
    // The inputs are read and checked before the file dialog opens, so a refusal comes without
    // asking for a name.
    const auto read = Read_Eds_Inputs(project_dir, texts);
    if (!read.error.empty()) {
        return Refused(read.error);
    }
    const std::string chosen = ask.choose_file();
    // An empty choice means the dialog was cancelled; a default result writes nothing.
    if (chosen.empty()) {
        return {};
    }
    // The chosen name is used as it is, with no extension added. The caller's overwrite question
    // goes to Save_Output.
    return Save_Output(chosen, Eds_Text(read.inputs, at), ask.overwrite);
}

}  // namespace core::generators
