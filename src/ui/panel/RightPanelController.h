// The right-hand panel's volumes and switches: the nine volume bars with the rising limit of the current
// volume and the start/maximum constraints of each source, the six draggable limit marks, the volume
// keys, the three two-way switches and the two input boxes of the music page. Everything is written
// through the write pipeline; a refresh shows the stored values without constraining or sending.
#pragma once

#include <QObject>
#include <QSet>
#include <array>

#include "model/ParameterModel.h"
#include "ui/window/WindowViews.h"

class QAbstractSlider;
class QSlider;

namespace sonexa::link {
class WritePipeline;
}

namespace sonexa::ui {

class ControlBinding;
class MainWindow;
struct DragState;

class RightPanelController : public QObject {
  Q_OBJECT

 public:
  RightPanelController(ParameterModel& model, ControlBinding& binding, link::WritePipeline& pipeline,
                       MainWindow& window, DragState& drag, QObject* parent = nullptr);

  // Connects the input boxes of the music page (after the bindings are built), once.
  void attachInputBoxes();

  // A volume bar moved (by the user, by a mark, by a key or by a refresh).
  // Shows a volume bar's position on its pane, value label and limit marks (after a refresh set it);
  // nothing is stored.
  void showVolumeBar(QAbstractSlider* bar);
  void onVolumeBarMoved(QSlider* bar);
  // One of the three switches: `position` 0 (off, user) or 1 (on, administrator).
  void onVolumeFollowClicked(int position);
  void onPanelLockClicked(int position);
  void onUserModeClicked(int position);
  // Volume keys while the first sheet shows: Q/A music, W/S microphone, E/D effect up and down.
  void onKeyPreviewed(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum Role { kCurrent = 0, kStart = 1, kMaximum = 2 };
  struct BarPlace {
    int source = -1;
    Role role = kCurrent;
  };
  BarPlace placeOf(const QSlider* bar) const;
  QSlider* barOf(int source, Role role) const;
  void constrain(int source, Role role);
  void placeMarks(int source);
  void onSwitchClicked(const TwoWaySwitchView& pair, ParamAddress address, int position);
  void onModelChanged(const ModelChange& change);
  void showSwitches();
  bool markEvent(QWidget* mark, QEvent* event);

  ParameterModel& model_;
  ControlBinding& binding_;
  link::WritePipeline& pipeline_;
  MainWindow& window_;
  DragState& drag_;
  RightPanelView view_;
  QSet<const QObject*> attached_;
  // Position each bar showed last (index: source * 3 + role); the current volume rises from here.
  std::array<int, 9> lastShown_{};
};

}  // namespace sonexa::ui
