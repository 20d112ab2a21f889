#pragma once

#include <QObject>

#include "model/PageSelection.h"
#include "model/ParameterImage.h"

class QWidget;

namespace sonexa::ui {

class MainWindow;
class ControlBinding;
class EditController;

// Which channel the shared pages show, and the refresh of the page controls from the view image.
// The one owner of the page selection (PageState) and of RefreshFlag, which is set while controls are
// filled from the image so that their change handlers send nothing.
class PageController : public QObject {
  Q_OBJECT

 public:
  PageController(MainWindow& window, ParameterImage& image, ControlBinding& binding,
                 QObject* parent = nullptr);
  ~PageController() override;

  PageState& state() { return state_; }
  const PageState& state() const { return state_; }
  SelectionState& selection() { return state_.selection; }

  // True while a refresh fills the controls.
  bool RefreshFlag() const { return refreshFlag_; }

  // The editing handlers that show values; RefreshPage shows values through them when set.
  void setEditController(EditController* editor) { editor_ = editor; }

  // Sets the window's navigation and start-up hooks to this controller.
  void install();

  // Page tab `tab` pressed: updates the selection and returns the page code.
  int SelectPage(int tab);
  // Refills the view image and the controls of page block `which` (100 = all).
  void RefreshPage(int which);
  // Enables, disables or re-targets a control by mode; returns the control's new state.
  int SetControlState(QWidget* sender, int mode);
  // Makes band `band` of the current page selected and scrolled into view.
  void SelectBand(int band);

 private:
  MainWindow& window_;
  ParameterImage& image_;
  ControlBinding& binding_;
  EditController* editor_ = nullptr;
  PageState state_;
  bool refreshFlag_ = false;
};

}  // namespace sonexa::ui
