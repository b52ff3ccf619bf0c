#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "common/app_context.h"

namespace gui {

// A control with the objectName it is known by.
template <class W>
W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}
template <class W>
W* Named(W* widget, const char* name) {
    return Named(widget, QString::fromLatin1(name));
}

// A dialog that another window of the same parent shows: the one created at start-up (they are
// created in a fixed order, not always before their users), or one of the caller's own when
// the caller stands alone.
template <class Dialog>
Dialog& Sibling(QWidget* self, AppContext& ctx, const char* name, std::unique_ptr<Dialog>& own) {
    if (auto* parent = self->parentWidget()) {
        if (auto* found =
                parent->findChild<Dialog*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) {
            return *found;
        }
    }
    if (!own) {
        own = std::make_unique<Dialog>(ctx, self);
    }
    return *own;
}

}  // namespace gui
