// The page refresh: fills the controls of the page blocks from the view image, which it first pulls from
// the device image for the current selection. It runs when the model announces a page change, a group of
// stored words or a whole new image. Showing is one way: controls are set with their signals blocked, so
// no change handler runs and nothing is stored or sent. It announces ShowingStates (controls that show
// stored states follow) and, when done, PageShown (the graph and the start-up lock follow).
#pragma once

#include <QList>
#include <QObject>
#include <QSet>

class QAbstractSlider;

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
  // Fills controls just built from the image as a refresh of every page fills them, and leaves every
  // other control as it is.
  void showNewControls(const QList<QWidget*>& controls);
  // Pulls the view image for the current selection and points the right-channel delay and mute controls
  // at the right block of the output shown.
  void LoadPageView(int mode);

 signals:
  // A track bar was set to show a stored value (its handler did not run).
  void barShown(QAbstractSlider* bar);

 private:
  void onModelChanged(const ModelChange& change);
  // RefreshPage(), filling only the controls in `only` when it is given.
  void refresh(int which, const QSet<QWidget*>* only);
  void refreshSlot(int block, int index, const QSet<QWidget*>* only);
  void showBar(QAbstractSlider* bar, int value);
  void showToggleSlot(QWidget* button, int value);
  void retargetRightChannel();

  ParameterModel& model_;
  ControlBinding& binding_;
  link::WritePipeline& pipeline_;
  EditController& editor_;
  const PagesView& pages_;
};

}  // namespace sonexa::ui
