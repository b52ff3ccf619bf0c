/*
 * Drives the fieldbus rule windows of a started configurator through their grids and buttons, and
 * checks what they show, refuse and save. Each slot builds a Fixture: a temporary folder, then the
 * app started on the project P folder made from the given files. Windows are looked up by object
 * name. The tests read and write the grid models directly through 1-based row helpers. Questions
 * go through the app's scripted dialogs, so a test queues answers before an action and reads the
 * recorded message texts after it.
 */
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>

#include "rules/can.h"
#include "rules/devicenet_offset.h"
#include "rules/fieldbus_editors.h"
#include "rules/rule_grid.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Files = test::ProjectFiles;

// A started configurator with project P open, holding the given files.
struct Fixture {
    explicit Fixture(const Files& files) : app(test::Project_P_Folder(dir.path(), files)) {}
    // Path of a project file, used to check what a window saved or to remove an input;
    // file("ParGen.xml") is <dir>/PROJECTS/P/ParGen.xml.
    fs::path file(const char* name) const { return dir / "PROJECTS" / "P" / name; }
    // Rows are 1-based, as in the windows' own "Error row N" messages, and columns are 0-based, so
    // cell(grid, 1, 1) reads model index (0, 1). The display text is returned, so an empty cell
    // compares equal to QString().
    static QString cell(gui::RuleGrid* grid, int col, int row) {
        return grid->model()->index(row - 1, col).data().toString();
    }
    // Writes through the model with EditRole, the role an item editor commits with, using the same
    // 1-based row and 0-based column as cell().
    static void set(gui::RuleGrid* grid, int col, int row, const QString& text) {
        grid->model()->setData(grid->model()->index(row - 1, col), text, Qt::EditRole);
    }

    // Declared before app, so the folder exists before app's initialiser passes dir.path() to
    // Project_P_Folder, and it outlives the app that works in it.
    test::TempDir dir;
    test::StartedApp app;
};

// Two slaves: ID 5 with NB_IN 1 and NB_OUT 2, and ID 9 with NB_IN 0 and NB_OUT 1. The DeviceNet
// tests rely on these counts: 2 output rows for slave 0, 1 output row and 0 input rows for slave
// 1.
const std::string kNet =
    "<DNET_Net><row ID=\"5\" NB_IN=\"1\" NB_OUT=\"2\" Mnemonic=\"a\"/>"
    "<row ID=\"9\" NB_IN=\"0\" NB_OUT=\"1\" Mnemonic=\"b\"/></DNET_Net>";

}  // namespace

class TestFieldbusRules : public QObject {
    Q_OBJECT

private slots:
    // Find must return each of the twelve names, and the widget found must carry that same object
    // name. The PDO window is then spot-checked: the text of tab 1, the name of its first grid and
    // header 12 of its second grid.
    void everyMemberIsCreatedWithItsTexts() {
        Fixture f(Files{});
        for (const char* name :
             {"TFReceiveCAN", "TFTransmitCAN", "TFSet_PDO_Access", "TFSet_SDO_Client_Access",
              "TFSet_SDO_Server_Access", "TFDefOffset", "TFDNet", "TFDMXDefVal", "TFReceiveJ1939",
              "TFTransmitJ1939", "TFReceiveNMEA", "TFTransmitNMEA"}) {
            QWidget* w = f.app.windows.Find(name);
            // The message names the absent window, so a failure shows which of the list it was.
            QVERIFY2(w != nullptr, name);
            QCOMPARE(w->objectName(), QString::fromLatin1(name));
        }
        auto* pdo = f.app.window<gui::TFSet_PDO_Access>("TFSet_PDO_Access");
        QCOMPARE(pdo->Pages()->tabText(1), QStringLiteral("Transmit PDO"));
        QCOMPARE(pdo->Grid(0)->objectName(), QStringLiteral("sga"));
        QCOMPARE(pdo->Grid(1)->model()->headerData(12, Qt::Horizontal).toString(),
                 QStringLiteral("On Change"));

        // Insert Row in a grid without an Enable column leaves column 1 empty.
        pdo->show();
        // Row 1 is filled before the insert so the shift can be seen: after Insert Row at the
        // current cell, row 1 is blank and 385 has moved to row 2.
        Fixture::set(pdo->Grid(0), 1, 1, QStringLiteral("385"));
        pdo->Grid(0)->Set_Current_Cell(1, 1);
        f.app.child<QPushButton>(pdo, "Btn_InsRow")->click();
        QCOMPARE(Fixture::cell(pdo->Grid(0), 1, 1), QString());
        QCOMPARE(Fixture::cell(pdo->Grid(0), 1, 2), QStringLiteral("385"));
        pdo->hide();
    }

    // On load, a row with OnTimer="Y" gets Time 0 and a row without it leaves Time empty. A row
    // with no frame type shows the 11-bit type.
    void canTransmitTimeDefaultFollowsOnTimer() {
        Fixture f(Files{{"CAN_Send_Frames.xml",
                         "<Transmit_Frames><row COBID=\"1\" Dim=\"1\" OnTimer=\"Y\"/>"
                         "<row COBID=\"2\" Dim=\"1\"/></Transmit_Frames>"}});
        auto* w = f.app.window<gui::TFTransmitCAN>("TFTransmitCAN");
        w->show();
        auto* grid = w->Grid(0);
        QCOMPARE(Fixture::cell(grid, core::rules::can::kTxTime, 1), QStringLiteral("0"));
        QCOMPARE(Fixture::cell(grid, core::rules::can::kTxTime, 2), QString());
        QCOMPARE(Fixture::cell(grid, core::rules::can::kTxType, 2),
                 QStringLiteral("2.0A (11 bits)"));
        // 3400 is one past the top of the range the message names (0 to 3399), so OK refuses row 2
        // and the window stays open.
        Fixture::set(grid, core::rules::can::kTxByte1, 2, QStringLiteral("3400"));
        w->Btn_OKClick();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error row 2!! Byte1 must be between 0 and 3399 or None"));
        QVERIFY(w->isVisible());
        w->hide();
    }

    // One row per channel from ParGen.xml's DMX_Num_Channels, 24 here, each shown as 0. The
    // window's Delete Row button is hidden.
    void dmxRowsFollowTheChannelCount() {
        Fixture f(
            Files{{"ParGen.xml", "<Par_Gen><DMX_Num_Channels>24</DMX_Num_Channels></Par_Gen>"}});
        auto* w = f.app.window<gui::TFDMXDefVal>("TFDMXDefVal");
        w->show();
        QCOMPARE(w->Grid(0)->model()->rowCount(), 24);
        QCOMPARE(Fixture::cell(w->Grid(0), 1, 24), QStringLiteral("0"));
        QVERIFY(f.app.child<QPushButton>(w, "Btn_DelRow")->isHidden());
        // 256 is one above the 0 to 255 range, so OK reports row 3 and the window stays. The next
        // set, 255, is the top of the range: OK accepts it, closes the window and writes
        // DMX_Default_Values.xml.
        Fixture::set(w->Grid(0), 1, 3, QStringLiteral("256"));
        w->Btn_OKClick();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error row 3!! Default Value must be between 0 and 255"));
        Fixture::set(w->Grid(0), 1, 3, QStringLiteral("255"));
        w->Btn_OKClick();
        QVERIFY(!w->isVisible());
        QVERIFY(fs::exists(f.file("DMX_Default_Values.xml")));
        // With ParGen.xml gone, the next show has 512 rows, while row 3 still shows the 255
        // accepted before.
        fs::remove(f.file("ParGen.xml"));
        w->show();
        QCOMPARE(w->Grid(0)->model()->rowCount(), 512);
        QCOMPARE(Fixture::cell(w->Grid(0), 1, 3), QStringLiteral("255"));
        w->hide();
    }

    // Each slave keeps its own output bytes across selection changes: slave 0's byte set to 10 is
    // still there after switching to slave 1 and back.
    void deviceNetSlaveSelectionKeepsEachSlavesBytes() {
        Fixture f(Files{{"DNETM_Net.xml", kNet}});
        auto* w = f.app.window<gui::TFDefOffset>("TFDefOffset");
        w->show();
        // The slave table lists kNet's rows in file order, so row 1 holds ID 9.
        auto* slaves = f.app.child<QTableWidget>(w, "ACG_DN_Slaves");
        QCOMPARE(slaves->rowCount(), 2);
        QCOMPARE(slaves->item(1, 0)->text(), QStringLiteral("9"));
        QCOMPARE(w->Selected_Slave(), 0);
        auto* out = w->Byte_Grid(true);
        QCOMPARE(out->model()->rowCount(), 2);
        // Column 0 holds the 0-based byte number (row 2 shows byte 1), and column 1 holds the
        // offset, shown as None until set.
        QCOMPARE(Fixture::cell(out, 0, 2), QStringLiteral("1"));
        QCOMPARE(Fixture::cell(out, 1, 2), QStringLiteral("None"));
        // Slave 5's byte 1 gets offset 10. Setting the same 10 on slave 9's byte 0 below creates
        // the clash that the OK check reports.
        Fixture::set(out, 1, 2, QStringLiteral("10"));

        // The same grid object is refilled for ID 9: one output row and no input rows, matching
        // NB_OUT 1 and NB_IN 0.
        w->Update_Slave_DN(1);
        QCOMPARE(out->model()->rowCount(), 1);
        QCOMPARE(w->Byte_Grid(false)->model()->rowCount(), 0);
        Fixture::set(out, 1, 1, QStringLiteral("10"));
        w->Update_Slave_DN(0);
        QCOMPARE(Fixture::cell(out, 1, 2), QStringLiteral("10"));

        // Both slaves now map an output byte to offset 10. OK refuses, naming both IDs and bytes,
        // and leaves slave 1, the second of the pair, selected.
        w->Btn_OKClick();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error in ByteOUT! The same byte of LoRaWAN is used in two bytes "
                                "DeviceNet.\n\r( First ID = 5 Byte = 1, Second ID = 9 Byte = 0)"));
        QCOMPARE(w->Selected_Slave(), 1);
        // Moving slave 9's byte to 11 ends the clash; OK closes the window and the saved
        // DNETM_DefOff.xml holds Offset 11.
        Fixture::set(out, 1, 1, QStringLiteral("11"));
        w->Btn_OKClick();
        QVERIFY(!w->isVisible());
        const auto saved = test::Read_File(f.file("DNETM_DefOff.xml"));
        QVERIFY(saved.find("Offset=\"11\"") != std::string::npos);

        // Shown again, slave 1 still has the saved offset 11.
        w->show();
        w->Update_Slave_DN(1);
        QCOMPARE(Fixture::cell(out, 1, 1), QStringLiteral("11"));
        w->hide();
    }

    // Choosing slaves is no edit; a byte typed for one is, wherever the selection went since.
    void deviceNetOffsetsAskBeforeEditsAreLetGo() {
        Fixture f(Files{{"DNETM_Net.xml", kNet}});
        auto* w = f.app.window<gui::TFDefOffset>("TFDefOffset");
        w->show();
        w->Update_Slave_DN(1);
        w->Update_Slave_DN(0);
        w->reject();
        QVERIFY(!w->isVisible());
        QVERIFY(f.app.dialogs.messages.isEmpty());

        w->show();
        Fixture::set(w->Byte_Grid(true), 1, 2, QStringLiteral("10"));
        // One No is queued: the reject after the edit asks, gets No and keeps the window open with
        // one message recorded.
        f.app.dialogs.answers = {gui::MsgAnswer::No};
        w->reject();
        QVERIFY(w->isVisible());
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        // Moving to slave 1 does not drop the edit made on slave 0: the next reject asks again
        // (two messages) and closes the window, and no offset file is written.
        w->Update_Slave_DN(1);
        w->reject();
        QVERIFY(!w->isVisible());
        QCOMPARE(f.app.dialogs.messages.size(), 2);
        QVERIFY(!fs::exists(f.file("DNETM_DefOff.xml")));
    }
};

// Creates the QApplication that the widget tests need and runs every private slot in declaration
// order. The .moc include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestFieldbusRules)
#include "tst_fieldbus_rules.moc"
