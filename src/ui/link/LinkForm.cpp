// The hidden link form: a window-less link driver under the form's name and caption.
#include "ui/link/LinkForm.h"

namespace sonexa::ui {

LinkForm::LinkForm(ParameterModel& model, link::LinkView& view, link::LinkPort* port, QWidget* parent)
    : QWidget(parent), driver_(model, view, port) {
  setObjectName(QStringLiteral("TForm3"));
  setWindowTitle(QStringLiteral("系统"));
  setVisible(false);
}

}  // namespace sonexa::ui
