// Finding the window's controls in tests by their objectName, as automation does. A missing control ends
// the test program with its name, since nothing after it could mean anything.
#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace testsupport {

template <typename T = QWidget>
T* control(const QObject* root, const QString& name) {
  T* found = root->findChild<T*>(name);
  if (!found) qFatal("no control %s of the expected class", qPrintable(name));
  return found;
}

template <typename T = QWidget>
T* control(const QObject* root, const char* name) {
  return control<T>(root, QString::fromLatin1(name));
}

}  // namespace testsupport
