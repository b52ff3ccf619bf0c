#pragma once

#include "common/app_context.h"
#include "common/editing_dialog.h"

namespace gui {

// A dialog that is created at start-up with every other window, but that builds its controls
// the first time it is shown or one of them is asked for: a session opens few of the windows.
// Once built, the controls get their texts through Set_Lang; before that, Set_Lang has only
// the window title to set.
class BuiltOnShow : public EditingDialog, public LangWindow {
public:
    BuiltOnShow(AppContext& ctx, QWidget* parent) : EditingDialog(ctx, parent) {}

    void setVisible(bool visible) override;
    // Whether the controls exist yet.
    bool Built() const { return built_; }
    // Builds the controls now, once; callable from const accessors, as to a caller they have
    // always been there.
    void Build() const;

protected:
    // Creates the window's controls; Set_Lang follows.
    virtual void Build_Controls() = 0;

private:
    bool built_ = false;
};

}  // namespace gui
