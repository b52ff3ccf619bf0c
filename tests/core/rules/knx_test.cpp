/*
 * Checks the KNX rule grid. A parameterized suite writes one passing rule into row 1, overwrites
 * chosen columns, and compares the first failure Controllo_dati reports with an expected message,
 * or expects none. Each case also picks the decimal separator handed to Reset before the grid is
 * filled. Two further tests show that disabled rows and rows below the first blank key row are
 * skipped. They also show that loading fills missing attributes with defaults, and that a save
 * followed by a load gives back the same table.
 */
#include <gtest/gtest.h>

#include "rules/knx.h"
#include "support/builtin_texts.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::knx;

// The built-in texts supply the wording that the expected messages spell out.
core::lang::TextTable texts() {
    return test::Builtin_Texts();
}

// A rule that passes, cells from Enable to Mnemonic; `changes` overwrite single columns.
void fill(KNXRules& set, int row, const std::vector<std::pair<int, std::string>>& changes = {}) {
    // Eighteen cells, one per column starting at column 1; the column constants used by the cases
    // index into this same order.
    const std::vector<std::string> cells = {"Y", "1.1.20", "1/2/3", "Write", "Normal", "None",
                                            "",  "N",      "N",     "N",     "Y",      "N",
                                            "",  "0",      "No",    "2",     "0",      "rule"};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        set.table.Set_Cell(static_cast<int>(i) + 1, row, cells[i]);
    }
    // Changes are written after the defaults, so each pair overrides the cell of its column; if a
    // column appears twice, the last pair wins.
    for (const auto& [col, text] : changes) {
        set.table.Set_Cell(col, row, text);
    }
}

struct CheckCase {
    const char* name;
    std::vector<std::pair<int, std::string>> changes;
    std::string message;  // after "Error row 1"; empty: passes
    // Handed to Reset. The factor cases show that under either separator both "1,5" and "1.5"
    // pass, and only text such as "abc" fails.
    char separator = ',';
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class KNXCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(KNXCheck, FirstFailure) {
    const auto& c = GetParam();
    KNXRules set;
    // Reset comes first, so the separator is set on a fresh table before any cell is written.
    set.Reset(c.separator);
    fill(set, 1, c.changes);
    const auto failure = Controllo_dati(set, texts());
    if (c.message.empty()) {
        // gtest evaluates the streamed text only when the expectation fails, that is when the
        // optional holds a failure, so this never dereferences an empty optional.
        EXPECT_FALSE(failure) << failure->message;
    } else {
        // ASSERT rather than EXPECT: it ends the test on an empty result, so the next line never
        // dereferences it.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, "Error row 1" + c.message);
    }
}

const std::string kSource =
    "!! [KNX in Write] Source Address must be a valid KNX Address (Ex. 1.1.20)";
// The upper bound is appended per case: 14 bytes, or 255 when Extended is "Y"; 112 bits with a bit
// mode, or 2040 when extended. The bit limits are eight times the byte limits.
const std::string kLen = "!! [KNX in Write] Length must be between 1 and ";
const std::string kEnd = "!! [KNX in Write] Position plus Length must be minor or equal to 1500";
const std::string kFactor = "!! [KNX in Write] Mul. Factor must be a valid Float";

// APCI accepts "write" in lower case while Priority rejects "normal", so only APCI is matched
// without case. Poll Time is checked only when On Timer is "Y". In BitsEndFits and BitsEndOver, 13
// bits take two bytes, so 1498 + 2 = 1500 fits and 1499 + 2 = 1501 does not. Likewise 2 bytes at
// 1499 fail in BytesEndOver.
INSTANTIATE_TEST_SUITE_P(
    Cases, KNXCheck,
    ::testing::Values(
        CheckCase{"Passes", {}, ""}, CheckCase{"SourceZeroAllowed", {{kSourceAdd, "0.0.0"}}, ""},
        CheckCase{"SourceGroupForm", {{kSourceAdd, "1/2/3"}}, kSource},
        CheckCase{"SourceFourParts", {{kSourceAdd, "1.2.3.4"}}, kSource},
        CheckCase{"DestGroup",
                  {{kDestAdd, "0/0"}},
                  "!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. "
                  "230.240)"},
        CheckCase{"DestGroupMax", {{kDestAdd, "31/2047"}}, ""},
        CheckCase{"DestIndividual", {{kDestAdd, "1.1.20"}}, ""},
        CheckCase{"DestIndividualBad",
                  {{kDestAdd, "16.1.1"}},
                  "!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. 1.1.20)"},
        CheckCase{"ApciAnyCase", {{kAPCI, "write"}}, ""},
        CheckCase{"ApciNumber", {{kAPCI, "1023"}}, ""},
        CheckCase{"Apci1024",
                  {{kAPCI, "1024"}},
                  "!! [KNX in Write] APCI must be between 0 and 1023 or use the value Read or "
                  "Write"},
        CheckCase{"PriorityCase",
                  {{kPriority, "normal"}},
                  "!! [KNX in Write] Priority must be System or Urgent or Normal or Low"},
        CheckCase{"FormatEmpty", {{kFormat, ""}}, "!! [KNX in Write] Format is not correct"},
        CheckCase{"FactorComma", {{kMulFactor, "1,5"}}, "", ','},
        CheckCase{"FactorDotUnderComma", {{kMulFactor, "1.5"}}, "", ','},
        CheckCase{"FactorCommaUnderDot", {{kMulFactor, "1,5"}}, "", '.'},
        CheckCase{"FactorDot", {{kMulFactor, "1.5"}}, "", '.'},
        CheckCase{"FactorText", {{kMulFactor, "abc"}}, kFactor, '.'},
        CheckCase{"FactorTextComma", {{kMulFactor, "abc"}}, kFactor, ','},
        CheckCase{"PollOnlyOnTimer", {{kPollTime, "0"}}, ""},
        CheckCase{"PollOnTimer",
                  {{kOnTimer, "Y"}, {kPollTime, "0"}},
                  "!! [KNX in Write] Poll Time must be between 1 and 100000000"},
        CheckCase{"Position1500",
                  {{kPosition, "1500"}},
                  "!! [KNX in Write] Position must be between 0 and 1499"},
        CheckCase{"BitModeText",
                  {{kBitMode, "8"}},
                  "!! [KNX in Write] Bit Mode must be \"No\" or between 0 and 7"},
        CheckCase{"BitModeNoAnyCase", {{kBitMode, "no"}}, ""},
        CheckCase{"Bytes14", {{kLength, "14"}}, ""},
        CheckCase{"Bytes15", {{kLength, "15"}}, kLen + "14"},
        CheckCase{"BytesExtended", {{kExtended, "Y"}, {kLength, "256"}}, kLen + "255"},
        CheckCase{"Bits112", {{kBitMode, "3"}, {kLength, "113"}}, kLen + "112"},
        CheckCase{
            "BitsExtended", {{kBitMode, "0"}, {kExtended, "Y"}, {kLength, "2041"}}, kLen + "2040"},
        CheckCase{"BitsEndFits", {{kBitMode, "3"}, {kLength, "13"}, {kPosition, "1498"}}, ""},
        CheckCase{"BitsEndOver", {{kBitMode, "3"}, {kLength, "13"}, {kPosition, "1499"}}, kEnd},
        CheckCase{"BytesEndOver", {{kLength, "2"}, {kPosition, "1499"}}, kEnd},
        CheckCase{"TimeOut",
                  {{kTimeOut, "-5"}},
                  "!! [KNX in Write] TimeOut must be between 0 and 100000000 milliseconds"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Row 1 is disabled, so its bad source address is never checked. Row 2 has a blank key, so row 3's
// length of 999 is never reached either.
TEST(KNXRules, DisabledRulesAndRowsBelowTheListAreNotChecked) {
    KNXRules set;
    fill(set, 1, {{kEnable, "N"}, {kSourceAdd, "99.99.99"}});
    fill(set, 3, {{kLength, "999"}});  // below the blank key of row 2
    EXPECT_FALSE(Controllo_dati(set, texts()));
}

// The file lacks Enable, Format, On CMD, On Timer, TimeOut and Mul. Factor, and holds Priority
// "Medium". The expectations below show the default each of these gets, with the unknown priority
// loaded as "Normal".
TEST(KNXRules, LoadDefaultsAndRoundTrip) {
    test::TempDir dir;
    const auto file = dir / kFile;
    test::Write_File(file,
                     "<BACnet_to_KNX><KNX_in_Write>"
                     "<row Source_Address=\"1.1.1\" Destination_Address=\"1/1\" APCI=\"7\" "
                     "Priority=\"Medium\" Extended=\"N\" ReTest=\"N\" On_Change=\"Y\" "
                     "Poll_Time=\"\" Position=\"3\" Bit_Mode=\"No\" Length=\"1\" "
                     "Mnemonic=\"m\"/></KNX_in_Write></BACnet_to_KNX>");
    KNXRules set;
    EXPECT_TRUE(Load_Rules(set, file).Complete());
    const RuleTable& t = set.table;
    EXPECT_EQ(t.Cell(kEnable, 1), "Y");
    EXPECT_EQ(t.Cell(kPriority, 1), "Normal");
    EXPECT_EQ(t.Cell(kFormat, 1), "None");
    EXPECT_EQ(t.Cell(kOnCMD, 1), "N");
    EXPECT_EQ(t.Cell(kOnTimer, 1), "N");
    EXPECT_EQ(t.Cell(kTimeOut, 1), "0");
    EXPECT_EQ(t.Cell(kMulFactor, 1), "");
    EXPECT_EQ(t.Cell(kSourceAdd, 2), "");
    // The Position choices of a row end at 1499, the last position the checks accept.
    EXPECT_EQ(set.table.Items(kPosition, 1).back(), "1499");

    // A second row with a comma factor goes into the saved file, so the round trip covers more
    // than the loaded row.
    fill(set, 2, {{kMulFactor, "2,5"}});
    ASSERT_EQ(Save_Rules(set, file), "");
    const std::string doc = test::Read_File(file);
    // rfind with position 0 matches only at the start, so this checks that the document begins
    // with the root element.
    EXPECT_EQ(doc.rfind("<BACnet_to_KNX>", 0), 0u) << doc;
    EXPECT_NE(doc.find("SW_VERSION = 1.002"), std::string::npos) << doc;
    KNXRules again;
    Load_Rules(again, file);
    // Comparing whole tables checks every cell of both rows, not just the columns named above.
    EXPECT_EQ(again.table, set.table);
}

}  // namespace
