/*
 * Checks how each window that owns a project file reacts when that file is damaged. kOwners pairs
 * each window's object name with its file. harm damages a file in one of four ways, and state_of
 * snapshots the file so a test can prove its bytes did not change. names matches a recorded dialog
 * message by kind and by whether it names the file. Each test starts an app on project P in a
 * temporary folder, damages files, shows windows found by name, clicks OK, and judges the result
 * from the app's recorded messages and scripted answers.
 */
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <string>
#include <vector>

#include "common/project_file.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Every window that owns a project file, with its file.
struct Owner {
    // The window's object name, as looked up with app.windows.Find.
    const char* window;
    // The file name inside the project folder.
    const char* file;
};

// Both the damage and the replace tests walk this whole list, so a window added here is tested in
// every damage mode and in the replace path.
const std::vector<Owner> kOwners = {
    {"TFParGen", "ParGen.xml"},
    {"TFLoRa_Set_Access", "LoRaWAN_SetAccess.xml"},
    {"TFBACnetAccess", "BACnet_Master_Access.xml"},
    {"TFBACnetSlaveSetAccess", "BACnet_Slave_SetAccess.xml"},
    {"TFMeter_Bus", "M_Bus.xml"},
    {"TFSetAccess", "ModbusM_SetAccess.xml"},
    {"TFModbus_TCP_Master_Set_Access", "ModbusTCPM_SetAccess.xml"},
    {"TFReceiveCAN", "CAN_Rec_Frames.xml"},
    {"TFTransmitCAN", "CAN_Send_Frames.xml"},
    {"TFSet_PDO_Access", "PDO_CANopen.xml"},
    {"TFSet_SDO_Client_Access", "SDO_Client_CANopen.xml"},
    {"TFSet_SDO_Server_Access", "SDO_Server_CANopen.xml"},
    {"TFDefOffset", "DNETM_DefOff.xml"},
    {"TFDNet", "DNETM_Net.xml"},
    {"TFDMXDefVal", "DMX_Default_Values.xml"},
    {"TFEtherNetIP_Master_Access", "EtherNetIP_Master_Rules.xml"},
    {"TFReceiveJ1939", "J1939_Rec_Frames.xml"},
    {"TFTransmitJ1939", "J1939_Send_Frames.xml"},
    {"TFKNXAccess", "KNX_SetAccess.xml"},
    {"TFReceiveNMEA", "NMEA_Rec_Frames.xml"},
    {"TFTransmitNMEA", "NMEA_Send_Frames.xml"},
    {"TFIEC_61850_Access", "IEC_61850_Client.xml"},
    {"TFIEC61850_Variables", "IEC61850_Variables.xml"},
    {"TFTLS_Server_Known_Cert", "TLS_Known_Cert.xml"},
    {"TFMQTT_Set_Topic", "MQTT_Set_Topic.xml"},
    {"TFOPC_UA_Client_Access", "OPC_UA_Client.xml"},
    {"TFOPC_UA_Server_Access", "OPC_UA_Server.xml"},
    {"TFS7_Protocol_Set_Access", "S7_Protocol.xml"},
    {"TFSNMPManagerAccess", "SNMP_Manager.xml"},
    {"TFSNMP_Trap_Access", "SNMP_Trap.xml"},
};

// The ways a file in a project folder is found damaged.
enum class Harm { Truncated, Garbage, WrongRoot, Folder };

// Replaces whatever is at the path, or for Folder creates a directory there, so the owner finds it
// damaged on load.
void harm(const fs::path& file, Harm how) {
    switch (how) {
        // Writes the root each owner's file is read with, then an unclosed comment, so the file
        // starts correctly but cannot be parsed to the end.
        case Harm::Truncated:
            // A good start whose end was lost: an unclosed comment, as a killed editor leaves.
            test::Write_File(file,
                             "<" + std::string(core::Project_File_Root(file.filename().string())) +
                                 "><!-- the rest was lost");
            break;
        case Harm::Garbage:
            // The explicit length of 13 keeps the leading NUL byte. The plain const char*
            // constructor would stop at that byte and write an empty file.
            test::Write_File(file, std::string("\x00\x9f\xff garbage \x01", 13));
            break;
        case Harm::WrongRoot:
            // A well-formed document whose root is not the one any owner file is read with.
            test::Write_File(file, "<Conf_Settings><lastproj/></Conf_Settings>");
            break;
        case Harm::Folder:
            // Creating an entry inside makes the path a non-empty directory, which cannot be
            // opened as a file.
            fs::create_directories(file / "inside");
            break;
    }
}

// What a damaged file is, byte for byte (a folder: its entries).
std::string state_of(const fs::path& file) {
    // A folder compares by its entry count, for example "folder with 1" after the Folder damage.
    if (fs::is_directory(file)) {
        return "folder with " + std::to_string(std::distance(fs::directory_iterator(file),
                                                             fs::directory_iterator()));
    }
    return test::Read_File(file);
}

// True when the message is of the given kind and its text contains the file name.
bool names(const test::ScriptedDialogs::Shown& m, const char* file, gui::MsgKind kind) {
    return m.kind == kind && m.text.contains(QString::fromLatin1(file));
}

}  // namespace

class TestDamagedFiles : public QObject {
    Q_OBJECT

private slots:
    // Each window says why its file cannot be read, and OK leaves the file as it was: the
    // question before replacing it defaults to No.
    void everyOwnerKeepsItsDamagedFile() {
        // Each damage mode gets a fresh folder and app, so a file left by one mode cannot affect
        // the next.
        for (const Harm how : {Harm::Truncated, Harm::Garbage, Harm::WrongRoot, Harm::Folder}) {
            test::TempDir dir;
            test::StartedApp app(test::Project_P_Folder(dir.path()));
            const fs::path project = dir / "PROJECTS" / "P";
            for (const auto& owner : kOwners) {
                const fs::path file = project / owner.file;
                harm(file, how);
                // Snapshot taken before the window opens, so a write during show or during OK is
                // caught by the comparison after OK.
                const std::string before = state_of(file);
                auto* window = app.windows.Find(owner.window);
                QVERIFY2(window != nullptr, owner.window);
                // Clearing first means only messages raised by this window's show are searched.
                app.dialogs.messages.clear();
                window->show();
                const auto shown = app.dialogs.messages;
                QVERIFY2(std::any_of(shown.begin(), shown.end(),
                                     [&](const auto& m) {
                                         return names(m, owner.file, gui::MsgKind::Error);
                                     }),
                         owner.window);
                // Cleared again so that only what OK raises is searched for the confirmation.
                app.dialogs.messages.clear();
                auto* ok = window->findChild<QPushButton*>(QStringLiteral("Btn_OK"));
                QVERIFY2(ok != nullptr, owner.window);
                ok->click();
                // No answer is scripted before OK. The checks that follow require the window to
                // stay open and the file to stay byte for byte as it was.
                const auto asked = app.dialogs.messages;
                QVERIFY2(std::any_of(asked.begin(), asked.end(),
                                     [&](const auto& m) {
                                         return names(m, owner.file, gui::MsgKind::Confirmation) &&
                                                m.buttons == gui::MsgButtons::YesNoDefaultNo;
                                     }),
                         owner.window);
                QVERIFY2(window->isVisible(), owner.window);
                QCOMPARE(state_of(file), before);
                window->hide();
                // Clears the damaged path, file or folder, before the next owner. Some windows
                // read another owner's file, as the offsets window reads the network file.
                fs::remove_all(file);
            }
        }
    }

    // Only Yes replaces the damaged file, with what the window shows; the file then reads
    // again, so the root each window writes is the one its file is read with.
    void yesReplacesTheFileWithOneThatReads() {
        // One app serves every owner here, because each iteration scripts its own answer.
        test::TempDir dir;
        test::StartedApp app(test::Project_P_Folder(dir.path()));
        const fs::path project = dir / "PROJECTS" / "P";
        for (const auto& owner : kOwners) {
            const fs::path file = project / owner.file;
            harm(file, Harm::WrongRoot);
            auto* window = app.windows.Find(owner.window);
            window->show();
            // Yes answers the confirmation that OK raises before replacing the damaged file.
            app.dialogs.answers = {gui::MsgAnswer::Yes};
            window->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
            QVERIFY2(!window->isVisible(), owner.window);
            // Probing the rewritten file as Read proves that the root the window writes is the
            // root its file is read with.
            QCOMPARE(core::Probe_Project_File(file).state, core::FileState::Read);
            // Cleared so that no leftover answer reaches another window's question.
            app.dialogs.answers.clear();
        }
    }

    // Without the slaves of the network file the offsets window would write every slave's
    // offsets away: it refuses to write at all.
    void offsetsAreNotWrittenWithoutTheirSlaves() {
        test::TempDir dir;
        // The network file breaks off inside its first row, while the offsets file is well formed.
        test::StartedApp app(test::Project_P_Folder(
            dir.path(), {{"DNETM_Net.xml", "<DNET_Net><row ID=\"1\""},
                         {"DNETM_DefOff.xml", "<Define_Offset><Nodo_DNET/></Define_Offset>"}}));
        const fs::path offsets = dir / "PROJECTS" / "P" / "DNETM_DefOff.xml";
        const std::string before = test::Read_File(offsets);
        auto* window = app.windows.Find("TFDefOffset");
        window->show();
        QVERIFY(names(app.dialogs.messages.value(0), "DNETM_Net.xml", gui::MsgKind::Error));
        app.dialogs.messages.clear();
        // OK refuses too, naming the network file again, and leaves the window open and the
        // offsets file unchanged.
        window->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        QVERIFY(names(app.dialogs.messages.value(0), "DNETM_Net.xml", gui::MsgKind::Error));
        QVERIFY(window->isVisible());
        QCOMPARE(test::Read_File(offsets), before);
    }

    // A file read whole says nothing; rows beyond a grid are named with their count.
    void partlyLoadedSaysWhatWasLeftOut() {
        test::TempDir dir;
        std::string rows;
        // 515 rows against a table of 512 leave 515 − 512 = 3 rows out, which is the count the
        // warning must state.
        for (int i = 1; i <= 515; ++i) {
            rows += "<row Enable=\"Y\" COBID=\"" + std::to_string(i) + "\"/>";
        }
        test::StartedApp app(test::Project_P_Folder(
            dir.path(), {{"CAN_Rec_Frames.xml", "<Receive_Frames>" + rows + "</Receive_Frames>"},
                         {"CAN_Send_Frames.xml", "<Transmit_Frames></Transmit_Frames>"}}));
        // Loading the oversized file must raise exactly one message, a warning.
        app.windows.Find("TFReceiveCAN")->show();
        QCOMPARE(app.dialogs.messages.size(), 1);
        QCOMPARE(app.dialogs.messages[0].kind, gui::MsgKind::Warning);
        QVERIFY2(app.dialogs.messages[0].text.contains(
                     QStringLiteral("Receive_Frames: 3 entries beyond the table's 512")),
                 qPrintable(app.dialogs.messages[0].text));
        app.dialogs.messages.clear();
        // An empty but well-formed file loads whole, so no message at all is raised.
        app.windows.Find("TFTransmitCAN")->show();
        QVERIFY(app.dialogs.messages.isEmpty());
    }
};

// Creates the application and runs each private slot in turn.
QTEST_MAIN(TestDamagedFiles)
#include "tst_damaged_files.moc"
