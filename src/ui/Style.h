// The application's look: the style, dark palette, colours, and the dynamic properties that pick a look.
// A property changed after the widget is shown takes effect only through repolish (the setters here do it).
#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

class QApplication;
class QWidget;

// The application's look: a dark workspace with orange accents around the white response graph.
// Widgets are styled by class and by a few dynamic properties, so the page builders only name
// their controls and set a property where a control plays a special role:
//   role   = "pane"     read-only value pane next to a track bar (QLabel)
//            "caption"  small heading label; "note" dim help text; "value" hidden drag value label
//            "status"   the link status chip; "title" the model caption of the title strip
//   tab    = "page" | "sub" | "lang"   tab buttons of the page bar and of the sub pages (QToolButton)
//   selected = true|false              a tab's selected look (white text on an opaque face)
//   bmp    = true                      a picture button (QToolButton) with up/down/latched looks
//   look   = "up" | "down" | "latched" current picture of a picture button
//   band   = "current"                 the edit box of the selected EQ band
//   window = "min" | "max" | "close"   the three title-strip buttons
//   typeLook   = "chosen" | "other"    an EQ band's type labels (BY, P, LS, HS)
//   numberLook = "chosen"              the number label of the selected EQ band
// Looks come from the application's style (SonexaStyle), which reads these properties when it polishes and
// draws a widget; no widget has a style sheet, which would cost memory and time for every widget.
namespace sonexa::ui {

// Orange text of unselected tabs.
inline const QColor kTabOrange{243, 152, 0};
// Workspace colours.
inline const QColor kWorkspace{46, 48, 53};
inline const QColor kRightPanel{56, 58, 64};


// The application's style (SonexaStyle) and its dark palette.
void applyApplicationStyle(QApplication& app);
// Whether applyApplicationStyle has run.
bool applicationStyleApplied();

// Polishes a widget again after one of its dynamic properties changed, so that the style shows its look.
void repolish(QWidget* widget);
// Sets a dynamic property that picks a look and repolishes, only when its value changes; true if it did.
bool setLookProperty(QWidget* widget, const char* name, const QVariant& value);

// Tab looks: selected = white text on an opaque face; otherwise orange text on a transparent face.
void setTabSelected(QWidget* tab, bool selected);
bool isTabSelected(const QWidget* tab);

// Picture-button looks.
enum class ButtonLook { Up, Down, Latched };
void setButtonLook(QWidget* button, ButtonLook look);
ButtonLook buttonLook(const QWidget* button);

}  // namespace sonexa::ui
