/*
 * Tests the default-value table. Channels reads the channel count from a parameter file, and Reset
 * sizes the table to that many channel rows. Load fills those rows from a saved file, and Check
 * reports the first default outside 0..255.
 */
#include <gtest/gtest.h>

#include "member_test_util.h"
#include "rules/dmx.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::dmx;

TEST(DMXRules, ChannelCountFromTheParameterFile) {
    test::TempDir dir;
    const auto pargen = dir / "ParGen.xml";
    EXPECT_EQ(Channels(pargen), 512);
    // A missing file, a missing element, text, 0 and 100000 all fall back to 512 channels.
    const std::pair<const char*, int> cases[] = {
        {"<Par_Gen><DMX_Num_Channels>24</DMX_Num_Channels></Par_Gen>", 24},
        {"<Par_Gen><DMX_Num_Channels>abc</DMX_Num_Channels></Par_Gen>", 512},
        {"<Par_Gen><Other/></Par_Gen>", 512},
        {"<Par_Gen><DMX_Num_Channels>0</DMX_Num_Channels></Par_Gen>", 512},
        {"<Par_Gen><DMX_Num_Channels>100000</DMX_Num_Channels></Par_Gen>", 512},
    };
    for (const auto& [xml, channels] : cases) {
        test::Write_File(pargen, xml);
        EXPECT_EQ(Channels(pargen), channels) << xml;
    }
}

TEST(DMXRules, ResetLoadCheckAndSave) {
    test::TempDir dir;
    MemberRules rules(Member());
    // Four channels give 5 rows; row n holds channel n with default 0.
    Reset(rules, 4);
    const auto& t = rules.Table(0);
    EXPECT_EQ(t.Rows(), 5);
    EXPECT_EQ(t.Cell(kChannel, 4), "4");
    EXPECT_EQ(t.Cell(kDefaultValue, 4), "0");
    EXPECT_EQ(Check(rules, test::Texts()), std::nullopt);

    test::Write_File(dir / kFile,
                     "<DMX_Default_Values><Row Default_Value=\"7\" Mnemonic=\"a\"/>"
                     "<Row Mnemonic=\"b\"/><Row Default_Value=\"256\"/><Row Default_Value=\"1\"/>"
                     "<Row Default_Value=\"2\"/></DMX_Default_Values>");
    // Loading for 3 channels leaves 4 rows. A Row without Default_Value keeps 0, and 256 in row 3
    // fails the check.
    Load(rules, 3, dir / kFile);
    EXPECT_EQ(t.Rows(), 4);
    EXPECT_EQ(t.Cell(kDefaultValue, 1), "7");
    EXPECT_EQ(t.Cell(kDefaultValue, 2), "0");
    EXPECT_EQ(t.Cell(kMnemonic, 2), "b");
    EXPECT_EQ(test::Message(Check(rules, test::Texts())),
              "Error row 3!! Default Value must be between 0 and 255");
    // An empty default fails at the same row.
    rules.Table(0).Set_Cell(kDefaultValue, 3, "");
    EXPECT_EQ(Check(rules, test::Texts())->row, 3);
    rules.Table(0).Set_Cell(kDefaultValue, 3, "255");
    EXPECT_EQ(Check(rules, test::Texts()), std::nullopt);

    ASSERT_EQ(rules.Save(dir / kFile), "");
    const auto saved = test::Read_File(dir / kFile);
    EXPECT_EQ(saved.rfind("<DMX_Default_Values>", 0), 0u);
    EXPECT_NE(saved.find("<Row Default_Value=\"7\" Mnemonic=\"a\""), std::string::npos) << saved;
    MemberRules back(Member());
    Load(back, 3, dir / kFile);
    EXPECT_EQ(back.Table(0), rules.Table(0));
    // More channels than rows in the file: the rest stay at their reset values.
    Load(back, 10, dir / kFile);
    EXPECT_EQ(back.Table(0).Cell(kDefaultValue, 10), "0");
}

}  // namespace
