// Every named control of the main window, registered by the code that creates it, in creation order.
// The binding tables and the language texts are filled from here, so nothing walks the widget tree to
// find a control again after it was built.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace sonexa::ui {

class ControlRegistry {
 public:
  // Registers a control under its objectName (set before). A second control of a name already taken is
  // not registered; the name is reported by duplicates().
  void add(QWidget* control);
  // The control of that name, or nullptr.
  QWidget* named(const QString& name) const { return byName_.value(name, nullptr); }
  template <typename T>
  T* get(const char* name) const {
    return qobject_cast<T*>(named(QString::fromLatin1(name)));
  }
  // Every registered control, in the order they were created.
  const QList<QWidget*>& controls() const { return order_; }
  const QStringList& duplicates() const { return duplicates_; }

 private:
  QHash<QString, QWidget*> byName_;
  QList<QWidget*> order_;
  QStringList duplicates_;
};

}  // namespace sonexa::ui
