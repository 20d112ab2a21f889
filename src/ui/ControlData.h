// The Tag and Hint every bound control carries, kept as dynamic properties, with their accessors.
// Handlers tell the controls of one kind apart only by this data.
#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

// Data carried on a control, as the handlers read it. One handler serves all controls of a kind and
// tells them apart only by this data:
//   Tag  - an integer: the control's page ParamAddress, a tab index or a role number.
//   Hint - a text: the ValueKind or role number of a numeric control, "0"/"1" for two-state buttons.
// (A bilingual control carries its text id instead; its texts live in the language table.)
// Both live as dynamic properties so that they travel with the widget and tests can read them.
namespace sonexa::ui {

inline constexpr const char* kTagProperty = "Tag";
inline constexpr const char* kHintProperty = "Hint";

inline void setTag(QObject* control, int tag) {
  control->setProperty(kTagProperty, tag);
}
inline int tag(const QObject* control) {
  return control->property(kTagProperty).toInt();
}
inline bool hasTag(const QObject* control) {
  return control->property(kTagProperty).isValid();
}

inline void setHint(QObject* control, const QString& hint) {
  control->setProperty(kHintProperty, hint);
}
inline QString hint(const QObject* control) {
  return control->property(kHintProperty).toString();
}

}  // namespace sonexa::ui
