// The metering integrator's road over loopback: the wizard's "Scan && Decode" step scans three
// simulated meters through converter-sim, two meters and some records are kept ticked and
// transferred with a start register per meter, and the network editor then opens the file and
// pastes a copied node with new addresses through the new-ID dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "mbus/meter_bus.h"
#include "mbus/network.h"
#include "mbus/sim_process.h"
#include "mbus/tfmeter_bus.h"
#include "mbus/tfnewidnode.h"
#include "mbus/tfscandecode.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The loopback address the simulator listens on; tests pass it as --address and type it into the
// scan window's four fields.
constexpr const char* kConverter = "127.0.14.1";

// Meters built here differ only in primary address and id, so the scan results tell them apart by
// those two values.
std::string meter(int primary, const std::string& id) {
    // A BCD volume (two registers) and a 16-bit flow temperature (one register).
    return "{\"primary\": " + std::to_string(primary) + ", \"id\": \"" + id +
           "\", \"manufacturer\": \"ELV\", \"version\": 1, \"medium\": 7, \"telegrams\": "
           "[\"0C 13 11 00 00 00 02 59 10 00\"]}";
}

// The default template argument has to sit on this first declaration, so that type_address,
// written above the definition, can call find<QLineEdit>.
template <class T = QWidget>
T* find(QWidget* parent, const char* name);

// Types a dotted address into the scan window's four address fields.
void type_address(QWidget* scan, const char* address) {
    // parts.value(k) gives an empty string when there are fewer than four parts, so a short
    // address leaves the remaining fields blank.
    const auto parts = QString::fromLatin1(address).split(QLatin1Char('.'));
    const char* names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    for (int k = 0; k < 4; ++k) {
        find<QLineEdit>(scan, names[k])->setText(parts.value(k));
    }
}

template <class T>
T* find(QWidget* parent, const char* name) {
    // findChild searches all descendants by object name; callers dereference the result directly,
    // so a wrong name crashes the test.
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Runs `step` on the event loop every 20 ms (inside whatever modal loop runs) until it says
// it is done or the time is up.
void repeat_until(const std::function<bool()>& step, std::chrono::seconds limit, bool& timed_out) {
    // The timer has no parent and deletes itself through deleteLater, whether the step finishes or
    // the deadline passes. timed_out is captured by reference, so the caller's flag must outlive
    // the timer; the tests keep it on the stack of the function that blocks in the modal window.
    auto* timer = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QObject::connect(timer, &QTimer::timeout, [timer, step, deadline, &timed_out] {
        if (std::chrono::steady_clock::now() > deadline) {
            timed_out = true;
            timer->deleteLater();
            // Closing the active modal window on timeout lets the blocked exec return, so the test
            // fails on timed_out instead of hanging.
            if (auto* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
            return;
        }
        // A step that returns true stops the polling; a step that returns false is called again on
        // the next 20 ms tick.
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Clicks a step button that this build's profile hides, as a profile showing it would.
void click_step(test::StartedApp& app, const char* name) {
    // The hidden button is shown and enabled before Btn_Click, which opens the step's window
    // modally and returns only when that window closes.
    auto* button = app.wizard()->Step_Button(QString::fromLatin1(name));
    button->show();
    button->setEnabled(true);
    app.wizard()->Btn_Click(button);
}

}  // namespace

class TestMbus : public QObject {
    Q_OBJECT

private slots:
    void scanTransferAndEditTheNetwork() {
        test::TempDir dir;
        const auto project = dir / "PROJECTS" / "P";
        test::Project_P_Folder(dir.path());
        // An earlier network: the step asks text 35 before going on, the transfer replaces it.
        test::Write_File(project / "M_Bus.xml",
                         "<M-Bus_Network><Nodo Descrizione=\"old\"/>"
                         "</M-Bus_Network>");
        // Three meters at primary addresses 1, 2 and 3, with ids 11111111, 22222222 and 33333333.
        test::Write_File(dir / "meters.json", "{\"meters\": [" + meter(1, "11111111") + ", " +
                                                  meter(2, "22222222") + ", " +
                                                  meter(3, "33333333") + "]}");
        test::Sim_Process sim(
            {"--address", kConverter, "--meters", (dir / "meters.json").string()});
        // Ready must hold before the app starts, or the scan would reach a converter that is not
        // listening yet.
        QVERIFY(sim.Ready());

        test::StartedApp app(dir.path());
        auto* scan = app.window<gui::TFScanDecode>("TFScanDecode");
        QVERIFY(scan);
        scan->Use_Scan_Clock(50.0);
        app.dialogs.answers = {gui::MsgAnswer::Yes, gui::MsgAnswer::No};  // text 35, text 2137

        bool timed_out = false;
        bool stopped = false;
        bool transferred = false;
        // The body runs once click_step below has entered the scan window's modal loop, so
        // activeModalWidget is that window.
        QTimer::singleShot(0, [&] {
            auto* w = QApplication::activeModalWidget();
            QVERIFY(w == scan);
            type_address(w, "127.0.14.1");
            find<QCheckBox>(w, "CB_Remote")->setChecked(true);
            find<QPushButton>(w, "Btn_Start_Scan")->click();
            repeat_until(
                [&, w] {
                    auto* devices = find<QListWidget>(w, "LB_Devices");
                    // The primary scan lists every address it tries, and the scan with no meters
                    // lists 251 of them. Stopping once addresses 0 to 4 are listed keeps the run
                    // short after the three meters are found.
                    if (!stopped && devices->count() >= 5) {  // addresses 0 to 4
                        find<QPushButton>(w, "Btn_Stop_Scan")->click();
                        stopped = true;
                    }
                    auto* tree = find<QTreeWidget>(w, "TV_Result");
                    // The step keeps polling until the result tree is visible with exactly one
                    // top-level item per meter.
                    if (!tree->isVisible() || tree->topLevelItemCount() != 3) {
                        return false;
                    }
                    // Keep meters 1 and 2; of meter 1 only the volume.
                    tree->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
                    tree->topLevelItem(0)->child(1)->setCheckState(0, Qt::Unchecked);
                    // The per-meter dialog opens modally from the transfer click below, so its
                    // handling is queued first and runs inside that dialog's loop.
                    QTimer::singleShot(0, [&] {
                        auto* per_meter = QApplication::activeModalWidget();
                        QCOMPARE(per_meter->objectName(), QStringLiteral("TFModbusStartAdd_SD"));
                        auto* grid = find<QTableWidget>(per_meter, "SG_Start");
                        QCOMPARE(grid->rowCount(), 3);
                        // Start registers 100, 200 and 300, one per meter row of the per-meter
                        // grid.
                        grid->item(0, 1)->setText(QStringLiteral("100"));
                        grid->item(1, 1)->setText(QStringLiteral("200"));
                        grid->item(2, 1)->setText(QStringLiteral("300"));
                        find<QCheckBox>(per_meter, "CB_Enable_NS")->setChecked(true);
                        find<QPushButton>(per_meter, "Btn_OK")->click();
                    });
                    find<QPushButton>(w, "Btn_Save_Node_Add")->click();
                    transferred = true;
                    // Closing the scan window ends click_step's modal loop, and returning true
                    // stops the polling.
                    w->close();
                    return true;
                },
                120s, timed_out);
        });
        click_step(app, "Btn_ScanDecode");
        QVERIFY(!timed_out);
        QVERIFY(stopped);
        QVERIFY(transferred);
        // Text 35, then 2137, then "Configuration saved!".
        QCOMPARE(app.dialogs.messages.size(), 3);
        QCOMPARE(app.dialogs.messages[0].text, app.ctx.Text(35));
        QCOMPARE(app.dialogs.messages[2].text, app.ctx.Text(2130));

        const auto loaded = core::mbus::Load_Network(project / "M_Bus.xml");
        QVERIFY(!loaded.unreadable);
        // Three nodes replace the earlier one-node network, and the unticked meter 3 is kept
        // disabled.
        QCOMPARE(loaded.nodes.size(), std::size_t{3});
        const auto& first = loaded.nodes[0];
        QCOMPARE(int{first.Enable}, 1);
        QCOMPARE(loaded.nodes[1].Enable, std::uint8_t{1});
        QCOMPARE(loaded.nodes[2].Enable, std::uint8_t{0});
        QCOMPARE(first.Node_Pri, 1);
        QCOMPARE(first.Node_State, 100);
        QCOMPARE(first.Var_List.size(), std::size_t{2});
        QVERIFY(first.Var_List[0].Enable);
        QVERIFY(!first.Var_List[1].Enable);
        // Each variable's register follows from the meter's start: meter 1's volume is 100 + 1 =
        // 101. Meter 2's volume takes two registers, 201 and 202, so its flow temperature lands at
        // 203.
        QCOMPARE(first.Var_List[0].PositionData, 101);
        QCOMPARE(loaded.nodes[1].Var_List[0].PositionData, 201);
        QCOMPARE(loaded.nodes[1].Var_List[1].PositionData, 203);
        // Check_Network returns an empty list when the transferred network breaks none of its
        // rules.
        QVERIFY(core::mbus::Check_Network(loaded.nodes, app.shell.Text_Table).empty());

        // The network editor opens the file; a copied node is pasted with new addresses.
        auto* editor = app.window<gui::TFMeter_Bus>("TFMeter_Bus");
        QVERIFY(editor);
        bool pasted = false;
        // This runs inside the editor's modal loop, entered by the Btn_MBus step below.
        QTimer::singleShot(0, [&] {
            QVERIFY(QApplication::activeModalWidget() == editor);
            QCOMPARE(editor->Nodi_List().size(), std::size_t{3});
            // Node index 1, meter 2, is selected and copied.
            editor->Select(1);
            editor->Copy_NodeClick();
            // Paste opens TFNewIDNode modally, so the answer to it is queued before
            // Paste_NodeClick and runs inside that dialog's loop.
            QTimer::singleShot(0, [&] {
                auto* new_id = QApplication::activeModalWidget();
                QCOMPARE(new_id->objectName(), QStringLiteral("TFNewIDNode"));
                // The copy's own address is taken and the scale rows are empty: the dialog
                // says so and stays open.
                find<QPushButton>(new_id, "Btn_OK")->click();
                QVERIFY(new_id->isVisible());
                // Primary 9 and node state 500 are values that no node in the loaded network uses.
                find<QLineEdit>(new_id, "E_Primary")->setText(QStringLiteral("9"));
                find<QLineEdit>(new_id, "E_Node_State")->setText(QStringLiteral("500"));
                find<QLineEdit>(new_id, "E_Ident_Num")->setText(QStringLiteral("0"));
                auto* grid = find<QTableWidget>(new_id, "SG_Registers");
                // The copied node brings six register rows; the fourth value, 610, ends up as the
                // pasted node's second variable register.
                QCOMPARE(grid->rowCount(), 6);
                const char* values[] = {"600", "0", "0", "610", "0", "0"};
                for (int r = 0; r < 6; ++r) {
                    grid->item(r, 1)->setText(QString::fromLatin1(values[r]));
                }
                find<QPushButton>(new_id, "Btn_OK")->click();
            });
            editor->Paste_NodeClick();
            // Paste_NodeClick returns only after the dialog closes, so the count can be read right
            // away; 4 means the new node was appended.
            pasted = editor->Nodi_List().size() == 4;
            // OK saves the edited network and closes the editor, which ends click_step.
            editor->Btn_OKClick();
        });
        const auto before = app.dialogs.messages.size();
        click_step(app, "Btn_MBus");
        QVERIFY(pasted);
        // The taken address (1890) and the empty scale row (2017).
        QCOMPARE(app.dialogs.messages.size(), before + 2);
        QCOMPARE(app.dialogs.messages[before].text, app.ctx.Text(1890));
        QCOMPARE(app.dialogs.messages[before + 1].text, app.ctx.Text(2017));
        const auto edited = core::mbus::Load_Network(project / "M_Bus.xml");
        QCOMPARE(edited.nodes.size(), std::size_t{4});
        QCOMPARE(edited.nodes[3].Node_Pri, 9);
        QCOMPARE(edited.nodes[3].Node_State, 500);
        QCOMPARE(edited.nodes[3].Enable_NS, std::uint8_t{0});
        QCOMPARE(edited.nodes[3].Var_List[1].PositionData, 610);
    }

    void editorChecksNodesAndVariablesAndAsksBeforeDiscarding() {
        test::TempDir dir;
        const auto project = dir / "PROJECTS" / "P";
        test::Project_P_Folder(dir.path());
        test::StartedApp app(dir.path());
        auto* editor = app.window<gui::TFMeter_Bus>("TFMeter_Bus");
        // Two error boxes, then "exit without saving?" answered No and then Yes.
        app.dialogs.answers = {gui::MsgAnswer::Ok, gui::MsgAnswer::Ok, gui::MsgAnswer::No,
                               gui::MsgAnswer::Yes};
        QTimer::singleShot(0, [&] {
            find<QLineEdit>(editor, "E_Description")->setText(QStringLiteral("Heat"));
            find<QLineEdit>(editor, "E_Primary")->setText(QStringLiteral("5"));
            auto* add_node = find<QPushButton>(editor, "Btn_Add_Node");
            add_node->click();
            // A second node with primary 5 is refused, so the list stays at one node and the first
            // message is text 1892.
            add_node->click();  // the same primary address again: refused
            QCOMPARE(editor->Nodi_List().size(), std::size_t{1});
            editor->Select(0);
            // Once a node is selected, the add-node button's caption changes to text 1724.
            QCOMPARE(add_node->text(), app.ctx.Text(1724));
            find<QLineEdit>(editor, "E_Position_Data")->setText(QStringLiteral("10"));
            auto* add_var = find<QPushButton>(editor, "Btn_Add_Var");
            add_var->click();
            // A second variable on register 10 is refused, and its message begins with text 1805.
            add_var->click();  // register 10 is taken now
            QCOMPARE(editor->Nodi_List()[0].Var_List.size(), std::size_t{1});
            QCOMPARE(editor->Nodi_List()[0].Var_List[0].PositionData, 10);
            find<QPushButton>(editor, "Btn_Cancel")->click();
            QVERIFY(editor->isVisible());  // No keeps the window and the changes
            QVERIFY(editor->Is_Change());
            // With Yes, the second Cancel closes the editor and discards the changes, so no
            // M_Bus.xml is ever written.
            find<QPushButton>(editor, "Btn_Cancel")->click();
        });
        click_step(app, "Btn_MBus");
        QCOMPARE(app.dialogs.messages.size(), 4);
        QCOMPARE(app.dialogs.messages[0].text, app.ctx.Text(1892));
        QVERIFY(app.dialogs.messages[1].text.startsWith(app.ctx.Text(1805)));
        QCOMPARE(app.dialogs.messages[2].text, app.ctx.Text(1896));
        QVERIFY(!fs::exists(project / "M_Bus.xml"));  // nothing saved
    }

    void wirelessReceptionKeyAndTransfer() {
        test::TempDir dir;
        const auto project = dir / "PROJECTS" / "P";
        test::Project_P_Folder(dir.path());
        // Mode 5 under the all-zero key (meter 12345678) and a plain telegram (11111111).
        test::Write_File(dir / "telegrams.txt",
                         "21442D2C7856341201078C20AC7AAC001005D80B76F43B1069B6761AE896B10ABE0D\n"
                         "14442D2C1111111101077A010000000C1344000000\n");
        // The simulator acts as a radio converter that sends the two telegrams from the file, with
        // its configuration on port 47130, the same port typed into E_Port below.
        test::Sim_Process sim({"--address", "127.0.14.2", "--radio", "telit", "--config-port",
                               "47130", "--telegrams", (dir / "telegrams.txt").string(),
                               "--telegram-interval", "20"});
        QVERIFY(sim.Ready());
        test::StartedApp app(dir.path());
        auto* scan = app.window<gui::TFScanDecode>("TFScanDecode");
        scan->Use_Scan_Clock(25.0);
        // This test opens the window with exec itself, so the save target is set on the window
        // directly; Save_Conf later writes to that path.
        scan->Form_Type = 1;
        scan->FileName_MBus = project / "M_Bus.xml";
        bool timed_out = false;
        bool saved = false;
        QTimer::singleShot(0, [&] {
            find<QComboBox>(scan, "CB_Scan_Method")->setCurrentIndex(1);
            type_address(scan, "127.0.14.2");
            find<QLineEdit>(scan, "E_Port")->setText(QStringLiteral("47130"));
            find<QCheckBox>(scan, "CB_Remote")->setChecked(true);
            find<QPushButton>(scan, "Btn_Start_Scan")->click();
            auto* grid = find<QTableWidget>(scan, "SG_Wireless");
            int phase = 0;
            repeat_until(
                [&, grid, phase]() mutable {
                    if (phase == 0 && grid->rowCount() == 2 && grid->item(0, 12) &&
                        grid->item(1, 12)) {
                        // Column 8 holds the meter id; the keyed meter is chosen by its id because
                        // the order of arrival decides which row it lands on.
                        const int row =
                            grid->item(0, 8)->text() == QStringLiteral("12345678") ? 0 : 1;
                        // The double-click below opens the key dialog modally, so typing the
                        // 32-character key and pressing OK are queued first.
                        QTimer::singleShot(0, [] {
                            auto* key = QApplication::activeModalWidget();
                            find<QLineEdit>(key, "E_Key")->setText(QString(32, u'0'));
                            find<QPushButton>(key, "Btn_OK")->click();
                        });
                        emit grid->cellDoubleClicked(row, 0);
                        phase = 1;
                    } else if (phase == 1) {
                        // The scan is stopped only when column 12 reads PLAIN on every row,
                        // meaning the keyed telegram now decodes too.
                        for (int r = 0; r < grid->rowCount(); ++r) {
                            if (grid->item(r, 12)->text() != QStringLiteral("PLAIN")) {
                                return false;
                            }
                        }
                        find<QPushButton>(scan, "Btn_Stop_Scan")->click();
                        phase = 2;
                    } else if (phase == 2 &&
                               find<QPushButton>(scan, "Btn_Save_Conf")->isVisible()) {
                        find<QPushButton>(scan, "Btn_Save_Conf")->click();
                        saved = true;
                        scan->close();
                        return true;
                    }
                    return false;
                },
                90s, timed_out);
        });
        // exec blocks until the step closes the window or repeat_until's timeout closes it.
        scan->exec();
        QVERIFY(!timed_out);
        QVERIFY(saved);
        QCOMPARE(app.dialogs.messages.size(), 1);
        QCOMPARE(app.dialogs.messages[0].text, app.ctx.Text(2130));
        const auto loaded = core::mbus::Load_Network(project / "M_Bus.xml");
        QCOMPARE(loaded.nodes.size(), std::size_t{2});
        // Both nodes are wireless with one variable each, and exactly one of them carries the key.
        int keyed = 0;
        for (const auto& n : loaded.nodes) {
            QCOMPARE(n.MBus_Type, core::mbus::kWireless);
            keyed += n.wMBus_En_Key;
            QCOMPARE(n.Var_List.size(), std::size_t{1});
        }
        QCOMPARE(keyed, 1);
    }

    void primaryScanListsEveryAddress() {
        test::TempDir dir;
        fs::create_directories(dir / "PROJECTS" / "P");
        // The settings file names P as the last project, and no M_Bus.xml exists, so the scan step
        // asks nothing before opening.
        test::Write_File(dir / "Brackwell.xml",
                         "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                         "</Conf_Settings>");
        test::Sim_Process sim({"--address", "127.0.14.3", "--analyzer"});
        QVERIFY(sim.Ready());
        test::StartedApp app(dir.path());
        auto* scan = app.window<gui::TFScanDecode>("TFScanDecode");
        scan->Use_Scan_Clock(100.0);
        bool timed_out = false;
        QStringList lines;
        QTimer::singleShot(0, [&] {
            type_address(scan, "127.0.14.3");
            // The converter answers "NO_SLAVE" at once; the long waits only guard its commands.
            find<QCheckBox>(scan, "CB_Remote")->setChecked(true);
            find<QPushButton>(scan, "Btn_Start_Scan")->click();
            repeat_until(
                [&] {
                    // Btn_New_Scan appears only once the scan has finished, so its visibility is
                    // the signal to read the list.
                    if (!find<QPushButton>(scan, "Btn_New_Scan")->isVisible()) {
                        return false;
                    }
                    auto* devices = find<QListWidget>(scan, "LB_Devices");
                    for (int i = 0; i < devices->count(); ++i) {
                        lines << devices->item(i)->text();
                    }
                    scan->close();
                    return true;
                },
                120s, timed_out);
        });
        click_step(app, "Btn_ScanDecode");
        QVERIFY(!timed_out);
        // Every primary address from 0 to 250 gets one line, 251 in all, and each is marked NOT
        // FOUND.
        QCOMPARE(lines.size(), 251);
        QCOMPARE(lines.front(), QStringLiteral("ID = 0\t[NOT FOUND]"));
        QCOMPARE(lines.back(), QStringLiteral("ID = 250\t[NOT FOUND]"));
        QVERIFY(app.dialogs.messages.isEmpty());  // no M_Bus.xml yet: no question
    }

    // A converter that stops answering after the first meter: the window says so, and shows
    // the meter read until then with its count marked as incomplete, ready to be transferred.
    void converterLostKeepsWhatWasFound() {
        test::TempDir dir;
        fs::create_directories(dir / "PROJECTS" / "P");
        test::Write_File(dir / "Brackwell.xml",
                         "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                         "</Conf_Settings>");
        test::Write_File(dir / "meters.json", "{\"meters\": [" + meter(1, "11111111") + "]}");
        // Datagrams: enable, baud rate, SND_NKE to all, REQ_UD2 to 0 and to the meter at 1.
        test::Sim_Process sim({"--address", "127.0.14.4", "--meters",
                               (dir / "meters.json").string(), "--mbus-silent-after", "5"});
        QVERIFY(sim.Ready());
        test::StartedApp app(dir.path());
        auto* scan = app.window<gui::TFScanDecode>("TFScanDecode");
        scan->Use_Scan_Clock(25.0);
        bool timed_out = false;
        QString slaves;
        int meters = -1;
        QTimer::singleShot(0, [&] {
            type_address(scan, "127.0.14.4");
            find<QCheckBox>(scan, "CB_Remote")->setChecked(true);
            find<QPushButton>(scan, "Btn_Start_Scan")->click();
            repeat_until(
                [&] {
                    if (!find<QPushButton>(scan, "Btn_New_Scan")->isVisible()) {
                        return false;
                    }
                    // The count label and the result tree are read after the scan ends, before the
                    // window closes.
                    slaves = find<QLabel>(scan, "L_Slaves")->text();
                    meters = find<QTreeWidget>(scan, "TV_Result")->topLevelItemCount();
                    scan->close();
                    return true;
                },
                60s, timed_out);
        });
        click_step(app, "Btn_ScanDecode");
        QVERIFY(!timed_out);
        QCOMPARE(meters, 1);
        // The meter read before the silence is kept, and the count is marked as incomplete.
        QCOMPARE(slaves, QStringLiteral("Number of Slaves 1 (incomplete scan)"));
        QCOMPARE(app.dialogs.messages.size(), 1);
        QCOMPARE(app.dialogs.messages[0].kind, gui::MsgKind::Error);
        QCOMPARE(app.dialogs.messages[0].text,
                 QStringLiteral("Error! The converter stopped answering during the scan. Only the "
                                "slaves found until then are listed."));
    }

    void damagedNetworkIsNeverOverwritten() {
        test::TempDir dir;
        const auto project = dir / "PROJECTS" / "P";
        test::Project_P_Folder(dir.path());
        // The network file is left unclosed on purpose, so Load_Network cannot read it.
        const std::string damaged = "<M-Bus_Network><Nodo Descrizione=\"mine\">";
        test::Write_File(project / "M_Bus.xml", damaged);
        test::StartedApp app(dir.path());
        auto* editor = app.window<gui::TFMeter_Bus>("TFMeter_Bus");
        QTimer::singleShot(0, [&] {
            // OK on an unreadable network is refused and the editor stays open; reject then closes
            // it without saving.
            editor->Btn_OKClick();  // refused: the window stays
            QVERIFY(editor->isVisible());
            editor->reject();
        });
        click_step(app, "Btn_MBus");
        // The damaged file is compared byte for byte, which shows that no step rewrote it.
        QCOMPARE(test::Read_File(project / "M_Bus.xml"), damaged);
        QVERIFY(app.dialogs.messages.size() >= 2);
        // The first message is an error naming the file, raised when the editor opens.
        QVERIFY(app.dialogs.messages[0].text.contains(QStringLiteral("M_Bus.xml")));
        QCOMPARE(app.dialogs.messages[0].kind, gui::MsgKind::Error);
    }
};

// QTEST_MAIN builds the application and runs each private slot; the .moc include provides the code
// for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestMbus)
#include "tst_mbus.moc"
