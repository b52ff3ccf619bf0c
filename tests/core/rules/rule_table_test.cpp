#include <gtest/gtest.h>

#include "rules/rule_check.h"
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

// A window that learns its key at show time (a protocol variant) moves the key column and
// rewords its header without a schema of its own per variant.
TEST(RuleTable, KeyColumnAndHeaderSetAtShowTime) {
    GridSchema g = grid(3);
    g.columns[2].header = 10;
    RuleTable t(g);
    t.Reset("Y");
    fill(t, 1, {"Y", "", "x"});
    EXPECT_EQ(t.Rule_Count(), 0);
    t.Set_Key_Column(3);
    EXPECT_EQ(t.Key_Column(), 3);
    EXPECT_EQ(t.Rule_Count(), 1);
    EXPECT_EQ(t.Header(2), 10);
    t.Set_Header(2, 11);
    EXPECT_EQ(t.Header(2), 11);
    EXPECT_EQ(RuleTable(g).Header(2), 10);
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

    // Inserting with a free last row moves the rows below down into it.
    for (int r = 1; r < 4; ++r) {
        fill(t, r, {"N", "k" + std::to_string(r), "v"});
    }
    EXPECT_TRUE(t.Insert_Row(2, true));
    EXPECT_EQ(row_of(t, 2), (std::vector<std::string>{"Y", "", ""}));
    EXPECT_EQ(t.Cell(2, 3), "k2");
    EXPECT_EQ(t.Cell(2, 4), "k3");
}

// An insert pushes the last row out of the grid: it is refused, and changes nothing, while
// that row holds a rule.
TEST(RuleTable, InsertRefusedWhileTheLastRowHoldsARule) {
    GridSchema keyless = grid(3);
    keyless.key_column = kNoColumn;
    struct Case {
        const char* what;
        const GridSchema* schema;
        std::vector<std::string> last_row;
        bool refused;
    };
    const GridSchema keyed = grid(3);
    const Case cases[] = {
        {"a rule", &keyed, {"N", "k4", "v"}, true},
        {"a rule whose key is only blanks", &keyed, {"Y", "  ", "v"}, false},
        {"nothing", &keyed, {"", "", ""}, false},
        {"typed data, no key column", &keyless, {"N", "", "v"}, true},
        {"only its check box, no key column", &keyless, {"Y", "", " "}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RuleTable t(*c.schema);
        fill(t, 1, {"Y", "k1", "v"});
        fill(t, 4, c.last_row);
        const RuleTable before = t;
        EXPECT_EQ(t.Last_Row_Holds_Rule(), c.refused);
        // At the last row as well: clearing it would lose the rule just the same.
        for (const int row : {1, 4}) {
            RuleTable inserted = before;
            EXPECT_EQ(inserted.Insert_Row(row, true), !c.refused);
            EXPECT_EQ(inserted == before, c.refused);
        }
    }
}

// Rows hold cells of their own only once written; until then they read their cleared row.
// Whatever a row holds, reads, copies, equality and the row operations must not tell.
TEST(RuleTable, WrittenAndClearedRowsBehaveAlike) {
    const GridSchema g = grid(3, GridFamily::Plain, 6);
    RuleTable t(g);
    t.Reset("N");
    EXPECT_EQ(row_of(t, 5), (std::vector<std::string>{"N", "", ""}));
    RuleTable written(g);
    for (int r = 1; r < 6; ++r) {
        fill(written, r, {"N", "", ""});
    }
    EXPECT_EQ(written, t);

    fill(t, 2, {"Y", "k2", "v"});
    t.Set_Read_Only(3, 2, true);
    t.Set_Picked(2, 2, 4);
    t.Set_Read_Only(2, 4, true);  // a cleared row with one read-only cell
    const RuleTable before = t;
    t.Delete_Row(1);
    EXPECT_EQ(row_of(t, 1), (std::vector<std::string>{"Y", "k2", "v"}));
    EXPECT_TRUE(t.Read_Only(3, 1));
    EXPECT_EQ(t.Picked(2, 1), 4);
    EXPECT_TRUE(t.Read_Only(2, 3));
    EXPECT_EQ(row_of(t, 5), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(t.Cell(0, 1), "1");  // the row number stays with the row
    t.Insert_Row(1, false);
    EXPECT_EQ(row_of(t, 2), (std::vector<std::string>{"Y", "k2", "v"}));
    EXPECT_TRUE(t.Read_Only(3, 2));
    EXPECT_FALSE(t.Read_Only(3, 1));
    EXPECT_EQ(t.Picked(2, 1), -1);
    // The copy taken before is its own.
    EXPECT_EQ(before.Cell(2, 2), "k2");
    EXPECT_EQ(before.Cell(0, 2), "2");
    EXPECT_NE(before, t);
    // A text written over a row number stays until the row is cleared.
    t.Set_Cell(0, 3, "");
    t.Delete_Row(2);
    EXPECT_EQ(t.Cell(0, 3), "");
    EXPECT_EQ(t.Cell(0, 4), "4");
    t.Insert_Row(3, true);
    EXPECT_EQ(t.Cell(0, 3), "3");
    EXPECT_THROW(t.Set_Cell(1, 6, "Y"), std::out_of_range);
    EXPECT_THROW(static_cast<void>(t.Cell(4, 1)), std::out_of_range);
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

// What members declare beyond plain columns: conversions, show-time and per-row items, grids
// without an Enable column, row hooks, grouped files, the check vocabulary and the guard for
// rows typed below the rule list.

core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    t.Set(5000, "Error row ");
    t.Set(5001, "!! A must be between 0 and ");
    t.Set(5002, " or None");
    t.Set(5003, "!! B is needed");
    t.Set(5004, "Error!! Too many bytes, max ");
    t.Set(5005, "!! A plus B must be at most ");
    return t;
}

// A grid without an Enable column: Key, A (drop-down), Flag (check box), B.
GridSchema no_enable_grid() {
    GridSchema g;
    g.rows = 6;
    g.enable_column = kNoColumn;
    g.key_column = 1;
    g.columns = {col(CellKind::RowNumber), col(CellKind::Text, "Key"), col(CellKind::DropDown, "A"),
                 col(CellKind::CheckBox, "Flag", "N"), col(CellKind::Text, "B")};
    return g;
}

TEST(RuleFoundation, GridWithoutEnableColumnNeverWritesY) {
    const GridSchema g = no_enable_grid();
    RuleTable t(g);
    t.Reset("Y");
    EXPECT_EQ(t.Cell(1, 1), "");
    t.Set_Cell(1, 1, "k");
    t.Insert_Row(1, true);
    EXPECT_EQ(t.Cell(1, 1), "");
    EXPECT_EQ(t.Cell(1, 2), "k");
    t.Delete_Row(1, true);
    EXPECT_EQ(t.Cell(1, 1), "k");
    EXPECT_EQ(t.Cell(1, 5), "");
    EXPECT_TRUE(t.Enabled(1));  // every rule is checked
}

TEST(RuleFoundation, ItemsShowTimePerRowAndPickedIndexTravelWithRows) {
    const GridSchema g = no_enable_grid();
    RuleTable t(g);
    t.Set_Items(2, Number_Items(3, "None"));
    EXPECT_EQ(t.Items(2, 1), (std::vector<std::string>{"None", "0", "1", "2"}));
    EXPECT_EQ(t.Item_Index(2, 1, " none "), 0);  // without regard to case, trimmed
    EXPECT_EQ(t.Item_Index(2, 1, "7"), -1);
    // Positions set by count read as the same list, and replace the items set before.
    t.Set_Number_Items(2, 3);
    EXPECT_EQ(t.Items(2, 1), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(t.Item_Index(2, 1, "2"), 2);
    t.Set_Items(2, {"a"});
    EXPECT_EQ(t.Items(2, 1), (std::vector<std::string>{"a"}));
    t.Set_Row_Items(2, [](const RuleTable&, int row) {
        return std::vector<std::string>{"row " + std::to_string(row)};
    });
    EXPECT_EQ(t.Items(2, 4), (std::vector<std::string>{"row 4"}));

    t.Set_Cell(1, 1, "k1");
    t.Set_Picked(2, 1, 3);
    t.Insert_Row(1, false);
    EXPECT_EQ(t.Picked(2, 2), 3);
    EXPECT_EQ(t.Picked(2, 1), -1);
    t.Reset();
    EXPECT_EQ(t.Picked(2, 2), -1);
}

TEST(RuleFoundation, RowsBelowTheListAreFoundWhateverTheResetValues) {
    GridSchema g = no_enable_grid();
    g.columns[4].reset = "0";  // a column that resets to a value is not typed data
    RuleTable t(g);
    t.Reset();
    EXPECT_FALSE(t.First_Row_Below_List());
    t.Set_Cell(1, 1, "k1");
    t.Set_Cell(1, 2, "k2");
    t.Set_Cell(3, 4, "Y");  // check boxes alone are not typed data
    EXPECT_FALSE(t.First_Row_Below_List());
    t.Set_Cell(4, 5, "12");
    EXPECT_EQ(t.First_Row_Below_List(), 3);
    t.Set_Cell(1, 3, "k3");  // filling the gap joins the rows to the list
    t.Set_Cell(1, 4, "k4");
    EXPECT_FALSE(t.First_Row_Below_List());
    EXPECT_EQ(Rows_Below_List_Question("Row %s is empty", "", 3), "Row 3 is empty");
    EXPECT_EQ(Rows_Below_List_Question("Row %s is empty", "Uplink", 2), "[Uplink] Row 2 is empty");
}

// A: saved as an index into the items, loaded back as text. T: an older attribute that
// stands for the flag when present.
GridSchema codec_grid() {
    GridSchema g = no_enable_grid();
    g.section = "";
    g.columns[2].codec.load = [](RuleTable& t, int c, int r, std::optional<std::string_view> a) {
        const auto items = t.Items(c, r);
        const int i = a ? std::stoi(std::string(*a)) : -1;
        t.Set_Cell(c, r, i >= 0 && i < static_cast<int>(items.size()) ? items[std::size_t(i)] : "");
    };
    g.columns[2].codec.save = [](const RuleTable& t, int c, int r) {
        return std::to_string(t.Item_Index(c, r, t.Cell(c, r)));
    };
    g.after_load_row = [](RuleTable& t, int r, const auto& attribute) {
        if (const auto old = attribute("T")) {
            t.Set_Cell(3, r, *old == "on" ? "Y" : "N");
        }
    };
    return g;
}

TEST(RuleFoundation, ConversionsBothWaysAndOlderAttributeFallback) {
    test::TempDir dir;
    const GridSchema g = codec_grid();
    RuleTable t(g);
    t.Set_Items(2, {"alpha", "beta"});
    t.Reset();
    t.Set_Cell(1, 1, "k1");
    t.Set_Cell(2, 1, "beta");
    t.Set_Cell(3, 1, "Y");
    ASSERT_EQ(Save_Rule_File(dir / "f.xml", {"Root", "1.000"}, {&t}), "");
    const std::string doc = test::Read_File(dir / "f.xml");
    EXPECT_NE(doc.find("<row Key=\"k1\" A=\"1\" Flag=\"Y\" B=\"\" />"), std::string::npos) << doc;

    RuleTable back(g);
    back.Set_Items(2, {"alpha", "beta"});
    back.Reset();
    Load_Rule_File(dir / "f.xml", {&back});
    EXPECT_EQ(back.Cell(2, 1), "beta");

    test::Write_File(dir / "old.xml",
                     "<Root><row Key=\"a\" T=\"on\" Flag=\"N\"/><row Key=\"b\"/></Root>");
    back.Reset();
    Load_Rule_File(dir / "old.xml", {&back});
    EXPECT_EQ(back.Cell(3, 1), "Y");
    EXPECT_EQ(back.Cell(3, 2), "N");  // the column's own missing value
    EXPECT_EQ(back.Cell(2, 2), "");
}

TEST(RuleFoundation, DefaultThatDependsOnAnotherCell) {
    test::TempDir dir;
    GridSchema g = no_enable_grid();
    g.section = "";
    g.columns[4].codec = Missing_By_Check_Box(3, "0", "");
    RuleTable t(g);
    test::Write_File(dir / "d.xml",
                     "<Root><row Key=\"a\" Flag=\"Y\"/><row Key=\"b\" Flag=\"N\"/>"
                     "<row Key=\"c\" Flag=\"Y\" B=\"7\"/></Root>");
    Load_Rule_File(dir / "d.xml", {&t});
    EXPECT_EQ(t.Cell(4, 1), "0");
    EXPECT_EQ(t.Cell(4, 2), "");
    EXPECT_EQ(t.Cell(4, 3), "7");
}

TEST(RuleFoundation, GroupedFileOneElementPerItem) {
    test::TempDir dir;
    GridSchema in = no_enable_grid();
    in.section = "ByteIN";
    in.key_column = kNoColumn;  // every row of an item is saved
    GridSchema out = in;
    out.section = "ByteOUT";
    RuleTable a_in(in), a_out(out), b_in(in), b_out(out);
    a_in.Set_Rows(3);  // item a: 2 input bytes, 1 output byte
    a_out.Set_Rows(2);
    b_in.Set_Rows(1);  // item b: no input byte, 2 output bytes
    b_out.Set_Rows(3);
    for (auto* t : {&a_in, &a_out, &b_in, &b_out}) {
        t->Reset();
    }
    a_in.Set_Cell(4, 2, "10");
    b_out.Set_Cell(4, 2, "20");
    const std::string doc =
        Grouped_Rule_File_Document({"Define", "1.000"}, "Item", {{&a_in, &a_out}, {&b_in, &b_out}});
    EXPECT_EQ(doc.rfind("<Define>", 0), 0u) << doc;
    EXPECT_NE(doc.find("<ByteOUT>"), std::string::npos);
    test::Write_File(dir / "g.xml", doc);

    for (auto* t : {&a_in, &a_out, &b_in, &b_out}) {
        t->Reset();
    }
    // Only the first item is known now: the second group is left out and reported.
    const auto report = Load_Grouped_Rule_File(dir / "g.xml", "Item", {{&a_in, &a_out}});
    EXPECT_EQ(a_in.Cell(4, 2), "10");
    EXPECT_EQ(report.cut_sections, (std::vector<std::string>{"Item"}));
    EXPECT_TRUE(Load_Grouped_Rule_File(dir / "g.xml", "Item", {{&a_in, &a_out}, {&b_in, &b_out}})
                    .Complete());
    EXPECT_EQ(b_out.Cell(4, 2), "20");
}

// Checks as members declare them, over rows Key, A, Flag, B.
std::vector<RuleCheck> vocabulary() {
    return {
        Also_Accept(
            Int_Range(2, 0, Limit([](const RowContext&) { return 99; }), 5001, Tail{true, 5002}),
            {"", "None"}),
        Only_Checked(Not_Empty(4, 5003), 3),
        Byte_Budget(
            4, 5004, [](const RowContext& ctx) { return std::max(0, ctx.Int(4)); }, 10),
    };
}

TEST(RuleFoundation, CheckVocabularyComposesMessagesInOrder) {
    const GridSchema g = no_enable_grid();
    RuleTable t(g);
    t.Reset();
    const auto tx = texts();
    auto run = [&] { return Run_Checks({{&t, 5000, vocabulary()}}, tx); };

    t.Set_Cell(1, 1, "k1");
    t.Set_Cell(2, 1, "none");
    EXPECT_FALSE(run());
    t.Set_Cell(2, 1, "100");
    auto f = run();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "Error row 1!! A must be between 0 and 99 or None");
    EXPECT_EQ(f->column, 2);

    t.Set_Cell(2, 1, "");
    t.Set_Cell(3, 1, "Y");  // B is needed only when Flag is set
    f = run();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, 5003);

    // The running total crosses the maximum at the second rule: no row prefix.
    t.Set_Cell(4, 1, "6");
    t.Set_Cell(1, 2, "k2");
    t.Set_Cell(4, 2, "5");
    f = run();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "Error!! Too many bytes, max 10");
    EXPECT_EQ(f->row, 2);
    // Rows after the first blank key are not checked.
    t.Set_Cell(1, 2, " ");
    EXPECT_FALSE(run());
}

TEST(RuleFoundation, DisabledRulesAndHiddenColumnsAreSkipped) {
    GridSchema g = no_enable_grid();
    g.enable_column = 3;
    g.key_column = 1;
    RuleTable t(g);
    t.Reset("Y");
    t.Set_Cell(1, 1, "k");
    t.Set_Cell(2, 1, "500");
    const auto tx = texts();
    const std::vector<RuleCheck> checks = {Only_Visible(Int_Range(2, 0, 99, 5001, kPlusLimit), 2)};
    EXPECT_TRUE(Run_Checks({{&t, 5000, checks}}, tx));
    t.Set_Hidden(2, true);
    EXPECT_FALSE(Run_Checks({{&t, 5000, checks}}, tx));
    t.Set_Hidden(2, false);
    t.Set_Cell(3, 1, "N");
    EXPECT_FALSE(Run_Checks({{&t, 5000, checks}}, tx));
}

TEST(RuleFoundation, AtMostNamesItsLimit) {
    const GridSchema g = no_enable_grid();
    RuleTable t(g);
    t.Reset();
    t.Set_Cell(1, 1, "k");
    t.Set_Cell(2, 1, "6");
    t.Set_Cell(4, 1, "4");
    const auto tx = texts();
    const std::vector<RuleCheck> checks = {At_Most(
        2, 5005, [](const RowContext& ctx) { return ctx.Int(2) + ctx.Int(4); },
        [](const RowContext&) { return 10; })};
    EXPECT_FALSE(Run_Checks({{&t, 5000, checks}}, tx));
    t.Set_Cell(4, 1, "5");
    const auto f = Run_Checks({{&t, 5000, checks}}, tx);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "Error row 1!! A plus B must be at most 10");
}

}  // namespace
