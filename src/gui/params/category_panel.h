#pragma once

#include <QFrame>
#include <QString>

class QPushButton;

namespace gui {

// A collapsible panel of a vertical panel group: a header carrying the title and a body whose
// rows the panel rules place. Its height is the header plus, while expanded, the body.
class CategoryPanel final : public QFrame {
public:
    static constexpr int kHeaderHeight = 24;

    CategoryPanel(const QString& name, QWidget* parent);

    QWidget* Body() const { return body_; }
    QString Title() const;
    void Set_Title(const QString& title);
    void Set_Body_Height(int height);
    int Body_Height() const { return body_height_; }
    bool Collapsed() const { return collapsed_; }
    void Set_Collapsed(bool collapsed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Update_Height();
    void Place_Children();

    QPushButton* header_;
    QWidget* body_;
    int body_height_ = 0;
    bool collapsed_ = false;
};

}  // namespace gui
