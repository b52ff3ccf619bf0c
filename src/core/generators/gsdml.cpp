/*
 * Builds the PROFINET GSDML device description from a fixed template whose few marker lines are
 * filled from ParGen.xml values and build constants. Read_Gsdml_Inputs gathers the two data
 * lengths and the name of station. Check_Gsdml_Inputs and Check_Gsdml_File_Name refuse what cannot
 * be written. Gsdml_Lines walks the template and sends each line holding a brace through
 * dynamic_line, and Gsdml_Text joins the lines behind a byte-order mark. Generate_Gsdml runs every
 * check before it asks for a folder, so the user is asked nothing for a step that will be refused.
 */
#include "generators/gsdml.h"

#include <cstdio>

#include "common/number.h"
#include "common/xml.h"
#include "params/pargen.h"

namespace core::generators {

namespace {

namespace fs = std::filesystem;

// The template, line for line; braced lines are built from the inputs and the constants.
constexpr std::string_view kTemplate[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<!-- A fieldbus integration example. -->",
    "{ROOT}",
    "\t<ProfileHeader>",
    "\t\t<ProfileIdentification>PROFINET Device Profile</ProfileIdentification>",
    "\t\t<ProfileRevision>1.00</ProfileRevision>",
    "\t\t<ProfileName>Device Profile for PROFINET Devices</ProfileName>",
    "\t\t<ProfileSource>PROFIBUS Nutzerorganisation e. V. (PNO)</ProfileSource>",
    "\t\t<ProfileClassID>Device</ProfileClassID>",
    "\t\t<ISO15745Reference>",
    "\t\t\t<ISO15745Part>4</ISO15745Part>",
    "\t\t\t<ISO15745Edition>1</ISO15745Edition>",
    "\t\t\t<ProfileTechnology>GSDML</ProfileTechnology>",
    "\t\t</ISO15745Reference>",
    "\t</ProfileHeader>",
    "\t<ProfileBody>",
    "{IDENTITY}",
    "\t\t\t<InfoText TextId=\"IDT_INFO_Device\"/>",
    "\t\t\t<VendorName Value=\"{VENDOR}\"/>",
    "\t\t</DeviceIdentity>",
    "\t\t<DeviceFunction>",
    "\t\t\t<Family MainFamily=\"Gateway\" ProductFamily=\"HDX9M33\"/>",
    "\t\t</DeviceFunction>",
    "\t\t<ApplicationProcess>",
    "\t\t\t<DeviceAccessPointList>",
    "{DAP}",
    "\t\t\t\t\t<ModuleInfo>",
    "\t\t\t\t\t\t<Name TextId=\"IDT_NAME_DAP1\"/>",
    "\t\t\t\t\t\t<InfoText TextId=\"IDT_INFO_DAP1\"/>",
    "\t\t\t\t\t\t<VendorName Value=\"{VENDOR}\"/>",
    "\t\t\t\t\t\t<OrderNumber Value=\"HDX9M33\"/>",
    "\t\t\t\t\t</ModuleInfo>",
    "\t\t\t\t\t<SubslotList>",
    "\t\t\t\t\t\t<SubslotItem SubslotNumber=\"0\" TextId=\"IDT_SUBSLOT_1\"/>",
    "\t\t\t\t\t\t<SubslotItem SubslotNumber=\"32768\" TextId=\"IDT_SUBSLOT_Interface\"/>",
    "\t\t\t\t\t\t<SubslotItem SubslotNumber=\"32769\" TextId=\"IDT_SUBSLOT_Port1\"/>",
    "\t\t\t\t\t\t<SubslotItem SubslotNumber=\"32770\" TextId=\"IDT_SUBSLOT_Port2\"/>",
    "\t\t\t\t\t</SubslotList>",
    "\t\t\t\t\t<IOConfigData MaxInputLength=\"1440\" MaxOutputLength=\"1440\" "
    "MaxDataLength=\"2880\"/>",
    "\t\t\t\t\t<UseableModules>",
    "\t\t\t\t\t\t<ModuleItemRef ModuleItemTarget=\"IDM_1\" FixedInSlots=\"1\"/>",
    "\t\t\t\t\t</UseableModules>",
    "\t\t\t\t\t<VirtualSubmoduleList>",
    "\t\t\t\t\t\t<VirtualSubmoduleItem ID=\"IDS_V1\" SubmoduleIdentNumber=\"0x00000000\" >",
    "\t\t\t\t\t    <IOData IOPS_Length=\"1\" IOCS_Length=\"1\"/>",
    "\t\t\t\t\t\t\t<ModuleInfo>",
    "\t\t\t\t\t\t\t\t<Name TextId=\"IDT_NAME_VS1\"/>",
    "\t\t\t\t\t\t\t\t<InfoText TextId=\"IDT_INFO_VS1\"/>",
    "\t\t\t\t\t\t\t</ModuleInfo>",
    "\t\t\t\t\t\t</VirtualSubmoduleItem>",
    "\t\t\t\t\t</VirtualSubmoduleList>",
    "\t\t\t\t\t<SystemDefinedSubmoduleList>",
    "\t\t\t\t\t\t<InterfaceSubmoduleItem ID=\"IDS_I\" SubmoduleIdentNumber=\"0x00000001\" "
    "SubslotNumber=\"32768\" TextId=\"IDT_NAME_IS\" SupportedRT_Classes=\"RT_CLASS_1\" "
    "SupportedProtocols=\"SNMP;LLDP\" SupportedMibs=\"MIB2\">",
    "\t\t\t\t\t\t\t<ApplicationRelations>",
    "\t\t\t\t\t\t\t\t<TimingProperties SendClock=\"32\" ReductionRatio=\"1 2 4 8 16 32 64 128 256 "
    "512\"/>",
    "\t\t\t\t\t\t\t</ApplicationRelations>",
    "\t\t\t\t\t\t</InterfaceSubmoduleItem>",
    "\t\t\t\t\t\t<PortSubmoduleItem ID=\"IDS_P1\" SubmoduleIdentNumber=\"0x00000002\" "
    "SubslotNumber=\"32769\" TextId=\"IDT_NAME_PS1\" MaxPortRxDelay=\"350\" "
    "MaxPortTxDelay=\"160\"/>",
    "\t\t\t\t\t\t<PortSubmoduleItem ID=\"IDS_P2\" SubmoduleIdentNumber=\"0x00000002\" "
    "SubslotNumber=\"32770\" TextId=\"IDT_NAME_PS2\" MaxPortRxDelay=\"350\" "
    "MaxPortTxDelay=\"160\"/>",
    "\t\t\t\t\t</SystemDefinedSubmoduleList>",
    "\t\t\t\t\t<!-- This element tells the engineering tool that the DAP supports fieldbus "
    "integration (slot clusters). -->",
    "\t\t\t\t\t<!-- FieldbusIntegrationSlots MaxSupported=\"127\" Range=\"100..9999\"/-->",
    "\t\t\t\t</DeviceAccessPointItem>",
    "\t\t\t</DeviceAccessPointList>",
    "\t\t\t<ModuleList>",
    "\t\t\t\t<!-- The \"normal\" module carrying the FAP. -->",
    "\t\t\t\t<ModuleItem ID=\"IDM_1\" ModuleIdentNumber=\"0x00000001\">",
    "\t\t\t\t\t<ModuleInfo>",
    "\t\t\t\t\t\t<Name TextId=\"IDT_NAME_M1\"/>",
    "\t\t\t\t\t\t<InfoText TextId=\"IDT_INFO_M1\"/>",
    "\t\t\t\t\t\t<OrderNumber Value=\"12345-0040-M\"/>",
    "\t\t\t\t\t</ModuleInfo>",
    "\t\t\t\t\t<VirtualSubmoduleList>",
    "\t\t\t  \t\t<VirtualSubmoduleItem ID=\"IDM_1\" SubmoduleIdentNumber=\"0x00000001\" >",
    "\t\t\t  \t\t  <IOData IOPS_Length=\"1\" IOCS_Length=\"1\" >",
    "{INPUT}",
    "{OUTPUT}",
    "\t\t\t  \t\t  </IOData>",
    "\t\t\t  \t   \t  <RecordDataList>",
    "                                            <ParameterRecordDataItem Index=\"128\" "
    "Length=\"2\" >",
    "\t\t\t\t\t\t<Name TextId=\"IDT_NAME_M1_IDT_REF_channel\"/>",
    "                                                <Const ByteOffset=\"0\" Data=\"0x00,0x00\"/>",
    "                                                <Ref TextId=\"IDT_REF_reaction_to_cpu_stop\" "
    "Visible=\"true\" DataType=\"BitArea\" ByteOffset=\"0\" BitOffset=\"0\" BitLength=\"2\" "
    "DefaultValue=\"2\" AllowedValues=\"0..2\" ValueItemTarget=\"IDV_reaction_to_cpu_stop\" "
    "ID=\"IDT_REF_reaction_to_cpu_stop\" />",
    "                                               <MenuList>",
    "                      \t\t\t          <MenuItem ID=\"IDT_NAME_M1_IDT_REF_channel\">",
    "\t\t\t\t\t\t\t<Name TextId=\"IDT_NAME_M1_IDT_REF_channel\"/>",
    "\t\t\t\t\t\t\t<MenuRef MenuTarget=\"IDT_NAME_M1_Base_Parameters\"/>",
    "\t\t\t\t\t\t  </MenuItem>",
    "\t\t\t\t\t\t  <MenuItem ID=\"IDT_NAME_M1_Base_Parameters\">",
    "\t\t\t\t\t\t\t<Name TextId=\"IDT_NAME_M1_Base_Parameters\"/>",
    "\t\t\t\t\t\t\t<ParameterRef ParameterTarget=\"IDT_REF_reaction_to_cpu_stop\"/>",
    "\t\t\t\t\t\t  </MenuItem>",
    "\t\t\t\t\t       </MenuList>",
    "                                           </ParameterRecordDataItem>",
    "                                      </RecordDataList>",
    "\t\t\t  \t    <ModuleInfo>",
    "\t\t\t  \t  \t  <Name TextId=\"IDT_NAME_M1\"/>",
    "\t\t\t  \t\t    <InfoText TextId=\"IDT_INFO_M1\"/>",
    "\t   \t\t  \t  </ModuleInfo>",
    "\t\t     \t\t</VirtualSubmoduleItem>",
    "\t\t\t\t\t</VirtualSubmoduleList>",
    "\t\t\t\t</ModuleItem>",
    "\t\t\t</ModuleList>",
    "         <ValueList>",
    "\t\t\t\t <ValueItem ID=\"IDV_reaction_to_cpu_stop\">",
    "\t\t\t\t\t<Assignments>",
    "\t\t\t\t\t\t<Assign TextId=\"IDT_ASSIGN_do_set_substitude_values\" Content=\"0\"/>",
    "\t\t\t\t\t\t<Assign TextId=\"IDT_ASSIGN_do_values_will_hold\" Content=\"1\"/>",
    "\t\t\t\t\t\t<Assign TextId=\"IDT_ASSIGN_do_continue_counting\" Content=\"2\"/>",
    "\t\t\t\t\t</Assignments>",
    "\t\t\t        </ValueItem>",
    "         </ValueList>",
    "\t\t\t<CategoryList>",
    "\t\t\t\t<CategoryItem ID=\"IDC_DI\" TextId=\"IDT_CATEGORY_DI\">",
    "\t\t\t\t\t<InfoText TextId=\"IDT_INFO_DI\"/>",
    "\t\t\t\t</CategoryItem>",
    "\t\t\t\t<CategoryItem ID=\"IDC_DO\" TextId=\"IDT_CATEGORY_DO\">",
    "\t\t\t\t\t<InfoText TextId=\"IDT_INFO_DO\"/>",
    "\t\t\t\t</CategoryItem>",
    "\t\t\t</CategoryList>",
    "\t\t\t<ExternalTextList>",
    "\t\t\t\t<PrimaryLanguage>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_Device\" Value=\"Tolvex Gateways\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_DAP1\" Value=\"VUDIZEVAREVDevice\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_DAP1\" Value=\"Profinet LoRaWAN Adapter\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_SUBSLOT_1\" Value=\"Subslot 1\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_SUBSLOT_Interface\" Value=\"Interface\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_SUBSLOT_Port1\" Value=\"Port 1\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_SUBSLOT_Port2\" Value=\"Port 2\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_RECORD_NAME_Head\" Value=\"Parameters of head module\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_REF_Power\" Value=\"Percent power\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_VS1\" Value=\"Submodule V1\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_VS1\" Value=\"Description of submodule V1\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_IS\" Value=\"I\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_PS1\" Value=\"P1\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_PS2\" Value=\"P2\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_M1\" Value=\"Module\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_M1\" Value=\"device VUDIZEVAREV\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_FAP\" Value=\"FAP for VUDIZEVAREV\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_FAP\" Value=\"Description of FAP for VUDIZEVAREV\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_RECORD_NAME_SlotCluster\" Value=\"Parameters of the FAP\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_REF_SlotClusterBegin\" Value=\"Beginning of slot cluster\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_M_PB1\" Value=\"VUDIZEVAREV Device \"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_M_PB1\" Value=\"Description of VUDIZEVAREV\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_S_PB1\" Value=\"Module of a VUDIZEVAREV\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_S_PB1\" Value=\"Description of module of a VUDIZEVAREV\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_PB_Input\" Value=\"Digital input VUDIZEVAREV\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_PB_InputBit0\" Value=\"Digital input bit VUDIZEVAREV\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_S1\" Value=\"Submodule 1\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_S1\" Value=\"Description of submodule 1\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_Input_1\" Value=\"Input byte\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_Output_1\" Value=\"Output word\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_CATEGORY_DI\" Value=\"Digital Input\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_DI\" Value=\"Description of digital input\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_CATEGORY_DO\" Value=\"Digital output\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_INFO_DO\" Value=\"Description of digital output\"/>",
    "\t\t\t\t\t<Text TextId=\"IDT_NAME_M1_IDT_REF_channel\" Value=\"Canale x\"/>",
    "                    <Text TextId=\"IDT_REF_reaction_to_cpu_stop\" Value=\"Reaction to CPU "
    "STOP\"/>",
    "                    <Text TextId=\"IDT_NAME_M1_Base_Parameters\" Value=\"Base Parameters\"/>",
    "                    <Text Value=\"Output substitute value\" "
    "TextId=\"IDT_ASSIGN_do_set_substitude_values\"/>",
    "\t\t\t\t\t<Text Value=\"Keep last value\" TextId=\"IDT_ASSIGN_do_values_will_hold\"/>",
    "\t\t\t\t\t<Text Value=\"Continue operation\" TextId=\"IDT_ASSIGN_do_continue_counting\"/>",
    "\t\t\t\t</PrimaryLanguage>",
    "\t\t\t</ExternalTextList>",
    "\t\t</ApplicationProcess>",
    "\t</ProfileBody>",
    "</ISO15745Profile>",
};

// Used twice in the root element: as the default namespace, and as the first half of the
// schemaLocation pair, whose second half names the schema file of kGsdmlSchemaVersion.
constexpr std::string_view kNamespace = "http://www.profibus.com/GSDML/2003/11/DeviceProfile";

// The name of station goes into attribute values: markup characters are written as references
// so that a name holding them still gives a well-formed file. Tabs and line breaks are written
// as references too: raw, they would split the file's line and read back as blanks. Other
// control characters cannot stand in an XML 1.0 file at all and are left out.
std::string attribute_text(std::string_view text) {
    // The escaped text is built up here. For example, the name A&B<1> becomes A&amp;B&lt;1&gt;,
    // and a tab inside a name becomes &#9;.
    std::string out;
    // Bytes are taken one at a time, so the lead and continuation bytes of a UTF-8 character all
    // reach the default branch and pass through unchanged.
    for (const char c : text) {
        switch (c) {
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // Apostrophes need no reference, because every attribute in the template is delimited
            // by double quotes.
            case '"':
                out += "&quot;";
                break;
            default:
                // The cast to unsigned char keeps bytes 0x80 and above, which are negative where
                // char is signed, from being taken for control characters and dropped.
                if (static_cast<unsigned char>(c) >= 0x20) {
                    out += c;
                }
        }
    }
    return out;
}

// Reads one length element below the root. When the element is missing or empty, or Int_Value
// gives no number, the length is 1438. That is the value GsdmlInputs starts from, so a missing
// file and a missing element agree.
int length_value(pugi::xml_node root, std::string_view element) {
    return Int_Value(xml::Child_Text(root, {element}, "")).value_or(1438);
}

// Builds the text of one braced template line. The markers {ROOT}, {IDENTITY}, {DAP}, {INPUT} and
// {OUTPUT} stand alone on their line and are replaced whole. Any other braced line is treated as
// fixed text that may hold {VENDOR}.
std::string dynamic_line(std::string_view marker, const GsdmlInputs& in) {
    const std::string vendor(kGsdmlVendorName);
    // The station name is escaped once, before the marker is known, and the result is used twice
    // in the access point line.
    const std::string name = attribute_text(in.name);
    // The schema version appears here in the schema location and again in RequiredSchemaVersion of
    // the access point. The header's static_assert ties it to the file name's fixed part, so all
    // three change together.
    if (marker == "{ROOT}") {
        return "<ISO15745Profile xmlns=\"" + std::string(kNamespace) +
               "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" +
               std::string(kNamespace) + " ..\\xsd\\GSDML-DeviceProfile-v" +
               std::string(kGsdmlSchemaVersion) + ".xsd\">";
    }
    // VendorID and DeviceID are copied from the header constants as written, with the 0x prefix
    // included.
    if (marker == "{IDENTITY}") {
        return "\t\t<DeviceIdentity VendorID=\"" + std::string(kGsdmlVendorId) + "\" DeviceID=\"" +
               std::string(kGsdmlDeviceId) + "\">";
    }
    // The escaped name fills both ImplementationType and DNS_CompatibleName, so a name such as A&B
    // appears in each as A&amp;B.
    if (marker == "{DAP}") {
        return "\t\t\t  <DeviceAccessPointItem PNIO_Version=\"V2.3\" "
               "RequiredSchemaVersion=\"V" +
               std::string(kGsdmlSchemaVersion) +
               "\" "
               "ID=\"IDD_1\" PhysicalSlots=\"0..4\" ModuleIdentNumber=\"0x00000001\" "
               "MinDeviceInterval=\"64\" ImplementationType=\"" +
               name + "\" DNS_CompatibleName=\"" + name +
               "\" FixedInSlots=\"0\" ObjectUUID_LocalIndex=\"1\" MultipleWriteSupported=\"true\" "
               "MaxSupportedRecordSize=\"8192\" ParameterizationSpeedupSupported=\"true\" "
               "PowerOnToCommReady=\"350\" DeviceAccessSupported=\"true\" "
               "SharedDeviceSupported=\"true\" CheckDeviceID_Allowed=\"false\" "
               "NameOfStationNotTransferable=\"true\">";
    }
    // The lengths cross here. The Input data item, which PROFINET counts as data the device sends
    // to the controller, takes `out`, and the Output item takes `in`. With out 100 and in 20, this
    // line reads Length="100" and the next reads Length="20".
    if (marker == "{INPUT}") {
        return "   \t\t\t  \t\t     <Input> <DataItem DataType=\"OctetString\" Length=\"" +
               std::to_string(in.out) + "\" TextId=\"IDT_Input_1\"/> </Input>";
    }
    if (marker == "{OUTPUT}") {
        return "\t\t\t  \t\t     <Output><DataItem DataType=\"OctetString\" Length=\"" +
               std::to_string(in.in) + "\" TextId=\"IDT_Output_1\"/></Output>";
    }
    std::string line(marker);  // a line naming the vendor
    // Only the first {VENDOR} on the line is replaced, and 8 is the length of that marker. A
    // braced line without it comes back unchanged.
    if (const auto pos = line.find("{VENDOR}"); pos != std::string::npos) {
        line.replace(pos, 8, vendor);
    }
    return line;
}

}  // namespace

// Reads the parameter file once into a GsdmlInputs that starts from its defaults, so each field
// falls back to its default on its own.
GsdmlInputs Read_Gsdml_Inputs(const fs::path& pargen_file) {
    pugi::xml_document doc;
    xml::Load(doc, pargen_file);  // a missing or damaged file gives every default
    const auto root = xml::Root(doc);
    GsdmlInputs in;
    // NB_OUT and NB_IN go to the fields of the same names. The crossing into Input and Output
    // happens only in dynamic_line.
    in.out = length_value(root, "PROFINET_NB_OUT");
    in.in = length_value(root, "PROFINET_NB_IN");
    const std::string name = xml::Child_Text(root, {"PROFINET_NAME_STA"}, "");
    // Only the blank test trims; the stored name keeps its surrounding spaces. Only a name that is
    // empty after trimming leaves the default in place.
    if (!Trim(name).empty()) {
        in.name = name;
    }
    return in;
}

std::optional<GenResult> Check_Gsdml_Inputs(const GsdmlInputs& inputs,
                                            const lang::TextTable& texts) {
    // Both bounds are inclusive. `in` is tested first, so with in 0 and out 2000 only the input
    // message is returned.
    if (inputs.in < kGsdmlMinBytes || inputs.in > kGsdmlMaxBytes) {
        return Refused(texts, kTextGsdmlBytesIn);
    }
    if (inputs.out < kGsdmlMinBytes || inputs.out > kGsdmlMaxBytes) {
        return Refused(texts, kTextGsdmlBytesOut);
    }
    return std::nullopt;
}

std::optional<GenResult> Check_Gsdml_File_Name(std::string_view name,
                                               const lang::TextTable& texts) {
    // Only the first disallowed character is reported, and an empty name passes.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        if (!allowed) {
            // The whole character, also when it takes several bytes of UTF-8.
            std::size_t length = 1;
            // From the offending byte on, bytes of the form 10xxxxxx are UTF-8 continuation bytes
            // and are taken with it. For é, the bytes C3 A9, the length becomes 2 and the message
            // shows the whole letter rather than a lone byte.
            while (i + length < name.size() &&
                   (static_cast<unsigned char>(name[i + length]) & 0xC0) == 0x80) {
                ++length;
            }
            // The message receives the whole composed name and the offending character. Its number
            // is then stored in text so the result records which message it holds.
            auto r =
                Refused(Refusal_Text(texts, kTextGsdmlNameCharacter,
                                     {std::string(name), std::string(name.substr(i, length))}));
            r.text = kTextGsdmlNameCharacter;
            return r;
        }
    }
    return std::nullopt;
}

std::string Gsdml_Fixed_Part2(const Stamp& date) {
    // 32 bytes easily hold the 13 characters that a four-digit year gives, plus the NUL. Each
    // field is zero-padded, so month 3 and day 7 give 0307 after the year.
    char buf[32];
    std::snprintf(buf, sizeof buf, "-%04d%02d%02d.xml", date.year, date.month, date.day);
    return buf;
}

std::string Gsdml_File_Name(std::string_view user_part, const Stamp& date) {
    // Surrounding blanks of the user part are dropped before the test. So "  line2 " is added as
    // _line2, and a part made only of blanks adds nothing.
    const auto user = Trim(user_part);
    std::string name(kGsdmlFixedPart1);
    if (!user.empty()) {
        // A part that already starts with '_' is used as it is, so _a does not become __a.
        if (!user.starts_with('_')) {
            name += '_';
        }
        name += user;
    }
    return name + Gsdml_Fixed_Part2(date);
}

// Gives exactly one line per template entry, in template order. Adjacent string literals in the
// template form a single entry and therefore a single line.
std::vector<std::string> Gsdml_Lines(const GsdmlInputs& inputs) {
    std::vector<std::string> lines;
    for (const auto line : kTemplate) {
        // Any brace sends a line to dynamic_line, which returns a line without a known marker or
        // {VENDOR} unchanged.
        lines.push_back(line.find('{') != std::string_view::npos ? dynamic_line(line, inputs)
                                                                 : std::string(line));
    }
    return lines;
}

std::string Gsdml_Text(const GsdmlInputs& inputs) {
    // The three-byte mark is written once, before the first line only.
    return "\xEF\xBB\xBF" + Crlf_Text(Gsdml_Lines(inputs));
}

GenResult Generate_Gsdml(const fs::path& project_dir, std::string_view composed_name,
                         const lang::TextTable& texts, const GenQuestions& ask) {
    // Refusals are checked in a fixed order: the project folder, the presence of ParGen.xml, the
    // composed name, then the lengths. Each check returns the first refusal it finds.
    if (auto refusal = Check_Project(project_dir, texts)) {
        return *refusal;
    }
    if (auto refusal = Check_Inputs(project_dir, texts, {params::kParGenFile})) {
        return *refusal;
    }
    // The name is checked before the parameter file is read, so a bad name is refused even when
    // the lengths are also out of range.
    if (auto refusal = Check_Gsdml_File_Name(composed_name, texts)) {
        return *refusal;
    }
    const auto inputs = Read_Gsdml_Inputs(project_dir / params::kParGenFile);
    if (auto refusal = Check_Gsdml_Inputs(inputs, texts)) {
        return *refusal;
    }
    const std::string chosen = ask.choose_file();
    // An empty answer means the dialog was closed. The default GenResult is returned and nothing
    // is written.
    if (chosen.empty()) {
        return {};
    }
    // Only the folder of the answer is kept. The composed name replaces any file name typed in the
    // dialog, so the name the checks passed is the one written.
    const auto file = fs::path(chosen).parent_path() / composed_name;
    return Save_Output(file, Gsdml_Text(inputs), ask.overwrite);
}

}  // namespace core::generators
