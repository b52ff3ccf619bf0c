// Every window of the program, in every language the program ships: each visible caption has
// a text, and no text is wider than its control. Windows join through the window registry,
// so a window added later is held to the same rules.
#include <QAbstractButton>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "app/shell.h"
#include "common/dialogs.h"
#include "common/fit_text.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each check loops over these names. A name must equal what the shell reports as table_language
// after start-up, or that language is reported as not applied.
const char* const kLanguages[] = {"English", "Italiano", "Deutsch"};

// A long but valid project name, which the wizard shows in a frame of fixed width.
const char* const kProject = "Wastewater Treatment Plant North - Line 3 - PROFIBUS Gateway 2024";

// An application folder with the shipped language files, an open project and `language`.
void prepare(const test::TempDir& dir, const char* language) {
    // Copies every file of the build's language folder, so the started app finds the files of
    // whichever listed language is chosen.
    fs::create_directories(dir / "LANGUAGE");
    for (const auto& entry : fs::directory_iterator(LANGUAGE_DIR)) {
        fs::copy_file(entry.path(), dir / "LANGUAGE" / entry.path().filename());
    }
    // Creates the folder of the project named in the settings below, with a bin subfolder, so that
    // project exists when the app starts.
    fs::create_directories(dir / "PROJECTS" / kProject / "bin");
    test::Write_File(dir / "Brackwell.xml",
                     std::string("<Conf_Settings><lastproj><projectname>") + kProject +
                         "</projectname></lastproj><lastlang><language>" + language +
                         "</language></lastlang></Conf_Settings>");
}

// Whitespace-only text counts as blank, so a caption of spaces is reported like an empty one.
bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Visible to the user: shown, with every parent up to the window shown.
bool visible_in(const QWidget* w, const QWidget* window) {
    // Zero-width widgets are skipped as well, since nothing of them appears on screen.
    return w->isVisibleTo(window) && w->width() > 0;
}

// Labels a fault with language, window and widget, using the class name when the widget has no
// object name; a nameless label in window W in Deutsch gives "Deutsch W QLabel".
QString where(const char* language, std::string_view window, const QWidget* w) {
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(language), QString::fromUtf8(window.data(), window.size()),
             w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName());
}

// Calls `check` for every window of the registry, shown, in every language.
template <class Check>
QStringList over_every_window(Check check) {
    // Faults from every language and window are collected rather than stopping at the first, so
    // one run lists them all.
    QStringList faults;
    for (const char* language : kLanguages) {
        // Each language gets its own folder and its own start-up, so settings from one run cannot
        // reach the next.
        test::TempDir dir;
        prepare(dir, language);
        test::StartedApp app(dir.path());
        // If the requested language was not loaded, every later check would judge the wrong texts,
        // so the language is reported once and skipped.
        if (app.shell.table_language != language) {
            faults << QStringLiteral("%1 not applied").arg(QString::fromLatin1(language));
            continue;
        }
        // Windows come from the registry's list of created ones. Each is shown and pending events
        // are processed, so layouts have settled before a check reads sizes.
        for (const auto name : app.windows.Created()) {
            QWidget* window = app.windows.Find(name);
            window->show();
            QCoreApplication::processEvents();
            // When CONFIGURATOR_GRAB_DIR is set, each window is saved there as a PNG named
            // window-language, to look at failures by eye.
            if (const QByteArray grab = qgetenv("CONFIGURATOR_GRAB_DIR"); !grab.isEmpty()) {
                window->grab().save(QStringLiteral("%1/%2-%3.png")
                                        .arg(QString::fromLocal8Bit(grab),
                                             QString::fromUtf8(name.data(), name.size()),
                                             QString::fromLatin1(language)));
            }
            check(language, name, window, faults);
            window->hide();
        }
    }
    return faults;
}

}  // namespace

class TestAllWindows : public QObject {
    Q_OBJECT

private slots:
    // Every visible caption has a text, and none shows the accelerator escape "&&" as it is.
    void everyVisibleCaptionHasAText() {
        const QStringList faults = over_every_window([](const char* language, std::string_view name,
                                                        QWidget* window, QStringList& out) {
            // A borderless window has no title bar to show a title in.
            if (!window->windowFlags().testFlag(Qt::FramelessWindowHint) &&
                blank(window->windowTitle())) {
                out << where(language, name, window) + QStringLiteral(": no title");
            }
            // Any "&&" in a title is reported, frameless window or not.
            if (window->windowTitle().contains(QStringLiteral("&&"))) {
                out << where(language, name, window) + QStringLiteral(": \"&&\" in the title");
            }
            // Every descendant is checked, not only direct children. Widgets not visible within
            // the window are skipped.
            for (auto* w : window->findChildren<QWidget*>()) {
                if (!visible_in(w, window)) {
                    continue;
                }
                const QString at = where(language, name, w);
                if (auto* label = qobject_cast<QLabel*>(w)) {
                    // A label showing a pixmap needs no text, so only a label without one and with
                    // blank text is a fault.
                    if (label->pixmap().isNull() && blank(label->text())) {
                        out << at + QStringLiteral(": empty label");
                    }
                    // Only a label with a buddy draws "&&" as one ampersand.
                    if (label->buddy() == nullptr && label->text().contains(QStringLiteral("&&"))) {
                        out << at + QStringLiteral(": \"&&\" shown as it is");
                    }
                } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                    // A button with an icon needs no text. Buttons whose parent is a tab bar, such
                    // as its scroll arrows, are skipped.
                    if (button->icon().isNull() && blank(button->text()) &&
                        qobject_cast<QTabBar*>(button->parentWidget()) == nullptr) {
                        out << at + QStringLiteral(": button without caption");
                    }
                } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                    for (int i = 0; i < tabs->count(); ++i) {
                        // Tabs hidden with setTabVisible are skipped; each visible tab needs a
                        // text.
                        if (tabs->isTabVisible(i) && blank(tabs->tabText(i))) {
                            out << at + QStringLiteral(": tab %1 without text").arg(i);
                        }
                    }
                } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
                    // Only horizontal headers that have a model are checked.
                    if (header->orientation() != Qt::Horizontal || header->model() == nullptr) {
                        continue;
                    }
                    for (int i = 0; i < header->count(); ++i) {
                        // The caption is the model's DisplayRole header data, the text the header
                        // draws. Hidden columns are left out.
                        if (!header->isSectionHidden(i) &&
                            blank(header->model()
                                      ->headerData(i, Qt::Horizontal, Qt::DisplayRole)
                                      .toString())) {
                            out << at + QStringLiteral(": column %1 without header").arg(i);
                        }
                    }
                }
            }
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // For each visible label or button, compares gui::Text_Width of its text with gui::Text_Room
    // of the widget. For example, a text needing 140 pixels in a room of 120 is reported.
    void everyTextFitsItsControl() {
        const QStringList faults = over_every_window(
            [](const char* language, std::string_view name, QWidget* window, QStringList& out) {
                for (auto* w : window->findChildren<QWidget*>()) {
                    if (!visible_in(w, window)) {
                        continue;
                    }
                    QString text;
                    if (auto* label = qobject_cast<QLabel*>(w)) {
                        // A word-wrapped label may spread over several lines, and rich text has no
                        // single plain width, so both are skipped.
                        if (label->wordWrap() || Qt::mightBeRichText(label->text())) {
                            continue;
                        }
                        text = label->text();
                    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                        text = button->text();
                    } else {
                        continue;
                    }
                    const int room = gui::Text_Room(w);
                    const int needed = gui::Text_Width(w, text);
                    // Empty text is never a fault here; blank captions belong to the caption test.
                    if (!text.isEmpty() && needed > room) {
                        out << where(language, name, w) +
                                   QStringLiteral(": \"%1\" needs %2 pixels, has %3")
                                       .arg(text)
                                       .arg(needed)
                                       .arg(room);
                    }
                }
            });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The white title panel runs across the whole window, also where the window's layout
    // made it wider than the width it was designed with, and shows the software code.
    void titlePanelSpansTheWindow() {
        const QStringList faults = over_every_window([](const char* language, std::string_view name,
                                                        QWidget* window, QStringList& out) {
            // Only labels whose window() is this window count, so a label inside a nested
            // top-level widget is left to that window's own check.
            for (auto* code : window->findChildren<QLabel*>(QStringLiteral("L_SW_Code"))) {
                if (code->window() == window && code->text() != QStringLiteral("SWX9M31")) {
                    out << where(language, name, code) + QStringLiteral(": shows ") + code->text();
                }
            }
            for (auto* panel : window->findChildren<QWidget*>(QStringLiteral("P_Title"))) {
                // The panel's top-right corner, mapped into window coordinates, must reach the
                // last pixel column. In a window 800 wide, the corner's x must be at least 799, or
                // the panel is reported.
                if (panel->window() == window && visible_in(panel, window) &&
                    panel->parentWidget()->mapTo(window, panel->geometry().topRight()).x() <
                        window->width() - 1) {
                    out << where(language, name, panel) +
                               QStringLiteral(": %1 pixels wide in a window of %2")
                                   .arg(panel->width())
                                   .arg(window->width());
                }
            }
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Message boxes speak the chosen language, titles and standard buttons alike, and follow
    // a switch made while the program runs.
    void messageBoxesFollowTheLanguage() {
        test::TempDir dir;
        prepare(dir, "Italiano");
        test::StartedApp app(dir.path());
        // A real QtDialogs over the shell's text table is used instead of the scripted one, so
        // real message boxes with translated captions appear.
        gui::QtDialogs dialogs(&app.shell.Text_Table);
        // Opens one Yes/No error box and returns its title and button texts. The zero-delay timer
        // fires inside the box's modal loop, reads the box and clicks No to close it.
        const auto shown = [&dialogs] {
            QStringList seen;
            QTimer::singleShot(0, [&seen] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                seen << box->windowTitle();
                for (auto* b : box->buttons()) {
                    seen << b->text();
                }
                // Clicking No ends the modal loop, so Message returns its answer.
                box->button(QMessageBox::No)->click();
            });
            const auto answer = dialogs.Message(nullptr, gui::MsgKind::Error,
                                                QStringLiteral("text"), gui::MsgButtons::YesNo);
            // QCOMPARE returns from the enclosing function when it fails, so it sits in a void
            // lambda to compile inside a lambda that returns a QStringList.
            [&] { QCOMPARE(answer, gui::MsgAnswer::No); }();
            return seen;
        };
        QStringList seen = shown();
        QVERIFY2(seen.contains(QStringLiteral("Errore")), qPrintable(seen.join(',')));
        // Button texts keep their accelerator marker, so the expected strings include the
        // ampersand.
        QVERIFY2(seen.contains(QStringLiteral("&Sì")), qPrintable(seen.join(',')));

        // The order matters: the text table is rebuilt from the new setting before the windows are
        // told. dialogs was given the address of that same table, so the next box reads the
        // rebuilt texts.
        app.shell.settings.language = "Deutsch";
        core::app::Rebuild_Text_Table(app.shell);
        app.windows.Change_Language();
        seen = shown();
        QVERIFY2(seen.contains(QStringLiteral("Fehler")), qPrintable(seen.join(',')));
        QVERIFY2(seen.contains(QStringLiteral("&Nein")), qPrintable(seen.join(',')));

        app.shell.settings.language = "English";
        core::app::Rebuild_Text_Table(app.shell);
        app.windows.Change_Language();
        seen = shown();
        QVERIFY2(seen.contains(QStringLiteral("Error")), qPrintable(seen.join(',')));
        QVERIFY2(seen.contains(QStringLiteral("&Yes")), qPrintable(seen.join(',')));
    }
};

// QTEST_MAIN supplies main with a QApplication, which the windows need, and runs each private slot
// as a test.
QTEST_MAIN(TestAllWindows)
#include "tst_all_windows.moc"
