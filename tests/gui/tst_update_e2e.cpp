// The whole road of step 5 over loopback: a project compiled by the wizard, the update
// window checking a converter-sim with real ICMP echoes, the real Ethernet_Update started
// and waited for, and the simulator holding both banks byte for byte afterwards.
#include <signal.h>

#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "child_process.h"
#include "device/echo.h"
#include "device/sparse_memory.h"
#include "params/pargen.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One loopback address is given both to the simulator and, through the settings file, to the app,
// so the echo check and the updater both aim at the simulator.
constexpr const char* kDevice = "127.0.0.57";

// Reads the file as text and copies its chars into bytes, so it compares directly with what the
// simulator's memory returns.
std::vector<std::uint8_t> file_bytes(const fs::path& file) {
    const std::string s = test::Read_File(file);
    return {s.begin(), s.end()};
}

}  // namespace

class TestUpdateEndToEnd : public QObject {
    Q_OBJECT

private slots:
    // Only the NoMeans outcome skips the test; any other echo outcome carries on, since the
    // simulator is not running yet.
    void projectReachesTheSimulatedConverter() {
        if (core::device::Make_System_Echo()->Echo(kDevice, 400ms) ==
            core::device::EchoOutcome::NoMeans) {
            QSKIP("this machine offers no way to send an ICMP echo");
        }
        test::TempDir dir;
        // The updater locks the device among this test's processes only.
        qputenv("ETHERNET_UPDATE_LOCK_DIR", QByteArray::fromStdString(dir.path().string()));
        const auto project = dir / "PROJECTS" / "P";
        fs::create_directories(project);
        fs::create_directories(dir / "MASTER");
        // A 3000-byte file of 0x5A bytes; the last check expects exactly these bytes in the dump,
        // so the updater has to send this file as well.
        test::Write_File(dir / "MASTER" / "SimX9M31.sim", std::string(3000, '\x5A'));
        // The app is started over this folder, so the updater it runs is this copy.
        fs::copy_file(ETHERNET_UPDATE_EXE, dir / "Ethernet_Update");
        // The settings name P as the last project and kDevice as the last address, so the app
        // opens this project and the update window targets the simulator.
        test::Write_File(dir / "Brackwell.xml",
                         std::string("<Conf_Settings><lastproj><projectname>P</projectname>"
                                     "</lastproj><lastipadd><ipaddress>") +
                             kDevice + "</ipaddress></lastipadd></Conf_Settings>");
        auto params = core::params::ParGen::Defaults();
        params.Change_Band("EU868");
        params["LoRa_Device_Address"] = "1BDA";
        // Save_ParGen returns an empty string on success, so any error text fails the comparison
        // and is printed.
        QCOMPARE(core::params::Save_ParGen(project / "ParGen.xml", params), std::string());
        test::Write_File(project / "LoRaWAN_SetAccess.xml",
                         "<LoRaWAN_Set_Access><LoRaWAN_Uplink><row Enable=\"Y\" StartByte=\"4\" "
                         "NumByte=\"8\" OnChange=\"Y\" OnTimer=\"Y\" Time=\"60\"/></LoRaWAN_Uplink>"
                         "<LoRaWAN_Downlink/></LoRaWAN_Set_Access>");

        const auto dump = dir / "device.dump";
        // The simulator answers on kDevice, writes its memory to device.dump and stops on its own
        // after 120 seconds.
        test::Child_Process sim({CONVERTER_SIM_EXE, "--address", kDevice, "--boot-port", "2008",
                                 "--dump", dump.string(), "--seconds", "120"});
        // Waiting for both start lines before the app starts keeps the echo check from racing the
        // simulator's start.
        QVERIFY(sim.Read_Line(5s).value_or("").find("boot loader on") != std::string::npos);
        QCOMPARE(sim.Read_Line(5s).value_or(""), std::string("converter-sim: ready"));

        test::StartedApp app(dir.path());
        bool clicked = false;
        // The zero-delay timer fires inside the modal loop that the CreateBin step opens, so it
        // drives the boot window while Btn_Click is still blocked; a failing QVERIFY here only
        // returns from the lambda.
        QTimer::singleShot(0, [&clicked] {
            QWidget* boot = QApplication::activeModalWidget();
            QVERIFY(boot);
            QCOMPARE(boot->objectName(), QStringLiteral("TFBoot"));
            boot->findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(0);
            // Echo, operations file, updater started and waited for.
            boot->findChild<QPushButton*>(QStringLiteral("Btn_Update"))->click();
            // Set only after Btn_Update returns, so the check after the step proves the whole
            // update ran before Cancel closed the window.
            clicked = true;
            boot->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        app.wizard()->Btn_Click(app.wizard()->Step_Button(QStringLiteral("Btn_CreateBin")));
        QVERIFY(clicked);
        // The updater's exit status reaches the user.
        QCOMPARE(app.dialogs.messages.size(), 1);
        QCOMPARE(app.dialogs.messages[0].kind, gui::MsgKind::Information);
        QCOMPARE(app.dialogs.messages[0].text,
                 QStringLiteral("The update was completed successfully"));
        QCOMPARE(app.shell.settings.ipaddress, std::string(kDevice));

        // SIGTERM makes the simulator write its dump and exit with 0; its remaining output is
        // collected first so it can explain a dump that does not parse.
        sim.Signal(SIGTERM);
        const std::string out = sim.Read_Rest(5s);
        QCOMPARE(sim.Wait(5s), std::optional<int>(0));
        // An empty result means the dump could not be read; the simulator's output then becomes
        // the failure message.
        const auto memory = core::device::Memory_From_Text(test::Read_File(dump));
        QVERIFY2(memory, out.c_str());
        const auto bank1 = file_bytes(project / "bin" / "bank1.bin");
        const auto bank2 = file_bytes(project / "bin" / "bank2.bin");
        QCOMPARE(bank1.size(), std::size_t{2048});
        QCOMPARE(bank2.size(), std::size_t{8192});
        // Holds checks that each range was written at all before Read compares its contents with
        // the compiled banks.
        QVERIFY(memory->Holds(0x07000, bank1.size()));
        QVERIFY(memory->Holds(0x80000, bank2.size()));
        QVERIFY(memory->Read(0x07000, bank1.size()) == bank1);
        QVERIFY(memory->Read(0x80000, bank2.size()) == bank2);
        QVERIFY(memory->Read(0x8000, 3000) == std::vector<std::uint8_t>(3000, 0x5A));
    }
};

QTEST_MAIN(TestUpdateEndToEnd)
#include "tst_update_e2e.moc"
