/*
 * Checks the PROFINET GSDML generator. Gsdml_Lines fills a fixed XML template with two data
 * lengths and a name of station, and Gsdml_Text gives the file bytes. Read_Gsdml_Inputs takes
 * those values from ParGen.xml with fallbacks, and Gsdml_File_Name with Gsdml_Fixed_Part2 builds
 * the dated file name. Generate_Gsdml reads the inputs and refuses lengths outside 1..1440 or file
 * names with disallowed characters before asking anything. It then uses the GenQuestions callbacks
 * to pick a folder and to confirm replacing an existing file. expected() derives the exact bytes
 * for any name from the template text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generators/gsdml.h"
#include "support/crlf.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::generators::GenResult;
using core::generators::GsdmlInputs;

// The whole file for OUT = 100, IN = 200 and no name of station, line ends shown as LF.
constexpr std::string_view kGsdml100_200 = R"gsdml(
<?xml version="1.0" encoding="UTF-8"?>
<!-- A fieldbus integration example. -->
<ISO15745Profile xmlns="http://www.profibus.com/GSDML/2003/11/DeviceProfile" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.profibus.com/GSDML/2003/11/DeviceProfile ..\xsd\GSDML-DeviceProfile-v2.25.xsd">
	<ProfileHeader>
		<ProfileIdentification>PROFINET Device Profile</ProfileIdentification>
		<ProfileRevision>1.00</ProfileRevision>
		<ProfileName>Device Profile for PROFINET Devices</ProfileName>
		<ProfileSource>PROFIBUS Nutzerorganisation e. V. (PNO)</ProfileSource>
		<ProfileClassID>Device</ProfileClassID>
		<ISO15745Reference>
			<ISO15745Part>4</ISO15745Part>
			<ISO15745Edition>1</ISO15745Edition>
			<ProfileTechnology>GSDML</ProfileTechnology>
		</ISO15745Reference>
	</ProfileHeader>
	<ProfileBody>
		<DeviceIdentity VendorID="0x0B71" DeviceID="0x9333">
			<InfoText TextId="IDT_INFO_Device"/>
			<VendorName Value="Tolvex"/>
		</DeviceIdentity>
		<DeviceFunction>
			<Family MainFamily="Gateway" ProductFamily="HDX9M33"/>
		</DeviceFunction>
		<ApplicationProcess>
			<DeviceAccessPointList>
			  <DeviceAccessPointItem PNIO_Version="V2.3" RequiredSchemaVersion="V2.25" ID="IDD_1" PhysicalSlots="0..4" ModuleIdentNumber="0x00000001" MinDeviceInterval="64" ImplementationType="SERIAL" DNS_CompatibleName="SERIAL" FixedInSlots="0" ObjectUUID_LocalIndex="1" MultipleWriteSupported="true" MaxSupportedRecordSize="8192" ParameterizationSpeedupSupported="true" PowerOnToCommReady="350" DeviceAccessSupported="true" SharedDeviceSupported="true" CheckDeviceID_Allowed="false" NameOfStationNotTransferable="true">
					<ModuleInfo>
						<Name TextId="IDT_NAME_DAP1"/>
						<InfoText TextId="IDT_INFO_DAP1"/>
						<VendorName Value="Tolvex"/>
						<OrderNumber Value="HDX9M33"/>
					</ModuleInfo>
					<SubslotList>
						<SubslotItem SubslotNumber="0" TextId="IDT_SUBSLOT_1"/>
						<SubslotItem SubslotNumber="32768" TextId="IDT_SUBSLOT_Interface"/>
						<SubslotItem SubslotNumber="32769" TextId="IDT_SUBSLOT_Port1"/>
						<SubslotItem SubslotNumber="32770" TextId="IDT_SUBSLOT_Port2"/>
					</SubslotList>
					<IOConfigData MaxInputLength="1440" MaxOutputLength="1440" MaxDataLength="2880"/>
					<UseableModules>
						<ModuleItemRef ModuleItemTarget="IDM_1" FixedInSlots="1"/>
					</UseableModules>
					<VirtualSubmoduleList>
						<VirtualSubmoduleItem ID="IDS_V1" SubmoduleIdentNumber="0x00000000" >
					    <IOData IOPS_Length="1" IOCS_Length="1"/>
							<ModuleInfo>
								<Name TextId="IDT_NAME_VS1"/>
								<InfoText TextId="IDT_INFO_VS1"/>
							</ModuleInfo>
						</VirtualSubmoduleItem>
					</VirtualSubmoduleList>
					<SystemDefinedSubmoduleList>
						<InterfaceSubmoduleItem ID="IDS_I" SubmoduleIdentNumber="0x00000001" SubslotNumber="32768" TextId="IDT_NAME_IS" SupportedRT_Classes="RT_CLASS_1" SupportedProtocols="SNMP;LLDP" SupportedMibs="MIB2">
							<ApplicationRelations>
								<TimingProperties SendClock="32" ReductionRatio="1 2 4 8 16 32 64 128 256 512"/>
							</ApplicationRelations>
						</InterfaceSubmoduleItem>
						<PortSubmoduleItem ID="IDS_P1" SubmoduleIdentNumber="0x00000002" SubslotNumber="32769" TextId="IDT_NAME_PS1" MaxPortRxDelay="350" MaxPortTxDelay="160"/>
						<PortSubmoduleItem ID="IDS_P2" SubmoduleIdentNumber="0x00000002" SubslotNumber="32770" TextId="IDT_NAME_PS2" MaxPortRxDelay="350" MaxPortTxDelay="160"/>
					</SystemDefinedSubmoduleList>
					<!-- This element tells the engineering tool that the DAP supports fieldbus integration (slot clusters). -->
					<!-- FieldbusIntegrationSlots MaxSupported="127" Range="100..9999"/-->
				</DeviceAccessPointItem>
			</DeviceAccessPointList>
			<ModuleList>
				<!-- The "normal" module carrying the FAP. -->
				<ModuleItem ID="IDM_1" ModuleIdentNumber="0x00000001">
					<ModuleInfo>
						<Name TextId="IDT_NAME_M1"/>
						<InfoText TextId="IDT_INFO_M1"/>
						<OrderNumber Value="12345-0040-M"/>
					</ModuleInfo>
					<VirtualSubmoduleList>
			  		<VirtualSubmoduleItem ID="IDM_1" SubmoduleIdentNumber="0x00000001" >
			  		  <IOData IOPS_Length="1" IOCS_Length="1" >
   			  		     <Input> <DataItem DataType="OctetString" Length="100" TextId="IDT_Input_1"/> </Input>
			  		     <Output><DataItem DataType="OctetString" Length="200" TextId="IDT_Output_1"/></Output>
			  		  </IOData>
			  	   	  <RecordDataList>
                                            <ParameterRecordDataItem Index="128" Length="2" >
						<Name TextId="IDT_NAME_M1_IDT_REF_channel"/>
                                                <Const ByteOffset="0" Data="0x00,0x00"/>
                                                <Ref TextId="IDT_REF_reaction_to_cpu_stop" Visible="true" DataType="BitArea" ByteOffset="0" BitOffset="0" BitLength="2" DefaultValue="2" AllowedValues="0..2" ValueItemTarget="IDV_reaction_to_cpu_stop" ID="IDT_REF_reaction_to_cpu_stop" />
                                               <MenuList>
                      			          <MenuItem ID="IDT_NAME_M1_IDT_REF_channel">
							<Name TextId="IDT_NAME_M1_IDT_REF_channel"/>
							<MenuRef MenuTarget="IDT_NAME_M1_Base_Parameters"/>
						  </MenuItem>
						  <MenuItem ID="IDT_NAME_M1_Base_Parameters">
							<Name TextId="IDT_NAME_M1_Base_Parameters"/>
							<ParameterRef ParameterTarget="IDT_REF_reaction_to_cpu_stop"/>
						  </MenuItem>
					       </MenuList>
                                           </ParameterRecordDataItem>
                                      </RecordDataList>
			  	    <ModuleInfo>
			  	  	  <Name TextId="IDT_NAME_M1"/>
			  		    <InfoText TextId="IDT_INFO_M1"/>
	   		  	  </ModuleInfo>
		     		</VirtualSubmoduleItem>
					</VirtualSubmoduleList>
				</ModuleItem>
			</ModuleList>
         <ValueList>
				 <ValueItem ID="IDV_reaction_to_cpu_stop">
					<Assignments>
						<Assign TextId="IDT_ASSIGN_do_set_substitude_values" Content="0"/>
						<Assign TextId="IDT_ASSIGN_do_values_will_hold" Content="1"/>
						<Assign TextId="IDT_ASSIGN_do_continue_counting" Content="2"/>
					</Assignments>
			        </ValueItem>
         </ValueList>
			<CategoryList>
				<CategoryItem ID="IDC_DI" TextId="IDT_CATEGORY_DI">
					<InfoText TextId="IDT_INFO_DI"/>
				</CategoryItem>
				<CategoryItem ID="IDC_DO" TextId="IDT_CATEGORY_DO">
					<InfoText TextId="IDT_INFO_DO"/>
				</CategoryItem>
			</CategoryList>
			<ExternalTextList>
				<PrimaryLanguage>
					<Text TextId="IDT_INFO_Device" Value="Tolvex Gateways"/>
					<Text TextId="IDT_NAME_DAP1" Value="VUDIZEVAREVDevice"/>
					<Text TextId="IDT_INFO_DAP1" Value="Profinet LoRaWAN Adapter"/>
					<Text TextId="IDT_SUBSLOT_1" Value="Subslot 1"/>
					<Text TextId="IDT_SUBSLOT_Interface" Value="Interface"/>
					<Text TextId="IDT_SUBSLOT_Port1" Value="Port 1"/>
					<Text TextId="IDT_SUBSLOT_Port2" Value="Port 2"/>
					<Text TextId="IDT_RECORD_NAME_Head" Value="Parameters of head module"/>
					<Text TextId="IDT_REF_Power" Value="Percent power"/>
					<Text TextId="IDT_NAME_VS1" Value="Submodule V1"/>
					<Text TextId="IDT_INFO_VS1" Value="Description of submodule V1"/>
					<Text TextId="IDT_NAME_IS" Value="I"/>
					<Text TextId="IDT_NAME_PS1" Value="P1"/>
					<Text TextId="IDT_NAME_PS2" Value="P2"/>
					<Text TextId="IDT_NAME_M1" Value="Module"/>
					<Text TextId="IDT_INFO_M1" Value="device VUDIZEVAREV"/>
					<Text TextId="IDT_NAME_FAP" Value="FAP for VUDIZEVAREV"/>
					<Text TextId="IDT_INFO_FAP" Value="Description of FAP for VUDIZEVAREV"/>
					<Text TextId="IDT_RECORD_NAME_SlotCluster" Value="Parameters of the FAP"/>
					<Text TextId="IDT_REF_SlotClusterBegin" Value="Beginning of slot cluster"/>
					<Text TextId="IDT_NAME_M_PB1" Value="VUDIZEVAREV Device "/>
					<Text TextId="IDT_INFO_M_PB1" Value="Description of VUDIZEVAREV"/>
					<Text TextId="IDT_NAME_S_PB1" Value="Module of a VUDIZEVAREV"/>
					<Text TextId="IDT_INFO_S_PB1" Value="Description of module of a VUDIZEVAREV"/>
					<Text TextId="IDT_PB_Input" Value="Digital input VUDIZEVAREV"/>
					<Text TextId="IDT_PB_InputBit0" Value="Digital input bit VUDIZEVAREV"/>
					<Text TextId="IDT_NAME_S1" Value="Submodule 1"/>
					<Text TextId="IDT_INFO_S1" Value="Description of submodule 1"/>
					<Text TextId="IDT_Input_1" Value="Input byte"/>
					<Text TextId="IDT_Output_1" Value="Output word"/>
					<Text TextId="IDT_CATEGORY_DI" Value="Digital Input"/>
					<Text TextId="IDT_INFO_DI" Value="Description of digital input"/>
					<Text TextId="IDT_CATEGORY_DO" Value="Digital output"/>
					<Text TextId="IDT_INFO_DO" Value="Description of digital output"/>
					<Text TextId="IDT_NAME_M1_IDT_REF_channel" Value="Canale x"/>
                    <Text TextId="IDT_REF_reaction_to_cpu_stop" Value="Reaction to CPU STOP"/>
                    <Text TextId="IDT_NAME_M1_Base_Parameters" Value="Base Parameters"/>
                    <Text Value="Output substitute value" TextId="IDT_ASSIGN_do_set_substitude_values"/>
					<Text Value="Keep last value" TextId="IDT_ASSIGN_do_values_will_hold"/>
					<Text Value="Continue operation" TextId="IDT_ASSIGN_do_continue_counting"/>
				</PrimaryLanguage>
			</ExternalTextList>
		</ApplicationProcess>
	</ProfileBody>
</ISO15745Profile>
)gsdml";

// Builds the exact expected bytes. It drops the newline after the raw-string opener, puts name in
// place of every quoted SERIAL value, ends each line with CR LF and prefixes the UTF-8 byte order
// mark that Gsdml_Text writes first.
std::string expected(std::string_view name = "SERIAL") {
    std::string text(kGsdml100_200.substr(1));
    // Searching for the quoted form matches only attribute values: the ImplementationType and
    // DNS_CompatibleName values on the access point line.
    for (auto pos = text.find("\"SERIAL\""); pos != std::string::npos;
         pos = text.find("\"SERIAL\"", pos)) {
        // Replaces the 6 characters between the quotes; pos + 1 skips the opening quote.
        text.replace(pos + 1, 6, name);
        // Moves past the new value and its closing quote, so the replaced text is never searched
        // again and the loop ends; for plc-gw1, pos advances by 7 + 2 = 9.
        pos += name.size() + 2;
    }
    return "\xEF\xBB\xBF" + test::Crlf(text);
}

// Wraps the given elements in a Par_Gen root and writes them as the project's ParGen.xml.
void write_pargen(const fs::path& project, const std::string& elements) {
    test::Write_File(project / "ParGen.xml", "<Par_Gen>" + elements + "</Par_Gen>");
}

TEST(Gsdml, WholeFileIsTheTemplateWithTheProjectsLengthsAndName) {
    // The first length lands in the Input DataItem (100) and the second in the Output one (200);
    // the whole text must match, BOM and CR LF included.
    EXPECT_EQ(core::generators::Gsdml_Text({100, 200, "SERIAL"}), expected());
    const auto lines = core::generators::Gsdml_Lines({100, 200, "SERIAL"});
    // Pins the line count so that the index-based checks further down keep pointing at the same
    // template lines.
    EXPECT_EQ(lines.size(), 167u);
    EXPECT_EQ(core::generators::Gsdml_Text({100, 200, "plc-gw1"}), expected("plc-gw1"));
}

TEST(Gsdml, ParameterFileFallbacks) {
    test::TempDir dir;
    const auto pargen = dir / "ParGen.xml";
    // No file at all.
    EXPECT_EQ(core::generators::Read_Gsdml_Inputs(pargen), (GsdmlInputs{1438, 1438, "SERIAL"}));

    struct Case {
        std::string elements;
        GsdmlInputs read;
    };
    // Each length falls back to 1438 on its own when it is blank or not a whole number, and a name
    // of only spaces falls back to SERIAL. Spaces around a number are dropped (' 7 ' reads 7).
    const Case cases[] = {
        // The active profile never writes the name of station.
        {"<PROFINET_NB_OUT>100</PROFINET_NB_OUT><PROFINET_NB_IN>200</PROFINET_NB_IN>",
         {100, 200, "SERIAL"}},
        {"<PROFINET_NB_OUT>abc</PROFINET_NB_OUT><PROFINET_NB_IN></PROFINET_NB_IN>"
         "<PROFINET_NAME_STA>   </PROFINET_NAME_STA>",
         {1438, 1438, "SERIAL"}},
        {"<PROFINET_NB_OUT> 7 </PROFINET_NB_OUT><PROFINET_NAME_STA>plc-gw1</PROFINET_NAME_STA>",
         {7, 1438, "plc-gw1"}},
    };
    for (const auto& c : cases) {
        // Every case rewrites the same file, so no element carries over from one case to the next.
        write_pargen(dir.path(), c.elements);
        EXPECT_EQ(core::generators::Read_Gsdml_Inputs(pargen), c.read) << c.elements;
    }
    // A damaged file reads as a missing one.
    test::Write_File(pargen, "<Par_Gen><PROFINET_NB_OUT>5</PROFINET_NB_OUT>");
    EXPECT_EQ(core::generators::Read_Gsdml_Inputs(pargen), (GsdmlInputs{}));
}

TEST(Gsdml, FileNameRule) {
    // The time of day is ignored; only the date reaches the name, zero-padded as YYYYMMDD, so
    // 2024-07-16 gives -20240716.xml.
    const core::generators::Stamp day{2024, 7, 16, 23, 59, 58};
    EXPECT_EQ(core::generators::Gsdml_Fixed_Part2(day), "-20240716.xml");
    struct Case {
        std::string user;
        std::string name;
    };
    // An empty or blank user part leaves two hyphens in a row. Any other part gets one leading
    // underscore, which is not doubled when the user already typed it; inner underscores stay.
    const Case cases[] = {
        {"", "GSDML-V2.25-Tolvex--20240716.xml"},
        {"   ", "GSDML-V2.25-Tolvex--20240716.xml"},
        {"abc", "GSDML-V2.25-Tolvex-_abc-20240716.xml"},
        {"_abc", "GSDML-V2.25-Tolvex-_abc-20240716.xml"},
        {"Gateway_2", "GSDML-V2.25-Tolvex-_Gateway_2-20240716.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::generators::Gsdml_File_Name(c.user, day), c.name) << c.user;
    }
    // A single-digit month and day are padded: 2025-01-02 becomes 20250102.
    EXPECT_EQ(core::generators::Gsdml_File_Name("", {2025, 1, 2, 0, 0, 0}),
              "GSDML-V2.25-Tolvex--20250102.xml");
}

TEST(Gsdml, TheDialogChoosesOnlyTheFolder) {
    test::TempDir dir;
    write_pargen(dir.path(),
                 "<PROFINET_NB_OUT>100</PROFINET_NB_OUT><PROFINET_NB_IN>200</PROFINET_NB_IN>");
    fs::create_directories(dir / "out");
    const std::string name = "GSDML-V2.25-Tolvex--20240716.xml";
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    int asked = 0;
    // The name callback returns a full file path, but the generator keeps only its folder and
    // writes under the given name. The overwrite callback answers No on its first call and Yes
    // from then on.
    const core::generators::GenQuestions ask{
        [&] { return (dir / "out" / "typed-other.txt").string(); },
        [&](const fs::path&) { return ++asked > 1; }};

    // The target is new, so the overwrite callback is not called (asked stays 0), and
    // typed-other.txt is never created.
    auto r = core::generators::Generate_Gsdml(dir.path(), name, texts, ask);
    ASSERT_EQ(r.status, GenResult::Status::Written) << r.message;
    EXPECT_EQ(r.file, dir / "out" / name);
    EXPECT_FALSE(fs::exists(dir / "out" / "typed-other.txt"));
    EXPECT_EQ(test::Read_File(r.file), expected());
    EXPECT_EQ(asked, 0);

    // The first overwrite question is answered No: the file stays; the second Yes.
    test::Write_File(r.file, "old");
    // The file now exists, and the first question returns No, so the result is Kept and the old
    // content stays.
    r = core::generators::Generate_Gsdml(dir.path(), name, texts, ask);
    EXPECT_EQ(r.status, GenResult::Status::Kept);
    EXPECT_EQ(test::Read_File(dir / "out" / name), "old");
    // The second question returns Yes, so the template output replaces the old content.
    r = core::generators::Generate_Gsdml(dir.path(), name, texts, ask);
    EXPECT_EQ(r.status, GenResult::Status::Written);
    EXPECT_EQ(test::Read_File(dir / "out" / name), expected());

    // No project folder: refused before anything is asked.
    r = core::generators::Generate_Gsdml(dir / "none", name, texts, ask);
    EXPECT_EQ(r.status, GenResult::Status::Refused);
    EXPECT_EQ(r.message, "Error! Project not Valid");
}

// What a controller cannot configure and what the GSDML naming rule forbids are refused before
// anything is asked: data lengths outside 1..1440, and a name with another character than the
// letters A-Z and a-z, digits, "_", "." and "-" (the message names it).
TEST(Gsdml, LengthsAndNamesTheControllerCannotTakeAreRefused) {
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    // Valid name for the length cases. The overwrite callback is nullptr, so no case may reach a
    // replace question; in the written case the target x.xml is new in its fresh folder.
    const std::string name = "GSDML-V2.25-Tolvex-_abc-20240716.xml";
    struct Case {
        std::string elements;
        std::string name;
        std::string message;  // empty: written
    };
    const std::string in = "Error PROFINET!! Number Bytes Input must be between 1 and 1440";
    const std::string out = "Error PROFINET!! Number Bytes Output must be between 1 and 1440";
    // Lengths are checked on both sides: 0, -1 and 99999 fail while 1 and 1440 pass, so both
    // limits are inclusive. With no elements the lengths fall back to 1438, so only the name can
    // fail. The message quotes the offending character whole; a two-byte UTF-8 letter appears as
    // both bytes.
    const Case cases[] = {
        {"<PROFINET_NB_OUT>0</PROFINET_NB_OUT><PROFINET_NB_IN>5</PROFINET_NB_IN>", name, out},
        {"<PROFINET_NB_OUT>5</PROFINET_NB_OUT><PROFINET_NB_IN>-1</PROFINET_NB_IN>", name, in},
        {"<PROFINET_NB_OUT>99999</PROFINET_NB_OUT>", name, out},
        {"<PROFINET_NB_OUT>1</PROFINET_NB_OUT><PROFINET_NB_IN>1440</PROFINET_NB_IN>", name, ""},
        {"", "GSDML-V2.25-Tolvex-_my gateway-20240716.xml",
         "The GSDML file name GSDML-V2.25-Tolvex-_my gateway-20240716.xml holds \" \": a GSDML "
         "file name may hold only the letters A to Z and a to z, the digits, \"_\", \".\" and "
         "\"-\""},
        {"", "GSDML-V2.25-Tolvex-_K\xC3\xBChler-20240716.xml",
         "The GSDML file name GSDML-V2.25-Tolvex-_K\xC3\xBChler-20240716.xml holds \"\xC3\xBC\": "
         "a GSDML file name may hold only the letters A to Z and a to z, the digits, \"_\", \".\" "
         "and \"-\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elements + " " + c.name);
        // A fresh folder per case keeps files written in one case out of the next.
        test::TempDir dir;
        write_pargen(dir.path(), c.elements);
        bool asked = false;
        const auto r = core::generators::Generate_Gsdml(dir.path(), c.name, texts,
                                                        {[&] {
                                                             asked = true;
                                                             return (dir / "x.xml").string();
                                                         },
                                                         nullptr});
        if (c.message.empty()) {
            EXPECT_EQ(r.status, GenResult::Status::Written) << r.message;
            continue;
        }
        EXPECT_EQ(r.status, GenResult::Status::Refused);
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(asked);
        // A refusal writes nothing under the chosen name in the project folder.
        EXPECT_FALSE(fs::exists(dir / c.name));
    }
}

// The schema version in the file name is the one the file declares and points its schema at.
TEST(Gsdml, OneSchemaVersionInTheNameAndTheFile) {
    const auto name = core::generators::Gsdml_File_Name("", {2024, 7, 16, 0, 0, 0});
    ASSERT_TRUE(name.starts_with("GSDML-V"));
    // Takes the text between GSDML-V and the next hyphen. In GSDML-V2.25-..., the search starts at
    // index 7 and finds '-' at 11, which gives the 4 characters 2.25.
    const auto version = name.substr(7, name.find('-', 7) - 7);
    EXPECT_EQ(version, "2.25");
    // Default inputs are enough, since these lines do not depend on them; index 2 holds the schema
    // location and index 25 the access point item.
    const auto lines = core::generators::Gsdml_Lines({});
    EXPECT_NE(lines[2].find("GSDML-DeviceProfile-v" + version + ".xsd\""), std::string::npos)
        << lines[2];
    EXPECT_NE(lines[25].find("RequiredSchemaVersion=\"V" + version + "\""), std::string::npos);
}

TEST(Gsdml, MarkupInTheNameOfStationIsEscaped) {
    // Both attributes that carry the name must be escaped the same way.
    const auto lines = core::generators::Gsdml_Lines({1, 2, "a<b>&\"c"});
    EXPECT_NE(lines[25].find("ImplementationType=\"a&lt;b&gt;&amp;&quot;c\" "
                             "DNS_CompatibleName=\"a&lt;b&gt;&amp;&quot;c\""),
              std::string::npos);
    // Line breaks and tabs (a hand-edited ParGen.xml may hold them) stay in the name without
    // splitting the line; characters XML cannot carry are left out.
    for (const auto& line : core::generators::Gsdml_Lines({1, 2,
                                                           "a\nb\r\tc\x01"
                                                           "d"})) {
        // Checked over all lines, so a raw break or control byte anywhere in the output fails the
        // test.
        EXPECT_EQ(line.find_first_of("\r\n\x01"), std::string::npos) << line;
    }
    // LF, CR and tab become the numeric references &#10;, &#13; and &#9;, and the \x01 byte is
    // dropped, which joins c and d.
    EXPECT_NE(core::generators::Gsdml_Lines({1, 2,
                                             "a\nb\r\tc\x01"
                                             "d"})[25]
                  .find("ImplementationType=\"a&#10;b&#13;&#9;cd\""),
              std::string::npos);
}

}  // namespace
