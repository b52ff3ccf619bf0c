#include <gtest/gtest.h>

#include "rules/rule_file.h"
#include "rules/rule_table.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;

ColumnSchema col(CellKind kind, std::string_view attribute = "", std::string_view missing = "") {
    ColumnSchema c;
    c.kind = kind;
    c.attribute = attribute;
    c.missing = missing;
    return c;
}

GridSchema grid(int data_columns, GridFamily family = GridFamily::Plain, int rows = 5) {
    GridSchema g;
    g.section = "Rules";
    g.family = family;
    g.rows = rows;
    g.key_column = 2;
    g.columns.push_back(col(CellKind::RowNumber));
    g.columns.push_back(col(CellKind::CheckBox, "Enable", "Y"));
    for (int c = 2; c <= data_columns; ++c) {
        g.columns.push_back(col(CellKind::Text));
    }
    return g;
}

void fill(RuleTable& t, int row, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        t.Set_Cell(static_cast<int>(i) + 1, row, cells[i]);
    }
}

std::vector<std::string> row_of(const RuleTable& t, int row) {
    std::vector<std::string> cells;
    for (int c = 1; c < t.Cols(); ++c) {
        cells.push_back(t.Cell(c, row));
    }
    return cells;
}

TEST(RuleTable, ResetNumbersRowsAndRuleListStopsAtBlankKey) {
    GridSchema g = grid(3);
    g.row_number_offset = -1;
    RuleTable t(g);
    t.Reset("Y");
    EXPECT_EQ(t.Cell(0, 1), "0");
    EXPECT_EQ(t.Cell(0, 4), "3");
    EXPECT_EQ(row_of(t, 2), (std::vector<std::string>{"Y", "", ""}));
    fill(t, 1, {"Y", "a", "x"});
    fill(t, 2, {"N", "  ", "y"});
    fill(t, 3, {"Y", "c", "z"});
    EXPECT_EQ(t.Rule_Count(), 1);
    t.Set_Cell(2, 2, "b");
    EXPECT_EQ(t.Rule_Count(), 3);
}

TEST(RuleTable, DeleteAndInsertKeepTheRowCount) {
    const GridSchema g = grid(3);
    RuleTable t(g);
    for (int r = 1; r < 5; ++r) {
        fill(t, r, {"Y", "k" + std::to_string(r), "v"});
    }
    t.Delete_Row(2);
    EXPECT_EQ(t.Cell(2, 2), "k3");
    EXPECT_EQ(t.Cell(2, 3), "k4");
    EXPECT_EQ(row_of(t, 4), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(t.Rows(), 5);

    // Deleting the last row only clears it.
    fill(t, 4, {"Y", "k4", "v"});
    t.Delete_Row(4);
    EXPECT_EQ(row_of(t, 4), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(t.Cell(2, 3), "k4");

    // Inserting into a full grid loses the last row only.
    for (int r = 1; r < 5; ++r) {
        fill(t, r, {"N", "k" + std::to_string(r), "v"});
    }
    t.Insert_Row(2, true);
    EXPECT_EQ(row_of(t, 2), (std::vector<std::string>{"Y", "", ""}));
    EXPECT_EQ(t.Cell(2, 3), "k2");
    EXPECT_EQ(t.Cell(2, 4), "k3");
    // Inserting at the last row clears it and loses nothing else.
    t.Insert_Row(4, false);
    EXPECT_EQ(row_of(t, 4), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(t.Cell(2, 3), "k2");
}

TEST(RuleTable, CopyAndPaste) {
    const GridSchema g5 = grid(5);
    const GridSchema g6 = grid(6);
    RuleTable five(g5);
    RuleTable six(g6);
    RowClipboard clip;
    fill(six, 1, {"Y", "a", "b", "c", "d", "e"});
    six.Copy_Row(1, clip);
    EXPECT_EQ(clip.cells.size(), 6u);
    int asked = 0;
    auto yes = [&] {
        ++asked;
        return true;
    };
    EXPECT_EQ(five.Paste_Row(1, clip, true, yes), PasteResult::WidthMismatch);
    EXPECT_EQ(Paste_Error_Text(PasteResult::WidthMismatch), 1101);
    EXPECT_EQ(six.Paste_Row(2, clip, false, yes), PasteResult::NotCopied);
    EXPECT_EQ(Paste_Error_Text(PasteResult::NotCopied), 1102);
    EXPECT_EQ(six.Paste_Row(2, clip, true, yes), PasteResult::Pasted);
    EXPECT_EQ(asked, 0);  // an empty row is not "used"; the Enable check box does not count
    EXPECT_EQ(row_of(six, 2), row_of(six, 1));
    EXPECT_EQ(six.Paste_Row(1, clip, true,
                            [&] {
                                ++asked;
                                return false;
                            }),
              PasteResult::Declined);
    EXPECT_EQ(asked, 1);
    six.Set_Cell(2, 3, "   ");  // blanks alone leave a plain row unused
    EXPECT_EQ(six.Paste_Row(3, clip, true,
                            [&] {
                                ++asked;
                                return true;
                            }),
              PasteResult::Pasted);
    EXPECT_EQ(asked, 1);
}

TEST(RuleTable, CheckBoxFamily) {
    GridSchema g = grid(3, GridFamily::CheckBox);
    g.columns[3].kind = CellKind::CheckBox;
    RuleTable t(g);
    t.Reset("Y");
    EXPECT_EQ(t.Cell(3, 1), "N");
    fill(t, 1, {"Y", "a", "Y"});
    t.Delete_Row(1, true);
    EXPECT_EQ(row_of(t, 4), (std::vector<std::string>{"Y", "", "N"}));
    EXPECT_TRUE(t.Read_Only(2, 4));
    t.Insert_Row(4, false);
    EXPECT_EQ(row_of(t, 4), (std::vector<std::string>{"N", "", "N"}));
    EXPECT_FALSE(t.Read_Only(2, 4));

    RowClipboard clip;
    fill(t, 1, {"Y", "a", "Y"});
    t.Copy_Row(1, clip);
    EXPECT_EQ(clip.check_boxes, (std::vector<bool>{true, false, true}));
    // Blanks count as content in check-box grids.
    t.Set_Cell(2, 2, " ");
    int asked = 0;
    EXPECT_EQ(t.Paste_Row(2, clip, true,
                          [&] {
                              ++asked;
                              return true;
                          }),
              PasteResult::Pasted);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(row_of(t, 2), (std::vector<std::string>{"Y", "a", "Y"}));
}

TEST(RuleFile, SaveLoadRoundTripWithFallbacksAndLimits) {
    test::TempDir dir;
    GridSchema g = grid(3);
    g.columns[2].attribute = "Key";
    g.columns[3].attribute = "Value";
    g.columns[3].missing = "dflt";
    RuleTable t(g);
    t.Reset("Y");
    fill(t, 1, {"N", " k1 ", "v1"});
    fill(t, 2, {"Y", "k2", ""});
    fill(t, 4, {"Y", "after the gap", "x"});
    const RuleFileSchema schema{"Root", "1.001"};
    ASSERT_EQ(Save_Rule_File(dir / "r.xml", schema, {&t}), "");
    const std::string doc = test::Read_File(dir / "r.xml");
    EXPECT_EQ(doc.rfind("<Root>", 0), 0u);
    EXPECT_NE(doc.find("<row Enable=\"N\" Key=\" k1 \" Value=\"v1\" />"), std::string::npos) << doc;
    EXPECT_EQ(doc.find("after the gap"), std::string::npos);
    EXPECT_NE(doc.find("<!--SW_VERSION = 1.001-->"), std::string::npos);

    RuleTable back(g);
    back.Reset("Y");
    EXPECT_TRUE(Load_Rule_File(dir / "r.xml", {&back}).Complete());
    EXPECT_EQ(row_of(back, 1), row_of(t, 1));
    EXPECT_EQ(row_of(back, 2), row_of(t, 2));
    EXPECT_EQ(back.Rule_Count(), 2);

    // Missing attributes take their fallbacks; rows beyond the grid and missing sections
    // are reported.
    test::Write_File(
        dir / "r.xml",
        "<Root><Rules><row Key=\"a\"/><row/><row/><row/><row Key=\"e\"/></Rules></Root>");
    RuleTable cut(g);
    cut.Reset("Y");
    const auto report = Load_Rule_File(dir / "r.xml", {&cut});
    EXPECT_EQ(report.cut_sections, (std::vector<std::string>{"Rules"}));
    EXPECT_EQ(row_of(cut, 1), (std::vector<std::string>{"Y", "a", "dflt"}));
    GridSchema other = g;
    other.section = "Other";
    RuleTable missing(other);
    EXPECT_EQ(Load_Rule_File(dir / "r.xml", {&missing}).missing_sections,
              (std::vector<std::string>{"Other"}));
    EXPECT_FALSE(Load_Rule_File(dir / "none.xml", {&missing}).file_found);
    EXPECT_EQ(Partly_Loaded_Message("Warning %s done", dir / "r.xml"), "Warning r.xml done");
}

}  // namespace
