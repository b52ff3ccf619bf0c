#pragma once

class QWidget;

namespace gui {

// The look shared by the windows: background RGB 248, 247, 237 and Verdana 8 point, falling
// back to a sans-serif font the system has.
void Apply_Window_Style(QWidget* window);

// Places a window of its present size in the middle of its screen's free area.
void Centre_On_Screen(QWidget* window);

}  // namespace gui
