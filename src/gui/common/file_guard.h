#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include "common/project_file.h"

class QWidget;

namespace gui {

struct AppContext;

// Keeps a window from writing over a project file it could not read. After the show's load
// the window hands over what the read found: a damaged file is reported (its name and why)
// and remembered; before the window writes, May_Write asks whether to replace it, No being
// the default answer.
class FileGuard {
public:
    // Shows the message for a damaged or partly read file; forgets an earlier show's files.
    void Loaded(QWidget* window, AppContext& ctx, const std::filesystem::path& file,
                const core::FileReport& report);
    // Another file the window builds on (after Loaded): when it is damaged, what the window
    // shows lacks its part, so the window's own file is not written at all.
    void Input(QWidget* window, AppContext& ctx, const std::filesystem::path& file,
               const core::FileReport& report);
    // True when the file may be written: it was read, or the user chose to replace it.
    bool May_Write(QWidget* window, AppContext& ctx) const;
    bool Damaged() const { return damaged_.has_value() || input_.has_value(); }

private:
    std::optional<std::filesystem::path> damaged_;
    std::optional<std::pair<std::filesystem::path, core::FileReport>> input_;
};

}  // namespace gui
