/*
 * Drives the configurator's shell windows through Qt Test: the wizard's new and open steps, the
 * new-project name checks, the options window with its language pages and update check, and the
 * about window and maker link. Each test makes a temporary folder, puts the files it needs in it,
 * and starts the app over that folder, and over a local HTTP server's port for update checks. It
 * then clicks or calls slots and checks labels, folders on disk, saved settings and the messages
 * the dialogs record. Steps that open a modal window queue their answer with when_modal before the
 * click, because the click blocks in exec() until that answer closes the window.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "app/settings.h"
#include "app/tfnew_project.h"
#include "app/tfopenconf.h"
#include "app/tfsoftoptions.h"
#include "started_app.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Builds a raw HTTP/1.0 reply for the test server to send as is: a 200 status line, one HTML
// content-type header, a blank line, then the body; for example "VER. 1.002" becomes the whole
// body after those header lines.
QString http_ok(const char* body) {
    return QStringLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n") +
           QString::fromLatin1(body);
}

// Runs `action` once the next modal dialog is up, so a step button's exec() returns.
void when_modal(std::function<void(QWidget*)> action) {
    // A zero-delay single shot fires only when an event loop next runs, which is the modal exec()
    // started by the caller's next click; this is why when_modal must be called before that click
    // and not after it.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        // QVERIFY returns only from this lambda, so a missing modal window is logged as a failure
        // while the test goes on.
        QVERIFY(modal);
        action(modal);
    });
}

}  // namespace

// Each private slot is one test case, and each *_data slot supplies the rows for the slot of the
// same name without that suffix.
class TestShellWindows : public QObject {
    Q_OBJECT

private slots:
    void newProjectThroughTheWizard() {
        test::TempDir dir;
        test::StartedApp s(dir.path());
        // Queued first: it types B into the new-project window and confirms it, which lets the
        // blocking step click below return.
        when_modal([](QWidget* w) {
            w->findChild<QLineEdit*>(QStringLiteral("E_New_Proj"))->setText(QStringLiteral("B"));
            w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        });
        s.wizard()->Btn_Click(s.wizard()->Step_Button(QStringLiteral("Btn_New")));
        // Creating the project makes its folder under PROJECTS with a bin folder inside and opens
        // it: the header labels name B, and the shell resolves ParGen.xml inside that folder.
        QVERIFY(fs::is_directory(dir / "PROJECTS" / "B" / "bin"));
        QCOMPARE(s.label("L_Name_Conf"),
                 QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(s.label("L_Name_Conf_L2"), QStringLiteral("B"));
        QCOMPARE(s.shell.files.Path("ParGen.xml"), dir / "PROJECTS" / "B" / "ParGen.xml");

        // The open window then selects B among the projects.
        fs::create_directory(dir / "PROJECTS" / "A");
        // A and C are added after B, so the list holds three names sorted A, B, C; B is the open
        // project and must be the highlighted entry.
        fs::create_directory(dir / "PROJECTS" / "C");
        auto* open = s.window<gui::TFOpenConf>("TFOpenConf");
        open->show();
        QCOMPARE(open->ListBox1()->currentItem()->text(), QStringLiteral("B"));
        QCOMPARE(open->Name_Conf(), QStringLiteral("B"));
        open->hide();
    }

    // One row per refused name: empty, an existing folder (the test creates Old), a question mark,
    // a relative path climbing upward, and the parent-directory name; only the existing folder
    // gets its own message.
    void newProjectRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "Error! Name Project is not valid";
        QTest::newRow("exists")
            << "Old"
            << "Error! Name project is not valid because directory already exists";
        QTest::newRow("question mark") << "a?b"
                                       << "Error! Name project is not valid";
        QTest::newRow("slash") << "../../evil"
                               << "Error! Name project is not valid";
        QTest::newRow("dot dot") << ".."
                                 << "Error! Name project is not valid";
    }

    void newProjectRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        test::TempDir dir;
        // Old is made before start so the exists row hits a real folder; it is also the single
        // PROJECTS entry counted below.
        fs::create_directories(dir / "PROJECTS" / "Old");
        test::StartedApp s(dir.path());
        auto* w = s.window<gui::TFNew_Project>("TFNew_Project");
        w->show();
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("E_New_Proj"));
        edit->setText(name);
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("Btn_OK"));
        // A real mouse click, so the button goes through the same press and release path as a
        // user's click.
        QTest::mouseClick(ok, Qt::LeftButton);
        // The name field has the focus back, ready for the corrected name.
        QCOMPARE(w->focusWidget(), edit);
        // A single click must raise exactly one message.
        QCOMPARE(s.dialogs.messages.size(), 1);
        QCOMPARE(s.dialogs.messages[0].text, message);
        QVERIFY(w->isVisible());
        // A result() still 0 means the window was not accepted.
        QCOMPARE(w->result(), 0);
        QVERIFY(!s.shell.Project_Open());
        // Nothing was created: PROJECTS still holds only Old, even for ../../evil, and the
        // temporary folder keeps exactly three top-level entries, so no folder was made higher up
        // either.
        QCOMPARE(std::distance(fs::directory_iterator(dir / "PROJECTS"), {}), 1);
        QCOMPARE(std::distance(fs::directory_iterator(dir.path()), {}), 3);
        w->hide();
    }

    void openWithEmptyProjectsLeavesNoProject() {
        test::TempDir dir;
        test::StartedApp s(dir.path());
        // With no project folders the list is empty; OK must then open nothing, and the header
        // keeps its no-configuration text.
        when_modal([](QWidget* w) {
            QCOMPARE(w->findChild<QListWidget*>(QStringLiteral("ListBox1"))->count(), 0);
            w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        });
        s.wizard()->Btn_Click(s.wizard()->Step_Button(QStringLiteral("Btn_Open")));
        QVERIFY(!s.shell.Project_Open());
        QCOMPARE(s.label("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
    }

    void openSelectsAndActivates() {
        test::TempDir dir;
        fs::create_directories(dir / "PROJECTS" / "Alpha");
        fs::create_directories(dir / "PROJECTS" / "Beta");
        test::StartedApp s(dir.path());
        when_modal([](QWidget* w) {
            auto* list = w->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            QCOMPARE(list->count(), 2);
            auto* beta = list->findItems(QStringLiteral("Beta"), Qt::MatchExactly).front();
            // Clicking the center of the item's rectangle inside the viewport selects Beta the way
            // a user's click would.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(beta).center());
            w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        });
        s.wizard()->Btn_Click(s.wizard()->Step_Button(QStringLiteral("Btn_Open")));
        QCOMPARE(s.shell.project_path, dir / "PROJECTS" / "Beta");
        QCOMPARE(s.label("L_Name_Conf_L2"), QStringLiteral("Beta"));
        // The settings file is read only after the wizard closes, and it must record Beta as the
        // project name.
        s.wizard()->close();
        QCOMPARE(core::app::Load_Settings(dir / "Brackwell.xml").projectname, std::string("Beta"));
    }

    void openFollowsTheHighlightMovedByKeys() {
        test::TempDir dir;
        // Created unsorted and in mixed case; the list is expected sorted without regard to case:
        // alpha, Beta, Gamma.
        for (const char* name : {"Gamma", "alpha", "Beta"}) {
            fs::create_directories(dir / "PROJECTS" / name);
        }
        test::StartedApp s(dir.path());
        when_modal([](QWidget* w) {
            auto* list = w->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            QCOMPARE(list->item(0)->text(), QStringLiteral("alpha"));
            QCOMPARE(list->item(2)->text(), QStringLiteral("Gamma"));
            QCOMPARE(list->currentRow(), 0);
            // The list has the focus from the start, and Enter opens its highlighted entry.
            QCOMPARE(w->focusWidget(), list);
            // Two Down presses move the highlight from row 0 (alpha) to row 2 (Gamma).
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentItem()->text(), QStringLiteral("Gamma"));
            QTest::keyClick(list, Qt::Key_Return);
            // If Return left the window open, Cancel closes it so the wizard's exec() returns;
            // QFAIL alone would end only the lambda and leave exec() waiting.
            if (w->isVisible()) {
                w->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
                QFAIL("Enter left the window open");
            }
        });
        s.wizard()->Btn_Click(s.wizard()->Step_Button(QStringLiteral("Btn_Open")));
        QCOMPARE(s.shell.project_path, dir / "PROJECTS" / "Gamma");
    }

    void enablingRuleAndOptionsOk() {
        test::TempDir dir;
        // Seeds the settings with internet access and automatic update both on, so the wizard's
        // update timer runs from the start.
        test::Write_File(dir / "Brackwell.xml",
                         "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                         "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        test::StartedApp s(dir.path());
        QVERIFY(s.wizard()->Timer_Update()->isActive());
        when_modal([](QWidget* w) {
            auto* en = w->findChild<QCheckBox*>(QStringLiteral("CB_En_Con"));
            auto* upd = w->findChild<QCheckBox*>(QStringLiteral("CB_Update"));
            auto* check = w->findChild<QPushButton*>(QStringLiteral("Btn_Check_Update"));
            QVERIFY(upd->isEnabled() && upd->isChecked() && check->isEnabled());
            // Clearing the connection box must disable both the update box and the check button.
            en->click();
            QVERIFY(!upd->isEnabled());
            QVERIFY(upd->isChecked());  // a disabled box keeps its state
            QVERIFY(!check->isEnabled());
            w->findChild<QCheckBox*>(QStringLiteral("CB_DoubleClick_Auto_Size"))->click();
            w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        });
        s.wizard()->Btn_Click(s.wizard()->findChild<QPushButton*>(QStringLiteral("Btn_Opz")));
        // After OK the timer is stopped because internet is off; the file keeps update on, since
        // only the connection box was cleared, and stores the double-click option the lambda
        // ticked.
        QVERIFY(!s.wizard()->Timer_Update()->isActive());
        const auto saved = core::app::Load_Settings(dir / "Brackwell.xml");
        QVERIFY(!saved.enable_internet);
        QVERIFY(saved.enable_update);
        QVERIFY(saved.Double_Click_Auto_Size);
    }

    void languagePageSwitchAndCancel() {
        test::TempDir dir;
        fs::create_directories(dir / "LANGUAGE");
        // These six names plus English make seven language files; with six slots per page that
        // gives two pages, and in sorted order page 2 holds only Italiano.
        for (const char* name : {"A", "B", "C", "D", "E", "Italiano"}) {
            test::Write_File(dir / "LANGUAGE" / (std::string(name) + ".lng"), "");
        }
        test::Write_File(dir / "LANGUAGE" / "English.lng", "");
        // Italiano.lng is rewritten with string entries 15 and 300, which then appear on the
        // wizard's new button and as the options window title.
        test::Write_File(dir / "LANGUAGE" / "Italiano.lng",
                         "STR 15 = Nuova configurazione\r\nSTR 300 = Opzioni\r\n");
        test::StartedApp s(dir.path());
        auto* options = s.window<gui::TFSoftOptions>("TFSoftOptions");
        options->show();
        auto* page_label = options->findChild<QLabel*>(QStringLiteral("L_Page_Lang"));
        QCOMPARE(page_label->text(), QStringLiteral("Page 1 / 2"));
        QVERIFY(options->findChild<QPushButton*>(QStringLiteral("Btn_Prev"))->isHidden());
        // On page 2 Next is hidden, as Prev was on page 1, and only the first of the six slots is
        // shown.
        options->Btn_NextClick(true);
        QCOMPARE(options->Show_Page(), 2);
        QVERIFY(options->findChild<QPushButton*>(QStringLiteral("Btn_Next"))->isHidden());
        QCOMPARE(options->findChild<QLabel*>(QStringLiteral("L_L1"))->text(),
                 QStringLiteral("Italiano"));
        QVERIFY(options->findChild<QLabel*>(QStringLiteral("L_L2"))->isHidden());

        // Queues a Yes answer for the confirmation that the language click raises.
        s.dialogs.answers = {gui::MsgAnswer::Yes};
        options->LangClick(1);
        QCOMPARE(s.dialogs.messages.last().text,
                 QStringLiteral("Do you want to change the Language from English to Italiano?"));
        QCOMPARE(s.wizard()->Step_Button(QStringLiteral("Btn_New"))->text(),
                 QStringLiteral("Nuova configurazione"));
        QCOMPARE(options->windowTitle(), QStringLiteral("Opzioni"));
        QCOMPARE(options->findChild<QLabel*>(QStringLiteral("L_Sel_Lang"))->text(),
                 QStringLiteral("Selected Language : Italiano"));
        // The texts switch at once, but the stored language stays English until the options window
        // is accepted.
        QCOMPARE(s.shell.settings.language, std::string("English"));

        // Cancel: the texts stay for this run, the setting does not change.
        options->reject();
        // After Cancel the language setting is still English, while the switched texts stay for
        // the rest of this run.
        QCOMPARE(s.shell.settings.language, std::string("English"));
        QCOMPARE(s.wizard()->Step_Button(QStringLiteral("Btn_New"))->text(),
                 QStringLiteral("Nuova configurazione"));
        s.wizard()->close();
        // A fresh start over the same folder shows English texts again, so the cancelled choice
        // was not saved.
        test::StartedApp restarted(dir.path());
        QCOMPARE(restarted.wizard()->Step_Button(QStringLiteral("Btn_New"))->text(),
                 QStringLiteral("New Configuration"));
    }

    void languageSwitchWithOkHoldsForTheNextStart() {
        test::TempDir dir;
        fs::create_directories(dir / "LANGUAGE");
        test::Write_File(dir / "LANGUAGE" / "Italiano.lng", "STR 15 = Nuova configurazione\r\n");
        {
            // The inner scope ends the first app before the restart, so only one app runs over the
            // folder at a time.
            test::StartedApp s(dir.path());
            when_modal([&s](QWidget* w) {
                s.dialogs.answers = {gui::MsgAnswer::Yes};
                // Here the modal widget is the options window, so the cast reaches its language
                // slot; slot 1 is Italiano, the only file.
                static_cast<gui::TFSoftOptions*>(w)->LangClick(1);
                w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
            });
            s.wizard()->Btn_Click(s.wizard()->findChild<QPushButton*>(QStringLiteral("Btn_Opz")));
            QCOMPARE(s.shell.settings.language, std::string("Italiano"));
        }
        test::StartedApp restarted(dir.path());
        QCOMPARE(restarted.wizard()->Step_Button(QStringLiteral("Btn_New"))->text(),
                 QStringLiteral("Nuova configurazione"));
    }

    void emptyLanguageFolder() {
        test::TempDir dir;
        test::StartedApp s(dir.path());
        auto* options = s.window<gui::TFSoftOptions>("TFSoftOptions");
        options->show();
        QCOMPARE(options->findChild<QLabel*>(QStringLiteral("L_Page_Lang"))->text(),
                 QStringLiteral("Page 1 / 0"));
        // With no language files the page reads 1 / 0, every one of the six label and image pairs
        // stays hidden, and clicking any slot must raise no message.
        for (int k = 1; k <= 6; ++k) {
            QVERIFY(options->findChild<QLabel*>(QStringLiteral("L_L%1").arg(k))->isHidden());
            QVERIFY(options->findChild<QLabel*>(QStringLiteral("I_L%1").arg(k))->isHidden());
            options->LangClick(k);
        }
        QVERIFY(s.dialogs.messages.isEmpty());
        options->hide();
    }

    void updateCheck_data() {
        QTest::addColumn<QString>("response");
        QTest::addColumn<bool>("newer");
        // Only the 1.002 row counts as newer; an equal version, a lower-case marker, a 500 status
        // even with a high version, and plain HTML all read as no update.
        QTest::newRow("newer") << http_ok("VER. 1.002") << true;
        QTest::newRow("same") << http_ok("VER. 1.001") << false;
        QTest::newRow("no version, lower case") << http_ok("ver. 0.000") << false;
        QTest::newRow("error page")
            << QStringLiteral("HTTP/1.0 500 Error\r\n\r\nVER. 9.999") << false;
        QTest::newRow("html") << http_ok("<html><body>oops</body></html>") << false;
    }

    void updateCheck() {
        QFETCH(QString, response);
        QFETCH(bool, newer);
        test::HttpServer server(response.toStdString());
        test::TempDir dir;
        // The app is pointed at the local server's port, so the version request goes there.
        test::StartedApp s(dir.path(), server.port());
        auto* options = s.window<gui::TFSoftOptions>("TFSoftOptions");
        options->show();
        options->Btn_Check_UpdateClick();
        auto* result = options->findChild<QLabel*>(QStringLiteral("LL_Check_Update"));
        QVERIFY(!result->isHidden());
        QCOMPARE(result->text().contains(QStringLiteral("New Version Available")), newer);
        QCOMPARE(result->text().contains(QStringLiteral("No Update Available")), !newer);
        if (newer) {
            QVERIFY(result->text().contains(QStringLiteral("/Home/download/download.asp#HDX9M31")));
        }
        const auto requests = server.requests();
        // Each check sends exactly one request: an HTTP/1.0 GET for the version page with the
        // software code as its query, carrying a browser-like Accept header.
        QCOMPARE(requests.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(requests[0])
                    .startsWith(QStringLiteral(
                        "GET /home/download/GetversionSW.asp?nomesw=SWX9M31 HTTP/1.0\r\n")));
        QVERIFY(requests[0].find("Accept: text/html,application/xhtml+xml,application/xml;"
                                 "q=0.9,*/*;q=0.8\r\n") != std::string::npos);

        // The wizard's timer announces the same, then waits two hours.
        s.wizard()->Timer_UpdateTimer();
        QCOMPARE(s.wizard()->findChild<QLabel*>(QStringLiteral("LL_Update"))->isHidden(), !newer);
        // 7'200'000 ms is two hours: after a check the wizard's timer is re-armed at that
        // interval.
        QCOMPARE(s.wizard()->Timer_Update()->interval(), 7'200'000);
        QVERIFY(s.wizard()->Timer_Update()->isActive());
        options->hide();
    }

    void refusedConnectionMeansNoUpdate() {
        test::TempDir dir;
        // A port nothing listens on: the refused connection must read as no update rather than
        // raise a message.
        test::StartedApp s(dir.path(), test::Closed_Port());
        auto* options = s.window<gui::TFSoftOptions>("TFSoftOptions");
        options->show();
        options->Btn_Check_UpdateClick();
        QCOMPARE(options->findChild<QLabel*>(QStringLiteral("LL_Check_Update"))->text(),
                 QStringLiteral("No Update Available"));
        options->hide();
    }

    void linksOpenTheMakersPages() {
        test::TempDir dir;
        test::StartedApp s(dir.path());
        s.wizard()->L_TolvexClick();
        // value(0) gives an empty string instead of failing when no URL was recorded, so a missing
        // link shows up as a compare failure.
        QCOMPARE(s.dialogs.opened_urls.value(0),
                 QStringLiteral("http://127.0.0.1/HOME/default.asp?frompg=SWX9M31"));
        auto* about = s.windows.Find("TFAbout");
        about->show();
        // The about window has a fixed 425 by 148 size and shows the document code in its label.
        QCOMPARE(about->size(), QSize(425, 148));
        QCOMPARE(about->findChild<QLabel*>(QStringLiteral("L_Doc_Code"))->text(),
                 QStringLiteral("DIR9I31"));
        about->hide();
    }
};

// Creates the application object Qt Test needs and runs every slot above; the .moc include adds
// the meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(TestShellWindows)
#include "tst_shell_windows.moc"
