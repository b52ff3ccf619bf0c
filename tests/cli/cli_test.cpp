/*
 * Checks the CLI's version and help output, exit status 2 for a missing, unknown or over-long
 * command, and that lang-template prints a text table that reads back into the built-in one.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli_runner.h"

#include "lang/text_table.h"

namespace {

TEST(Cli, VersionAndHelp) {
    EXPECT_EQ(test::Run_Cli("--version").out, "SWX9M31 1.001\n");
    const auto help = test::Run_Cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("lang-template"), std::string::npos);
    EXPECT_EQ(test::Run_Cli("").status, 2);
    EXPECT_EQ(test::Run_Cli("no-such-command").status, 2);
    EXPECT_EQ(test::Run_Cli("lang-template extra").status, 2);
}

TEST(Cli, LangTemplateReproducesTheBuiltinTable) {
    const auto r = test::Run_Cli("lang-template");
    ASSERT_EQ(r.status, 0);
    core::lang::TextTable loaded;
    loaded.Fill_Builtin();
    // The first 6400 entries are blanked first, so the equality proves that the template's text
    // restored them, not Fill_Builtin.
    for (int n = 0; n < 6400; ++n) {
        loaded.Set(n, " ");
    }
    core::lang::Load_Lang_Text(loaded, r.out);
    core::lang::TextTable builtin;
    builtin.Fill_Builtin();
    EXPECT_EQ(loaded, builtin);
}

}  // namespace
