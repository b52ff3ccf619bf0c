#pragma once

class QLabel;
class QVBoxLayout;
class QWidget;

namespace gui {

// The title panel every window has: the software code and a title line.
struct TitlePanel {
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};

inline constexpr int kTitlePanelHeight = 50;

TitlePanel Add_Title_Panel(QWidget* window, int width);

// The window's main layout with the title panel on top, edge to edge (`width` as for
// Add_Title_Panel), 8 pixels kept free at the bottom.
QVBoxLayout* Add_Title_Layout(QWidget* window, int width, TitlePanel& title);

}  // namespace gui
