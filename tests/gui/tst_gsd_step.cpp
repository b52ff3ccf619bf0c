/*
 * Checks the PROFIBUS GSD step with an app assembled by hand: AppFolder writes the settings naming
 * project P, then App builds the shell, scripted dialogs, context and windows on that folder. Each
 * test writes ParGen.xml as needed, queues file names and answers, clicks the step, and reads what
 * was asked and written.
 */
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "app/shell.h"
#include "app/tfbrackwellefirmware.h"
#include "app/windows.h"
#include "generators/gsd.h"
#include "scripted_dialogs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// An application folder whose settings name the project P, which exists.
struct AppFolder {
    // As App's base class, AppFolder runs before any of App's members, so the project folder and
    // settings exist before shell and windows are constructed.
    explicit AppFolder(const fs::path& app_dir) : project(app_dir / "PROJECTS" / "P") {
        fs::create_directories(project);
        test::Write_File(app_dir / "Brackwell.xml",
                         "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                         "</Conf_Settings>");
    }
    fs::path project;
};

// The configurator started with the project P open.
struct App : AppFolder {
    // Members are built in declaration order: shell, dialogs, ctx (built from both, the app
    // folder, an address and a port), then windows from ctx. The initialiser list follows that
    // order.
    explicit App(const fs::path& app_dir)
        : AppFolder(app_dir),
          ctx{shell, dialogs, app_dir, QStringLiteral("127.0.0.1"), 80},
          windows(ctx) {}

    void click() { windows.Wizard()->Step_Button(QStringLiteral("Btn_PROFIBUS_GSD"))->click(); }
    QString in_project(const char* name) const {
        return QString::fromStdString((project / name).string());
    }
    // Writes ParGen.xml for the step to read. write_parameters(10, 20) gives NB_IN 10 and NB_OUT
    // 20, and Gsd_Text({10, 20}) is then the expected file.
    void write_parameters(int in, int out) const {
        test::Write_File(project / "ParGen.xml", "<Par_Gen><PROFINET_NB_IN>" + std::to_string(in) +
                                                     "</PROFINET_NB_IN><PROFINET_NB_OUT>" +
                                                     std::to_string(out) +
                                                     "</PROFINET_NB_OUT></Par_Gen>");
    }

    core::app::Shell shell;
    test::ScriptedDialogs dialogs;
    gui::AppContext ctx;
    gui::Windows windows;
};

}  // namespace

class TestGsdStep : public QObject {
    Q_OBJECT

private slots:
    // The project is confirmed open first, so the error comes from the missing ParGen.xml. It has
    // only an OK button, and the step stops before the save dialog, so no folder is recorded.
    void withoutParametersTheStepReportsAndAsksNothing() {
        test::TempDir dir;
        App app(dir.path());
        QVERIFY(app.shell.Project_Open());
        app.click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        QCOMPARE(app.dialogs.messages[0].kind, gui::MsgKind::Error);
        QCOMPARE(app.dialogs.messages[0].buttons, gui::MsgButtons::Ok);
        QCOMPARE(app.dialogs.messages[0].text,
                 QStringLiteral("Error! Please set the Set Communication Parameter before to "
                                "create the GSD file"));
        QVERIFY(app.dialogs.folders.isEmpty());
    }

    // The dialog starts in the project folder. A name typed without extension is saved with ".gsd"
    // added.
    void savesInTheProjectFolderWithTheGsdFilter() {
        test::TempDir dir;
        App app(dir.path());
        app.write_parameters(244, 244);
        app.dialogs.file_names = {app.in_project("Device")};
        app.click();
        QCOMPARE(app.dialogs.folders, QStringList{QString::fromStdString(app.project.string())});
        QCOMPARE(app.dialogs.filters,
                 QStringList{QStringLiteral("Generic Station Description (*.gsd)|*.gsd")});
        QVERIFY(app.dialogs.messages.isEmpty());
        QCOMPARE(test::Read_File(app.project / "Device.gsd"),
                 core::generators::Gsd_Text({244, 244}));

        // Cancelling the dialog writes nothing.
        app.dialogs.file_names.clear();
        // An empty file_names queue acts as a cancelled dialog. The start folder is still
        // recorded, giving 2, and nothing is written.
        app.click();
        QCOMPARE(app.dialogs.folders.size(), 2);
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    void noToTheOverwriteQuestionKeepsTheFile() {
        test::TempDir dir;
        App app(dir.path());
        app.write_parameters(10, 20);
        // The existing name already ends in ".GSD" in capitals; it counts as the extension
        // regardless of case, so no DEVICE.GSD.gsd is made.
        test::Write_File(app.project / "DEVICE.GSD", "old contents");
        app.dialogs.file_names = {app.in_project("DEVICE.GSD"), app.in_project("DEVICE.GSD")};
        app.dialogs.answers = {gui::MsgAnswer::No, gui::MsgAnswer::Yes};

        app.click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        QCOMPARE(app.dialogs.messages[0].text,
                 QStringLiteral("File already exists! Do you want to overwrite the file?"));
        QCOMPARE(app.dialogs.messages[0].buttons, gui::MsgButtons::YesNo);
        QCOMPARE(test::Read_File(app.project / "DEVICE.GSD"), std::string("old contents"));
        QVERIFY(!fs::exists(app.project / "DEVICE.GSD.gsd"));

        // The second run takes the queued Yes and replaces the file with the text for in 10 and
        // out 20.
        app.click();
        QCOMPARE(app.dialogs.messages.size(), 2);
        QCOMPARE(test::Read_File(app.project / "DEVICE.GSD"), core::generators::Gsd_Text({10, 20}));
    }

    void aFailedWriteIsReported() {
        test::TempDir dir;
        App app(dir.path());
        app.write_parameters(1, 1);
        // The folder does not exist, so writing Device.gsd fails. The error text begins with the
        // full target path, extension included.
        app.dialogs.file_names = {app.in_project("no_such_folder/Device")};
        app.click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        QCOMPARE(app.dialogs.messages[0].kind, gui::MsgKind::Error);
        QVERIFY(
            app.dialogs.messages[0].text.startsWith(app.in_project("no_such_folder/Device.gsd")));
    }
};

QTEST_MAIN(TestGsdStep)
#include "tst_gsd_step.moc"
