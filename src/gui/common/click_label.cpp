/*
 * Runs the label's click handler when a left-button release ends inside the label.
 */
#include "common/click_label.h"

#include <QMouseEvent>

namespace gui {

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Click();
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace gui
