/*
 * Checks the PROFIBUS DP device description generator. Gsd_Lines builds the file line by line from
 * a pair of byte counts, and Gsd_Text is those same lines, each ended by CR LF. Read_Gsd_Sizes
 * takes the counts from a project's ParGen.xml, Check_Gsd_Sizes maps counts a slave cannot carry
 * to a text id, and Gsd_File_Name completes the chosen name. Generate_Gsd chains them: it reads
 * and checks the counts, and only then asks for a file name through the first GsdQuestions
 * callback. It asks the second callback before replacing an existing file and reports Refused,
 * Cancelled, Kept, Written or Failed. The reference text for 244 bytes each way fixes the line
 * indexes used below.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generators/gsd.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::generators::GsdResult;
using core::generators::GsdSizes;

// The whole file for IN = OUT = 244, line ends shown as LF.
constexpr std::string_view kGsd244 = R"gsd(;
;********************* PROFIBUS Slave / LoRaWAN - Converter *************************
;* ================================================================================ *
;*                                                                                  *
;* Vendor:   Tolvex Automation S.r.l.                                               *
;*           Via delle Officine 14                                                  *
;*           20900 Monza                                                            *
;*           MB - Italy                                                             *
;*           Tel. : +39 039 0000000                                                 *
;*           FAX. : +39 039 0000001                                                 *
;*           eMail: support@tolvex.example                                          *
;*                                                                                  *
;* ================================================================================ *
;*                                                                                  *
;* Function:       PROFIBUS Slave / LoRaWAN - Converter                             *
;*                                                                                  *
;*                                                                                  *
;* Order Number : HDX9M31                                                           *
;*                                                                                  *
;*                                                                                  *
;************************************************************************************


#Profibus_DP


;====================================================================================
;==== Prm-Text-Def-List =============================================================
;====================================================================================

PrmText=1
Text(0)="disable"
Text(1)="enable"
EndPrmText

PrmText  = 2
Text(0)  = "clock up"
Text(1)  = "clock down"
EndPrmText

PrmText  = 3
Text(1)  = "10"
Text(2)  = "20"
Text(3)  = "30"
Text(4)  = "40"
Text(5)  = "50"
EndPrmText


;=====================================================================================
;==== Ext-User-Prm-Data-Def-List =====================================================
;=====================================================================================

ExtUserPrmData=1 "[SlotNumber]"
Unsigned8 0 0-32
EndExtUserPrmData

ExtUserPrmData=2 "Diagnostic Alarm"
Bit(0) 0 0-1
Prm_Text_Ref=1
EndExtUserPrmData

ExtUserPrmData=3 "Process Alarm"
Bit(1) 0 0-1
Prm_Text_Ref=1
EndExtUserPrmData

ExtUserPrmData=4 "Counter mode"
Unsigned8 0 0-1
Prm_Text_Ref=2
EndExtUserPrmData

ExtUserPrmData=5 "Counter timebase (ms)"
Unsigned8 1 1-5
Prm_Text_Ref=3
EndExtUserPrmData

ExtUserPrmData=6 "Counter high-limit"
Unsigned16 65535 0-65535
EndExtUserPrmData

ExtUserPrmData=7 "Counter low-limit"
Unsigned16 0 0-65535
EndExtUserPrmData


;=====================================================================================
;==== General DP Keywords ============================================================
;=====================================================================================

GSD_Revision = 5
Vendor_Name = "Tolvex"
Model_Name = "HDX9M31"
Revision = "1.00"
Ident_Number = 0x0B71
Protocol_Ident = 0
Station_Type = 0
FMS_supp = 0
Hardware_Release = "V1.00"
Software_Release = "V1.00"
Redundancy = 0
Repeater_Ctrl_Sig = 2
24V_Pins = 0


;==============================================================================
;==== Supported baudrates =====================================================
;==============================================================================

9.6_supp = 1
19.2_supp = 1
45.45_supp = 1
93.75_supp = 1
187.5_supp = 1
500_supp = 1
1.5M_supp = 1
3M_supp = 1
6M_supp = 1
12M_supp = 1

MaxTsdr_9.6=15
MaxTsdr_19.2=15
MaxTsdr_45.45=15
MaxTsdr_93.75=15
MaxTsdr_187.5=15
MaxTsdr_500=15
MaxTsdr_1.5M=20
MaxTsdr_3M=35
MaxTsdr_6M=50
MaxTsdr_12M=95


;==============================================================================
;==== Slave specific values ===================================================
;==============================================================================

OrderNumber="HDX9M31"
Slave_Family = 9@Tolvex@HDX9M31
Implementation_Type = "VPC3+"
Info_Text="Tolvex: PROFIBUS Slave / LoRaWAN - Converter"
Bitmap_Device = "DPV0_1N"
Bitmap_SF="DPV0_1S"

Freeze_Mode_supp=1
Sync_Mode_supp=1
Fail_Safe=1
Auto_Baud_supp=1
Set_Slave_Add_supp=0

Min_Slave_Intervall=6

Modular_Station=1
Max_Module=8
Modul_Offset=1
Max_Input_Len=244
Max_Output_Len=244
Max_Data_Len=488
Max_Diag_Data_Len=15

WD_Base_1ms_supp = 1
Publisher_supp = 1

;==============================================================================
;==== User-Prm-Data ===========================================================
;==============================================================================

Max_User_Prm_Data_Len = 12
Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00

;==============================================================================
;==== Modulstatus =============================================================
;==============================================================================

Unit_Diag_Area = 24 - 25
Value(1)= "Slot 1: Module error"
Value(2)= "Slot 1: Wrong module"
Value(3)= "Slot 1: No module"
Unit_Diag_Area_End
Unit_Diag_Area = 26 - 27
Value(1)= "Slot 2: Module error"
Value(2)= "Slot 2: Wrong module"
Value(3)= "Slot 2: No module"
Unit_Diag_Area_End


;==============================================================================
;==== Module-Definition-List ==================================================
;==============================================================================

Module="DI  (PORT1)    " 0x42,0x3F,0x00,0x01
1
EndModule
Module="DI  (PORT2)    " 0x42,0x3F,0x00,0x02
2
EndModule
Module="DI  (PORT3)    " 0x42,0x3F,0x00,0x03
3
EndModule
Module="DI  (PORT4)    " 0x42,0x33,0x00,0x04
4
EndModule
Module="DO  (PORT5)    " 0x82,0x3F,0x00,0x05
5
EndModule
Module="DO  (PORT6)    " 0x82,0x3F,0x00,0x06
6
EndModule
Module="DO  (PORT7)    " 0x82,0x3F,0x00,0x07
7
EndModule
Module="DO  (PORT8)    " 0x82,0x33,0x00,0x08
8
EndModule



SlotDefinition
Slot(1) = "Slot 1" 1 1
Slot(2) = "Slot 2" 2 2
Slot(3) = "Slot 3" 3 3
Slot(4) = "Slot 4" 4 4
Slot(5) = "Slot 5" 5 5
Slot(6) = "Slot 6" 6 6
Slot(7) = "Slot 7" 7 7
Slot(8) = "Slot 8" 8 8
EndSlotDefinition




)gsd";

// Turns the LF-written expectation into the byte form the generator emits by putting a CR before
// every LF; a CR already in the input is kept as is, so the input must hold bare LFs only.
std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Thin wrapper so tests index the generated lines directly; the indexes used below (152
// Max_Module, 154 Max_Input_Len, 155 Max_Output_Len, 156 Max_Data_Len) are positions in kGsd244
// counting its first ';' line as 0.
std::vector<std::string> lines_of(const GsdSizes& sizes) {
    return core::generators::Gsd_Lines(sizes);
}

// The lines from the module list to the end of the file.
std::vector<std::string> tail_of(const GsdSizes& sizes) {
    const auto lines = lines_of(sizes);
    // Index 189 is the first Module= line in kGsd244. Using it as the cut for other sizes relies
    // on every line above the module list keeping the same count whatever the sizes; only the
    // module blocks and the slot list below it vary.
    return {lines.begin() + 189, lines.end()};
}

TEST(Gsd, FullFileFor244BytesEachWay) {
    // Compares the whole byte stream, CR LF included, so any change to the fixed text fails here,
    // even a change to the spacing inside a module name.
    const std::string text = core::generators::Gsd_Text({244, 244});
    EXPECT_EQ(text, crlf(kGsd244));
    // Every line ends in CR LF, the last one too, and there is no other line break.
    std::size_t lf = 0;
    // Counting LFs and requiring a CR before each one proves there are no bare LFs; equating the
    // count with the number of generated lines proves each line, the trailing empty ones too, gets
    // exactly one terminator.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lf;
            // Guards the read of text[i - 1] against a LF at position 0.
            ASSERT_GT(i, 0U);
            EXPECT_EQ(text[i - 1], '\r');
        }
    }
    EXPECT_EQ(lf, lines_of({244, 244}).size());
    // Five CR LF pairs: one ends EndSlotDefinition and one ends each of the four empty lines after
    // it.
    EXPECT_TRUE(text.ends_with("EndSlotDefinition\r\n\r\n\r\n\r\n\r\n"));
}

TEST(Gsd, ModuleLengthsAtTheBlockBoundary) {
    // IN = 0 leaves only input modules, counted from OUT.
    struct Case {
        int out;
        std::vector<std::string> modules;
    };
    // Each case passes {0, out}: the second count fills Max_Input_Len and becomes DI modules,
    // while Max_Output_Len stays 0. 64 bytes still fit one module; 65 bytes need a second one; 1
    // byte gives one module with 0x00 in place of 0x3F.
    const Case cases[] = {
        {64, {R"(Module="DI  (PORT1)    " 0x42,0x3F,0x00,0x01)"}},
        {65,
         {R"(Module="DI  (PORT1)    " 0x42,0x3F,0x00,0x01)",
          R"(Module="DI  (PORT2)    " 0x42,0x00,0x00,0x02)"}},
        {1, {R"(Module="DI  (PORT1)    " 0x42,0x00,0x00,0x01)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const auto lines = lines_of({0, c.out});
        EXPECT_EQ(lines[152], "Max_Module=" + std::to_string(c.modules.size()));
        EXPECT_EQ(lines[154], "Max_Input_Len=" + std::to_string(c.out));
        EXPECT_EQ(lines[155], "Max_Output_Len=0");
        std::vector<std::string> definitions;
        // Keeps only the Module= header lines, skipping the number and EndModule lines of each
        // block, so the comparison covers the count, the order and the identifier bytes of the
        // modules.
        for (const auto& line : lines) {
            if (line.starts_with("Module=")) {
                definitions.push_back(line);
            }
        }
        EXPECT_EQ(definitions, c.modules);
    }
    // Output modules are numbered after the input modules.
    const std::vector<std::string> expected = {
        R"(Module="DI  (PORT1)    " 0x42,0x00,0x00,0x01)",
        "1",
        "EndModule",
        R"(Module="DO  (PORT2)    " 0x82,0x3F,0x00,0x02)",
        "2",
        "EndModule",
        R"(Module="DO  (PORT3)    " 0x82,0x00,0x00,0x03)",
        "3",
        "EndModule",
        "",
        "",
        "",
        "SlotDefinition",
        R"(Slot(1) = "Slot 1" 1 1)",
        R"(Slot(2) = "Slot 2" 2 2)",
        R"(Slot(3) = "Slot 3" 3 3)",
        "EndSlotDefinition",
        "",
        "",
        "",
        "",
    };
    // {65, 1}: the single input byte gives DI PORT1 first, then the 65 output bytes give DO PORT2
    // and DO PORT3, so numbering runs on across both kinds and the slot list gets one entry per
    // module.
    EXPECT_EQ(tail_of({65, 1}), expected);
}

TEST(Gsd, NoBytesDeclareNoModules) {
    const auto lines = lines_of({0, 0});
    EXPECT_EQ(lines[152], "Max_Module=0");
    EXPECT_EQ(lines[156], "Max_Data_Len=0");
    // With no bytes the module list is empty, but the three blank lines, an empty SlotDefinition
    // block and the four trailing blank lines remain, so the tail still has the same shape.
    const std::vector<std::string> expected = {
        "", "", "", "SlotDefinition", "EndSlotDefinition", "", "", "", "",
    };
    EXPECT_EQ(tail_of({0, 0}), expected);
}

TEST(Gsd, ReadsTheByteCountsOfTheParameterFile) {
    test::TempDir dir;
    const auto file = dir / "ParGen.xml";
    struct Case {
        const char* xml;
        GsdSizes sizes;
    };
    // Whitespace around a number is accepted (' 7 ' reads 7). The root element's name is not
    // checked, so a value under <Other> is still read. -1 is returned as read, because range
    // limits are left to Check_Gsd_Sizes.
    const Case cases[] = {
        {"<Par_Gen><PROFINET_NB_IN>100</PROFINET_NB_IN><PROFINET_NB_OUT> 7 </PROFINET_NB_OUT>"
         "</Par_Gen>",
         {100, 7}},
        // Missing elements and texts that are not whole numbers count as 0.
        {"<Par_Gen><PROFINET_NB_OUT>12</PROFINET_NB_OUT></Par_Gen>", {0, 12}},
        {"<Par_Gen><PROFINET_NB_IN>abc</PROFINET_NB_IN><PROFINET_NB_OUT>1.5</PROFINET_NB_OUT>"
         "</Par_Gen>",
         {0, 0}},
        {"<Other><PROFINET_NB_IN>-1</PROFINET_NB_IN></Other>", {-1, 0}},
        {"not xml", {0, 0}},
    };
    // Every case overwrites the same ParGen.xml, so each read sees only that case's text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        test::Write_File(file, c.xml);
        EXPECT_EQ(core::generators::Read_Gsd_Sizes(file), c.sizes);
    }
}

TEST(Gsd, ByteCountsADpSlaveCannotCarryAreRefused) {
    using core::generators::Check_Gsd_Sizes;
    // No value means acceptable; otherwise the result is the id of the text to show. 901 is for
    // the first count outside 0..244, 902 for the second, and 4824 when both are zero. 244 is
    // accepted on either side.
    EXPECT_EQ(Check_Gsd_Sizes({244, 0}), std::nullopt);
    EXPECT_EQ(Check_Gsd_Sizes({0, 244}), std::nullopt);
    EXPECT_EQ(Check_Gsd_Sizes({245, 0}), 901);
    EXPECT_EQ(Check_Gsd_Sizes({-1, 0}), 901);
    // The largest int still lands in the range error for the second count.
    EXPECT_EQ(Check_Gsd_Sizes({0, 2147483647}), 902);
    // A modular station without any module gives a master nothing to configure.
    EXPECT_EQ(Check_Gsd_Sizes({0, 0}), 4824);
    // One byte on either side is enough to clear the zero check.
    EXPECT_EQ(Check_Gsd_Sizes({1, 0}), std::nullopt);
}

TEST(Gsd, FileNameGetsTheExtensionUnlessItEndsWithIt) {
    // The extension test ignores case and looks only at the very end: .GSD and .Gsd are kept,
    // while .gsd in the middle of the name or a longer extension such as .gsdx gets .gsd appended.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/Device", "/p/Device.gsd"},
        {"/p/DEVICE.GSD", "/p/DEVICE.GSD"},
        {"/p/a.Gsd", "/p/a.Gsd"},
        {"/p/Device.txt", "/p/Device.txt.gsd"},
        {"/p/my.gsd.old", "/p/my.gsd.old.gsd"},
        {"/p/x.gsdx", "/p/x.gsdx.gsd"},
    };
    for (const auto& [chosen, name] : cases) {
        EXPECT_EQ(core::generators::Gsd_File_Name(chosen), name);
    }
}

// Gives each test a project folder PROJECTS/P inside a fresh temp directory and the built-in
// message texts, and records how the generator uses its two questions.
class GsdStep : public ::testing::Test {
protected:
    GsdStep() {
        texts.Fill_Builtin();
        fs::create_directories(project);
    }

    // Writes the ParGen.xml the generator reads, with both counts as whole numbers under the
    // elements Read_Gsd_Sizes looks for.
    void write_parameters(int in, int out) {
        test::Write_File(project / "ParGen.xml", "<Par_Gen><PROFINET_NB_IN>" + std::to_string(in) +
                                                     "</PROFINET_NB_IN><PROFINET_NB_OUT>" +
                                                     std::to_string(out) +
                                                     "</PROFINET_NB_OUT></Par_Gen>");
    }

    // Runs Generate_Gsd with scripted answers. The name callback counts its calls and returns
    // chosen; the overwrite callback records the file it is asked about and returns overwrite.
    GsdResult run(const std::string& chosen, bool overwrite = true) {
        core::generators::GsdQuestions ask{[this, chosen] {
                                               ++names_asked;
                                               return chosen;
                                           },
                                           [this, overwrite](const fs::path& file) {
                                               asked_overwrite.push_back(file);
                                               return overwrite;
                                           }};
        return core::generators::Generate_Gsd(project, texts, ask);
    }

    test::TempDir dir;
    // Built from dir, so dir must stay declared above it, because members are initialised in
    // declaration order.
    fs::path project = dir / "PROJECTS" / "P";
    core::lang::TextTable texts;
    // Tests check for 0 to prove that a refusal came before any dialog.
    int names_asked = 0;
    // Stays empty when the target file did not exist before the run.
    std::vector<fs::path> asked_overwrite;
};

TEST_F(GsdStep, WithoutParameterFileNothingIsAskedOrWritten) {
    // ParGen.xml was never written, so the step refuses with text 1104 before asking for a name.
    const auto r = run((project / "out").string());
    EXPECT_EQ(r.status, GsdResult::Status::Refused);
    EXPECT_EQ(r.text, 1104);
    EXPECT_EQ(r.message,
              "Error! Please set the Set Communication Parameter before to create the GSD file");
    EXPECT_EQ(names_asked, 0);
    EXPECT_FALSE(fs::exists(project / "out.gsd"));

    // With the project folder itself gone, a different id, 18, comes back, which tells this case
    // apart from a missing parameter file.
    fs::remove_all(project);
    EXPECT_EQ(run("x").text, 18);
}

TEST_F(GsdStep, OutOfRangeCountsAreRefusedBeforeTheDialog) {
    // 300 output bytes exceed 244. The refusal carries the same id Check_Gsd_Sizes gives, together
    // with its built-in message, and no name is asked.
    write_parameters(10, 300);
    const auto r = run((project / "out").string());
    EXPECT_EQ(r.status, GsdResult::Status::Refused);
    EXPECT_EQ(r.text, 902);
    EXPECT_EQ(r.message, "Error PROFIBUS!! Number Bytes OutPut must be between 0 and 244");
    EXPECT_EQ(names_asked, 0);
}

TEST_F(GsdStep, NoBytesEitherWayAreRefusedBeforeTheDialog) {
    // Both counts zero give id 4824, and no file is written.
    write_parameters(0, 0);
    const auto r = run((project / "out").string());
    EXPECT_EQ(r.status, GsdResult::Status::Refused);
    EXPECT_EQ(r.text, 4824);
    EXPECT_EQ(r.message,
              "Error PROFIBUS!! Number Bytes Input and Number Bytes Output are both 0: a modular "
              "station needs at least one module");
    EXPECT_EQ(names_asked, 0);
    EXPECT_FALSE(fs::exists(project / "out.gsd"));
}

TEST_F(GsdStep, WritesTheCompletedNameAndAsksBeforeReplacing) {
    write_parameters(244, 244);
    // The chosen name has no extension, so .gsd is added; the target is new, so no overwrite
    // question is asked.
    auto r = run((project / "Device").string());
    EXPECT_EQ(r.status, GsdResult::Status::Written);
    EXPECT_EQ(r.file, project / "Device.gsd");
    EXPECT_TRUE(asked_overwrite.empty());
    // The written file holds the CR LF form of the reference text.
    EXPECT_EQ(test::Read_File(project / "Device.gsd"), crlf(kGsd244));

    // No keeps the old file byte for byte; Yes replaces it.
    test::Write_File(project / "DEVICE.GSD", "old");
    // The name already ends in .GSD, so it is used as typed, and the existing file triggers the
    // question, here answered No.
    r = run((project / "DEVICE.GSD").string(), false);
    EXPECT_EQ(r.status, GsdResult::Status::Kept);
    EXPECT_EQ(asked_overwrite, std::vector<fs::path>{project / "DEVICE.GSD"});
    EXPECT_EQ(test::Read_File(project / "DEVICE.GSD"), "old");

    // The counts are changed before the Yes run, so the check below shows the file was freshly
    // generated and not left as before.
    write_parameters(0, 1);
    r = run((project / "DEVICE.GSD").string(), true);
    EXPECT_EQ(r.status, GsdResult::Status::Written);
    EXPECT_EQ(test::Read_File(project / "DEVICE.GSD"), core::generators::Gsd_Text({0, 1}));
}

TEST_F(GsdStep, CancelAndWriteFailureWriteNothing) {
    write_parameters(1, 1);
    // An empty name from the dialog is taken as a cancel.
    EXPECT_EQ(run("").status, GsdResult::Status::Cancelled);

    // The parent folder does not exist. The step reports Failed with a message and does not create
    // the folder.
    const auto r = run((project / "missing" / "Device").string());
    EXPECT_EQ(r.status, GsdResult::Status::Failed);
    EXPECT_FALSE(r.message.empty());
    EXPECT_FALSE(fs::exists(project / "missing"));
}

}  // namespace
