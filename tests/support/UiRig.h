// The real program for ui tests: the Program object with every window and controller, driving a
// recording port instead of a serial line. The link can be put online without a download; every frame
// the program sends is recorded and answered with an acknowledgement, so writes leave one by one as they
// would on a quiet line. Messages and questions are recorded (questions answered as set).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "link/tst_linkcontroller_fakes.h"
#include "support/Controls.h"
#include "support/ModelTestAccess.h"
#include "ui/Program.h"

class QLineEdit;

namespace testsupport {

// A parameter write as it left on the line: device address and value.
using Write = QPair<int, int>;

class UiRig {
 public:
  // `show`: show the window and let its start-up run (bindings, flat EQ, music page, and what follows the
  // first frame). `captureAudio`: open the PC's audio input for the spectrum once the window shows, as the
  // program does. `buildSheetsWhenOpened`: the program builds each sheet not shown at start when it is first
  // chosen, as the program started from the command line does.
  explicit UiRig(bool show = true, bool captureAudio = false, bool buildSheetsWhenOpened = false);
  ~UiRig();

  sonexa::ui::Program& program() { return *program_; }
  sonexa::ui::MainWindow& window() { return program_->window; }
  sonexa::ParameterModel& model() { return program_->model; }
  sonexa::ParameterImage& image() { return sonexa::ModelTestAccess::image(program_->model); }
  sonexa::PageState& page() { return program_->model.page(); }
  sonexa::SelectionState& selection() { return program_->model.selection(); }
  sonexa::link::LinkController& link() { return program_->link.controller(); }
  linktest::RecordingPort& port() { return port_; }
  QString fileFolder() const { return fileFolder_.path(); }

  template <typename T = QWidget>
  T* find(const char* name) {
    return control<T>(&program_->window, name);
  }
  QString text(const char* name);
  // Clicks a button (page tab, tool, switch) by name.
  void press(const char* name);
  // Clicks an edit, replaces its text by typing and presses Enter.
  void type(QLineEdit* edit, const QString& text);

  // Puts the link online without a download; frames are answered with acknowledgements from then on.
  void goOnline();
  // The word writes sent since the last call (other frames are kept apart in otherFrames()).
  QList<Write> writes();
  QList<sonexa::Bytes> otherFrames() const { return otherFrames_; }
  // Runs the pipeline's 20 ms tick `count` times, as its timer would.
  void holdTicks(int count);

  QStringList messages;    // texts of the message boxes, in order
  QStringList questions;   // texts of the questions, in order
  bool answer = true;      // the answer to every question and the verdict on every dialog
  QString chosenFile;      // the file every file dialog chooses (empty: cancelled)
  QStringList fileStarts;  // where the file dialogs started (folder, or folder and suggested name)

 private:
  // The parameter files' folder of this rig (empty at start, removed at the end).
  QTemporaryDir fileFolder_;
  linktest::RecordingPort port_;
  std::unique_ptr<sonexa::ui::Program> program_;
  QList<sonexa::Bytes> otherFrames_;
  bool acknowledge_ = false;
};

}  // namespace testsupport
