/*
 * Checks the MQTT rule set, made of a publish grid and a subscribe grid whose shown columns follow
 * working mode 1. Rules are built as column-value pairs from a passing default plus changes and
 * written into row 1. Controllo_dati must then return the expected first failure, or none. Other
 * tests show that hidden columns are skipped until shown and that checking stops at the first
 * blank topic. They also show how loading, saving and reloading treat defaults and the columns the
 * file does not keep.
 */
#include <gtest/gtest.h>

#include "rules/mqtt.h"
#include "support/builtin_texts.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::mqtt;

core::lang::TextTable texts() {
    return test::Builtin_Texts();
}

using Cells = std::vector<std::pair<int, std::string>>;

// Only the named cells are written; an empty list leaves the row blank, so that grid has no rules.
void fill(RuleTable& t, int row, const Cells& cells) {
    for (const auto& [col, text] : cells) {
        t.Set_Cell(col, row, text);
    }
}

// Rules that pass.
Cells publish_rule(Cells changes = {}) {
    // Time may stay empty because On Timer is "N".
    Cells c = {{kPubTopic, "plant/temp"},
               {kPubRetained, "N"},
               {kPubQoS, "1"},
               {kPubDataType, "Int"},
               {kPubDimension, "2"},
               {kPubPosition, "0"},
               {kPubTemplate, "$VALUE$"},
               {kPubOnChange, "Y"},
               {kPubOnTimer, "N"},
               {kPubTime, ""},
               {kPubMnemonic, "temp"}};
    // The changes follow the defaults and fill writes in order, so a change replaces the default
    // of its column.
    c.insert(c.end(), changes.begin(), changes.end());
    return c;
}

Cells subscribe_rule(Cells changes = {}) {
    // A Float of dimension 4 with an empty template passes.
    Cells c = {{kSubTopic, "plant/set"}, {kSubQoS, "0"},         {kSubDataType, "Float"},
               {kSubDimension, "4"},     {kSubPosition, "1499"}, {kSubTemplate, ""}};
    c.insert(c.end(), changes.begin(), changes.end());
    return c;
}

struct CheckCase {
    const char* name;
    Cells publish;  // row 1 of the publish list, empty: none
    Cells subscribe;
    std::string message;  // after "Error row 1"; empty: passes
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class MQTTCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(MQTTCheck, FirstFailure) {
    const auto& c = GetParam();
    MQTTRules set;
    fill(set.publish, 1, c.publish);
    fill(set.subscribe, 1, c.subscribe);
    const auto failure = Controllo_dati(set, texts());
    if (c.message.empty()) {
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        // Only row 1 is filled, so every expected message carries that row number.
        EXPECT_EQ(failure->message, "Error row 1" + c.message);
    }
}

// The allowed dimensions depend on the data type: Int takes 1, 2, 4 or 8, Float 4 or 8, and String
// any value above 0. Each bad template example has an odd number of $ signs. Time is checked only
// when On Timer is "Y", and 999999999 is the largest value the cases accept.
INSTANTIATE_TEST_SUITE_P(
    Cases, MQTTCheck,
    ::testing::Values(
        CheckCase{"BothPass", publish_rule(), subscribe_rule(), ""},
        CheckCase{"DataTypeEmpty",
                  publish_rule({{kPubDataType, ""}}),
                  {},
                  "!! [MQTT Publish] Data Type must be selected"},
        CheckCase{"IntDimension3",
                  publish_rule({{kPubDimension, "3"}}),
                  {},
                  "!! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8"},
        CheckCase{"FloatDimension2",
                  publish_rule({{kPubDataType, "Float"}, {kPubDimension, "2"}}),
                  {},
                  "!! [MQTT Publish] Dimension must be equal to 4 or 8"},
        CheckCase{"StringDimension1",
                  publish_rule({{kPubDataType, "String"}, {kPubDimension, "1"}}),
                  {},
                  ""},
        CheckCase{"StringDimension0",
                  {},
                  subscribe_rule({{kSubDataType, "String"}, {kSubDimension, "0"}}),
                  "!! [MQTT Subscribe] Dimension must be major of 0"},
        CheckCase{"Position1500",
                  {},
                  subscribe_rule({{kSubPosition, "1500"}}),
                  "!! [MQTT Subscribe] Position must be beetween 0 and 1499"},
        CheckCase{"TemplateOdd",
                  publish_rule({{kPubTemplate, "$VALUE"}}),
                  {},
                  "!! [MQTT Publish] Template not Correct, Check the Keywords"},
        CheckCase{"SubscribeTemplateOdd",
                  {},
                  subscribe_rule({{kSubTemplate, "a$b"}}),
                  "!! [MQTT Subscribe] Template not Correct, Check the Keywords"},
        CheckCase{"TimeOnlyOnTimer", publish_rule({{kPubTime, "0"}}), {}, ""},
        CheckCase{
            "Time999999999", publish_rule({{kPubOnTimer, "Y"}, {kPubTime, "999999999"}}), {}, ""},
        CheckCase{"Time1000000000",
                  publish_rule({{kPubOnTimer, "Y"}, {kPubTime, "1000000000"}}),
                  {},
                  "!! [MQTT Publish] Time(ms) must be between 1 and 1000000000"},
        // Hidden in working mode 1: not checked whatever they hold.
        CheckCase{"HiddenNotChecked",
                  publish_rule({{kPubIPAddress, "x"}, {kPubInputTemplate, "$"}}),
                  subscribe_rule({{kSubPort, "70000"}, {kSubIPAddress, "1.2.3"}}), ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// IP "1.2.3" and port 70000 pass while hidden. Once both columns are shown, the IP failure comes
// first, and after the IP is fixed the port fails. Grid 1 identifies the subscribe list in the
// failure.
TEST(MQTTRules, ColumnsShownDecideWhatIsChecked) {
    MQTTRules set;
    EXPECT_TRUE(set.publish.Hidden(kPubIPAddress));
    EXPECT_TRUE(set.subscribe.Hidden(kSubRetained));
    EXPECT_FALSE(set.subscribe.Hidden(kSubTemplate));
    fill(set.subscribe, 1, subscribe_rule({{kSubIPAddress, "1.2.3"}, {kSubPort, "70000"}}));
    EXPECT_FALSE(Controllo_dati(set, texts()));
    set.subscribe.Set_Hidden(kSubIPAddress, false);
    set.subscribe.Set_Hidden(kSubPort, false);
    auto f = Controllo_dati(set, texts());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message,
              "Error row 1!! [MQTT Subscribe] IP Address must be a Valid IP Address (Ex. "
              "192.168.2.167)");
    set.subscribe.Set_Cell(kSubIPAddress, 1, "10.0.0.1");
    f = Controllo_dati(set, texts());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "Error row 1!! [MQTT Subscribe] Port must be between 0 and 65535");
    EXPECT_EQ(f->grid, 1);
    // The show step brings back the columns of working mode 1.
    set.Reset();
    EXPECT_TRUE(set.subscribe.Hidden(kSubPort));
}

// Row 2's topic is only spaces, so the list ends at row 1 and row 3's bad dimension is never
// checked; Rule_Count counts the same single row.
TEST(MQTTRules, EveryRuleIsCheckedUpToTheFirstBlankTopic) {
    MQTTRules set;
    fill(set.publish, 1, publish_rule());
    fill(set.publish, 2, publish_rule({{kPubTopic, "  "}}));
    fill(set.publish, 3, publish_rule({{kPubDimension, "3"}}));
    EXPECT_FALSE(Controllo_dati(set, texts()));
    EXPECT_EQ(set.publish.Rule_Count(), 1);
}

// The publish row lacks On Change, On Timer and Template, which load as "N", "N" and empty; the
// subscribe row keeps its given EthType.
TEST(MQTTRules, LoadDefaultsAndRoundTrip) {
    test::TempDir dir;
    const auto file = dir / kFile;
    test::Write_File(file,
                     "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a\" Retained=\"Y\" QoS=\"2\" "
                     "Mnemonic=\"m\"/></MQTT_Publish><MQTT_Subscribe><row Topic=\"b\" "
                     "Retained=\"N\" QoS=\"0\" Port=\"1883\" EthType=\"UDP\" Mnemonic=\"\"/>"
                     "</MQTT_Subscribe></MQTT_Set_Topic>");
    MQTTRules set;
    EXPECT_TRUE(Load_Rules(set, file).Complete());
    EXPECT_EQ(set.publish.Cell(kPubRetained, 1), "Y");
    EXPECT_EQ(set.publish.Cell(kPubOnChange, 1), "N");
    EXPECT_EQ(set.publish.Cell(kPubOnTimer, 1), "N");
    EXPECT_EQ(set.publish.Cell(kPubTemplate, 1), "");
    EXPECT_EQ(set.subscribe.Cell(kSubEthType, 1), "UDP");

    // On CMD and Swap are filled only to show that the file does not store them.
    fill(set.publish, 2, publish_rule({{kPubOnCMD, "Y"}, {kPubSwap, "Y"}}));
    ASSERT_EQ(Save_Rules(set, file), "");
    const std::string doc = test::Read_File(file);
    EXPECT_EQ(doc.rfind("<MQTT_Set_Topic>", 0), 0u) << doc;
    EXPECT_NE(doc.find("SW_VERSION = 1.003"), std::string::npos);
    // Columns the file does not keep.
    EXPECT_EQ(doc.find("OnCMD"), std::string::npos);
    EXPECT_EQ(doc.find("Swap"), std::string::npos);
    MQTTRules again;
    Load_Rules(again, file);
    EXPECT_EQ(again.subscribe, set.subscribe);
    // Publish is compared cell by cell, because row 2's On CMD and Swap come back empty and the
    // tables would differ.
    EXPECT_EQ(again.publish.Cell(kPubTime, 2), set.publish.Cell(kPubTime, 2));
    EXPECT_EQ(again.publish.Cell(kPubOnCMD, 2), "");
}

// Each failing template leaves a $ unpaired, while the empty template and one with $VALUE$ pass.
TEST(MQTTRules, TemplateKeywordsArePaired) {
    EXPECT_FALSE(Error_In_Topic_Template(""));
    EXPECT_FALSE(Error_In_Topic_Template("{\"v\":$VALUE$}"));
    EXPECT_TRUE(Error_In_Topic_Template("$VALUE"));
    EXPECT_TRUE(Error_In_Topic_Template("$A$ $B"));
}

}  // namespace
