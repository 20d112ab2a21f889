#include "ui/pages/PageBuilder.h"

#include <QWidget>

namespace sonexa::ui {

void buildPageContents(QWidget* mainWindow) {
  if (!mainWindow) return;
}

}  // namespace sonexa::ui
