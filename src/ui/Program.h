#pragma once

#include <QStringList>

#include "link/DeviceStores.h"
#include "link/qt/LinkForm.h"
#include "link/qt/StatusDialog.h"
#include "model/ParameterImage.h"
#include "ui/ControlBinding.h"
#include "ui/MainWindow.h"
#include "ui/editing/EditController.h"
#include "ui/navigation/PageController.h"

namespace sonexa::ui {

// The running program: the processor's memory and the texts it reports, the binding tables, and the
// three windows wired together. Members are created in the start order (main window, then the hidden
// link form, then the status dialog) and live until the program ends. The program's entry point and
// the end-to-end tests build exactly this object, so the tests exercise the real wiring.
class Program {
 public:
  Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Ports searched after the system's own (--port PATH, the built-in simulator's line).
  void setExtraPorts(const QStringList& ports) { link.port().setExtraPorts(ports); }

  ParameterImage image;
  DeviceStores stores;
  ControlBinding binding;
  MainWindow window;
  // Owns the channel selection that the link and the address transforms read.
  PageController pages;
  link::LinkForm link;
  link::StatusDialog dialog;
  // The single path of numeric edits; writes through the link's pipeline.
  EditController editor;
};

}  // namespace sonexa::ui
