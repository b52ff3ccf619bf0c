/*
 * Checks the IEC 61850 variable rules: the data check over the table's rows, and loading,
 * defaulting and saving its file. Each check case fills row 1 with a valid base row, applies the
 * case's cells on top and compares the first failure's message.
 */
#include <gtest/gtest.h>

#include "rules/iec61850_variables.h"
#include "support/builtin_texts.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::iec61850_variables;

core::lang::TextTable texts() {
    return test::Builtin_Texts();
}

using Cells = std::vector<std::pair<int, std::string>>;

// Base cells come first and the changes after, so a change replaces the base value of the same
// column.
void fill(VariableRules& set, int row, const Cells& changes = {}) {
    Cells cells = {{kEnable, "Y"},  {kName, "Temp"},       {kType, "Int"},
                   {kLength, "2"},  {kReadOnly, "N"},      {kPosition, "0"},
                   {kStartBit, ""}, {kConversion, "None"}, {kMoltFactor, "None"}};
    cells.insert(cells.end(), changes.begin(), changes.end());
    for (const auto& [col, text] : cells) {
        set.table.Set_Cell(col, row, text);
    }
}

struct CheckCase {
    const char* name;
    Cells changes;
    std::string message;  // after "Error row 1"; empty: passes
    // Passed to Reset; the factor cases show that a decimal written with a comma or a dot passes
    // under either separator.
    char separator = ',';
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class VariablesCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(VariablesCheck, FirstFailure) {
    const auto& c = GetParam();
    VariableRules set;
    set.Reset(c.separator);
    fill(set, 1, c.changes);
    const auto failure = Controllo_dati(set, texts());
    if (c.message.empty()) {
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, "Error row 1" + c.message);
    }
}

// Ranges from the cases: Length 1 to 4 and Position 0 to 1437. A Digital (Bit) type needs a Start
// Bit, and a row whose Enable is N is not checked, so its Length of 9 passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariablesCheck,
    ::testing::Values(
        CheckCase{"Pass", {}, ""},
        CheckCase{"Length5", {{kLength, "5"}}, "!! Length must be between 1 and 4"},
        CheckCase{"Position1438", {{kPosition, "1438"}}, "!! Position must be between 0 and 1437"},
        CheckCase{
            "DigitalWithoutStartBit", {{kType, "Digital (Bit)"}}, "!! Start Bit must be Selected "},
        CheckCase{"DigitalWithStartBit", {{kType, "Digital (Bit)"}, {kStartBit, "3"}}, ""},
        CheckCase{"NoConversion", {{kConversion, ""}}, "!! Conversion must be Selected "},
        CheckCase{"FactorNoneAnyCase", {{kMoltFactor, "none"}}, ""},
        CheckCase{"FactorComma", {{kMoltFactor, "0,1"}}, "", '.'},
        CheckCase{"FactorDot", {{kMoltFactor, "0.1"}}, "", ','},
        CheckCase{"FactorText", {{kMoltFactor, "x"}}, "!! Molt. Factor must be a valid Float"},
        CheckCase{"DisabledNotChecked", {{kEnable, "N"}, {kLength, "9"}}, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(VariableRules, LoadDefaultsAndRoundTrip) {
    test::TempDir dir;
    const auto file = dir / kFile;
    // Row 1 gives only some attributes, and row 2's name is a single space.
    test::Write_File(file,
                     "<IEC61850_Variables><row Name=\"a\" Type=\"Float\" Length=\"4\" "
                     "Position=\"8\"/><row Name=\" \"/><row Name=\"c\"/></IEC61850_Variables>");
    VariableRules set;
    // Attributes missing from the file take defaults: Enable Y, Read Only N and Swap Word N.
    EXPECT_TRUE(Load_Rules(set, file).Complete());
    EXPECT_EQ(set.table.Cell(kEnable, 1), "Y");
    EXPECT_EQ(set.table.Cell(kReadOnly, 1), "N");
    EXPECT_EQ(set.table.Cell(kSwapWord, 1), "N");
    // The list ends at the blank name of row 2.
    EXPECT_EQ(set.table.Rule_Count(), 1);

    ASSERT_EQ(Save_Rules(set, file), "");
    const std::string doc = test::Read_File(file);
    EXPECT_EQ(doc.rfind("<IEC61850_Variables>", 0), 0u) << doc;
    // Row 3 lies after the end of the list, so it is not written.
    EXPECT_EQ(doc.find("\"c\""), std::string::npos);
    VariableRules again;
    Load_Rules(again, file);
    EXPECT_EQ(again.table.Cell(kPosition, 1), "8");
    EXPECT_EQ(again.table.Cell(kName, 3), "");
}

}  // namespace
