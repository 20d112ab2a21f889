// Message boxes, file dialogs and confirmations owned by the main window; see Dialogs.h.
#include "ui/Dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

namespace sonexa::ui {

void Dialogs::inform(const QString& text, const QString& caption) {
  if (informSink) {
    informSink(text, caption);
    return;
  }
  // The box lives on the heap because show() returns at once; one on the stack would be gone when
  // inform() ends. WA_DeleteOnClose frees it when the user closes it.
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
  // Enter lands on the refusing button. Closing the box in some way other than Yes or OK gives a
  // result that differs from yes, so the answer is false.
  box.setDefaultButton(no);
  return box.exec() == yes;
}

QString Dialogs::chooseFile(FileChoice choice, const FileQuestion& question) {
  QSettings settings;
  QString folder = settings.value(question.folderKey).toString();
  // The remembered folder may have been deleted since, or sit on a drive that is no longer there.
  if (folder.isEmpty() || !QDir(folder).exists())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // With the folder /eq and the name a.txt, Save starts at /eq/a.txt; Open starts at /eq and
  // ignores the name.
  const QString start = choice == FileChoice::Save && !question.suggestedName.isEmpty()
                            ? QDir(folder).filePath(question.suggestedName)
                            : folder;
  QString chosen;
  if (fileSink) {
    chosen = fileSink(choice, start);
  } else {
    QFileDialog dialog(owner_, question.caption, start, question.filter);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    if (choice == FileChoice::Save) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setDefaultSuffix(question.suffix);
    } else {
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().constFirst();
  }
  // This also runs for an answer from fileSink. A cancel leaves the remembered folder as it was;
  // /eq/a.txt stores /eq.
  if (!chosen.isEmpty()) settings.setValue(question.folderKey, QFileInfo(chosen).absolutePath());
  return chosen;
}

bool Dialogs::confirm(QDialog& dialog) {
  if (dialogSink) return dialogSink(dialog);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace sonexa::ui
