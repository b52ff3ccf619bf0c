/*
 * Presses the code-generator step buttons of the started configurator's wizard. Through the
 * scripted dialogs, it checks the start path and filter each save dialog got, the questions asked
 * and the bytes written. SOURCE_DATE_EPOCH is fixed for the whole test case, so dates inside
 * generated names and files match kAt, from which the expected texts are built. App unhides each
 * step button before clicking it. answer_names queues a zero-delay timer that fills in and closes
 * the PROFINET file-name window once an event loop runs while the step waits on that window.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <filesystem>

#include "generators/ede.h"
#include "generators/eds.h"
#include "generators/gsdml.h"
#include "generators/mib.h"
#include "generators/tfprofinetfilename.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace gen = core::generators;

// 2024-07-16 14:05:09 UTC: the program's start for the file-name window and the generators.
constexpr const char* kEpoch = "1721138709";
// The same instant as kEpoch, split into fields; the expected EDS and EDE texts are built from it.
constexpr gen::Stamp kAt{2024, 7, 16, 14, 5, 9};

// The configurator started with the project P open.
struct App {
    // project is declared before started, and both are set from app_dir; started runs on the
    // folder that Project_P_Folder returns.
    explicit App(const fs::path& app_dir)
        : project(app_dir / "PROJECTS" / "P"), started(test::Project_P_Folder(app_dir)) {}
    // The profile hides these steps: shown here as a profile with them would show them.
    void click(const char* button) {
        // A disabled QAbstractButton ignores click(), so the button is enabled first; otherwise
        // the click would silently do nothing.
        auto* b = started.wizard()->Step_Button(QString::fromLatin1(button));
        b->setEnabled(true);
        b->show();
        b->click();
    }
    // Absolute path of a project file as a QString, the form the dialogs receive and record.
    // in_project("") ends in a separator, which the EDS test chops off.
    QString in_project(const std::string& name) const {
        return QString::fromStdString((project / name).string());
    }
    test::ScriptedDialogs& dialogs() { return started.dialogs; }
    // Looked up on each call, so a test can read the window's state after a step has run.
    gui::TFProfinetFileName* names() const {
        return started.window<gui::TFProfinetFileName>("TFProfinetFileName");
    }
    // Answers the file-name window, once it shows, with `user` and OK (or Cancel).
    void answer_names(const QString& user, bool ok = true) {
        auto* w = names();
        // The lambda captures w, user and ok by value, so it still runs after answer_names
        // returns. The zero-delay timer fires only once control reaches an event loop, and it is
        // dropped if w is destroyed first. With ok false the text is still set, but Cancel is
        // pressed.
        QTimer::singleShot(0, w, [w, user, ok] {
            w->findChild<QLineEdit*>(QStringLiteral("E_XML_User"))->setText(user);
            w->findChild<QPushButton*>(ok ? QStringLiteral("Btn_OK") : QStringLiteral("Btn_Cancel"))
                ->click();
        });
    }

    fs::path project;
    test::StartedApp started;
};

}  // namespace

class TestGeneratorSteps : public QObject {
    Q_OBJECT

private slots:
    // Set before the first slot and removed after the last. The third argument, 1, replaces any
    // value already in the environment, so generated dates depend only on kEpoch.
    void initTestCase() { ::setenv("SOURCE_DATE_EPOCH", kEpoch, 1); }
    void cleanupTestCase() { ::unsetenv("SOURCE_DATE_EPOCH"); }

    void fileNameWindowTextsAndPlace() {
        test::TempDir dir;
        App app(dir.path());
        auto* w = app.names();
        QVERIFY(w != nullptr);
        QCOMPARE(w->size(), QSize(540, 205));
        QCOMPARE(w->windowTitle(), QStringLiteral("PROFINET XML File Name"));
        const auto text = [w](const char* name) {
            return w->findChild<QWidget*>(QString::fromLatin1(name))->property("text").toString();
        };
        QCOMPARE(text("L_SW_Desc"), QStringLiteral("Create the PROFINET XML GSD File"));
        QCOMPARE(text("L_Select"), QStringLiteral("Select the PROFINET XML File Name"));
        QCOMPARE(text("L_Fixed1"), QStringLiteral("Fixed Part"));
        QCOMPARE(text("L_User"), QStringLiteral("User Part"));
        QCOMPARE(text("L_Fixed2"), QStringLiteral("Fixed Part"));
        QCOMPARE(text("Btn_OK"), QStringLiteral("OK"));
        QCOMPARE(text("Btn_Cancel"), QStringLiteral("Cancel"));
        QCOMPARE(text("L_XML_Fix1"), QStringLiteral("GSDML-V2.25-Tolvex-"));
        // The fixed suffix holds the date derived from SOURCE_DATE_EPOCH, the same day as kAt.
        QCOMPARE(text("L_XML_Fix2"), QStringLiteral("-20240716.xml"));

        // Created in its place of the start-up order, after the NMEA windows of that order.
        const auto created = app.started.windows.Created();
        // Every window created before TFProfinetFileName must also stand before it in
        // kCreationOrder. The iterators compared point into the same array, so a name missing from
        // it yields end() and fails the check.
        const auto at = std::find(created.begin(), created.end(), "TFProfinetFileName");
        QVERIFY(at != created.end());
        for (auto it = created.begin(); it != at; ++it) {
            QVERIFY(std::find(gui::kCreationOrder.begin(), gui::kCreationOrder.end(), *it) <
                    std::find(gui::kCreationOrder.begin(), gui::kCreationOrder.end(),
                              "TFProfinetFileName"));
        }
        // The profile hides the four buttons.
        for (const char* button :
             {"Btn_PROFINET_XML", "Btn_CANopen_EDS", "Btn_SNMP_MIB", "Btn_BACnet_EDE_File"}) {
            QVERIFY(app.started.wizard()->Step_Button(QString::fromLatin1(button))->isHidden());
        }
    }

    // The file name is composed as first fixed part, then the user part, then the second fixed
    // part. User "abc" becomes "_abc" between them. The save dialog starts on that name, and the
    // file is written in the chosen folder under the composed name.
    void profinetXmlTakesTheComposedNameInTheChosenFolder() {
        test::TempDir dir;
        App app(dir.path());
        test::Write_File(app.project / "ParGen.xml",
                         "<Par_Gen><PROFINET_NB_OUT>100</PROFINET_NB_OUT>"
                         "<PROFINET_NB_IN>200</PROFINET_NB_IN></Par_Gen>");
        fs::create_directories(app.project / "sub");
        const std::string name = "GSDML-V2.25-Tolvex-_abc-20240716.xml";
        // The dialog returns sub/typed.xml; only its folder is used. So the file lands in sub
        // under the composed name, and typed.xml is never created.
        app.dialogs().file_names = {app.in_project("sub/typed.xml")};
        app.answer_names(QStringLiteral("abc"));
        app.click("Btn_PROFINET_XML");
        QCOMPARE(app.names()->Name_File_XML(), QString::fromStdString(name));
        // The dialog's start path is the composed name in the project folder, and its filter puts
        // that exact name after the '|'.
        QCOMPARE(app.dialogs().folders, QStringList{app.in_project(name)});
        QCOMPARE(app.dialogs().filters, QStringList{QStringLiteral("PROFINET XML (*.xml)|") +
                                                    QString::fromStdString(name)});
        QVERIFY(app.dialogs().messages.isEmpty());
        QCOMPARE(test::Read_File(app.project / "sub" / name),
                 gen::Gsdml_Text({100, 200, "SERIAL"}));
        QVERIFY(!fs::exists(app.project / "sub" / "typed.xml"));

        // The file exists now: No keeps it.
        test::Write_File(app.project / "sub" / name, "old");
        app.dialogs().file_names = {app.in_project("sub/typed.xml")};
        app.dialogs().answers = {gui::MsgAnswer::No};
        // "_abc" composes the same name as "abc" (no second underscore), so the existing file is
        // hit and the Yes/No question appears. No leaves "old" in place.
        app.answer_names(QStringLiteral("_abc"));
        app.click("Btn_PROFINET_XML");
        QCOMPARE(app.dialogs().messages.size(), 1);
        QCOMPARE(app.dialogs().messages[0].text,
                 QStringLiteral("File already exists! Do you want to overwrite the file?"));
        QCOMPARE(app.dialogs().messages[0].buttons, gui::MsgButtons::YesNo);
        QCOMPARE(test::Read_File(app.project / "sub" / name), std::string("old"));

        // Cancel in the file-name window: no dialog at all.
        app.answer_names(QString(), false);
        app.click("Btn_PROFINET_XML");
        QCOMPARE(app.dialogs().folders.size(), 2);
    }

    // The EDS save dialog starts on the project folder itself, its path without the trailing
    // separator. An existing file is replaced without a question.
    void edsFileReplacesTheChosenFileWithoutAsking() {
        test::TempDir dir;
        App app(dir.path());
        test::Write_File(app.project / "device.eds", "old");
        app.dialogs().file_names = {app.in_project("device.eds")};
        app.click("Btn_CANopen_EDS");
        QCOMPARE(app.dialogs().folders, QStringList{app.in_project("").chopped(1)});
        QCOMPARE(app.dialogs().filters,
                 QStringList{QStringLiteral("Electronic Data Sheet (*.eds)|*.eds")});
        QVERIFY(app.dialogs().messages.isEmpty());
        // Expected with an empty first argument, as the project has no PDO_CANopen.xml yet, and
        // the fixed stamp kAt.
        QCOMPARE(test::Read_File(app.project / "device.eds"), gen::Eds_Text({}, kAt));

        // A PDO file that cannot be described whole is reported; nothing is asked or written.
        test::Write_File(app.project / "PDO_CANopen.xml",
                         "<PDO_CANopen><Receive_PDO/></PDO_CANopen>");
        // The file lacks its Transmit_PDO list, so the step stops with an error before the save
        // dialog; folders keeps only the first run's entry.
        app.click("Btn_CANopen_EDS");
        QCOMPARE(app.dialogs().messages.size(), 1);
        QCOMPARE(app.dialogs().messages[0].kind, gui::MsgKind::Error);
        QCOMPARE(app.dialogs().messages[0].text,
                 QStringLiteral("PDO_CANopen.xml: the list Transmit_PDO is missing"));
        QCOMPARE(app.dialogs().folders.size(), 1);
    }

    // Each run takes the next queued file name and answer. The first run answers No and keeps
    // "old"; the second answers Yes and writes the MIB text.
    void snmpMibAsksBeforeReplacing() {
        test::TempDir dir;
        App app(dir.path());
        test::Write_File(app.project / "agent.mib", "old");
        app.dialogs().file_names = {app.in_project("agent.mib"), app.in_project("agent.mib")};
        app.dialogs().answers = {gui::MsgAnswer::No, gui::MsgAnswer::Yes};
        app.click("Btn_SNMP_MIB");
        QCOMPARE(app.dialogs().filters,
                 QStringList{QStringLiteral("Management Information Base (*.mib)|*.mib")});
        // One message after the first run; the queued Yes waits for the second.
        QCOMPARE(app.dialogs().messages.size(), 1);
        QCOMPARE(app.dialogs().messages[0].text,
                 QStringLiteral("File already exists. Do you want to overwrite?"));
        QCOMPARE(app.dialogs().messages[0].buttons, gui::MsgButtons::YesNo);
        QCOMPARE(test::Read_File(app.project / "agent.mib"), std::string("old"));
        app.click("Btn_SNMP_MIB");
        QCOMPARE(test::Read_File(app.project / "agent.mib"), gen::Mib_Text({}));
    }

    // A name without extension gets ".csv" appended, so "plant" writes plant.csv.
    void bacnetEdeAppendsCsvAndOnlyYesOverwrites() {
        test::TempDir dir;
        App app(dir.path());
        app.dialogs().file_names = {app.in_project("plant")};
        app.click("Btn_BACnet_EDE_File");
        QCOMPARE(app.dialogs().filters, QStringList{QStringLiteral("CSV (MS-DOS) (*.csv)|*.csv")});
        QVERIFY(app.dialogs().messages.isEmpty());
        const auto expected = gen::Ede_Text("P", kAt, {});
        QCOMPARE(test::Read_File(app.project / "plant.csv"), expected);

        test::Write_File(app.project / "plant.csv", "old");
        app.dialogs().file_names = {app.in_project("plant.csv"), app.in_project("plant.csv"),
                                    app.in_project("plant")};
        // Cancel and No, on the first two runs, both keep "old". The third run's plain "plant"
        // resolves to the existing plant.csv, so it is asked too, and Yes overwrites it. Unlike
        // the MIB step, the question offers Yes, No and Cancel.
        app.dialogs().answers = {gui::MsgAnswer::Cancel, gui::MsgAnswer::No, gui::MsgAnswer::Yes};
        for (int i = 0; i < 2; ++i) {
            app.click("Btn_BACnet_EDE_File");
            QCOMPARE(test::Read_File(app.project / "plant.csv"), std::string("old"));
        }
        app.click("Btn_BACnet_EDE_File");
        QCOMPARE(app.dialogs().messages.size(), 3);
        QCOMPARE(app.dialogs().messages[0].text,
                 QStringLiteral("File already exists. Do you want to overwrite?"));
        QCOMPARE(app.dialogs().messages[0].buttons, gui::MsgButtons::YesNoCancel);
        QCOMPARE(test::Read_File(app.project / "plant.csv"), expected);
        // A name already ending in .csv is not extended again.
        QVERIFY(!fs::exists(app.project / "plant.csv.csv"));
    }
};

// Runs each private slot in order; initTestCase and cleanupTestCase bracket them all.
QTEST_MAIN(TestGeneratorSteps)
#include "tst_generator_steps.moc"
