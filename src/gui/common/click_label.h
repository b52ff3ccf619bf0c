#pragma once

#include <QLabel>
#include <functional>

namespace gui {

// A label that reacts to a left click: link-style labels and the flag images.
class ClickLabel final : public QLabel {
public:
    explicit ClickLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    void On_Click(std::function<void()> handler) { handler_ = std::move(handler); }
    void Click() {
        if (handler_) {
            handler_();
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> handler_;
};

}  // namespace gui
