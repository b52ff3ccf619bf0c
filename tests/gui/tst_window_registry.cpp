#include <QtTest>
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/windows.h"
#include "rules/rule_grid.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::string_view>;

bool contains(const Names& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

QString list(const Names& names) {
    QStringList out;
    for (auto n : names) {
        out << QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

class TestWindowRegistry : public QObject {
    Q_OBJECT

private slots:
    void ordersNameTheSameWindows() {
        for (const Names* order : {&gui::kCreationOrder, &gui::kChangeLanguageOrder}) {
            const std::set<std::string_view> unique(order->begin(), order->end());
            QCOMPARE(unique.size(), order->size());
        }
        Names missing;
        for (auto name : gui::kChangeLanguageOrder) {
            if (!contains(gui::kCreationOrder, name)) {
                missing.push_back(name);
            }
        }
        QVERIFY2(missing.empty(), qPrintable(QStringLiteral("never created: ") + list(missing)));
        // The About box has fixed texts; the scan windows and the wireless key window are left
        // out of the language switch.
        const Names not_switched = {"TFAbout", "TFInsertKeyWireless", "TFModbusStartAdd_SD",
                                    "TFScanDecode", "TFScanModbusStart"};
        Names only_created;
        for (auto name : gui::kCreationOrder) {
            if (!contains(gui::kChangeLanguageOrder, name)) {
                only_created.push_back(name);
            }
        }
        QCOMPARE(list(only_created), list(not_switched));
    }

    // The whole window set as the program starts it: every registered window exists, carries
    // its class name as object name, is found by it under the wizard, and was created in the
    // creation order.
    void everyWindowFoundByItsObjectName() {
        test::TempDir dir;
        test::StartedApp s(dir.path());
        const Names created = s.windows.Created();
        QCOMPARE(list(created), list(gui::Built_Windows()));
        QCOMPARE(created.front(), gui::kCreationOrder.front());

        // The wizard's own child windows come in the order they were created.
        Names children;
        for (QObject* child : s.wizard()->children()) {
            const std::string name = child->objectName().toStdString();
            if (auto it = std::find(created.begin(), created.end(), name); it != created.end()) {
                children.push_back(*it);
            }
        }
        Names wizard_children;
        for (auto name : created) {
            if (s.windows.Find(name)->parent() == s.wizard()) {
                wizard_children.push_back(name);
            }
        }
        QCOMPARE(list(children), list(wizard_children));

        for (auto name : created) {
            const QString object_name =
                QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
            QWidget* window = s.windows.Find(name);
            QVERIFY2(window != nullptr, qPrintable(object_name));
            QCOMPARE(window->objectName(), object_name);
            QVERIFY(window->isWindow());
            if (window != s.wizard()) {
                const auto found = s.wizard()->findChildren<QWidget*>(object_name);
                QCOMPARE(found.size(), 1);
                QCOMPARE(found.front(), window);
            }
            // Change_Language skips a window it cannot switch, so its texts would stay behind.
            if (contains(gui::kChangeLanguageOrder, name)) {
                QVERIFY2(dynamic_cast<gui::LangWindow*>(window) != nullptr,
                         qPrintable(object_name));
            }
        }
    }

    // Every window with rule grids, deleted while it is shown (as Qt deletes it with the
    // wizard): the page control then shows its next grid, which asks its table for headers.
    // Qt tears the grids down after the window's own data is gone; a grid that outlives its
    // table shows up here under AddressSanitizer.
    void everyGridWindowTearsDownWhole() {
        test::TempDir dir;
        test::StartedApp s(dir.path());
        int torn_down = 0;
        for (auto name : s.windows.Created()) {
            QWidget* window = s.windows.Find(name);
            if (window == s.wizard()) {
                continue;
            }
            // Shown first: windows build their grids on their first show.
            window->show();
            QCoreApplication::processEvents();
            if (window->findChildren<gui::RuleGrid*>().isEmpty()) {
                window->hide();
                continue;
            }
            delete window;
            QVERIFY(s.windows.Find(name) == nullptr);
            ++torn_down;
        }
        // The rule family and the DeviceNet offsets: a registry that lost them proves nothing.
        QVERIFY2(torn_down >= 20, qPrintable(QString::number(torn_down)));
    }
};

QTEST_MAIN(TestWindowRegistry)
#include "tst_window_registry.moc"
