#include "common/editing_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace gui {

EditingDialog::EditingDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), edit_ctx_(ctx) {}

bool EditingDialog::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // A window restored from the task bar shows again spontaneously, with the user's edits.
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        loaded_ = Edit_State();
        shown_ = true;
    }
    return handled;
}

bool EditingDialog::Has_Unsaved_Edits() const {
    return shown_ && Edit_State() != loaded_;
}

void EditingDialog::reject() {
    if (isVisible()) {
        // A cell or field still being edited hands its text over first, so that it counts.
        QPointer<QWidget> focus = QApplication::focusWidget();
        if (focus != nullptr && isAncestorOf(focus)) {
            focus->clearFocus();
        }
        if (Has_Unsaved_Edits() && edit_ctx_.dialogs.Message(this, MsgKind::Confirmation,
                                                             edit_ctx_.Text(Discard_Question()),
                                                             MsgButtons::YesNo) != MsgAnswer::Yes) {
            if (focus != nullptr && isAncestorOf(focus)) {
                focus->setFocus();
            }
            return;
        }
    }
    QDialog::reject();
}

}  // namespace gui
