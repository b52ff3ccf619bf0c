/*
 * An application-wide event filter that discards user input for as long as the object lives. The
 * constructor installs it on the application object and the destructor removes it, so the block
 * lasts exactly for the scope of an InputBlock. Process_Events runs the event loop so painting and
 * timers proceed while the filter drops input.
 */
#include "common/input_block.h"

#include <QApplication>
#include <QEvent>

namespace gui {

InputBlock::InputBlock() {
    // On the application instance, the filter sees events sent to every object in the program; a
    // QCoreApplication must already exist.
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlock::~InputBlock() {
    QCoreApplication::instance()->removeEventFilter(this);
}

void InputBlock::Process_Events() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool InputBlock::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
            // Returning true ends the event here, so the click or key is discarded rather than
            // delivered later.
            return true;
        case QEvent::Close:
            // Only the window manager's close; the program's own closes go on.
            return event->spontaneous();
        default:
            // All other events (painting, timers, resizes) are delivered normally.
            return false;
    }
}

}  // namespace gui
