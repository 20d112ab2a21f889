// The workspace's look drawn by a proxy of Fusion; see SonexaStyle.h. Looks are chosen by objectName and
// by the dynamic properties of Style.h, so renaming a control or a property value can silently drop its look.

#include "ui/SonexaStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "ui/DynamicProperty.h"

namespace sonexa::ui {

namespace {

// Colours: workspace #2e3035, raised #383a40, deep #1f2023, lines #4a4d55, text #dcdee2, accent #f39800.
const QColor kAccent(0xf3, 0x98, 0x00);
const QColor kAccentDark(0xb3, 0x6f, 0x00);
const QColor kAccentLight(0xff, 0xb1, 0x3b);
const QColor kDeep(0x1f, 0x20, 0x23);
const QColor kLines(0x4a, 0x4d, 0x55);
const QColor kRaised(0x38, 0x3a, 0x40);
const QColor kDarkText(0x1c, 0x1d, 0x20);
const QColor kDimText(0x7d, 0x80, 0x88);
const QColor kGold(0xf3, 0xb3, 0x4a);

constexpr int kGroupTitleTop = 9;  // the frame of a group box starts this far down, through its title
// SliderHandle and pixelMetric both read the handle length and thickness, so the size Qt is told
// and the handle that gets drawn stay equal. Change them here rather than at either user.
constexpr int kSliderHandleLength = 12;
constexpr int kSliderHandleThickness = 18;
constexpr int kSliderGroove = 6;
constexpr int kScrollExtent = 10;
// The wished size of an arrow button. ScrollBarPart gives each button half the bar once the bar is
// shorter than two of these.
constexpr int kScrollButton = 12;
constexpr int kScrollSliderMin = 24;

// An invalid variant converts to an empty string, so a property that is not set matches none of
// the look names it is compared with.
QString Property(const QWidget* w, const char* name) {
  return dynamicProperty(w, name).toString();
}

// A null widget counts as not having the name. Callers rely on that, for instance with the parent
// of a tab bar.
bool Named(const QWidget* w, const char* name) {
  return w && w->objectName() == QLatin1String(name);
}

// --- Looks -------------------------------------------------------------------------------------------

enum class ButtonKind { Plain, Down, Latched, Radio, RadioDown, Tab, Window, LinkButton };

// The order of the tests is the precedence. The mere presence of "window" or "tab" decides first,
// whatever its value. A push button is next and can be just LinkButton or Plain, so its "look" is
// not read here. What remains is sorted by "role" and "look". The result is worked out afresh at
// each call, so a changed property shows at the next repaint.
ButtonKind ButtonKindOf(const QWidget* w) {
  if (!w) return ButtonKind::Plain;
  if (dynamicProperty(w, "window").isValid()) return ButtonKind::Window;
  if (dynamicProperty(w, "tab").isValid()) return ButtonKind::Tab;
  if (qobject_cast<const QPushButton*>(w))
    return Named(w, "LinkBtn") ? ButtonKind::LinkButton : ButtonKind::Plain;
  const QString look = Property(w, "look");
  // Radio comes before the plain looks because both use "down": with the radio role it means
  // RadioDown, without it Down.
  if (Property(w, "role") == QLatin1String("radio"))
    return look == QLatin1String("down") ? ButtonKind::RadioDown : ButtonKind::Radio;
  if (look == QLatin1String("down")) return ButtonKind::Down;
  if (look == QLatin1String("latched")) return ButtonKind::Latched;
  return ButtonKind::Plain;
}

// The key shared by the two halves of a label's look: StyleOf gives text, font and padding, which
// polish applies, and DrawFrameLook paints the background. A new value needs a test in LabelLookOf
// and a case in both switches.
enum class LabelLook {
  None,
  Title,
  Caption,
  Note,
  Warning,
  Pane,
  Value,
  Status,
  EqPass,
  Blink,
  BlinkDim,
  TypeChosen,
  TypeOther,
  NumberChosen
};

// The first match wins: object name, then "typeLook", then "numberLook", then "role". A label with
// the role "value" and "numberLook" set to "chosen" is therefore NumberChosen, and falls back to
// Value once "numberLook" holds something else.
LabelLook LabelLookOf(const QWidget* w) {
  if (!qobject_cast<const QLabel*>(w)) return LabelLook::None;
  if (Named(w, "EQPassLabel")) return LabelLook::EqPass;
  const QString type = Property(w, "typeLook");
  if (type == QLatin1String("chosen")) return LabelLook::TypeChosen;
  if (type == QLatin1String("other")) return LabelLook::TypeOther;
  if (Property(w, "numberLook") == QLatin1String("chosen")) return LabelLook::NumberChosen;
  const QString role = Property(w, "role");
  if (role == QLatin1String("title")) return LabelLook::Title;
  if (role == QLatin1String("caption")) return LabelLook::Caption;
  if (role == QLatin1String("note")) return LabelLook::Note;
  if (role == QLatin1String("warning")) return LabelLook::Warning;
  if (role == QLatin1String("pane")) return LabelLook::Pane;
  if (role == QLatin1String("value")) return LabelLook::Value;
  if (role == QLatin1String("status")) return LabelLook::Status;
  // The two blink phases differ by the "dim" property alone, so flipping it and polishing again
  // makes the label blink.
  if (role == QLatin1String("blink"))
    return dynamicProperty(w, "dim").toBool() ? LabelLook::BlinkDim : LabelLook::Blink;
  return LabelLook::None;
}

// What a label of a look shows on top of the defaults: text colour, font and padding (its background is
// drawn with its frame).
struct LabelStyle {
  // Left unset, the colour means that the label keeps its inherited or separately set text colour;
  // polish then touches the palette just for labels whose look can change.
  std::optional<QColor> text;
  std::optional<QColor> disabledText;
  int pixelSize = 0;  // 0: the application's
  bool bold = false;
  bool monospace = false;
  bool titleFamily = false;
  QMargins padding;
};

// Fields a case does not set keep their defaults, which polish reads as "inherit": no colour, size
// 0, no bold, zero padding.
LabelStyle StyleOf(LabelLook look) {
  LabelStyle s;
  switch (look) {
    case LabelLook::None:
      break;
    case LabelLook::Title:
      s.text = Qt::white, s.pixelSize = 13, s.bold = true, s.titleFamily = true;
      break;
    case LabelLook::Caption:
      s.text = kGold, s.bold = true;
      break;
    case LabelLook::Note:
      s.text = QColor(0xa8, 0xab, 0xb2), s.pixelSize = 11;
      break;
    case LabelLook::Warning:
      s.text = QColor(0xff, 0xb3, 0x6b), s.pixelSize = 11;
      break;
    case LabelLook::Pane:
      s.text = QColor(0xff, 0xb3, 0x47), s.disabledText = kDimText, s.pixelSize = 11, s.monospace = true;
      s.padding = QMargins(3, 1, 3, 1);
      break;
    case LabelLook::Value:
      s.text = kDarkText, s.bold = true, s.padding = QMargins(2, 0, 2, 0);
      break;
    case LabelLook::Status:  // the link presenter colours the text
      s.padding = QMargins(7, 2, 7, 2);
      break;
    case LabelLook::EqPass:
      s.text = QColor(243, 152, 0, 210), s.pixelSize = 18, s.bold = true, s.padding = QMargins(12, 4, 12, 4);
      break;
    case LabelLook::Blink:
      s.text = Qt::white, s.bold = true, s.padding = QMargins(6, 2, 6, 2);
      break;
    case LabelLook::BlinkDim:
      s.text = QColor(0xff, 0xd6, 0xd2), s.bold = true, s.padding = QMargins(6, 2, 6, 2);
      break;
    case LabelLook::TypeChosen:
      s.text = QColor(128, 128, 128);
      break;
    case LabelLook::TypeOther:
      s.text = Qt::white;
      break;
    case LabelLook::NumberChosen:
      s.text = kDarkText;
      break;
  }
  return s;
}

// Looks that come and go with a property: a widget leaving one gets its inherited palette and font back.
bool LookChanges(const QWidget* w) {
  // The tests ask whether the property is present, not what it holds. A label whose "typeLook" is
  // still set but names no look is thus told apart from a label that never had one, and polish
  // knows to clean it up.
  return dynamicProperty(w, "typeLook").isValid() || dynamicProperty(w, "numberLook").isValid() ||
         dynamicProperty(w, "dim").isValid();
}

// Bold of a font. The application font names its regular face, so the bold is that face emboldened.
QFont Bold(QFont f) {
  f.setBold(true);
  return f;
}

// The font starts from the application's font for this widget, not from w->font(), so polishing a
// widget twice gives the same font and nothing from an earlier look carries over. A size of 0
// keeps the application's size.
QFont FontFor(const QWidget* w, int pixelSize, bool bold, bool monospace, bool titleFamily) {
  QFont f = QApplication::font(w);
  // Characters these families lack come from the application's own first, as everywhere else.
  const QStringList captions = f.families();
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  if (bold) f = Bold(f);
  if (monospace) {
    f.setFamilies(QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono")} + captions);
    // The hint steers Qt towards a fixed-width substitute when the families named above are not
    // installed.
    f.setStyleHint(QFont::Monospace);
  }
  if (titleFamily) {
    f.setFamilies(
        QStringList{QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans")} +
        captions);
  }
  // The application font's face name belongs to its own family, not to these.
  if (monospace || titleFamily) f.setStyleName(QString());
  return f;
}

// Giving the widget its own palette also sets WA_SetPalette on it, which is the mark polish looks
// for when it later has to take a look's colour away.
void SetTextColour(QWidget* w, QPalette::ColorRole role, const QColor& colour,
                   const std::optional<QColor>& disabled = std::nullopt) {
  QPalette p;  // only this role; every other is inherited
  // Without a group, setColor writes the role for the active, inactive and disabled groups
  // together. The disabled colour must therefore be set after it, or it would be overwritten.
  p.setColor(role, colour);
  if (disabled) p.setColor(QPalette::Disabled, role, *disabled);
  w->setPalette(p);
}

// --- Painting helpers ----------------------------------------------------------------------------------

// A rounded rectangle filled and outlined inside `rect` (the outline's width is inside the rectangle).
void Box(QPainter* p, const QRect& rect, const QBrush& fill, const QColor& border, qreal radius,
         qreal borderWidth = 1.0) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing, radius > 0);
  // A pen is centred on the path it follows, so the path moves in by half the pen's width to keep
  // the stroke inside `rect`. A border of 2 insets the path by 1. An invalid colour means no
  // border, and then the fill reaches the full rectangle.
  const qreal half = border.isValid() ? borderWidth / 2 : 0;
  const QRectF r = QRectF(rect).adjusted(half, half, -half, -half);
  p->setPen(border.isValid() ? QPen(border, borderWidth) : QPen(Qt::NoPen));
  p->setBrush(fill);
  if (radius > 0) {
    p->drawRoundedRect(r, radius, radius);
  } else {
    p->drawRect(r);
  }
  p->restore();
}

// The gradient's end points are in the painter's coordinates, not relative to a shape, so `r` has
// to be the rectangle that is filled with it.
QLinearGradient Vertical(const QRect& r, const QColor& top, const QColor& bottom) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

// A chevron, a stroked V with round ends, pointing `arrow` in a square of `size` centred in `r`.
void Chevron(QPainter* p, const QRect& r, Qt::ArrowType arrow, const QColor& colour, qreal size) {
  // The centre is taken in floating point, since QRect::center() would round to a whole pixel and
  // push the chevron off centre in rectangles of even size.
  const QPointF c = QRectF(r).center();
  // The points below are laid out for a size of 10 and scaled by k. At size 8, k is 0.8, so the
  // down arrow runs from (-2.8, -1.2) through (0, 1.6) to (2.8, -1.2) about the centre, with a pen
  // 1.28 wide.
  const qreal k = size / 10.0;
  QPointF a, b, d;
  switch (arrow) {
    case Qt::UpArrow:
      a = {-3.5, 1.5}, b = {0, -2}, d = {3.5, 1.5};
      break;
    case Qt::DownArrow:
      a = {-3.5, -1.5}, b = {0, 2}, d = {3.5, -1.5};
      break;
    case Qt::LeftArrow:
      a = {1.5, -3.5}, b = {-2, 0}, d = {1.5, 3.5};
      break;
    // The right arrow, and whatever else is passed in, ends up here, so the three points are set
    // on every path.
    default:
      a = {-1.5, -3.5}, b = {2, 0}, d = {-1.5, 3.5};
      break;
  }
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(QPen(colour, 1.6 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p->setBrush(Qt::NoBrush);
  const QPointF points[] = {c + a * k, c + b * k, c + d * k};
  p->drawPolyline(points, 3);
  p->restore();
}

// Paints a button's background and border for drawPrimitive; the label follows separately through
// drawControl. Mouse and press state come from the option, while the kind of look comes from the
// widget's properties. Each case returns after painting the whole panel, so nothing of Fusion's
// own button is mixed in.
void DrawButtonPanel(const QStyleOption* opt, QPainter* p, const QWidget* w) {
  const bool enabled = opt->state & QStyle::State_Enabled;
  const bool hover = enabled && (opt->state & QStyle::State_MouseOver);
  // A checked button counts as pressed too. Cases that must tell a held button from a checked one
  // look at State_Sunken themselves.
  const bool pressed = opt->state & (QStyle::State_Sunken | QStyle::State_On);
  const QRect r = opt->rect;
  switch (ButtonKindOf(w)) {
    case ButtonKind::Window: {
      const bool close = Property(w, "window") == QLatin1String("close");
      // State_Sunken is asked for again because `pressed` also covers checked buttons; a window
      // button that is checked but not held down keeps its hover or bare look.
      if (pressed && (opt->state & QStyle::State_Sunken)) {
        p->fillRect(r, close ? QColor(0xa8, 0x2a, 0x20) : QColor(255, 255, 255, 55));
      } else if (hover) {
        p->fillRect(r, close ? QColor(0xd8, 0x3b, 0x2d) : QColor(255, 255, 255, 30));
      }
      // With neither press nor hover nothing is painted, and the title area behind the button
      // shows through.
      return;
    }
    case ButtonKind::Tab: {
      const QString kind = Property(w, "tab");
      const bool selected = dynamicProperty(w, "selected").toBool();
      p->save();
      p->setRenderHint(QPainter::Antialiasing);
      if (selected) {
        QPainterPath path;
        const QRectF f(r);
        if (kind == QLatin1String("sub")) {  // square on the left, with an accent bar there
          // The rounded rectangle sticks out 4 pixels to the left, more than its corner radius of
          // 3, and the clip to the button cuts those left corners off. That leaves square corners
          // on the left and round ones on the right. The same trick works downwards in the other
          // branch.
          path.addRoundedRect(f.adjusted(-4, 0, 0, 0), 3, 3);
          p->setClipRect(r);
          p->fillPath(path, kLines);
          p->fillRect(QRect(r.left(), r.top(), 2, r.height()), kAccent);
        } else {  // square at the bottom, with an accent bar there
          path.addRoundedRect(f.adjusted(0, 0, 0, 4), 3, 3);
          p->setClipRect(r);
          p->fillPath(path, kLines);
          if (kind == QLatin1String("page"))
            p->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), kAccent);
        }
      } else if (hover) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r), 3, 3);
        p->fillPath(path, QColor(255, 255, 255, 18));
      }
      // Ends the clip set for a selected tab and the antialiasing, so the language button's
      // outline below is drawn under the painter's earlier state.
      p->restore();
      if (kind == QLatin1String("lang"))
        Box(p, r, Qt::NoBrush, selected ? kAccent : QColor(0x5b, 0x3c, 0x0a), 3);
      return;
    }
    case ButtonKind::Radio:
    case ButtonKind::RadioDown: {
      // The circle takes the shorter side and is centred along the longer one. In a button of 20
      // by 12 it is 12 across and starts 4 pixels from the left.
      const int d = qMin(r.width(), r.height());
      const QRect c(r.left() + (r.width() - d) / 2, r.top() + (r.height() - d) / 2, d, d);
      QBrush fill(kDeep);
      QColor border = enabled ? QColor(0x6a, 0x6d, 0x74) : kLines;
      if (ButtonKindOf(w) == ButtonKind::RadioDown) {
        // The dot and the ring around it are one gradient: the narrow step from 0.55 to 0.6 makes
        // the dot's edge look sharp. In a circle 12 across, with radius 6, the accent ends at 3.3
        // and the dark ring begins at 3.6.
        QRadialGradient g(QRectF(c).center(), d / 2.0);
        g.setColorAt(0, QColor(0xff, 0xd0, 0x8a));
        g.setColorAt(0.55, kAccent);
        g.setColorAt(0.6, kDeep);
        g.setColorAt(1, kDeep);
        fill = QBrush(g);
        if (enabled) border = kAccent;
      }
      Box(p, c, fill, border, d / 2.0);
      return;
    }
    case ButtonKind::LinkButton: {
      // Either the button's own press or checked state, or the "look" property set from outside,
      // shows the link button as down, so a program state can hold it down without the mouse.
      const bool down = pressed || Property(w, "look") == QLatin1String("down");
      if (down) {
        Box(p, r, kDeep, kAccent, 3);
      } else if (hover) {
        Box(p, r, QColor(0xff, 0xbf, 0x5a), kAccentDark, 3);
      } else {
        Box(p, r, Vertical(r, kAccentLight, kAccent), kAccentDark, 3);
      }
      return;
    }
    case ButtonKind::Down:
      if (enabled) {
        Box(p, r, Vertical(r, kAccentLight, kAccent), kAccentDark, 3);
      } else {
        Box(p, r, QColor(0x9a, 0x6a, 0x22), QColor(0x7a, 0x54, 0x18), 3);
      }
      return;
    // Latched has one appearance: hovering, pressing and disabling the button do not change it.
    case ButtonKind::Latched:
      Box(p, r, QColor(0x3a, 0x33, 0x28), QColor(0x6a, 0x4a, 0x14), 3);
      return;
    case ButtonKind::Plain:
      if (!enabled) {
        Box(p, r, QColor(0x36, 0x38, 0x3d), QColor(0x45, 0x48, 0x4f), 3);
      } else if (opt->state & QStyle::State_Sunken) {
        Box(p, r, QColor(0x2a, 0x2c, 0x31), kAccent, 3);
      } else {
        Box(p, r, Vertical(r, kLines, QColor(0x3b, 0x3e, 0x45)), hover ? kAccent : QColor(0x55, 0x58, 0x5f),
            3);
      }
      return;
  }
}

// The text colour of a button's label where it is not the palette's.
std::optional<QColor> ButtonTextColour(const QStyleOption* opt, const QWidget* w) {
  const bool enabled = opt->state & QStyle::State_Enabled;
  switch (ButtonKindOf(w)) {
    case ButtonKind::Down:
      return enabled ? kDarkText : QColor(0x3a, 0x2a, 0x10);
    case ButtonKind::Latched:
      return kGold;
    case ButtonKind::LinkButton:
      if (opt->state & (QStyle::State_Sunken | QStyle::State_On)) return kAccent;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// A copy of a button's label option with the text colour of the button's look.
template <typename Option>
Option LabelOption(const Option& option, const QWidget* w) {
  // Copying as the concrete option type keeps the text, icon and other fields of the derived
  // option, which a copy made as plain QStyleOption would lose. The caller's option is const and
  // stays unchanged.
  Option label(option);
  if (const std::optional<QColor> text = ButtonTextColour(&option, w))
    label.palette.setColor(QPalette::ButtonText, *text);
  return label;
}

bool BoldButton(const QWidget* w) {
  const ButtonKind kind = ButtonKindOf(w);
  return kind == ButtonKind::Down || kind == ButtonKind::LinkButton;
}

// Backgrounds and borders of the window's regions, cards and labels; false for a frame without a look.
bool DrawFrameLook(const QStyleOption* opt, QPainter* p, const QWidget* w) {
  if (!w) return false;
  // The whole widget is used instead of opt->rect, because a QFrame's frame rectangle leaves out
  // the contents margins. Those margins hold the padding that polish sets, and the background has
  // to cover it.
  const QRect r = w->rect();
  switch (LabelLookOf(w)) {
    case LabelLook::Pane:
      Box(p, r, QColor(0x1c, 0x1d, 0x20), QColor(0x45, 0x48, 0x4f), 2);
      return true;
    case LabelLook::Value:
      Box(p, r, kAccent, QColor(), 2);
      return true;
    case LabelLook::Status:
      Box(p, r, QColor(0xec, 0xee, 0xf1), QColor(0xc9, 0xcc, 0xd2), 3);
      return true;
    case LabelLook::EqPass:
      Box(p, r, QColor(255, 255, 255, 170), QColor(243, 152, 0, 200), 4, 2);
      return true;
    case LabelLook::Blink:
      Box(p, r, QColor(0xb3, 0x26, 0x1e), QColor(), 2);
      return true;
    case LabelLook::BlinkDim:
      Box(p, r, QColor(0x6e, 0x1a, 0x15), QColor(), 2);
      return true;
    case LabelLook::TypeChosen:
      p->fillRect(r, Qt::white);
      return true;
    case LabelLook::TypeOther:
      p->fillRect(r, QColor(128, 128, 128));
      return true;
    case LabelLook::NumberChosen:
      p->fillRect(r, kAccent);
      return true;
    // These looks change just the text, so they have no background here and go on to the tests
    // below.
    case LabelLook::None:
    case LabelLook::Title:
    case LabelLook::Caption:
    case LabelLook::Note:
    case LabelLook::Warning:
      break;
  }
  const QString role = Property(w, "role");
  if (role == QLatin1String("card")) {
    Box(p, r, QColor(0x31, 0x33, 0x38), QColor(0x48, 0x4b, 0x52), 5);
    return true;
  }
  if (role == QLatin1String("lockbox")) {
    Box(p, r, QColor(0x2a, 0x2b, 0x30), QColor(0xe0, 0x33, 0x2a), 6, 2);
    return true;
  }
  if (Named(w, "RzGroupBox17")) {  // the page bar
    p->fillRect(r, QColor(0x25, 0x27, 0x2b));
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), QColor(0x3d, 0x40, 0x47));
    return true;
  }
  if (Named(w, "RzGroupBox2")) {  // the right panel
    p->fillRect(r, kRaised);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), QColor(0x1c, 0x1d, 0x20));
    return true;
  }
  if (Named(w, "AdvPanel1")) {  // the graph panel
    p->fillRect(r, Qt::white);
    Box(p, r, Qt::NoBrush, QColor(230, 230, 230), 0);
    return true;
  }
  if (Named(w, "AdvPanel2")) {
    p->fillRect(r, QColor(238, 238, 238));
    return true;
  }
  // A scroll area gets a plain line border when it asks for a frame. With NoFrame the function
  // returns false and the base style decides.
  if (qobject_cast<const QAbstractScrollArea*>(w)) {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(opt);
    if (frame && frame->frameShape != QFrame::NoFrame) {
      Box(p, r, Qt::NoBrush, kLines, 0);
      return true;
    }
  }
  return false;
}

// --- Geometry of the complex controls ------------------------------------------------------------------

QRect SliderHandle(const QStyleOptionSlider* o) {
  const QRect r = o->rect;
  const int span = (o->orientation == Qt::Horizontal ? r.width() : r.height()) - kSliderHandleLength;
  // A slider shorter than its handle would give a negative travel; qMax turns that into 0 and the
  // handle stays at the start. `upsideDown` is what puts the maximum of an upright slider at the
  // top.
  const int pos = QStyle::sliderPositionFromValue(o->minimum, o->maximum, o->sliderPosition, qMax(0, span),
                                                  o->upsideDown);
  if (o->orientation == Qt::Horizontal)
    return QRect(r.left() + pos, r.center().y() - kSliderHandleThickness / 2 + 1, kSliderHandleLength,
                 kSliderHandleThickness);
  return QRect(r.center().x() - kSliderHandleThickness / 2 + 1, r.top() + pos, kSliderHandleThickness,
               kSliderHandleLength);
}

// Centred by the same formula as the handle, so both share one axis. With the centre at y, the
// handle spans y - 8 to y + 9 and the groove y - 2 to y + 3.
QRect SliderGroove(const QStyleOptionSlider* o) {
  const QRect r = o->rect;
  if (o->orientation == Qt::Horizontal)
    return QRect(r.left(), r.center().y() - kSliderGroove / 2 + 1, r.width(), kSliderGroove);
  return QRect(r.center().x() - kSliderGroove / 2 + 1, r.top(), kSliderGroove, r.height());
}

// Computes the parts that lie end to end along the bar: line button, page area, slider, page area,
// line button. Example: a bar 200 long has buttons of 12 and a groove of 176. With a range of 0 to
// 100 and a page step of 25 the slider is 176 * 25 / 125 = 35 long. At position 100 it starts at
// 12 + 141 = 153 and ends where the last button begins, at 188, leaving 0 for the page area after
// it.
QRect ScrollBarPart(const QStyleOptionSlider* o, QStyle::SubControl sub) {
  const bool horizontal = o->orientation == Qt::Horizontal;
  const QRect r = o->rect;
  const int length = horizontal ? r.width() : r.height();
  // On a short bar the two buttons share the length: 20 pixels give 10 each and a groove of 0.
  const int button = qMin(kScrollButton, length / 2);
  const int grooveLength = qMax(0, length - 2 * button);
  // Turns a start and a size along the bar into a rectangle across its full thickness, so the sums
  // below need not care about the orientation.
  const auto along = [&](int start, int size) {
    return horizontal ? QRect(r.left() + start, r.top(), size, r.height())
                      : QRect(r.left(), r.top() + start, r.width(), size);
  };
  const int range = o->maximum - o->minimum;
  // With nothing to scroll the slider fills the groove, which also avoids dividing by a range and
  // page step that may both be 0.
  int sliderLength = grooveLength;
  if (range > 0) {
    // The product is taken in 64 bits because a page step in a large document times the groove
    // length can exceed an int.
    sliderLength = int(qint64(grooveLength) * o->pageStep / (range + o->pageStep));
    // The minimum is itself capped by the groove, as qBound needs its lower limit not to exceed
    // the upper one. A groove of 15 gives a slider of 15, not 24.
    sliderLength = qBound(qMin(kScrollSliderMin, grooveLength), sliderLength, grooveLength);
  }
  const int sliderStart =
      button + QStyle::sliderPositionFromValue(o->minimum, o->maximum, o->sliderPosition,
                                               grooveLength - sliderLength, o->upsideDown);
  switch (sub) {
    case QStyle::SC_ScrollBarSubLine:
      return along(0, button);
    case QStyle::SC_ScrollBarAddLine:
      return along(length - button, button);
    case QStyle::SC_ScrollBarGroove:
      return along(button, grooveLength);
    case QStyle::SC_ScrollBarSlider:
      return along(sliderStart, sliderLength);
    case QStyle::SC_ScrollBarSubPage:
      return along(button, sliderStart - button);
    case QStyle::SC_ScrollBarAddPage:
      return along(sliderStart + sliderLength, length - button - sliderStart - sliderLength);
    default:
      return {};
  }
}

// A tool button whose click opens its menu (the chevron takes the right end of the button).
constexpr int kMenuIndicatorSpace = 16;
// Accepts null, because sizeFromContents passes on the result of a cast that can fail.
bool InstantMenu(const QStyleOptionToolButton* o) {
  return o && (o->features & QStyleOptionToolButton::HasMenu) &&
         !(o->features & QStyleOptionToolButton::MenuButtonPopup);
}

bool IsBandTypeBox(const QWidget* w) {
  return Property(w, "role") == QLatin1String("bandType");
}

// The title's rectangle, shared by the drawing, subControlRect and the size hint. The width is
// measured in bold because the title is drawn in bold, and the 6 extra pixels leave 3 on each side
// of the centred text. An empty title gives an empty rectangle, which tells the drawing code not
// to break the frame.
QRect GroupTitle(const QStyleOptionGroupBox* o, const QWidget* w) {
  if (o->text.isEmpty()) return {};
  const QFont font = w ? w->font() : QApplication::font();
  const int width = QFontMetrics(Bold(font)).horizontalAdvance(o->text) + 6;
  return QRect(o->rect.left() + 10, o->rect.top(), width, QFontMetrics(font).height());
}

}  // namespace

// QProxyStyle takes ownership of the Fusion style. Whatever the overrides below do not handle goes
// on to it.
SonexaStyle::SonexaStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// Applies what must be stored on the widget itself: palette, font and margins. The backgrounds are
// read from the properties at paint time, but these are not, so code that changes a look's
// property has to have the widget polished again. The branches are exclusive: the first that fits
// the widget returns.
void SonexaStyle::polish(QWidget* w) {
  QProxyStyle::polish(w);
  if (!w) return;

  if (const LabelLook look = LabelLookOf(w); look != LabelLook::None) {
    const LabelStyle s = StyleOf(look);
    if (s.text) {
      SetTextColour(w, QPalette::WindowText, *s.text, s.disabledText);
    } else if (LookChanges(w) && w->testAttribute(Qt::WA_SetPalette)) {
      w->setPalette(QPalette());
    }
    // The same rule for the font: a look that asks for nothing special, such as TypeChosen, clears
    // the font that an earlier look may have set.
    if (s.pixelSize || s.bold || s.monospace || s.titleFamily) {
      w->setFont(FontFor(w, s.pixelSize, s.bold, s.monospace, s.titleFamily));
    } else if (LookChanges(w) && w->testAttribute(Qt::WA_SetFont)) {
      w->setFont(QFont());
    }
    // Set even when the padding is zero, so that the padding of an earlier look does not remain.
    w->setContentsMargins(s.padding);
    return;
  }
  // The cast matters: without it a widget of another class carrying one of these properties would
  // lose a palette or font it was given elsewhere.
  if (LookChanges(w) && qobject_cast<QLabel*>(w)) {  // a look that went away
    if (w->testAttribute(Qt::WA_SetPalette)) w->setPalette(QPalette());
    if (w->testAttribute(Qt::WA_SetFont)) w->setFont(QFont());
    w->setContentsMargins(QMargins());
    return;
  }
  if (dynamicProperty(w, "tab").isValid()) {  // tab buttons: orange text, white while selected
    // The text colour is stored here, while DrawButtonPanel reads "selected" at each paint. After
    // a change of "selected" the button therefore needs polishing as well as repainting, or text
    // and background disagree.
    SetTextColour(w, QPalette::ButtonText,
                  dynamicProperty(w, "selected").toBool() ? QColor(Qt::white) : kAccent);
    w->setFont(FontFor(w, Property(w, "tab") == QLatin1String("sub") ? 12 : 13, false, false, false));
    return;
  }
  if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    // Just the tab bar of the settings panel is adjusted; other tab bars leave unchanged, but
    // still return here.
    if (Named(tabs->parentWidget(), "AdvPageControl1")) {
      tabs->setDrawBase(false);
      tabs->setFont(FontFor(w, 12, false, false, false));
    }
    return;
  }
  const QString name = w->objectName();
  if (name == QLatin1String("AdvTabSheet1") || name == QLatin1String("AdvTabSheet2") ||
      name == QLatin1String("AdvTabSheet3")) {
    QPalette p;
    p.setColor(QPalette::Window, kRaised);
    w->setPalette(p);
    // A plain widget does not paint its Window colour unless told to fill its background, so the
    // palette set above would have no effect without this.
    w->setAutoFillBackground(true);
    return;
  }
  // Must stand before the item view test: QHeaderView derives from QAbstractItemView and would
  // otherwise get the colours of a list.
  if (qobject_cast<QHeaderView*>(w)) {
    SetTextColour(w, QPalette::ButtonText, kGold);
    return;
  }
  if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
    // Lists and the log are dark with light text; edit boxes are the other way round.
    QPalette p;
    p.setColor(QPalette::Base, kDeep);
    p.setColor(QPalette::AlternateBase, QColor(0x25, 0x26, 0x2a));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe9, 0xeb));
    p.setColor(QPalette::Disabled, QPalette::Text, kDimText);
    w->setPalette(p);
  }
}

// In the overrides below, `return` means the element is fully drawn, or left out on purpose, and
// `break` hands it to Fusion.
void SonexaStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  switch (element) {
    case PE_PanelButtonTool:
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
      // The look is read from the button's properties, so a panel drawn for something other than a
      // button, or with no widget, is left to Fusion.
      if (qobject_cast<const QAbstractButton*>(widget)) {
        DrawButtonPanel(option, painter, widget);
        return;
      }
      break;
    case PE_FrameButtonTool:
    case PE_FrameDefaultButton:
      // Nothing is drawn: DrawButtonPanel has already painted the border, and a second frame would
      // lie over it.
      if (qobject_cast<const QAbstractButton*>(widget)) return;
      break;
    case PE_PanelLineEdit:
    case PE_FrameLineEdit: {
      if (element == PE_FrameLineEdit) return;  // the panel draws its own border
      const bool enabled = option->state & State_Enabled;
      QColor fill = QColor(230, 230, 230);
      QColor border = QColor(0x5a, 0x5d, 0x66);
      // Being disabled outranks the rest: the "band" shade and the focus border are looked at just
      // for enabled boxes.
      if (!enabled) {
        fill = QColor(0x4a, 0x4c, 0x52), border = QColor(0x45, 0x48, 0x4f);
      } else {
        if (Property(widget, "band") == QLatin1String("current")) fill = QColor(200, 200, 200);
        if (option->state & State_HasFocus) border = kAccent;
      }
      Box(painter, option->rect, fill, border, 2);
      return;
    }
    case PE_FrameTabWidget:
      if (Named(widget, "AdvPageControl1")) {
        painter->fillRect(option->rect, kRaised);
        painter->fillRect(QRect(option->rect.left(), option->rect.top(), option->rect.width(), 1), kLines);
      }
      // Reached for other tab widgets as well, which thus get no frame.
      return;
    case PE_FrameTabBarBase:
      return;
    case PE_PanelTipLabel:
      Box(painter, option->rect, kDeep, kAccent, 0);
      return;
    default:
      break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SonexaStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  switch (element) {
    case CE_ShapedFrame:
      if (DrawFrameLook(option, painter, widget)) return;
      break;
    case CE_ToolButtonLabel:
      if (const auto* o = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
        QStyleOptionToolButton label = LabelOption(*o, widget);
        // The tool button label takes its font from the option, whereas the push button label
        // below uses the painter's font; hence the two ways of making the text bold.
        if (BoldButton(widget)) label.font = Bold(label.font);
        // Calls the base class, not proxy(), which would lead straight back into this case and
        // recurse without end.
        QProxyStyle::drawControl(element, &label, painter, widget);
        return;
      }
      break;
    case CE_PushButtonLabel:
      if (const auto* o = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        const QStyleOptionButton label = LabelOption(*o, widget);
        painter->save();
        if (BoldButton(widget)) painter->setFont(Bold(painter->font()));
        QProxyStyle::drawControl(element, &label, painter, widget);
        painter->restore();
        return;
      }
      break;
    case CE_ComboBoxLabel: {
      painter->save();
      // The base style writes the current text with the painter's pen, so the colour is set there;
      // save and restore keep it from leaking into later drawing.
      painter->setPen((option->state & State_Enabled) ? QColor(0xe8, 0xe9, 0xeb) : kDimText);
      QProxyStyle::drawControl(element, option, painter, widget);
      painter->restore();
      return;
    }
    case CE_TabBarTabShape:
      if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
        // One pixel is left free at the right as a gap between tabs. The label uses the same
        // rectangle so that the text is centred on the painted part, and sizeFromContents adds the
        // pixel back to the tab's width.
        const QRect r = tab->rect.adjusted(0, 0, -1, 0);
        if (tab->state & State_Selected) {
          painter->fillRect(r, kLines);
          painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), kAccent);
        } else if (tab->state & State_MouseOver) {
          painter->fillRect(r, QColor(255, 255, 255, 18));
        }
        return;
      }
      break;
    case CE_TabBarTabLabel:
      if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
        painter->save();
        painter->setPen((tab->state & State_Selected) ? QColor(Qt::white) : kAccent);
        painter->drawText(tab->rect.adjusted(0, 0, -1, 0), Qt::AlignCenter | Qt::TextShowMnemonic, tab->text);
        painter->restore();
        return;
      }
      break;
    case CE_ProgressBarGroove:
      if (Named(widget, "RzProgressStatus1")) {
        painter->fillRect(option->rect, QColor(0x10, 0x10, 0x10));
        painter->setPen(QColor(0x40, 0x40, 0x40));
        // An outline drawn with a one pixel pen extends one pixel past the rectangle's width and
        // height, so both are reduced by 1.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
      }
      break;
    case CE_ProgressBarContents:
      // The status dialog's bar is an LED row: separate green segments up to the percentage.
      if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
          bar && Named(widget, "RzProgressStatus1")) {
        const QRect r = bar->rect.adjusted(2, 2, -2, -2);
        // At least 1, since a bar whose minimum equals its maximum would otherwise divide by zero
        // below.
        const int span = std::max(1, bar->maximum - bar->minimum);
        // The clamp treats progress below the minimum, as after a reset, as none and progress past
        // the maximum as full. Example: a bar 200 wide has 196 inside its margins, so 50 of 100
        // fills 98. Segments start at 0, 10 and so on to 90, the last ending at exactly 98, which
        // makes 10.
        const int filled = r.width() * std::clamp(bar->progress - bar->minimum, 0, span) / span;
        constexpr int kSegment = 8;
        // A segment is drawn when it fits whole into the filled width, so the row grows in steps
        // of 10 pixels and not smoothly.
        for (int x = 0; x + kSegment <= filled; x += kSegment + 2)
          painter->fillRect(QRect(r.left() + x, r.top(), kSegment, r.height()), QColor(0x20, 0xd0, 0x20));
        return;
      }
      break;
    // Paints just the section's background with its right and bottom lines; the header's text is a
    // separate element, drawn in the gold that polish put in the palette.
    case CE_HeaderSection: {
      const QRect r = option->rect;
      painter->fillRect(r, QColor(0x2c, 0x2e, 0x33));
      painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), QColor(0x3a, 0x3c, 0x42));
      painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kLines);
      return;
    }
    default:
      break;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void SonexaStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
  const bool enabled = option->state & State_Enabled;
  switch (control) {
    case CC_Slider:
      if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        const bool horizontal = o->orientation == Qt::Horizontal;
        // The same helpers answer subControlRect, so the mouse finds the handle where it is
        // painted. The order is groove, filled part, handle: the filled part ends at the handle's
        // centre and its end is hidden beneath the handle.
        const QRect groove = SliderGroove(o);
        const QRect handle = SliderHandle(o);
        const QColor dark(0x17, 0x18, 0x1b), darkBorder(0x0f, 0x10, 0x12);
        Box(painter, groove, dark, darkBorder, 2);
        // The part on the value's side: left of the handle across, below it upright.
        QRect filled = horizontal ? QRect(groove.left(), groove.top(), handle.center().x() - groove.left(),
                                          groove.height())
                                  : QRect(groove.left(), handle.center().y(), groove.width(),
                                          groove.bottom() - handle.center().y() + 1);
        if (filled.width() > 0 && filled.height() > 0) {
          if (enabled) {
            Box(painter, filled, kAccent, kAccentDark, 2);
          } else {
            Box(painter, filled, QColor(0x5a, 0x5d, 0x66), kLines, 2);
          }
        }
        // The mouse has to be over the handle itself; hovering elsewhere on the slider does not
        // light the border.
        const bool overHandle = (o->activeSubControls & SC_SliderHandle) && (o->state & State_MouseOver);
        if (!enabled) {
          Box(painter, handle, QColor(0x70, 0x73, 0x7b), kLines, 2);
        } else {
          // The shading runs across the slider's thickness: top to bottom when it lies flat, left
          // to right when it stands upright.
          QLinearGradient g = horizontal ? QLinearGradient(handle.topLeft(), handle.bottomLeft())
                                         : QLinearGradient(handle.topLeft(), handle.topRight());
          g.setColorAt(0, QColor(0xf4, 0xf5, 0xf6));
          g.setColorAt(1, QColor(0xc3, 0xc6, 0xcc));
          Box(painter, handle, g, overHandle ? kAccent : QColor(0x20, 0x21, 0x24), 2);
        }
        return;
      }
      break;
    case CC_ScrollBar:
      if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        const bool horizontal = o->orientation == Qt::Horizontal;
        painter->fillRect(o->rect, QColor(0x23, 0x24, 0x28));
        const QColor arrow(0xc9, 0xcc, 0xd2);
        const QRect sub = ScrollBarPart(o, SC_ScrollBarSubLine);
        const QRect add = ScrollBarPart(o, SC_ScrollBarAddLine);
        painter->fillRect(sub, QColor(0x2b, 0x2d, 0x31));
        painter->fillRect(add, QColor(0x2b, 0x2d, 0x31));
        Chevron(painter, sub, horizontal ? Qt::LeftArrow : Qt::UpArrow, arrow, 8);
        Chevron(painter, add, horizontal ? Qt::RightArrow : Qt::DownArrow, arrow, 8);
        QRect slider = ScrollBarPart(o, SC_ScrollBarSlider);
        // Trimmed by 2 pixels on both long sides for drawing alone, so a bar 10 thick shows a
        // slider 6 thick. The part that takes the mouse keeps the full thickness.
        slider = horizontal ? slider.adjusted(0, 2, 0, -2) : slider.adjusted(2, 0, -2, 0);
        const bool overSlider = (o->activeSubControls & SC_ScrollBarSlider) && (o->state & State_MouseOver);
        Box(painter, slider, overSlider ? kAccent : QColor(0x5a, 0x5d, 0x66), QColor(), 3);
        return;
      }
      break;
    case CC_ComboBox:
      if (const auto* o = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
        QColor border(0x52, 0x55, 0x5d);
        if (!enabled) {
          border = QColor(0x3f, 0x41, 0x48);
        } else if (o->state & State_MouseOver) {
          border = kAccent;
        }
        // Draws the box and its chevron without the current text, which comes later through
        // CE_ComboBoxLabel.
        Box(painter, o->rect, kDeep, border, 2);
        const QRect arrow = subControlRect(CC_ComboBox, o, SC_ComboBoxArrow, widget);
        Chevron(painter, arrow, Qt::DownArrow, enabled ? kAccent : QColor(0x6a, 0x6d, 0x74), 9);
        return;
      }
      break;
    case CC_GroupBox:
      if (const auto* o = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
        const QRect title = GroupTitle(o, widget);
        painter->save();
        if (!title.isEmpty()) {
          QRegion outside(o->rect);
          // The frame's top line runs through the middle of the title, so the title's area is cut
          // out of the clip before the frame is drawn. This leaves a real gap instead of painting
          // over the line, whatever colour lies behind. The restore below lifts the clip again, or
          // the title could not be drawn.
          painter->setClipRegion(outside.subtracted(QRegion(title)));
        }
        Box(painter, o->rect.adjusted(0, kGroupTitleTop, 0, 0), Qt::NoBrush,
            enabled ? kLines : QColor(0x3f, 0x41, 0x48), 4);
        painter->restore();
        if (!title.isEmpty()) {
          painter->save();
          painter->setFont(Bold(painter->font()));
          painter->setPen(enabled ? kGold : kDimText);
          painter->drawText(title, Qt::AlignCenter | Qt::TextShowMnemonic, o->text);
          painter->restore();
        }
        return;
      }
      break;
    case CC_ToolButton:
      // The window buttons raise only under the mouse; every other button shows its panel always. A
      // button that opens its menu at once shows an accent chevron at its right end instead of Fusion's
      // small arrow, its label kept clear of it.
      if (const auto* o = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
        if (ButtonKindOf(widget) != ButtonKind::Window) {
          QStyleOptionToolButton button(*o);
          // The base style paints a tool button's panel when it is raised, sunken or checked;
          // forcing the raised state makes the panel appear for idle buttons too.
          button.state |= State_Raised;
          const bool menu = InstantMenu(o);
          if (menu) {
            button.features &= ~QStyleOptionToolButton::HasMenu;
            // Order matters here: the panel uses the full rectangle, and just then is `button`
            // narrowed for the label. The chevron is placed from the untouched o->rect. For a
            // button spanning 0 to 79 the label ends at 63 and the chevron's area covers 65 to 74.
            proxy()->drawPrimitive(PE_PanelButtonTool, &button, painter, widget);
            button.rect.setRight(button.rect.right() - kMenuIndicatorSpace);
            proxy()->drawControl(CE_ToolButtonLabel, &button, painter, widget);
            const QRect indicator(o->rect.right() - kMenuIndicatorSpace + 2, o->rect.top(),
                                  kMenuIndicatorSpace - 6, o->rect.height());
            Chevron(painter, indicator, Qt::DownArrow, enabled ? kAccent : QColor(0x6a, 0x6d, 0x74), 8);
            return;
          }
          QProxyStyle::drawComplexControl(control, &button, painter, widget);
          return;
        }
      }
      break;
    default:
      break;
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Tells Qt where the parts of a control are, for mouse handling and for placing child widgets.
// These rectangles must agree with what drawComplexControl paints, which is why both go through
// the same helpers and constants.
QRect SonexaStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                  const QWidget* widget) const {
  switch (control) {
    case CC_Slider:
      if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        if (sub == SC_SliderHandle) return SliderHandle(o);
        if (sub == SC_SliderGroove) return SliderGroove(o);
      }
      break;
    case CC_ScrollBar:
      if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        const QRect r = ScrollBarPart(o, sub);
        // ScrollBarPart has no case for SC_ScrollBarFirst and returns a null rectangle, so that
        // one is passed to the base style. For the other parts an empty result is a real answer
        // and is returned.
        if (!r.isNull() || sub != SC_ScrollBarFirst) return r;
      }
      break;
    case CC_ComboBox:
      if (const auto* o = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
        const bool narrow = IsBandTypeBox(widget);
        const int arrowWidth = narrow ? 12 : 14;
        switch (sub) {
          case SC_ComboBoxFrame:
            return o->rect;
          case SC_ComboBoxArrow:
            // The arrow stays inside the one pixel border: in a box spanning 0 to 79 with an arrow
            // of 14 it covers 65 to 78.
            return QRect(o->rect.right() - arrowWidth, o->rect.top() + 1, arrowWidth, o->rect.height() - 2);
          case SC_ComboBoxEditField:
            // An ordinary box keeps 17 pixels at the right free for the arrow. A "bandType" box
            // lets its text area run up to the border, beneath the arrow, to win room in a narrow
            // box.
            return narrow ? o->rect.adjusted(4, 1, -1, -1) : o->rect.adjusted(5, 1, -17, -1);
          default:
            break;
        }
      }
      break;
    case CC_GroupBox:
      if (const auto* o = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
        switch (sub) {
          case SC_GroupBoxFrame:
            return o->rect.adjusted(0, kGroupTitleTop, 0, 0);
          case SC_GroupBoxContents:
            // The contents start 14 pixels down, 5 below the frame's line, and lie 1 pixel inside
            // the other three sides. The size computed in sizeFromContents allows for exactly
            // these margins.
            return o->rect.adjusted(1, kGroupTitleTop + 5, -1, -1);
          case SC_GroupBoxLabel:
            return GroupTitle(o, widget);
          case SC_GroupBoxCheckBox:
            // An empty rectangle: this style gives group boxes no check box.
            return {};
          default:
            break;
        }
      }
      break;
    default:
      break;
  }
  return QProxyStyle::subControlRect(control, option, sub, widget);
}

QRect SonexaStyle::subElementRect(SubElement element, const QStyleOption* option,
                                  const QWidget* widget) const {
  if (element == SE_LineEditContents) return option->rect.adjusted(4, 1, -4, -1);
  return QProxyStyle::subElementRect(element, option, widget);
}

int SonexaStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_SliderLength:
      return kSliderHandleLength;
    case PM_SliderThickness:
    case PM_SliderControlThickness:
      return kSliderHandleThickness;
    case PM_ScrollBarExtent:
      return kScrollExtent;
    case PM_ScrollBarSliderMin:
      return kScrollSliderMin;
    // Zero keeps a button's label still while it is pressed; the colours alone show the press. The
    // tab shifts below do the same for the selected tab.
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
      return 0;
    case PM_TabBarTabShiftVertical:
    case PM_TabBarTabShiftHorizontal:
      return 0;
    case PM_TabBarTabHSpace:
      return 8;
    case PM_TabBarTabVSpace:
      return 14;
    default:
      break;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

// Adds to the contents the room that the drawing and subControlRect take away again, so a change
// of padding in one place has to be matched in the other.
QSize SonexaStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                    const QWidget* widget) const {
  switch (type) {
    case CT_ToolButton:
      switch (ButtonKindOf(widget)) {
        case ButtonKind::Radio:
        case ButtonKind::RadioDown:
          // A radio mark has a fixed size; its text or icon does not widen it.
          return {12, 12};
        case ButtonKind::Window:
          return contentsSize;
        case ButtonKind::Tab:  // padding 2 x 6, no border
          return contentsSize + QSize(15, 7);
        default:
          // The buttons of a spin box are recognised by their parent's role and get almost no
          // padding. The widget may be null, so its parent is asked for with care.
          if (Property(widget ? widget->parentWidget() : nullptr, "role") == QLatin1String("spin"))
            return contentsSize + QSize(2, 2);
          // The chevron's 16 pixels are added here because drawComplexControl takes them off the
          // label's rectangle. Contents 40 wide give a button of 67, of which 51 are left for the
          // label.
          if (InstantMenu(qstyleoption_cast<const QStyleOptionToolButton*>(option)))
            return contentsSize + QSize(11 + kMenuIndicatorSpace, 7);
          return contentsSize + QSize(17, 7);  // padding 1 x 6, border 1
      }
    case CT_PushButton:
      if (ButtonKindOf(widget) == ButtonKind::LinkButton) return contentsSize + QSize(26, 4);
      break;
    case CT_TabBarTab:
      return contentsSize + QSize(1, 0);
    case CT_GroupBox:
      // The width fits the wider of contents and title, the title with 10 pixels on either side.
      // The height adds 15, which is the 14 above and the 1 below that SC_GroupBoxContents leaves
      // out.
      if (const auto* o = qstyleoption_cast<const QStyleOptionGroupBox*>(option))
        return QSize(qMax(contentsSize.width() + 2, GroupTitle(o, widget).width() + 20),
                     contentsSize.height() + kGroupTitleTop + 6);
      break;
    case CT_ComboBox:
      // For an ordinary box, 22 is the 5 on the left and 17 on the right that the edit field gives
      // up. The height is at least 16 plus the 1 pixel border at top and bottom.
      return QSize(contentsSize.width() + (IsBandTypeBox(widget) ? 17 : 22),
                   qMax(contentsSize.height(), 16) + 2);
    default:
      break;
  }
  return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

int SonexaStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
  switch (hint) {
    case SH_ComboBox_Popup:
      return 0;  // a plain list under the box
    case SH_Table_GridLineColor:
      // Style hints are plain ints, so the colour travels as its packed RGBA value and the table
      // view turns it back into a colour.
      return int(QColor(0x3a, 0x3c, 0x42).rgba());
    case SH_ToolTipLabel_Opacity:
      return 255;
    default:
      break;
  }
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace sonexa::ui
