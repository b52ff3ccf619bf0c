/*
 * Drives the LoRaWAN set-access window of a started configurator through its public slots and grid
 * models, with a fresh temporary project for each test built by LoRaFixture. Each test supplies
 * the ParGen.xml content, or none, and then shows the window. It edits cells through the model,
 * presses the window's buttons and checks three things: the texts recorded by the app's dialog
 * stub, the grid state and the rules file under PROJECTS/P. Answers to questions are queued in
 * app.dialogs.answers before the button that asks them. Files the window reads are written before
 * show, because show is where they are loaded.
 */
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <filesystem>

#include "lorawan/tflora_set_access.h"
#include "rules/rule_grid.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using core::lorawan::kUpFPort;
using core::lorawan::kUpNumByte;
using core::lorawan::kUpStartByte;

namespace {

// A started configurator with project P open and the given ParGen.xml content.
struct LoRaFixture {
    // An empty pargen string writes no ParGen.xml at all, which is the case the first test uses to
    // get the missing-payload warning.
    explicit LoRaFixture(const std::string& pargen)
        : app(test::Project_P_Folder(
              dir.path(),
              pargen.empty() ? test::ProjectFiles{} : test::ProjectFiles{{"ParGen.xml", pargen}})) {
        // The window is fetched by its object name, and the tests dereference it without checking
        // it.
        window = app.window<gui::TFLoRa_Set_Access>("TFLoRa_Set_Access");
    }
    // Btn_OKClick writes this file only when every rule passes, so the tests use its existence to
    // tell an accepted OK from a refused one.
    fs::path rules_file() const { return dir / "PROJECTS" / "P" / "LoRaWAN_SetAccess.xml"; }
    // Grid 0 is the uplink list; the downlink list is Grid(1), the second tab of Pages().
    gui::RuleGrid* uplink() const { return window->Grid(0); }
    // Rows are counted from 1 here, so set(grid, kUpNumByte, 1, "49") writes model row 0. Writing
    // through the model with EditRole fills the cell without opening an editor.
    void set(gui::RuleGrid* grid, int col, int row, const QString& text) const {
        grid->model()->setData(grid->model()->index(row - 1, col), text, Qt::EditRole);
    }

    // dir is declared before app, so it is built first and destroyed last: app's initializer
    // already uses dir.path(), and the app is torn down before the folder goes.
    test::TempDir dir;
    test::StartedApp app;
    gui::TFLoRa_Set_Access* window = nullptr;
};

// A payload size of 51 with a fixed port, the setting under which the uplink grid has 256 rows,
// hides the port column and bounds Number Byte to 0..49.
const std::string kPar51 =
    "<Par_Gen><LoRa_Payload_Size>51</LoRa_Payload_Size><LoRa_FPort>Fixed</LoRa_FPort></Par_Gen>";

}  // namespace

class TestLoRaWAN : public QObject {
    Q_OBJECT

private slots:
    // With no payload size, show warns once and every rule fails OK, even a minimal one with start
    // 0 and number 0.
    void withoutParametersWarnsAndFailsEveryRule() {
        LoRaFixture f("");
        f.window->show();
        // The only message so far is the warning raised by show itself.
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].kind, gui::MsgKind::Warning);
        QCOMPARE(f.app.dialogs.messages[0].text,
                 QStringLiteral("Warning!! Max Payload Size not Set Up. Set it in \"Set "
                                "Communication\" section."));
        f.set(f.uplink(), kUpStartByte, 1, QStringLiteral("0"));
        f.set(f.uplink(), kUpNumByte, 1, QStringLiteral("0"));
        f.window->Btn_OKClick();
        // The bound of a missing payload size is no bound: the message says what to do.
        QCOMPARE(f.app.dialogs.messages.last().text, f.app.ctx.Text(1137));
        // A failed check leaves the window open, and nothing is written.
        QVERIFY(f.window->isVisible());
        QVERIFY(!fs::exists(f.rules_file()));
        f.window->hide();
    }

    void fixedPortEditCheckAndSave() {
        LoRaFixture f(kPar51);
        f.window->show();
        QVERIFY(f.app.dialogs.messages.isEmpty());
        // With a fixed port there are 256 uplink rows; the variable-port test below gets 223.
        QCOMPARE(f.uplink()->model()->rowCount(), 256);
        QVERIFY(f.uplink()->isColumnHidden(kUpFPort));
        QCOMPARE(f.window->Pages()->objectName(), QStringLiteral("PC_LoRa"));
        // Column 0 is the row-number column and starts at 0 for the first model row.
        QCOMPARE(f.uplink()->model()->index(0, 0).data().toString(), QStringLiteral("0"));
        QCOMPARE(f.uplink()->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Start Byte"));
        QCOMPARE(f.uplink()->model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Insert the Start Byte of LoRaWAN Uplink Rule"));

        f.set(f.uplink(), kUpStartByte, 1, QStringLiteral("0"));
        f.set(f.uplink(), kUpNumByte, 1, QStringLiteral("50"));
        f.window->Btn_OKClick();
        // A Number Byte of 50 is one above the bound of 49, so this OK is refused.
        QCOMPARE(
            f.app.dialogs.messages.last().text,
            QStringLiteral("Error row 1!! [LoraWAN Uplink] Number Byte must be between 0 and 49"));
        // After the error, the current cell moves to the offending column, so the user lands on
        // the value to correct.
        QCOMPARE(f.uplink()->currentIndex().column(), kUpNumByte);
        f.set(f.uplink(), kUpNumByte, 1, QStringLiteral("49"));
        // Column 4 is a check column; ticking it is what the saved row shows as OnChange="Y".
        f.uplink()->model()->setData(f.uplink()->model()->index(0, 4), Qt::Checked,
                                     Qt::CheckStateRole);
        f.window->Btn_OKClick();
        QCOMPARE(f.window->result(), int(QDialog::Accepted));
        const std::string doc = test::Read_File(f.rules_file());
        QVERIFY(doc.find("StartByte=\"0\" NumByte=\"49\" OnChange=\"Y\"") != std::string::npos);

        // The next show reloads the file.
        f.window->show();
        QCOMPARE(f.uplink()->model()->index(0, kUpNumByte).data().toString(), QStringLiteral("49"));
        QCOMPARE(f.uplink()->model()->index(0, 4).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        f.window->hide();
    }

    // The question names the list by its tab and the row by its number column.
    void rowsBelowTheListAreNamedByGridAndShownRow() {
        LoRaFixture f(kPar51);
        f.window->show();
        // Rows 1 and 3 are filled and row 2 is left empty, so the downlink list ends at the gap.
        auto* down = f.window->Grid(1);
        f.set(down, core::lorawan::kDownStartByte, 1, QStringLiteral("0"));
        f.set(down, core::lorawan::kDownNumByte, 1, QStringLiteral("1"));
        f.set(down, core::lorawan::kDownStartByte, 3, QStringLiteral("4"));
        // The empty gap sits at model row 1, whose number column reads "1", and that is the number
        // the question uses.
        QCOMPARE(down->model()->index(1, 0).data().toString(), QStringLiteral("1"));
        // No refuses to save the truncated list, so OK stops at the question and no other message
        // follows.
        f.app.dialogs.answers = {gui::MsgAnswer::No};
        f.window->Btn_OKClick();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].text,
                 QStringLiteral("[LoRaWAN Downlink] The rule list ends at the empty row 1: the "
                                "rows typed below it will be neither checked nor saved. Save only "
                                "the rules above it?"));
        // The window switches to the tab of the grid named in the question.
        QCOMPARE(f.window->Pages()->currentIndex(), 1);
        f.window->hide();
    }

    void variablePortShowsThePortColumns() {
        // A variable port shows the port column in both grids and lowers the uplink row count from
        // 256 to 223.
        LoRaFixture f(
            "<Par_Gen><LoRa_Payload_Size>51</LoRa_Payload_Size>"
            "<LoRa_FPort>variable</LoRa_FPort></Par_Gen>");
        f.window->show();
        QVERIFY(!f.uplink()->isColumnHidden(kUpFPort));
        QVERIFY(!f.window->Grid(1)->isColumnHidden(core::lorawan::kDownFPort));
        QCOMPARE(f.uplink()->model()->rowCount(), 223);
        f.window->hide();
    }

    void rowButtons() {
        LoRaFixture f(kPar51);
        f.window->show();
        // Uplink rows 1, 2 and 3 get start bytes 10, 20 and 30.
        for (int row = 1; row <= 3; ++row) {
            f.set(f.uplink(), kUpStartByte, row, QString::number(row * 10));
        }
        // Set_Current_Cell takes the column first and then a 1-based row, and that row number
        // appears in the delete question.
        f.uplink()->Set_Current_Cell(2, 2);
        // Only one answer is queued. The first delete is refused, and the later questions in this
        // test are answered Yes.
        f.app.dialogs.answers = {gui::MsgAnswer::No};
        f.window->Btn_DelRowClick();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Are you sure to delete the Row number 2"));
        QCOMPARE(f.window->Rules().uplink.Cell(kUpStartByte, 2), std::string("20"));
        f.window->Btn_DelRowClick();  // answered Yes
        // After row 2 is deleted, row 3's value 30 moves up into row 2.
        QCOMPARE(f.window->Rules().uplink.Cell(kUpStartByte, 2), std::string("30"));

        // Inserting at current row 2 pushes 30 down to row 3 and leaves a blank row whose column 1
        // already reads "Y".
        f.window->Btn_InsRowClick();
        QCOMPARE(f.window->Rules().uplink.Cell(kUpStartByte, 2), std::string(""));
        QCOMPARE(f.window->Rules().uplink.Cell(1, 2), std::string("Y"));
        QCOMPARE(f.window->Rules().uplink.Cell(kUpStartByte, 3), std::string("30"));

        // Paste needs a copy in the same grid.
        f.window->Btn_PasteRowClick();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error!!! Copy a valid row before Paste it"));
        // Row 1, holding start byte 10, is copied from the uplink grid, and the paste is then
        // tried on the downlink tab.
        f.uplink()->Set_Current_Cell(2, 1);
        f.window->Btn_CopyRowClick();
        f.window->Pages()->setCurrentIndex(1);
        f.window->Btn_PasteRowClick();
        // A copy taken in another grid counts as no copy.
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error!!! Copy a valid row before Paste it"));
        f.window->Pages()->setCurrentIndex(0);
        f.uplink()->Set_Current_Cell(2, 3);
        const auto shown = f.app.dialogs.messages.size();
        // Row 3 holds 30, so the paste asks before overwriting it and then writes the copied 10.
        f.window->Btn_PasteRowClick();  // row 3 is used: asked, answered Yes
        QCOMPARE(f.app.dialogs.messages.size(), shown + 1);
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Row Already used. Do you want to overwrite the values?"));
        QCOMPARE(f.window->Rules().uplink.Cell(kUpStartByte, 3), std::string("10"));
        f.window->hide();
    }

    void gridConveniences() {
        LoRaFixture f(kPar51);
        f.window->show();
        auto* grid = f.uplink();
        // Column 0 selects the row.
        const QRect cell = grid->visualRect(grid->model()->index(4, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(grid->selectionModel()->isRowSelected(4, {}));

        // Enter jumps only when the setting is on, skipping the hidden port column.
        grid->Set_Current_Cell(kUpStartByte, 1);
        // Return does not move the cell while enable_jump_field_tables is off.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex().column(), kUpStartByte);
        f.app.shell.settings.enable_jump_field_tables = true;
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex().column(), kUpNumByte);
        // From column 7 Return lands on 9, and from 9 it wraps to column 1 of the next model row.
        grid->Set_Current_Cell(7, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex().column(), 9);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
        // On the last row, 256, the wrap goes back to column 1 of the first model row.
        grid->Set_Current_Cell(9, 256);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
        f.window->hide();
    }

    void oversizedFileWarnsOnceNamingTheFile() {
        // A variable port caps the uplink list at 223 rows, and the file written below holds 230.
        LoRaFixture f(
            "<Par_Gen><LoRa_Payload_Size>51</LoRa_Payload_Size>"
            "<LoRa_FPort>Variable</LoRa_FPort></Par_Gen>");
        std::string rows;
        for (int i = 0; i < 230; ++i) {
            rows += "<row Enable=\"Y\" StartByte=\"" + std::to_string(i) + "\" NumByte=\"1\"/>";
        }
        test::Write_File(f.rules_file(), "<LoRaWAN_Set_Access><LoRaWAN_Uplink>" + rows +
                                             "</LoRaWAN_Uplink></LoRaWAN_Set_Access>");
        // Loading the oversized file gives one message naming it and keeps the first 223 rules.
        f.window->show();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QVERIFY(f.app.dialogs.messages[0].text.contains(QStringLiteral("LoRaWAN_SetAccess.xml")));
        QCOMPARE(f.window->Rules().uplink.Rule_Count(), 223);
        f.window->hide();
    }

    void wizardStepOpensTheWindow() {
        LoRaFixture f(kPar51);
        // The check is queued before the step is clicked, because Btn_Click blocks in the window's
        // modal loop and the queued call runs inside that loop. Cancel then closes the window
        // without writing the rules file.
        QTimer::singleShot(0, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            QCOMPARE(modal->objectName(), QStringLiteral("TFLoRa_Set_Access"));
            modal->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        f.app.wizard()->Btn_Click(
            f.app.wizard()->Step_Button(QStringLiteral("Btn_LoRaWAN_Access")));
        QVERIFY(!fs::exists(f.rules_file()));
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn; the .moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestLoRaWAN)
#include "tst_lorawan.moc"
