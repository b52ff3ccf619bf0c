#pragma once

class QLabel;
class QWidget;

namespace gui {

// The title panel every window has: the software code and a title line.
struct TitlePanel {
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};

inline constexpr int kTitlePanelHeight = 50;

TitlePanel Add_Title_Panel(QWidget* window, int width);

}  // namespace gui
