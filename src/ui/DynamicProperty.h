// Reading the window's own properties of a control (looks, text ids, roles): properties set on the object
// by name, never declared by its class.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVariant>

namespace sonexa::ui {

// The dynamic property `name` of `object`, invalid when it has none. QObject::property() first searches
// every property the object's classes declare (a string compare for each of QWidget's sixty-odd), which
// made these look-ups some 7 % of the window's start; most asks find nothing, and an object holds only a
// few dynamic properties, so their names are looked at first.
inline QVariant dynamicProperty(const QObject* object, const char* name) {
  if (!object) return {};
  const QList<QByteArray> names = object->dynamicPropertyNames();
  for (const QByteArray& held : names) {
    if (held == name) return object->property(name);
  }
  return {};
}

}  // namespace sonexa::ui
