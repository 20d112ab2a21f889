// The page refresh: fills the controls of the page blocks from the view image, which it first pulls from
// the device image for the current selection. It runs when the model announces a page change, a reset or
// a whole new image; while it runs the model's refresh flag and the pipeline's send suppression are set,
// so the change handlers it triggers store without sending. It announces ShowingStates (controls that
// show stored states follow) and, when done, PageShown (the graph and the start-up lock follow).
#pragma once

#include <QObject>

#include "model/ParameterModel.h"
#include "ui/window/WindowViews.h"

namespace sonexa::link {
class WritePipeline;
}

namespace sonexa::ui {

class ControlBinding;
class EditController;

class RefreshController : public QObject {
  Q_OBJECT

 public:
  RefreshController(ParameterModel& model, ControlBinding& binding, link::WritePipeline& pipeline,
                    EditController& editor, const PagesView& pages, QObject* parent = nullptr);

  // Refills the controls of page block `which` (kRefreshAll for all) from the image and re-derives the
  // state kept in the image (output mode, link flags, manual flag, EQ pass).
  void RefreshPage(int which);
  // Pulls the view image for the current selection and points the right-channel delay and mute controls
  // at the right block of the output shown.
  void LoadPageView(int mode);

 private:
  void onModelChanged(const ModelChange& change);
  void refreshSlot(int block, int index);
  void showToggleSlot(QWidget* button, ParamAddress address, int value);
  void retargetRightChannel();

  ParameterModel& model_;
  ControlBinding& binding_;
  link::WritePipeline& pipeline_;
  EditController& editor_;
  const PagesView& pages_;
};

}  // namespace sonexa::ui
