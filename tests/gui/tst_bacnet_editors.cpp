// The BACnet editors: the master rules with the EDE import, the slave objects with the unit
// picker.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "rules/bacnet_editors.h"
#include "rules/rule_grid.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace bacnet = core::rules::bacnet;

namespace {

// dir is declared before app, so the folder exists before the app starts and is removed only after
// the app is destroyed. ParGen.xml starts with BACnet_Master_Type 0.
struct Fixture {
    Fixture()
        : app(test::Project_P_Folder(
              dir.path(),
              {{"ParGen.xml", "<Par_Gen><BACnet_Master_Type>0</BACnet_Master_Type></Par_Gen>"}})) {
        // window<T> casts the registry's widget, so a missing or differently typed window gives
        // null. The first test checks all four pointers for this.
        master = app.window<gui::TFBACnetAccess>("TFBACnetAccess");
        import = app.window<gui::TFImportEDEFile>("TFImportEDEFile");
        slave = app.window<gui::TFBACnetSlaveSetAccess>("TFBACnetSlaveSetAccess");
        picker = app.window<gui::TFBACnet_Eng_Unit>("TFBACnet_Eng_Unit");
    }
    // Path of a file in project folder P, where the editors read and save.
    fs::path file(std::string_view name) const { return dir / "PROJECTS" / "P" / name; }

    test::TempDir dir;
    test::StartedApp app;
    gui::TFBACnetAccess* master = nullptr;
    gui::TFImportEDEFile* import = nullptr;
    gui::TFBACnetSlaveSetAccess* slave = nullptr;
    gui::TFBACnet_Eng_Unit* picker = nullptr;
};

}  // namespace

class TstBACnetEditors : public QObject {
    Q_OBJECT

private slots:
    void importRoadWritesTheTickedObjects() {
        Fixture f;
        QVERIFY(f.master && f.import && f.slave && f.picker);
        // An EDE file with a header block and three object rows separated by semicolons. The third
        // row is unticked below, leaving two objects to import.
        const fs::path ede = f.dir / "device.csv";
        test::Write_File(ede,
                         "P;1\nV;1\nT;1\nA;1\nL;2.2\nx\n#mandatory;mandatory\n# keyname\n"
                         "AI1;5;Supply;0;1;Supply air;;;;N;Y;;;;62;\n"
                         "AO1;5;Setpoint;1;2;Fan setpoint;;;;Y;N;;;;98;\n"
                         "BI1;5;Alarm;3;4;Filter alarm;;;;N;N;;;;;\n");
        f.master->show();
        QVERIFY(f.app.dialogs.messages.isEmpty());
        // The scripted file dialog answers the import's open request with this file.
        f.app.dialogs.file_names = {QString::fromStdString(ede.string())};
        // In the import window: untick the third object, try a write on a read-only one,
        // give the device address and confirm.
        QTimer::singleShot(0, f.import, [&f] {
            QTableWidget* grid = f.import->Grid();
            QCOMPARE(grid->rowCount(), 3);
            grid->item(2, 1)->setCheckState(Qt::Unchecked);
            // Ticking this cell is refused and it unticks again. That refusal is the only message
            // checked after the click.
            grid->item(0, 3)->setCheckState(Qt::Checked);
            QCOMPARE(grid->item(0, 3)->checkState(), Qt::Unchecked);
            f.import->findChild<QLineEdit*>(QStringLiteral("E_ID_IP"))->setText("192.168.0.9");
            f.import->Btn_OKClick();
        });
        f.master->findChild<QPushButton*>(QStringLiteral("Btn_Import_CSV"))->click();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].text,
                 QStringLiteral("Error line 1!! The Variable is only in read"));
        // The filter uses the program's description|pattern form, and the chosen file's folder is
        // kept as the last EDE folder.
        QCOMPARE(f.app.dialogs.filters.value(0), QStringLiteral("BACnet EDE File (*.csv)|*.csv"));
        QCOMPARE(gui::TFBACnetAccess::Last_EDE_Folder(),
                 QString::fromStdString(f.dir.path().string()));
        // OK saves and closes. The saved file is then loaded into a separate rule set to check
        // what was written.
        f.master->Btn_OKClick();
        QVERIFY(!f.master->isVisible());
        bacnet::BACnetAccessRules saved;
        bacnet::Load_Rules(saved, f.file(bacnet::kMasterFile));
        // Cell rows start at 1 here, since the two read rules are rows 1 and 2. The second read
        // rule is the analog output, and the first carries the address typed as its key.
        QCOMPARE(saved.read.Rule_Count(), 2);
        QCOMPARE(saved.write.Rule_Count(), 1);
        QCOMPARE(saved.read.Cell(bacnet::kRdObjectType, 2), std::string("Analog Output"));
        QCOMPARE(saved.read.Cell(bacnet::kRdPosition, 2), std::string("4"));
        QCOMPARE(saved.read.Cell(bacnet::kRdKey, 1), std::string("192.168.0.9"));
        QCOMPARE(saved.write.Cell(bacnet::kWrDataType, 1), std::string("Real"));
    }

    void missingVariantWarnsAndKeyColumnFollowsIt() {
        Fixture f;
        fs::remove(f.file("ParGen.xml"));
        f.master->show();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].text,
                 QStringLiteral("Select the BACnet Type in the \"Set Communication\" section"));
        // The window is hidden and shown again because the variant is read from ParGen.xml on
        // show.
        f.master->hide();
        test::Write_File(f.file("ParGen.xml"),
                         "<Par_Gen><BACnet_Master_Type>1</BACnet_Master_Type></Par_Gen>");
        f.master->show();
        // The same grid object is used after the next show, so column visibility changes on the
        // live widget.
        auto* grid = f.master->Grid(0);
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Slave ID"));
        QVERIFY(!grid->isColumnHidden(2));
        QVERIFY(grid->isColumnHidden(bacnet::kRdSwap));
        f.master->hide();
        test::Write_File(f.file("ParGen.xml"),
                         "<Par_Gen><BACnet_Master_Type>2</BACnet_Master_Type></Par_Gen>");
        f.master->show();
        QVERIFY(grid->isColumnHidden(2));
        QVERIFY(f.master->findChild<QPushButton*>(QStringLiteral("Btn_CopyRow"))->isHidden());
    }

    // A read rule's NByte cell hints what its Object Type and Property occupy, as the rule
    // stands; write rules have no hint.
    void readNByteCellHintsTheRuleBytes() {
        Fixture f;
        f.master->show();
        auto* read = f.master->Grid(0)->model();
        // Reads the tooltip of row 0's NByte cell, which is recomputed after each edit.
        const auto hint = [read] {
            return read->index(0, bacnet::kRdNByte).data(Qt::ToolTipRole).toString();
        };
        // A fresh rule has neither object type nor property, so there is no hint.
        QCOMPARE(hint(), QString());
        read->setData(read->index(0, bacnet::kRdObjectType), QStringLiteral("Binary Input"),
                      Qt::EditRole);
        read->setData(read->index(0, bacnet::kRdProperty), QStringLiteral("Polarity (84)"),
                      Qt::EditRole);
        QCOMPARE(hint(), QStringLiteral("Expected NByte for this Object Type and Property: 1"));
        // Changing the object type so that the pair no longer matches clears the hint until a
        // matching property is set. Binary Input with Polarity gives 1; Analog Input with Present
        // Value gives 4.
        read->setData(read->index(0, bacnet::kRdObjectType), QStringLiteral("Analog Input"),
                      Qt::EditRole);
        QCOMPARE(hint(), QString());
        read->setData(read->index(0, bacnet::kRdProperty), QStringLiteral("Present Value (85)"),
                      Qt::EditRole);
        QCOMPARE(hint(), QStringLiteral("Expected NByte for this Object Type and Property: 4"));
        // The write grid's NByte cell carries no tooltip at all.
        auto* write = f.master->Grid(1)->model();
        QCOMPARE(write->index(0, bacnet::kWrNByte).data(Qt::ToolTipRole).toString(), QString());
    }

    // The master grids leave the row-number click and the Enter key to the view, whatever
    // the settings; the slave grids jump as every editor's grid does.
    void masterGridsHaveNoRowClickOrEnterJump() {
        Fixture f;
        // Jumping is switched on to show that the master grids ignore this setting.
        f.app.shell.settings.enable_jump_field_tables = true;
        f.master->show();
        auto* grid = f.master->Grid(0);
        grid->Set_Current_Cell(bacnet::kRdObjectType, 1);
        // In the master read grid Return does not move on, so the current column is still
        // kRdObjectType.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex().column(), bacnet::kRdObjectType);
        // clicked is emitted directly for column 0 of row 2, so only the grid's own response to
        // the signal is tested.
        emit grid->clicked(grid->model()->index(2, 0));
        QVERIFY(!grid->selectionModel()->isRowSelected(2));
        f.master->hide();
        f.slave->show();
        auto* slave = f.slave->Grid(0);
        slave->Set_Current_Cell(1, 1);
        QTest::keyClick(slave, Qt::Key_Return);
        // In the slave grid Return moves from column 1 to column 2, and the same row-number click
        // selects the row.
        QCOMPARE(slave->currentIndex().column(), 2);
        emit slave->clicked(slave->model()->index(2, 0));
        QVERIFY(slave->selectionModel()->isRowSelected(2));
    }

    // Rows of the slave file without mandatory attributes load as far as they go, and the
    // show says where they are.
    void slaveWarnsAboutRowsWithoutMandatoryAttributes() {
        Fixture f;
        // One read row has Data_Type, Position, Bit, Length and Mnemonic, but no Eng_Unit
        // attribute.
        test::Write_File(f.file("BACnet_Slave_SetAccess.xml"),
                         "<BACnet_to_Modbus><BACnet_in_Read><row Data_Type=\"Analog Input\" "
                         "Position=\"7\" Bit=\"\" Length=\"4\" Mnemonic=\"m\"/>"
                         "</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>");
        f.slave->show();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].kind, gui::MsgKind::Warning);
        // The message is matched by its end, so whatever precedes the file name, such as its
        // folder, does not matter.
        QVERIFY2(f.app.dialogs.messages[0].text.endsWith(
                     QStringLiteral("BACnet_Slave_SetAccess.xml lacks values that every row must "
                                    "hold; their cells were left empty: BACnet_in_Read row 1: "
                                    "Eng_Unit")),
                 qPrintable(f.app.dialogs.messages[0].text));
        auto* read = f.slave->Grid(0)->model();
        // The attributes that are present still fill their cells: Position in column 3 and
        // Mnemonic in column 7.
        QCOMPARE(read->index(0, 3).data().toString(), QStringLiteral("7"));
        QCOMPARE(read->index(0, 7).data().toString(), QStringLiteral("m"));
    }

    void slaveWriteTypeBringsLengthAndPickerSetsUnit() {
        Fixture f;
        f.slave->show();
        auto* write = f.slave->Grid(1)->model();
        // The type in the write grid fills length column 5 with 8. The same type in the read grid
        // leaves that cell empty.
        write->setData(write->index(0, 1), QStringLiteral("Large Analog Value"), Qt::EditRole);
        QCOMPARE(write->index(0, 5).data().toString(), QStringLiteral("8"));
        auto* read = f.slave->Grid(0)->model();
        read->setData(read->index(0, 1), QStringLiteral("Large Analog Value"), Qt::EditRole);
        QCOMPARE(read->index(0, 5).data().toString(), QString());
        // Edit_Eng_Unit waits for the picker to close, so the picker's steps run from a zero-delay
        // timer inside its loop. Choosing the first type and pressing Select gives code 166 and
        // its unit name.
        QTimer::singleShot(0, f.picker, [&f] {
            f.picker->Types()->setCurrentIndex(0);
            f.picker->Btn_Select_Eng_UnitClick();
            QCOMPARE(f.picker->Edit()->text(), QStringLiteral("166"));
            QCOMPARE(f.picker->Unit_Label()->text(),
                     QStringLiteral("-> meters-per-second-per-second"));
            f.picker->accept();
        });
        f.slave->Edit_Eng_Unit(0, 1);
        // The accepted code lands in column 2 of read row 0.
        QCOMPARE(read->index(0, 2).data().toString(), QStringLiteral("166"));
        // A code typed by hand is taken as it stands. For 500 the picker cannot name a unit, as
        // Open_For shows with "-> unknown".
        QTimer::singleShot(0, f.picker, [&f] {
            f.picker->Edit()->setText("500");
            f.picker->accept();
        });
        f.slave->Edit_Eng_Unit(0, 1);
        QCOMPARE(read->index(0, 2).data().toString(), QStringLiteral("500"));
        f.picker->Open_For(QStringLiteral("500"));
        QCOMPARE(f.picker->Unit_Label()->text(), QStringLiteral("-> unknown"));
    }
};

// QTEST_MAIN supplies main with a QApplication and runs each private slot as a test.
QTEST_MAIN(TstBACnetEditors)
#include "tst_bacnet_editors.moc"
