#pragma once

#include <QString>

class QWidget;

namespace gui {

// Room for text inside a label, check box or push button of its present size: the width
// less the frame, indicator, icon and margins the style draws around the text. -1 for other
// widgets.
int Text_Room(const QWidget* control);

// The width the text of a label, check box or push button takes when drawn ("&&" shows as
// one ampersand, a single "&" marks the accelerator).
int Text_Width(const QWidget* control, const QString& text);

// A caption written for a control that draws "&" as an accelerator mark ("Scan && Decode"),
// for a place that draws every character as it is (a title bar, a label without a buddy):
// "&&" becomes the one ampersand the user is meant to see.
QString Without_Accelerators(QString caption);

// Shows `text` in a label, check box or push button whose width is fixed: when it is wider
// than the room, it is cut with an ellipsis and the whole text becomes the tooltip, ahead of
// `hint`; otherwise the tooltip is `hint`.
void Set_Fitting_Text(QWidget* control, const QString& text, const QString& hint = QString());

}  // namespace gui
