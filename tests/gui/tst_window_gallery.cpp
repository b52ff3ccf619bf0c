/*
 * Tests the window gallery both in process and as a separate program. In process, a Gallery over a
 * temporary app folder opens a project, renders every built window in each of three shipped
 * languages, saves each picture as a PNG and reads it back. A second test checks that the settings
 * file is put back as found when the Gallery is destroyed. As a program, run_gallery starts the
 * gallery executable with arguments and the tests check its exit code, its stdout or stderr, its
 * window list and the PNG it writes for each language.
 */
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QtTest>
#include <filesystem>
#include <map>
#include <string>

#include "app/windows.h"
#include "gallery.h"
#include "scripted_dialogs.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The .lng files for these three are copied from the build; three entries are why three distinct
// pictures are expected below.
const char* const kLanguages[] = {"English", "Italiano", "Deutsch"};

// Uses the explicit length because a string_view need not end in a null.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString path(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// A picture shows something when it holds more than one colour.
bool shows_something(const QImage& image) {
    // Compares every pixel with the top-left one, so a window drawn in a single colour counts as
    // showing nothing.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

struct Run {
    // Stays -1 when the process timed out or crashed, so it never matches an expected code of 0, 1
    // or 2.
    int code = -1;
    QString out;
    QString err;
};

Run run_gallery(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(WINDOW_GALLERY_EXE), args);
    // Waits up to 60 s; on timeout the process is killed and reaped and an empty Run with code -1
    // is returned.
    if (!p.waitForFinished(60'000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // A process that did not exit normally gets -1 instead of its exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

class TestWindowGallery : public QObject {
    Q_OBJECT

private slots:
    // Every window the registry creates renders in each shipped language to a picture of its
    // own size, and the texts follow the language.
    void rendersEveryWindowInEveryLanguage() {
        test::TempDir app;
        fs::create_directories(app / "LANGUAGE");
        for (const char* lang : kLanguages) {
            const std::string file = std::string(lang) + ".lng";
            fs::copy_file(fs::path(BUILT_LANGUAGE_DIR) / file, app / "LANGUAGE" / file);
        }
        fs::create_directories(app / "PROJECTS" / "Plant1");
        test::ScriptedDialogs dialogs;
        gallery::Gallery g(app.path(), dialogs);
        // The empty last component makes the path end in a separator; the checks below show the
        // Shell stores the folder without it.
        g.Open_Project(app / "PROJECTS" / "Plant1" / "");
        QCOMPARE(g.Shell().project_path, app / "PROJECTS" / "Plant1");
        QCOMPARE(g.Shell().files.Path("ParGen.xml"), app / "PROJECTS" / "Plant1" / "ParGen.xml");

        const auto names = g.Names();
        QCOMPARE(names.size(), gui::Built_Windows().size());
        QSet<QByteArray> wizard_pictures;
        for (const char* lang : kLanguages) {
            QVERIFY(g.Use_Language(lang));
            QCOMPARE(g.Shell().settings.language, std::string(lang));
            for (auto name : names) {
                const QString label = qs(name) + QLatin1Char(' ') + QLatin1String(lang);
                // Labels each failure with window name and language.
                QWidget* window = g.Window(name);
                const QImage image = gallery::Render(window);
                QVERIFY2(!image.isNull(), qPrintable(label));
                // The device-independent size divides by the pixel ratio, so on a high-DPI screen
                // the picture may hold more pixels but must still match the window's logical size.
                QCOMPARE(image.deviceIndependentSize().toSize(), window->size());
                QVERIFY2(shows_something(image), qPrintable(label));
                // Rendering must leave the window hidden.
                QVERIFY(!window->isVisible());

                // Saved into the temporary folder as name followed by language, then read back to
                // prove the PNG is readable and the same size.
                const QString png = path(app / (qs(name) + QLatin1String(lang)).toStdString()) +
                                    QStringLiteral(".png");
                QVERIFY(image.save(png, "PNG"));
                QCOMPARE(QImage(png).size(), image.size());
                // Only for the first window of the creation order are the raw pixels kept; three
                // distinct byte arrays show its texts change with each language.
                if (window == g.Window(gui::kCreationOrder.front())) {
                    QByteArray bytes(reinterpret_cast<const char*>(image.constBits()),
                                     image.sizeInBytes());
                    wizard_pictures.insert(bytes);
                }
            }
        }
        QCOMPARE(wizard_pictures.size(), 3);
        // An unknown language is refused and the last accepted one, Deutsch, stays in the
        // settings.
        QVERIFY(!g.Use_Language("Klingon"));
        QCOMPARE(g.Shell().settings.language, std::string("Deutsch"));
    }

    // The gallery leaves the settings file as it found it, whatever its windows wrote.
    void settingsFileKeptAsFound() {
        test::TempDir app;
        {
            test::ScriptedDialogs dialogs;
            gallery::Gallery g(app.path(), dialogs);
            QVERIFY(!fs::exists(app / "Brackwell.xml"));
            g.Window(gui::kCreationOrder.front())->close();  // writes the settings
            QVERIFY(fs::exists(app / "Brackwell.xml"));
        }
        // Destroying the Gallery removes the settings file, because there was none when it
        // started.
        QVERIFY(!fs::exists(app / "Brackwell.xml"));

        const std::string kept =
            "<Conf_Settings><lastlang><language>Deutsch</language>"
            "</lastlang></Conf_Settings>";
        // With a file present beforehand, the same content must come back after Open_Project and a
        // close have both written over it.
        test::Write_File(app / "Brackwell.xml", kept);
        {
            test::ScriptedDialogs dialogs;
            gallery::Gallery g(app.path(), dialogs);
            g.Open_Project(app.path());
            g.Window(gui::kCreationOrder.front())->close();
        }
        QCOMPARE(test::Read_File(app / "Brackwell.xml"), kept);
    }

    // Each row gives the arguments, the exit code and text the output must contain: code 0 is
    // looked for on stdout, code 2 on stderr.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "usage: window-gallery NAME";
        QTest::newRow("no name") << QStringList{} << 2 << "a window class name is needed";
        QTest::newRow("unknown name")
            << QStringList{"TFNoSuchWindow"} << 2 << "no window is called TFNoSuchWindow";
        QTest::newRow("unknown option")
            << QStringList{"TFParGen", "--zoom"} << 2 << "unknown option --zoom";
        QTest::newRow("option without value")
            << QStringList{"TFParGen", "--png"} << 2 << "--png needs a value";
        QTest::newRow("no project folder") << QStringList{"TFParGen", "/nonexistent/Plant1"} << 2
                                           << "no project folder /nonexistent/Plant1";
        QTest::newRow("unknown language")
            << QStringList{"TFParGen", "--lang", "Klingon"} << 2 << "no language Klingon";
        QTest::newRow("too many") << QStringList{"TFParGen", "/tmp", "more"} << 2
                                  << "unexpected argument more";
    }

    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        const Run run = run_gallery(args);
        QCOMPARE(run.code, code);
        // On failure the message shows stderr.
        QVERIFY2((code == 0 ? run.out : run.err).contains(says), qPrintable(run.err));
    }

    // An unknown or not yet built name lists the windows that can be opened, which is what
    // --list prints.
    void unknownNamesListTheKnownOnes() {
        QStringList built;
        for (auto name : gui::Built_Windows()) {
            built << qs(name);
        }
        const Run list = run_gallery({QStringLiteral("--list")});
        QCOMPARE(list.code, 0);
        // The list has one name per line indented by two spaces; dropping empty lines and those
        // spaces must leave the built names in order.
        QCOMPARE(list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                     .replaceInStrings(QStringLiteral("  "), QString()),
                 built);

        const Run unknown = run_gallery({QStringLiteral("TFNoSuchWindow")});
        QCOMPARE(unknown.code, 2);
        // The error for an unknown name includes the whole --list output.
        QVERIFY(unknown.err.contains(list.out));

        // Only the first name that is planned but not built is tried before the test returns; when
        // every name is built, nothing more is checked.
        for (auto name : gui::kCreationOrder) {
            if (!built.contains(qs(name))) {
                const Run planned = run_gallery({qs(name)});
                QCOMPARE(planned.code, 2);
                QVERIFY(planned.err.contains(qs(name) + QStringLiteral(" is not built yet")));
                QVERIFY(planned.err.contains(list.out));
                return;
            }
        }
    }

    // The program itself renders a window over a project in each language.
    void rendersThroughTheProgram() {
        test::TempDir dir;
        fs::create_directories(dir / "Plant1");
        for (const char* lang : kLanguages) {
            const QString png = path(dir / (std::string(lang) + ".png"));
            const Run run = run_gallery({QStringLiteral("TFParGen"), path(dir / "Plant1"),
                                         QStringLiteral("--lang"), QLatin1String(lang),
                                         QStringLiteral("--png"), png});
            QCOMPARE(run.code, 0);
            const QImage image(png);
            QVERIFY(!image.isNull());
            QVERIFY(shows_something(image));
        }
        // Exit code 1 marks a picture that cannot be written, apart from code 2 for bad arguments.
        const Run unwritable = run_gallery({QStringLiteral("TFAbout"), QStringLiteral("--png"),
                                            path(dir / "no" / "such" / "a.png")});
        QCOMPARE(unwritable.code, 1);
        QVERIFY(unwritable.err.contains(QStringLiteral("cannot write")));
    }
};

QTEST_MAIN(TestWindowGallery)
#include "tst_window_gallery.moc"
