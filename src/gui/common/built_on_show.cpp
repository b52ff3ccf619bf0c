#include "common/built_on_show.h"

namespace gui {

void BuiltOnShow::setVisible(bool visible) {
    if (visible) {
        Build();
    }
    EditingDialog::setVisible(visible);
}

void BuiltOnShow::Build() const {
    if (built_) {
        return;
    }
    auto* self = const_cast<BuiltOnShow*>(this);
    // Set first: the build itself asks for the controls it has just made.
    self->built_ = true;
    self->Build_Controls();
    self->Set_Lang();
}

}  // namespace gui
