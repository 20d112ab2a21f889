// Message boxes owned by the main window; see Dialogs.h.
#include "ui/Dialogs.h"

#include <QMessageBox>

namespace sonexa::ui {

void Dialogs::inform(const QString& text, const QString& caption) {
  if (informSink) {
    informSink(text, caption);
    return;
  }
  auto* box = new QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner_);
  box->setObjectName(QStringLiteral("MessageBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->show();
}

bool Dialogs::ask(const QString& text, const QString& caption, Buttons buttons) {
  if (askSink) return askSink(text, caption);
  const auto yes = buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
  const auto no = buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
  QMessageBox box(QMessageBox::Question, caption, text, yes | no, owner_);
  box.setObjectName(QStringLiteral("QuestionBox"));
  box.setDefaultButton(no);
  return box.exec() == yes;
}

}  // namespace sonexa::ui
