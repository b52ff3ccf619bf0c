/*
 * Checks that the MIB generator reads the read and write rule lists from SNMP_Trap.xml in a
 * directory, turns each enabled rule into one object, and emits text that must match, byte for
 * byte, a module built here from fixed parts. The helper text() joins the fixed parts with the
 * optional rule-dependent parts and converts line ends with test::Crlf, so the expected text and
 * the generator output are compared in one form. Read_Mib_Inputs reports a problem with the rule
 * file in its error field. In the cases shown, Generate_Mib then returns Refused with that same
 * message and creates no file. Otherwise it asks for an output path and, when that file exists,
 * whether to overwrite it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generators/mib.h"
#include "support/crlf.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::generators::GenResult;

// The module in its parts, line ends shown as LF: the fixed lines up to the read values, those
// up to the write values and those up to the notifications.
constexpr std::string_view kHead = R"mib(
GATEWAY DEFINITIONS ::= BEGIN
IMPORTS
       MODULE-IDENTITY,OBJECT-TYPE,NOTIFICATION-TYPE,enterprises
         FROM SNMPv2-SMI
         DisplayString, TimeStamp
         FROM SNMPv2-TC;

identity MODULE-IDENTITY
    LAST-UPDATED "201701310000Z"
    ORGANIZATION "Tolvex Automation S.r.l."
    CONTACT-INFO
	 "Via delle Officine 14
    20900 Monza
    Italy
    support@tolvex.example"
    DESCRIPTION
	"MIB objects for agent module "
    REVISION     "201701310000Z"
    DESCRIPTION
	"Corrected notification "
    REVISION     "200202060000Z"
    DESCRIPTION
	"First draft"
    ::= { tolvex 2 }
tolvex          OBJECT IDENTIFIER ::= { enterprises 58031 }
gateway OBJECT IDENTIFIER ::= { tolvex 1 }
application OBJECT IDENTIFIER ::= { gateway 1 }
data OBJECT IDENTIFIER ::= { application 1 }
hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  DESCRIPTION "" ::= { data 1}
countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  DESCRIPTION "" ::= { data 2}
countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  DESCRIPTION "" ::= { data 3}
bufferin OBJECT IDENTIFIER ::= { data 4 }
bufferinblk1 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.1" ::= { bufferin 1 }
bufferinblk2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.2" ::= { bufferin 2 }
bufferinblk3 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.3" ::= { bufferin 3 }
bufferinblk4 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.4" ::= { bufferin 4 }
bufferinblk5 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.5" ::= { bufferin 5 }
bufferinblk6 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.6" ::= { bufferin 6 }
bufferinblk7 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.7" ::= { bufferin 7 }
bufferinblk8 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.8" ::= { bufferin 8 }
 bufferinval OBJECT IDENTIFIER ::= { bufferin 9 }
)mib";
// Placed after the read values. Like every part, it opens with a newline so that its first line
// can start on a line of its own inside the raw string; text() cuts that newline.
constexpr std::string_view kBufferOut = R"mib(
bufferout OBJECT IDENTIFIER ::= { data 5 }
bufferoutblk1 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.1" ::= { bufferout 1 }
bufferoutblk2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.2" ::= { bufferout 2 }
bufferoutblk3 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.3" ::= { bufferout 3 }
bufferoutblk4 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.4" ::= { bufferout 4 }
bufferoutblk5 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.5" ::= { bufferout 5 }
bufferoutblk6 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.6" ::= { bufferout 6 }
bufferoutblk7 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.7" ::= { bufferout 7 }
bufferoutblk8 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.8" ::= { bufferout 8 }
 bufferoutval OBJECT IDENTIFIER ::= { bufferout 9 }
)mib";
constexpr std::string_view kTraps = R"mib(
traps OBJECT IDENTIFIER ::= { application 2 }
 trapsval OBJECT IDENTIFIER ::= { traps 1 }
)mib";

// For the read rules "temp1" (INT), a disabled one, one without description and "level", and the
// write rules "setpoint" (INT) and one without description.
constexpr std::string_view kReadValues = R"mib(
temp1 OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION "temp1" ::= { bufferinval 1 }
bufferinval2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { bufferinval 2 }
level OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "level" ::= { bufferinval 3 }
)mib";
// Enabled write rules are numbered under bufferoutval in the order of their enabled rows, skipping
// disabled ones. A rule without a description takes the name of its list's node plus its number,
// here bufferoutval2, just as bufferinval2 does for the read list.
constexpr std::string_view kWriteValues = R"mib(
setpoint OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-write STATUS current DESCRIPTION "setpoint" ::= { bufferoutval 1 }
bufferoutval2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "" ::= { bufferoutval 2 }
)mib";
// Notifications are made from the read rules: one per enabled read rule, with the same number,
// each listing that rule's object. With kRuleFile, the write rules add no notification.
constexpr std::string_view kNotifications = R"mib(
trapval1 NOTIFICATION-TYPE OBJECTS { temp1 } STATUS current DESCRIPTION "temp1" ::= { trapsval 1 }
trapval2 NOTIFICATION-TYPE OBJECTS { bufferinval2 } STATUS current DESCRIPTION "" ::= { trapsval 2 }
trapval3 NOTIFICATION-TYPE OBJECTS { level } STATUS current DESCRIPTION "level" ::= { trapsval 3 }
)mib";

// Each part loses its leading newline through substr(1), so a default argument of "\n" adds
// nothing. text() with no arguments is therefore the module with no rule objects at all. END is
// appended before Crlf, so its line end is converted as well.
std::string text(std::string_view read = "\n", std::string_view write = "\n",
                 std::string_view notifications = "\n") {
    std::string t;
    for (const auto part : {kHead, read, kBufferOut, write, kTraps, notifications}) {
        t += part.substr(1);
    }
    return test::Crlf(t + "END\n");
}

// Shows how flags and types are read. "Y" and "y" enable a row, while "N" and an empty flag
// disable it. Type "int" gives INTEGER just as "INT" does, but "String", a missing type and "INT "
// with a trailing blank all give OCTET STRING. The comment after the root element does not cause
// an error.
constexpr std::string_view kRuleFile =
    "<SNMP_Trap><SNMP_Trap_Read>"
    "<row Enable=\"Y\" Description=\"temp1\" Type=\"int\" OID=\"1\"/>"
    "<row Enable=\"N\" Description=\"skipped\" Type=\"INT\"/>"
    "<row Enable=\"y\" Description=\"\" Type=\"String\"/>"
    "<row Enable=\"Y\" Description=\"level\"/>"
    "</SNMP_Trap_Read><SNMP_Trap_Write>"
    "<row Enable=\"Y\" Description=\"setpoint\" Type=\"INT\"/>"
    "<row Enable=\"\" Description=\"off\" Type=\"INT\"/>"
    "<row Enable=\"Y\" Type=\"INT \"/>"
    "</SNMP_Trap_Write></SNMP_Trap><!--SW_VERSION = 1.000-->";

// Built-in table with no language file applied, so the messages the tests compose from it match
// the ones the generator builds from the same table.
core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

// Disabled rows leave no gap in the numbering: level is the fourth read row, but it becomes
// bufferinval 3 and trapval3.
TEST(Mib, EnabledRulesNumberedInFileOrderAndNotificationsOnlyForReadRules) {
    test::TempDir dir;
    test::Write_File(dir / "SNMP_Trap.xml", kRuleFile);
    const auto r = core::generators::Read_Mib_Inputs(dir.path(), texts());
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(core::generators::Mib_Text(r.inputs),
              text(kReadValues, kWriteValues, kNotifications));
}

// A missing SNMP_Trap.xml is not an error; the module then holds only the fixed parts.
TEST(Mib, NoRuleFileGivesTheFixedLinesOnly) {
    test::TempDir dir;
    const auto r = core::generators::Read_Mib_Inputs(dir.path(), texts());
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(core::generators::Mib_Text(r.inputs), text());
}

// The limit counts enabled rules per list, so a disabled row after the 256th enabled one does not
// trip it.
TEST(Mib, ListsBeyondWhatTheModuleDescribesAreRefused) {
    std::string rules;
    for (int i = 0; i < 257; ++i) {
        rules += "<row Enable=\"Y\" Description=\"v" + std::to_string(i) + "\" Type=\"INT\"/>";
    }
    // 256 enabled rules and disabled ones beyond them still fit.
    test::TempDir dir;
    // find("<row", 1) skips the first row, so the substring holds rows v1 to v256 (256 enabled
    // rules) and is followed by one disabled row.
    const auto fits = "<SNMP_Trap><SNMP_Trap_Read>" + rules.substr(rules.find("<row", 1)) +
                      "<row Enable=\"N\"/></SNMP_Trap_Read></SNMP_Trap>";
    test::Write_File(dir / "SNMP_Trap.xml", fits);
    auto r = core::generators::Read_Mib_Inputs(dir.path(), texts());
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.inputs.read.size(), 256u);

    struct Case {
        std::string contents;
        std::string error;
    };
    // The write list is held to the same limit as the read list. An unparsable file gives the
    // not-well-formed message followed by the parser's line and reason.
    const Case cases[] = {
        {"<SNMP_Trap><SNMP_Trap_Read/><SNMP_Trap_Write>" + rules + "</SNMP_Trap_Write></SNMP_Trap>",
         "SNMP_Trap.xml: SNMP_Trap_Write holds 257 enabled rules; at most 256 can be described"},
        {"<SNMP_Trap><SNMP_Trap_Read>" + rules + "</SNMP_Trap_Read></SNMP_Trap>",
         "SNMP_Trap.xml: SNMP_Trap_Read holds 257 enabled rules; at most 256 can be described"},
        {"<SNMP_Trap>",
         "Error!!! The file SNMP_Trap.xml cannot be read (it is not a well-formed XML file): it is "
         "kept as it is and will not be overwritten.\nline 1: Start-end tags mismatch"},
    };
    for (const auto& c : cases) {
        test::Write_File(dir / "SNMP_Trap.xml", c.contents);
        EXPECT_EQ(core::generators::Read_Mib_Inputs(dir.path(), texts()).error, c.error);
        // The path question points at out.mib and the overwrite question is null; on refusal
        // out.mib must not come into existence.
        const auto g = core::generators::Generate_Mib(
            dir.path(), texts(), {[&] { return (dir / "out.mib").string(); }, nullptr});
        EXPECT_EQ(g.status, GenResult::Status::Refused);
        EXPECT_EQ(g.message, c.error);
        EXPECT_FALSE(fs::exists(dir / "out.mib"));
    }
}

// A description becomes a descriptor: one the agent editor refuses is refused with the editor's
// message for its rule, and one object name twice (among the rules or with the module's own
// objects) is refused naming both; MIB compilers would refuse or drop the whole module.
TEST(Mib, DescriptionsThatAreNotOneDescriptorEachAreRefused) {
    const auto t = texts();
    // The messages are joined from built-in entries around the row number. The read rule is row 2
    // because the disabled row before it still counts, and the write rule is row 1.
    const std::string read_message = t[6260] + "2" + t[6277];
    const std::string write_message = t[6260] + "1" + t[6279];
    struct Case {
        std::string read, write, error;
    };
    // An upper-case letter, a blank, an underscore, a leading digit and non-ASCII bytes are each
    // refused, and a hyphen is refused in the write list too. A clash is reported with both rows
    // or with the module's own object. bufferoutval2 passes as a description because no other
    // object takes that name here.
    const Case cases[] = {
        {"Temp1", "", "SNMP_Trap.xml: " + read_message},
        {"temp 1", "", "SNMP_Trap.xml: " + read_message},
        {"temp_1", "", "SNMP_Trap.xml: " + read_message},
        {"1temp", "", "SNMP_Trap.xml: " + read_message},
        {"temp\xC3\xBC", "", "SNMP_Trap.xml: " + read_message},
        {"temp1", "a-b", "SNMP_Trap.xml: " + write_message},
        {"temp1", "temp1",
         "SNMP_Trap.xml: SNMP_Trap_Write row 1: the object name temp1 is already that of "
         "SNMP_Trap_Read row 2"},
        {"countin", "",
         "SNMP_Trap.xml: SNMP_Trap_Read row 2: the object name countin is already one of the "
         "module's own objects"},
        {"temp1", "bufferoutval2", ""},
    };
    for (const auto& c : cases) {
        // Names the read and write descriptions in any failure, since all cases share one loop.
        SCOPED_TRACE(c.read + " / " + c.write);
        test::TempDir dir;
        // The disabled first row is named Off, which would be refused if it were enabled; the case
        // with no error shows that disabled rows are not checked.
        test::Write_File(dir / "SNMP_Trap.xml",
                         "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"N\" Description=\"Off\"/>"
                         "<row Enable=\"Y\" Description=\"" +
                             c.read +
                             "\"/></SNMP_Trap_Read><SNMP_Trap_Write>"
                             "<row Enable=\"Y\" Description=\"" +
                             c.write + "\"/></SNMP_Trap_Write></SNMP_Trap>");
        EXPECT_EQ(core::generators::Read_Mib_Inputs(dir.path(), t).error, c.error);
        const auto g = core::generators::Generate_Mib(
            dir.path(), t, {[&] { return (dir / "out.mib").string(); }, nullptr});
        // The case without an error must pass both Read_Mib_Inputs and Generate_Mib and produce
        // out.mib.
        EXPECT_EQ(g.status,
                  c.error.empty() ? GenResult::Status::Written : GenResult::Status::Refused);
        EXPECT_EQ(g.message, c.error);
        EXPECT_EQ(fs::exists(dir / "out.mib"), c.error.empty());
    }
}

// The path the question returns is used as given: agent gets no .mib extension. Declining the
// overwrite gives Kept and leaves the old contents in place.
TEST(Mib, OverwriteQuestionAndTheNameAsItComes) {
    test::TempDir dir;
    test::Write_File(dir / "SNMP_Trap.xml", kRuleFile);
    test::Write_File(dir / "agent", "old");
    bool answer = false;
    // Both lambdas capture by reference, so setting answer between the calls changes the reply to
    // the overwrite question.
    const core::generators::GenQuestions ask{[&] { return (dir / "agent").string(); },
                                             [&](const fs::path&) { return answer; }};
    auto r = core::generators::Generate_Mib(dir.path(), texts(), ask);
    EXPECT_EQ(r.status, GenResult::Status::Kept);
    EXPECT_EQ(test::Read_File(dir / "agent"), "old");

    answer = true;
    r = core::generators::Generate_Mib(dir.path(), texts(), ask);
    ASSERT_EQ(r.status, GenResult::Status::Written) << r.message;
    EXPECT_EQ(r.file, dir / "agent");
    EXPECT_EQ(test::Read_File(dir / "agent"), text(kReadValues, kWriteValues, kNotifications));
    EXPECT_FALSE(fs::exists(dir / "agent.mib"));
}

}  // namespace
