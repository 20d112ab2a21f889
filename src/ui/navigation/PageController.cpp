#include "ui/navigation/PageController.h"

#include "ui/ControlBinding.h"
#include "ui/MainWindow.h"

namespace sonexa::ui {

PageController::PageController(MainWindow& window, ParameterImage& image, ControlBinding& binding,
                               QObject* parent)
    : QObject(parent), window_(window), image_(image), binding_(binding) {}

PageController::~PageController() = default;

void PageController::install() {}

int PageController::SelectPage(int tab) {
  return sonexa::SelectPage(state_, tab);
}

void PageController::RefreshPage(int which) {
  (void)which;
}

int PageController::SetControlState(QWidget* sender, int mode) {
  (void)sender;
  (void)mode;
  return 0;
}

void PageController::SelectBand(int band) {
  (void)band;
}

}  // namespace sonexa::ui
