#pragma once

#include <QObject>

class QEvent;

namespace gui {

// While it lives, the whole application drops user input (mouse buttons, keys, wheel, touch,
// the window manager's close) instead of holding it back. A window that waits on the window
// thread uses it so that a click made during the wait is gone, not replayed after it: a
// second click on "update" must never start a second update.
class InputBlock final : public QObject {
public:
    InputBlock();
    ~InputBlock() override;
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

    // Lets pending painting, timers and sockets run; input reaching the block is dropped.
    static void Process_Events();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace gui
