#pragma once

class QColor;
class QWidget;

namespace gui {

// The look shared by the windows: background RGB 248, 247, 237 and Verdana 8 point, falling
// back to a sans-serif font the system has.
void Apply_Window_Style(QWidget* window);

// Colours a widget's text or background through its palette. Style sheets would do it too,
// but each widget with one gets a style of its own to polish with, and every window is created
// at start-up.
void Set_Text_Colour(QWidget* widget, const QColor& colour);
void Set_Background(QWidget* widget, const QColor& colour);

// Places a window of its present size in the middle of its screen's free area.
void Centre_On_Screen(QWidget* window);

}  // namespace gui
