/*
 * Tests the wizard window of the started app. Each test builds a StartedApp over a fresh temporary
 * folder, sometimes after writing a settings file, a language file or a project folder there. Step
 * actions are swapped for counters through Set_Step_Action. Messages are read from the scripted
 * dialogs, which record them. The checks cover layout, texts, which step buttons are shown and
 * reachable, the project check before steps, language switching, the fixed centred frame,
 * reporting of settings that cannot be written, and the update timer.
 */
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/wizard_layout.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace {

using Started = test::StartedApp;

// The six step buttons the active profile shows; every other entry of kStepButtons must be hidden
// and disabled.
const char* kShown[] = {"Btn_New",          "Btn_Open",     "Btn_Prm_Gen", "Btn_LoRaWAN_Access",
                        "Btn_PROFIBUS_GSD", "Btn_CreateBin"};

}  // namespace

class TestWizard : public QObject {
    Q_OBJECT

private slots:
    void layoutOfTheActiveProfile() {
        test::TempDir dir;
        Started s(dir.path());
        auto* w = s.wizard();
        w->show();
        QCOMPARE(w->size(), QSize(694, 440));
        // Eight step labels sit 44 pixels apart from y = 128, so label 1 is at 128 and label 5 at
        // 304; only labels 1 to 5 are visible.
        for (int n = 1; n <= 8; ++n) {
            auto* label = w->findChild<QLabel*>(QStringLiteral("L_Step_%1").arg(n));
            QVERIFY(label);
            QCOMPARE(label->isVisible(), n <= 5);
            QCOMPARE(label->pos(), QPoint(16, 128 + 44 * (n - 1)));
            QCOMPARE(label->text(), QStringLiteral("Step %1").arg(n));
        }
        auto* shape1 = w->findChild<QWidget*>(QStringLiteral("Shape1"));
        QCOMPARE(shape1->geometry(), QRect(10, 339, 674, 1));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("L_Tolvex"))->pos(), QPoint(565, 304));
        QCOMPARE(w->Step_Button(QStringLiteral("Btn_CreateBin"))->geometry(),
                 QRect(80, 288, 170, 36));
        QCOMPARE(w->Step_Button(QStringLiteral("Btn_Open"))->pos(), QPoint(258, 112));
        // s.label reads the text of the label with that object name.
        QCOMPARE(s.label("L_SW_Code"), QStringLiteral("SWX9M31"));
        QCOMPARE(s.label("L_SW_Desc"), QStringLiteral("PROFIBUS Slave / LoRaWAN - Converter"));
        QCOMPARE(
            w->windowTitle(),
            QStringLiteral("www.tolvex.example - Configurator SWX9M31 PROFIBUS Slave / LoRaWAN "));
        QCOMPARE(w->Step_Button(QStringLiteral("Btn_PROFIBUS_GSD"))->text(),
                 QStringLiteral("PROFIBUS GSD"));
        QCOMPARE(w->Step_Button(QStringLiteral("Btn_CreateBin"))->toolTip(),
                 QStringLiteral("Update the actual Firmware and/or Configuration in the device"));
    }

    void hiddenButtonsAreNeverReachable() {
        test::TempDir dir;
        // With project P open, a shown button is stopped by nothing but its own action.
        test::Project_P_Folder(dir.path());
        Started s(dir.path());
        s.wizard()->show();
        int reached = 0;
        int hidden = 0;
        for (const auto& def : gui::wizard::kStepButtons) {
            const QString name = QString::fromUtf8(def.name.data(), def.name.size());
            auto* b = s.wizard()->Step_Button(name);
            QVERIFY(b);
            // Every button's action becomes a counter, so reaching any hidden button would raise
            // reached above zero.
            s.wizard()->Set_Step_Action(name, [&reached] { ++reached; });
            const bool shown =
                std::find(std::begin(kShown), std::end(kShown), name) != std::end(kShown);
            QCOMPARE(b->isVisible(), shown);
            if (!shown) {
                ++hidden;
                QVERIFY(!b->isEnabled());
                // Holds when the button cannot take focus or is not visible; a hidden button
                // passes through the second case.
                QCOMPARE(b->focusPolicy() == Qt::NoFocus || !b->isVisible(), true);
                // Clicking through Btn_Click bypasses visibility, yet must still run no action and
                // raise no message.
                s.wizard()->Btn_Click(b);
            }
        }
        // Pins the number of hidden buttons, so a new entry in kStepButtons that is neither listed
        // in kShown nor accounted for here fails.
        QCOMPARE(hidden, 27);
        QCOMPARE(reached, 0);
        QVERIFY(s.dialogs.messages.isEmpty());
        // The shown steps run their actions while a project is open.
        for (const char* name : kShown) {
            s.wizard()->Btn_Click(s.wizard()->Step_Button(QString::fromLatin1(name)));
        }
        // All six shown actions ran, and none ran from a hidden button.
        QCOMPARE(reached, 6);
    }

    void stepsNeedAProject_data() {
        QTest::addColumn<bool>("withSettings");
        // Two ways of having no project: no settings file at all, or settings that name a folder
        // that does not exist.
        QTest::newRow("no settings file") << false;
        QTest::newRow("remembered project folder gone") << true;
    }

    void stepsNeedAProject() {
        QFETCH(bool, withSettings);
        test::TempDir dir;
        if (withSettings) {
            test::Write_File(dir / "Brackwell.xml",
                             "<Conf_Settings><lastproj><projectname>Gone</projectname>"
                             "</lastproj></Conf_Settings>");
        }
        Started s(dir.path());
        QCOMPARE(s.label("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(s.label("L_Name_Conf_L2"),
                 QStringLiteral("Use Step1 to open or create new configuration"));
        int reached = 0;
        for (const char* name : kShown) {
            s.wizard()->Set_Step_Action(QString::fromLatin1(name), [&reached] { ++reached; });
        }
        for (const char* name : kShown) {
            s.dialogs.messages.clear();
            s.wizard()->Btn_Click(s.wizard()->Step_Button(QString::fromLatin1(name)));
            // New and Open run without a project; the other four give one Ok-only error each and
            // their action does not run, so reached ends at 2.
            const bool projectless =
                QByteArray(name) == "Btn_New" || QByteArray(name) == "Btn_Open";
            if (projectless) {
                QVERIFY(s.dialogs.messages.isEmpty());
            } else {
                QCOMPARE(s.dialogs.messages.size(), 1);
                QCOMPARE(s.dialogs.messages[0].text, QStringLiteral("Error! Project not Valid"));
                QCOMPARE(s.dialogs.messages[0].kind, gui::MsgKind::Error);
                QCOMPARE(s.dialogs.messages[0].buttons, gui::MsgButtons::Ok);
            }
        }
        QCOMPARE(reached, 2);
    }

    void openProjectShowsItsName() {
        test::TempDir dir;
        std::filesystem::create_directories(dir / "PROJECTS" / "Plant A");
        test::Write_File(dir / "Brackwell.xml",
                         "<Conf_Settings><lastproj><projectname>Plant A</projectname>"
                         "</lastproj></Conf_Settings>");
        Started s(dir.path());
        QCOMPARE(s.label("L_Name_Conf"),
                 QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(s.label("L_Name_Conf_L2"), QStringLiteral("Plant A"));
    }

    void languageFileAndChangeLanguage() {
        test::TempDir dir;
        std::filesystem::create_directories(dir / "LANGUAGE");
        // Lines are "STR n = text" with CRLF endings; the checks below show entry 15 gives Btn_New
        // its text and entry 1 gives L_Step_1 its text.
        test::Write_File(dir / "LANGUAGE" / "Test.lng", "STR 15 = Nuova\r\nSTR 1 = Passo 1\r\n");
        test::Write_File(dir / "Brackwell.xml",
                         "<Conf_Settings><lastlang><language>Test</language></lastlang>"
                         "</Conf_Settings>");
        Started s(dir.path());
        QCOMPARE(s.wizard()->Step_Button(QStringLiteral("Btn_New"))->text(),
                 QStringLiteral("Nuova"));
        QCOMPARE(s.label("L_Step_1"), QStringLiteral("Passo 1"));
        // The text table is rebuilt from the changed language before Change_Language applies it to
        // the wizard.
        s.shell.settings.language = "English";
        core::app::Rebuild_Text_Table(s.shell);
        s.wizard()->Change_Language();
        QCOMPARE(s.wizard()->Step_Button(QStringLiteral("Btn_New"))->text(),
                 QStringLiteral("New Configuration"));
    }

    void fixedBorderCentredOnTheScreen() {
        test::TempDir dir;
        Started s(dir.path());
        auto* w = s.wizard();
        const Qt::WindowFlags flags = w->windowFlags();
        // No maximise or minimise button, while close and the system menu stay; equal minimum and
        // maximum sizes below fix the frame.
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        w->show();
        QCOMPARE(w->minimumSize(), w->maximumSize());
        const QPoint centre = w->screen()->availableGeometry().center();
        // Centred to within the window frame the platform adds.
        QVERIFY2((w->geometry().center() - centre).manhattanLength() <= 10,
                 qPrintable(QStringLiteral("window %1,%2 %3x%4, screen centre %5,%6")
                                .arg(w->geometry().x())
                                .arg(w->geometry().y())
                                .arg(w->width())
                                .arg(w->height())
                                .arg(centre.x())
                                .arg(centre.y())));
        w->hide();
    }

    void settingsThatCannotBeWrittenAreReported() {
        test::TempDir dir;
        // A folder in the settings file's place makes every write of it fail.
        std::filesystem::create_directories(dir / "Brackwell.xml");
        Started s(dir.path());
        // Fires inside the modal loop of the window that Btn_Opz opens and presses its OK.
        QTimer::singleShot(0, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            modal->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        });
        s.wizard()->Btn_Click(s.wizard()->findChild<QPushButton*>(QStringLiteral("Btn_Opz")));
        s.wizard()->close();
        // Two errors are expected, from that OK and from closing the wizard, and each names the
        // settings file.
        QCOMPARE(s.dialogs.messages.size(), 2);
        for (const auto& m : s.dialogs.messages) {
            QCOMPARE(m.kind, gui::MsgKind::Error);
            QVERIFY2(m.text.startsWith(QStringLiteral("Error!!! The file ")), qPrintable(m.text));
            QVERIFY(m.text.contains(QStringLiteral("Brackwell.xml")));
        }
    }

    void closeWritesTheSettingsAndTimerFollowsTheFlags() {
        test::TempDir dir;
        {
            Started s(dir.path());
            // Without a settings file the update timer stays off.
            QVERIFY(!s.wizard()->Timer_Update()->isActive());
            QCOMPARE(s.windows.Created().front(), std::string_view("TFBrackwelleFirmWare"));
            // Closing the wizard writes the settings file; the checks below find it along with the
            // three folders.
            s.wizard()->close();
        }
        QVERIFY(std::filesystem::exists(dir / "Brackwell.xml"));
        for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) {
            QVERIFY(std::filesystem::is_directory(dir / folder));
        }
        // With both flags at 1 the timer runs with a 60000 ms interval, once a minute.
        test::Write_File(dir / "Brackwell.xml",
                         "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                         "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        Started s(dir.path());
        QVERIFY(s.wizard()->Timer_Update()->isActive());
        QCOMPARE(s.wizard()->Timer_Update()->interval(), 60000);
    }
};

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
