/*
 * Tests the Ethernet update window (TFBoot) inside a started app, with no packet leaving the
 * machine. Each test builds a BootFixture that writes a temporary settings file and project folder
 * and starts the app on it. The fixture points the app's echo at a ScriptedEcho and creates the
 * window under the wizard. Tests drive the window through show, the four address fields and
 * Btn_UpdateClick. They judge the result from the app's recorded dialog messages, the remembered
 * shell settings, the echo's request count, the written Ethernet_Update.xml, and the runs.txt log
 * that the optional updater script appends to.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <filesystem>

#include "device/device_image.h"
#include "device/echo.h"
#include "device/tfboot.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// An echo that answers as the test says, so no packet leaves the machine.
class ScriptedEcho final : public core::device::EchoClient {
public:
    // Every Echo call returns this value, so a test sets it before clicking Update to choose which
    // branch of the address check runs.
    core::device::EchoOutcome outcome = core::device::EchoOutcome::Reply;
    // Lets a test see whether and how often the window checked the device, for example 2 after an
    // answered check and 0 when a file check stops the update first.
    int requests = 0;
    // The address and timeout are ignored: the answer depends only on outcome.
    core::device::EchoOutcome Echo(const std::string&, std::chrono::milliseconds) override {
        ++requests;
        return outcome;
    }
};

// The members are declared in the order dir, echo, app, boot, so they are built in that order. dir
// exists before make(dir) fills it, and app is destroyed before the temporary folder it reads.
struct BootFixture {
    // make runs inside app's initializer, so the settings file and the project folder are on disk
    // before the app starts and reads them.
    BootFixture() : app(make(dir)) {
        // Both the shared context and the window get the scripted echo, so neither path can reach
        // the real network code.
        app.ctx.echo = &echo;
        boot = new gui::TFBoot(app.ctx, &echo, app.wizard());
    }
    // Writes the settings file that names P as the last project and holds the remembered address
    // (first field 10, last field 3). It returns the folder path that StartedApp is built from.
    static const fs::path& make(const test::TempDir& d) {
        fs::create_directories(d / "PROJECTS" / "P");
        test::Write_File(d / "Brackwell.xml",
                         "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                         "<lastipadd><ipaddress>10.1.2.3</ipaddress></lastipadd></Conf_Settings>");
        return d.path();
    }
    // The files an update of every kind sends (the banks a compiled pair), and optionally an
    // updater that notes each run and then does what `ending` says.
    void Add_Update_Files(bool updater, const char* ending = "sleep 0.6\n") const {
        // An empty returned string means the device image was saved. QCOMPARE only returns from
        // this helper on failure, so the calling test keeps running until its own checks fail.
        QCOMPARE(core::device::Save_Device_Image({}, dir / "PROJECTS" / "P"), std::string());
        fs::create_directories(dir / "MASTER");
        // The firmware must exist in MASTER. Its content is never read by these tests.
        test::Write_File(dir / "MASTER" / "SimX9M31.sim", "fw");
        if (updater) {
            // The updater sits at the top of the temporary folder. Each run appends one "run" line
            // to runs.txt next to itself and then executes `ending`. The default half-second-plus
            // sleep keeps it running long enough for a 200 ms timer to fire during the update.
            const auto program = dir / "Ethernet_Update";
            test::Write_File(
                program,
                std::string("#!/bin/sh\necho run >> \"$(dirname \"$0\")/runs.txt\"\n") + ending);
            // Read, write and execute for the owner let the script be started directly through its
            // shebang line.
            fs::permissions(program, fs::perms::owner_all);
        }
    }
    // Returns 0 when no run has created the log.
    int Updater_Runs() const {
        const auto runs = dir / "runs.txt";
        if (!fs::exists(runs)) {
            return 0;
        }
        const std::string text = test::Read_File(runs);
        // Each run writes exactly one line, so two runs give "run\nrun\n" and a count of 2.
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    // Looks the button up by object name. It returns null if no child has that name.
    QPushButton* button(const char* name) const {
        return boot->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The address fields are named E_IP1 to E_IP4, so n runs from 1 to 4.
    QLineEdit* ip(int n) const {
        return boot->findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(n));
    }
    test::TempDir dir;
    ScriptedEcho echo;
    test::StartedApp app;
    gui::TFBoot* boot;
};

}  // namespace

class TestBoot : public QObject {
    Q_OBJECT

private slots:
    // Checks that show loads the remembered address into the fields, and that a dot typed in a
    // field moves focus to the next one without being inserted.
    void showTakesTheRememberedValuesAndDotMovesOn() {
        BootFixture f;
        f.boot->show();
        // Showing fixes the window's size and title.
        QCOMPARE(f.boot->size(), QSize(449, 230));
        QCOMPARE(f.boot->windowTitle(), QStringLiteral("Update Device by Ethernet (UDP)"));
        QCOMPARE(f.ip(1)->text(), QStringLiteral("10"));
        QCOMPARE(f.ip(4)->text(), QStringLiteral("3"));
        for (int i = 1; i <= 4; ++i) {
            f.ip(i)->clear();
        }
        f.ip(1)->setFocus();
        for (const QChar c : QStringLiteral("192.168.1.20")) {
            // Each key goes to whichever field holds focus at that moment. The digits land in
            // later fields only if each dot moved the focus on.
            QTest::keyClick(f.boot->focusWidget(), c.toLatin1());
        }
        QCOMPARE(f.ip(1)->text(), QStringLiteral("192"));
        QCOMPARE(f.ip(2)->text(), QStringLiteral("168"));
        QCOMPARE(f.ip(3)->text(), QStringLiteral("1"));
        QCOMPARE(f.ip(4)->text(), QStringLiteral("20"));
        // In the last field a dot has no next field, so it is dropped and the text stays "20".
        QTest::keyClick(f.ip(4), '.');
        QCOMPARE(f.ip(4)->text(), QStringLiteral("20"));
        f.boot->hide();

        // An address that is not a dotted quad leaves the fields as they were.
        f.app.shell.settings.ipaddress = "1.2.3";
        f.boot->show();
        QCOMPARE(f.ip(1)->text(), QStringLiteral("192"));
        f.boot->hide();
    }

    // Each failed echo outcome maps to exactly one message text.
    void failedEchoesKeepTheAddressAndStartNothing_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("timeout") << int(core::device::EchoOutcome::Timeout)
                                 << QStringLiteral("Device Not Found!");
        QTest::newRow("bad address") << int(core::device::EchoOutcome::Error)
                                     << QStringLiteral("Error!!! Check the Ip Address");
        QTest::newRow("no means")
            << int(core::device::EchoOutcome::NoMeans)
            << QStringLiteral(
                   "Error!!! This computer cannot send an ICMP echo (no permission "
                   "for ICMP sockets and no ping program): the device cannot be checked");
    }

    void failedEchoesKeepTheAddressAndStartNothing() {
        QFETCH(int, outcome);
        QFETCH(QString, message);
        BootFixture f;
        // The update files exist, so the only thing that can stop the update is the echo outcome.
        f.Add_Update_Files(false);
        f.echo.outcome = static_cast<core::device::EchoOutcome>(outcome);
        f.boot->show();
        // Changing the last field shows that a failed check does not store the typed address: the
        // remembered one is still the original afterwards.
        f.ip(4)->setText(QStringLiteral("99"));
        f.boot->Btn_UpdateClick();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].text, message);
        QCOMPARE(f.app.shell.settings.ipaddress, std::string("10.1.2.3"));
        // The operations file is written only after a successful check.
        QVERIFY(!fs::exists(f.dir / "Ethernet_Update.xml"));
        f.boot->hide();
    }

    void answeredEchoWritesTheFileAndRemembers() {
        BootFixture f;
        f.Add_Update_Files(false);
        f.boot->show();
        // Option index 2 is the configuration-only update, as the missing-file rows show, so the
        // firmware must not be listed.
        f.boot->findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(2);
        f.boot->findChild<QCheckBox*>(QStringLiteral("CB_Update_Option_Read_Back"))
            ->setChecked(false);
        // With an answered echo and no updater on disk, the run gets as far as writing the
        // operations file and then reports the missing updater.
        f.boot->Btn_UpdateClick();  // no updater beside the test: that is reported
        QCOMPARE(f.echo.requests, 2);
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QVERIFY(f.app.dialogs.messages[0].text.startsWith(QStringLiteral("Error!!! The updater ")));
        QVERIFY(f.app.dialogs.messages[0].text.contains(QStringLiteral("Ethernet_Update")));
        QCOMPARE(f.app.shell.settings.ipaddress, std::string("10.1.2.3"));
        // The chosen option and the read-back setting are remembered even though the updater could
        // not be started.
        QCOMPARE(f.app.shell.update_option, 2);
        QVERIFY(!f.app.shell.read_back);
        const std::string doc = test::Read_File(f.dir / "Ethernet_Update.xml");
        QVERIFY(doc.find("<IP_Address_Dev>10.1.2.3</IP_Address_Dev>") != std::string::npos);
        QVERIFY(doc.find("SimX9M31.sim") == std::string::npos);
        QVERIFY(f.boot->isVisible());
        f.boot->hide();
    }

    // Clicks on Update or Cancel, and Escape, while the updater runs must neither start a second
    // run nor close the window, either at once or when they are processed later.
    void clicksDuringTheUpdateAreDropped() {
        BootFixture f;
        f.Add_Update_Files(true);
        f.boot->show();
        // Clicks on both buttons while the updater runs: neither may act, now or later.
        QTimer::singleShot(200, f.boot, [&f] {
            QTest::mouseClick(f.button("Btn_Update"), Qt::LeftButton);
            QTest::mouseClick(f.button("Btn_Cancel"), Qt::LeftButton);
            QTest::keyClick(f.boot, Qt::Key_Escape);
        });
        f.boot->Btn_UpdateClick();
        // Delivers anything queued by the clicks after the update returns, so a late-acting click
        // would show up as a second run or a closed window.
        QCoreApplication::processEvents();
        QTest::qWait(100);
        QCOMPARE(f.Updater_Runs(), 1);
        QVERIFY(f.boot->isVisible());
        QCOMPARE(f.app.dialogs.messages.size(), 1);  // the updater's outcome, nothing else
        QCOMPARE(f.app.dialogs.messages[0].text,
                 QStringLiteral("The update was completed successfully"));
        f.boot->hide();
    }

    // Maps the updater's way of ending to the message kind and text: exit codes 0, 1 and 2, and
    // death by a signal.
    void theUpdatersOutcomeIsShown_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("done") << QStringLiteral("exit 0") << int(gui::MsgKind::Information)
                              << QStringLiteral("The update was completed successfully");
        QTest::newRow("transfer failed")
            << QStringLiteral("exit 1") << int(gui::MsgKind::Error)
            << QStringLiteral(
                   "Error!!! The update failed (the updater ended with code 1): the "
                   "device may hold an incomplete update. Read the updater's "
                   "messages and repeat the update");
        QTest::newRow("files unusable")
            << QStringLiteral("exit 2") << int(gui::MsgKind::Error)
            << QStringLiteral(
                   "Error!!! The updater refused the update (code 2): the operations "
                   "file or a file it names cannot be used. Nothing was sent to the "
                   "device");
        // `$$` is the shell's own process ID, so the script kills itself with signal 9 instead of
        // exiting with a code.
        QTest::newRow("killed") << QStringLiteral("kill -9 $$") << int(gui::MsgKind::Error)
                                << QStringLiteral(
                                       "Error!!! The updater was ended by signal 9 before it "
                                       "finished: the device may hold an incomplete update. "
                                       "Repeat the update");
    }

    void theUpdatersOutcomeIsShown() {
        QFETCH(QString, ending);
        QFETCH(int, kind);
        QFETCH(QString, message);
        BootFixture f;
        // The ending is added after the line that logs the run, so every row still counts exactly
        // one run.
        f.Add_Update_Files(true, qPrintable(ending + QStringLiteral("\n")));
        f.boot->show();
        f.boot->Btn_UpdateClick();
        QCOMPARE(f.Updater_Runs(), 1);
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(int(f.app.dialogs.messages[0].kind), kind);
        QCOMPARE(f.app.dialogs.messages[0].text, message);
        QVERIFY(f.boot->isVisible());
        f.boot->hide();
    }

    void banksOfDifferentCompilationsStartNothing() {
        BootFixture f;
        f.Add_Update_Files(true);
        const auto bin = f.dir / "PROJECTS" / "P" / "bin";
        // A compilation that replaced bank 1 and then stopped.
        test::Write_File(bin / "bank1.bin", std::string(2048, '\x01'));
        f.boot->show();
        // Options 0 and 2 both send the banks, so each must refuse before checking the device.
        for (const int option : {0, 2}) {
            f.boot->findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))
                ->setCurrentIndex(option);
            f.boot->Btn_UpdateClick();
        }
        QCOMPARE(f.app.dialogs.messages.size(), 2);
        for (const auto& shown : f.app.dialogs.messages) {
            QCOMPARE(shown.kind, gui::MsgKind::Error);
            // The expected prefix embeds the bin folder path exactly as std::filesystem prints it.
            QVERIFY2(shown.text.startsWith(
                         QStringLiteral("Error!!! The device image in ") +
                         QString::fromStdString(bin.string()) +
                         QStringLiteral(" is incomplete or its two banks were not compiled "
                                        "together: nothing was started. Compile the project "
                                        "again")),
                     qPrintable(shown.text));
        }
        // No echo, no updater run and no operations file: the bank check happens before all of
        // them.
        QCOMPARE(f.echo.requests, 0);
        QCOMPARE(f.Updater_Runs(), 0);
        QVERIFY(!fs::exists(f.dir / "Ethernet_Update.xml"));

        // The firmware alone does not need the banks.
        f.boot->findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(1);
        f.boot->Btn_UpdateClick();
        QCOMPARE(f.Updater_Runs(), 1);
        f.boot->hide();
    }

    // Nothing is added to the folders, so each option finds a file it needs missing: the firmware
    // for options 0 and 1, bank1.bin for option 2.
    void missingUpdateFilesStartNothing_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("missing");
        QTest::newRow("firmware + configuration") << 0 << QStringLiteral("SimX9M31.sim");
        QTest::newRow("firmware") << 1 << QStringLiteral("SimX9M31.sim");
        QTest::newRow("configuration") << 2 << QStringLiteral("bank1.bin");
    }

    void missingUpdateFilesStartNothing() {
        QFETCH(int, option);
        QFETCH(QString, missing);
        BootFixture f;
        f.boot->show();
        f.boot->findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(option);
        f.boot->Btn_UpdateClick();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        const QString& text = f.app.dialogs.messages[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Error!!! The file ")), qPrintable(text));
        QVERIFY2(text.contains(missing), qPrintable(text));
        // A missing file stops the update before any echo is sent.
        QCOMPARE(f.echo.requests, 0);
        QVERIFY(!fs::exists(f.dir / "Ethernet_Update.xml"));
        f.boot->hide();
    }

    // Minimizing and restoring must not reload the fields, but a hide followed by show reloads the
    // remembered address.
    void restoringTheWindowKeepsWhatWasTyped() {
        BootFixture f;
        f.boot->show();
        QCOMPARE(f.ip(4)->text(), QStringLiteral("3"));
        f.ip(4)->setText(QStringLiteral("77"));
        f.boot->setWindowState(Qt::WindowMinimized);
        f.boot->setWindowState(Qt::WindowNoState);
        QCOMPARE(f.ip(4)->text(), QStringLiteral("77"));
        f.boot->hide();
        f.boot->show();
        QCOMPARE(f.ip(4)->text(), QStringLiteral("3"));
        f.boot->hide();
    }

    // The wizard's compile step first checks each enabled uplink row's byte count against the
    // payload size in ParGen.xml. With a maximum of 51, a row of 50 is refused and a row of 49 is
    // accepted.
    void stepFiveChecksThePayloadFirst() {
        BootFixture f;
        const auto project = f.dir / "PROJECTS" / "P";
        test::Write_File(project / "ParGen.xml",
                         "<Par_Gen><LoRa_Payload_Size>51</LoRa_Payload_Size></Par_Gen>");
        test::Write_File(project / "LoRaWAN_SetAccess.xml",
                         "<LoRaWAN_Set_Access><LoRaWAN_Uplink><row Enable=\"Y\" NumByte=\"50\"/>"
                         "</LoRaWAN_Uplink></LoRaWAN_Set_Access>");
        fs::create_directories(project / "bin");
        test::Write_File(project / "bin" / "bank1.bin", "earlier");
        f.app.wizard()->Btn_Click(f.app.wizard()->Step_Button(QStringLiteral("Btn_CreateBin")));
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].text,
                 QStringLiteral(
                     "Error in configuration, Num. Byte not conformed with Max Payload Size"));
        // A refused compile leaves the earlier bank 1 untouched.
        QCOMPARE(test::Read_File(project / "bin" / "bank1.bin"), std::string("earlier"));

        // A fitting rule compiles both banks (bin is made again if missing) and opens the window.
        fs::remove_all(project / "bin");
        test::Write_File(project / "LoRaWAN_SetAccess.xml",
                         "<LoRaWAN_Set_Access><LoRaWAN_Uplink><row Enable=\"Y\" NumByte=\"49\"/>"
                         "</LoRaWAN_Uplink></LoRaWAN_Set_Access>");
        // A zero-delay timer fires once the modal update window's event loop runs. That is the
        // only way to act on the window while Btn_Click is blocked in it.
        QTimer::singleShot(0, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            QCOMPARE(modal->objectName(), QStringLiteral("TFBoot"));
            modal->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        f.app.wizard()->Btn_Click(f.app.wizard()->Step_Button(QStringLiteral("Btn_CreateBin")));
        // The compile recreated bin and wrote bank 1 as 2048 bytes and bank 2 as 8192 bytes.
        QCOMPARE(fs::file_size(project / "bin" / "bank1.bin"), std::uintmax_t{2048});
        QCOMPARE(fs::file_size(project / "bin" / "bank2.bin"), std::uintmax_t{8192});
    }
};

// Creates the application and runs every private slot. Each _data slot supplies the rows for the
// test of the same name.
QTEST_MAIN(TestBoot)
#include "tst_boot.moc"
