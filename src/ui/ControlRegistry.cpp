// Registration of named controls; unnamed helper widgets (layouts, frames without a role) stay out.
#include "ui/ControlRegistry.h"

#include <QWidget>

namespace sonexa::ui {

void ControlRegistry::add(QWidget* control) {
  if (!control) return;
  const QString name = control->objectName();
  if (name.isEmpty()) return;
  if (byName_.contains(name)) {
    if (byName_.value(name) != control && !duplicates_.contains(name)) duplicates_.append(name);
    return;
  }
  byName_.insert(name, control);
  order_.append(control);
}

}  // namespace sonexa::ui
