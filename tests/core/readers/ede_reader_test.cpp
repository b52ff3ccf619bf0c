#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "readers/ede_reader.h"

namespace {

using namespace core::readers;

const std::filesystem::path kSamples = std::filesystem::path(SAMPLES_DIR) / "ede";

// Six header lines, then the "# mandatory" line at line 7: data begin at line 9.
std::string ede(const std::string& data, const std::string& eol = "\n") {
    std::string s;
    for (const char* l : {"PROJECT_NAME;P", "VERSION_OF_REFERENCEFILE;1", "TIMESTAMP;1.1.2026",
                          "AUTHOR;x", "VERSION_OF_LAYOUT;2.2", "x",
                          "#mandatory;mandatory;mandatory", "# keyname;device;name;type"}) {
        s += l + eol;
    }
    return s + data;
}

core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

TEST(EdeReader, OwnSemicolonSample) {
    const auto file = kSamples / "own_semicolon_example.csv";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "sample absent: " << file;
    }
    const EdeReadResult r = Read_EDE_File(file);
    ASSERT_EQ(r.vars.size(), 9u);
    EXPECT_EQ(r.data_start, 8);  // five header lines: the header found by the scan
    const TBACnet_Var& v = r.vars[2];
    EXPECT_EQ(v.keyname, "AHU1_FanSpeedSet");
    EXPECT_EQ(v.device_obj_instance, 1201);
    EXPECT_EQ(v.object_name, "AHU1 Fan Speed Setpoint");
    EXPECT_EQ(v.object_type, 1);
    EXPECT_EQ(v.object_instance, 1);
    EXPECT_EQ(v.description, "Fan speed setpoint");
    EXPECT_TRUE(v.commandable);
    EXPECT_FALSE(v.support_COV);
    EXPECT_EQ(v.unit_code, "98");
    EXPECT_TRUE(v.import && v.read && v.write);
    EXPECT_FALSE(r.vars[0].write);
    EXPECT_EQ(r.vars[3].stete_text_reference, "1");
}

// The comma-separated sample has the header but no ";": every data line reads as one field,
// so no object type is a number and the message names the first data line.
TEST(EdeReader, CommaSampleGivesNoObjectAndNamesTheLine) {
    const auto file = kSamples / "thingit_example_EDE_commas.csv";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "sample absent: " << file;
    }
    const EdeReadResult r = Read_EDE_File(file);
    EXPECT_TRUE(r.vars.empty());
    EXPECT_EQ(r.problem, EdeProblem::TypeNotNumber);
    EXPECT_EQ(r.problem_line, 9);
    EXPECT_EQ(EDE_Problem_Message(r, texts()),
              "No BACnet object found in the EDE file: line 9: the object type is not a "
              "number: \"\"");
}

struct BrokenCase {
    const char* name;
    std::string bytes;
    std::size_t vars;
    EdeProblem problem;
    int problem_line;
};

TEST(EdeReader, BrokenInputTable) {
    const BrokenCase cases[] = {
        {"empty", "", 0, EdeProblem::NoHeader, 0},
        {"no header", "a;1;b;0;1\n", 0, EdeProblem::NoHeader, 0},
        {"header only", ede(""), 0, EdeProblem::NoDataLine, 9},
        {"too few fields", ede("k;1;n\n"), 0, EdeProblem::TypeNotNumber, 9},
        {"type not numeric", ede("k;1;n;AI;1\nk;1;n;0;2\n"), 1, EdeProblem::None, 0},
        {"type not taken", ede("k;1;n;8;1\n"), 0, EdeProblem::TypeNotTaken, 9},
        {"blank lines skipped", ede("\n  \nk;1;n;8;1\n"), 0, EdeProblem::TypeNotTaken, 11},
        {"CR LF", ede("k;1;n;0;1\r\nk;1;n;3;1\r\n", "\r\n"), 2, EdeProblem::None, 0},
        {"lone CR", ede("k;1;n;0;1\r", "\r"), 1, EdeProblem::None, 0},
        {"BOM", "\xEF\xBB\xBF" + ede("k;1;n;0;1\n"), 1, EdeProblem::None, 0},
        // Control bytes at the ends of a field are trimmed like blanks.
        {"NUL bytes", ede(std::string("k;1;n;0\0;1\n", 11)), 1, EdeProblem::None, 0},
        {"NUL inside the type",
         ede(std::string("k;1;n;4\0"
                         "5;1\n",
                         12)),
         0, EdeProblem::TypeNotNumber, 9},
        {"header later in the file", "a\n# mandatory\nx\nk;1;n;2;5\n", 1, EdeProblem::None, 0},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EdeReadResult r = Read_EDE_Text(c.bytes);
        EXPECT_EQ(r.vars.size(), c.vars);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_EQ(r.problem_line, c.problem_line);
        EXPECT_EQ(EDE_Problem_Message(r, texts()).empty(), c.problem == EdeProblem::None);
    }
}

TEST(EdeReader, FieldsQuotesAndEncodings) {
    // A quoted field keeps its ";"; the vendor address is the rest of the line.
    EdeReadResult r =
        Read_EDE_Text(ede("k;\"12\";\"Pump; main\";4;-3;\"say \"\"hi\"\"\";;;;y;Y;;;;;addr;x ;\n"));
    ASSERT_EQ(r.vars.size(), 1u);
    EXPECT_EQ(r.vars[0].device_obj_instance, 12);
    EXPECT_EQ(r.vars[0].object_name, "Pump; main");
    EXPECT_EQ(r.vars[0].object_instance, -3);
    EXPECT_EQ(r.vars[0].description, "say \"hi\"");
    EXPECT_TRUE(r.vars[0].commandable && r.vars[0].support_COV && r.vars[0].write);
    EXPECT_EQ(r.vars[0].vendor_specific_address, "addr;x");
    // Non-numeric instance fields read as -1; the object is still kept.
    r = Read_EDE_Text(ede("k;dev;n;0;inst\n"));
    ASSERT_EQ(r.vars.size(), 1u);
    EXPECT_EQ(r.vars[0].device_obj_instance, -1);
    EXPECT_EQ(r.vars[0].object_instance, -1);
    // Windows-1252 and UTF-8 text both end up as UTF-8.
    r =
        Read_EDE_Text(ede("k;1;Temp\xB0;0;1;Au\xDF"
                          "en\n"));
    ASSERT_EQ(r.vars.size(), 1u);
    EXPECT_EQ(r.vars[0].object_name, "Temp\xC2\xB0");
    EXPECT_EQ(r.vars[0].description,
              "Au\xC3\x9F"
              "en");
    r = Read_EDE_Text(ede("k;1;Temp\xC2\xB0;0;1\n"));
    EXPECT_EQ(r.vars.at(0).object_name, "Temp\xC2\xB0");
    // An unterminated quote runs to the end of the line.
    r = Read_EDE_Text(ede("k;1;\"open;0;1\n"));
    EXPECT_TRUE(r.vars.empty());
}

TEST(EdeReader, ObjectTypeTable) {
    EXPECT_EQ(Find_EDE_Object_Type(46)->nbyte, 8);
    EXPECT_EQ(Find_EDE_Object_Type(46)->data_type, "Double");
    EXPECT_EQ(Find_EDE_Object_Type(13)->object_type, "Multi-State Input");
    EXPECT_EQ(Find_EDE_Object_Type(21)->nbyte, 2);
    EXPECT_EQ(Find_EDE_Object_Type(8), nullptr);
    EXPECT_EQ(Find_EDE_Object_Type(-1), nullptr);
}

}  // namespace
