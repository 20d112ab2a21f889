// Message boxes, questions, file choices and confirmation dialogs of the window, in one place: every
// controller tells the user something or asks through here, and tests take the texts (and give the
// answers, the files and the dialogs' verdicts) without anything modal on the screen.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace sonexa::ui {

class Dialogs {
 public:
  enum class Buttons { YesNo, OkCancel };
  enum class FileChoice { Open, Save };

  // What a file dialog asks for.
  struct FileQuestion {
    QString caption;
    QString filter;         // "Filter text (*.txt);;All files (*)"
    QString folderKey;      // settings key of the folder chosen last time, remembered for the next time
    QString suggestedName;  // Save: the name offered in that folder
    QString suffix;         // Save: added to a name typed without one ("txt")
  };

  void setOwner(QWidget* owner) { owner_ = owner; }

  // A box with one OK button. It does not block: the link's timers and the port go on behind it.
  void inform(const QString& text, const QString& caption);
  // A question; true for Yes or OK. It waits for the answer (the event loop keeps running meanwhile).
  bool ask(const QString& text, const QString& caption, Buttons buttons = Buttons::YesNo);
  // A file to open or to save, chosen in a file dialog that starts in the folder chosen last time under
  // the question's key (the user's documents the first time). Empty when cancelled. Saving over an
  // existing file is asked about by the file dialog itself.
  QString chooseFile(FileChoice choice, const FileQuestion& question);
  // Shows a dialog the caller built and waits for it; true when it was accepted (OK).
  bool confirm(QDialog& dialog);

  // Tests: messages and questions go here instead of onto the screen.
  std::function<void(const QString& text, const QString& caption)> informSink;
  std::function<bool(const QString& text, const QString& caption)> askSink;
  // Tests: the file dialog's start (folder, or folder and suggested name) goes here; the path returned is
  // the choice (empty for cancel).
  std::function<QString(FileChoice choice, const QString& start)> fileSink;
  // Tests: the built dialog goes here instead of onto the screen; the return value is the verdict.
  std::function<bool(QDialog& dialog)> dialogSink;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace sonexa::ui
