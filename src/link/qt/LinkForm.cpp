// The hidden link form: a window-less link driver under the form's name and caption.
#include "link/qt/LinkForm.h"

namespace sonexa::link {

LinkForm::LinkForm(ParameterModel& model, LinkView& view, LinkPort* port, QWidget* parent)
    : QWidget(parent), driver_(model, view, port) {
  setObjectName(QStringLiteral("TForm3"));
  setWindowTitle(QStringLiteral("系统"));
  setVisible(false);
}

}  // namespace sonexa::link
