#pragma once

#include <QString>
#include <filesystem>

#include "app/profile.h"
#include "app/shell.h"
#include "common/dialogs.h"

namespace core::device {
class EchoClient;
}

namespace gui {

// What every window is given: the shell state and the dialogs.
struct AppContext {
    core::app::Shell& shell;
    Dialogs& dialogs;
    // The application folder: the folder of the running executable, or a test's folder.
    std::filesystem::path app_dir;
    // Where the update check asks; tests point it at a server of their own.
    QString web_host = QString::fromUtf8(core::app::kMakerWebName.data(),
                                         static_cast<qsizetype>(core::app::kMakerWebName.size()));
    quint16 web_port = 80;
    // How the update window checks the device; null: the system's ICMP echo.
    core::device::EchoClient* echo = nullptr;

    // Entry n of the text table as a QString.
    QString Text(int n) const { return QString::fromStdString(shell.Text(n)); }
};

// A window whose texts come from the text table.
class LangWindow {
public:
    virtual ~LangWindow() = default;
    virtual void Set_Lang() = 0;
};

}  // namespace gui
