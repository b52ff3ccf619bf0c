#pragma once

#include <QDialog>
#include <string>

#include "common/app_context.h"

namespace gui {

inline constexpr int kTextDiscardEdits = 1128;

// A window that edits a project file. Escape, Cancel and the window's close button all end in
// reject(): while the window holds edits that OK has not saved, the user is asked first (Yes
// lets them go, No returns to the window); without edits it closes at once.
//
// What counts as an edit is the window's Edit_State compared with the state it had once its
// show had loaded the file, so a value typed and typed back is none, and nothing a window does
// can forget to raise a flag.
class EditingDialog : public QDialog {
public:
    EditingDialog(AppContext& ctx, QWidget* parent);

    void reject() override;
    // Whether the window differs from what its last show loaded.
    virtual bool Has_Unsaved_Edits() const;

protected:
    // Everything the window would save, as one comparable value; windows that edit nothing
    // keep the empty default.
    virtual std::string Edit_State() const { return {}; }
    // The question asked before edits are discarded.
    virtual int Discard_Question() const { return kTextDiscardEdits; }
    // Takes the snapshot once the show's own handler has loaded the file.
    bool event(QEvent* event) override;

private:
    AppContext& edit_ctx_;
    std::string loaded_;
    bool shown_ = false;
};

}  // namespace gui
