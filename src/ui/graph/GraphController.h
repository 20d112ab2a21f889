// The response graph of the page shown: its band and filter curves, the total curve, the draggable
// points and the band label. It redraws when the model says the page was shown or a parameter of a band
// changed (on the next tick of the window's 10 ms timer, or at once while a point is dragged), and when
// the plot is resized. Dragging a point writes the band's frequency and gain through the edit path one
// table step at a time; a right press on a band point makes its Q the current edit, and horizontal moves
// with the right button held step the Q.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSet>
#include <set>

#include "graph/PageGraph.h"
#include "model/ParameterModel.h"
#include "ui/window/WindowViews.h"

class QMouseEvent;

namespace sonexa::ui {

class ControlBinding;
class EditController;
class MainWindow;
class SpectrumController;
struct DragState;

class GraphController : public QObject {
  Q_OBJECT

 public:
  GraphController(ParameterModel& model, ControlBinding& binding, EditController& editor, MainWindow& window,
                  SpectrumController& spectrum, DragState& drag, QObject* parent = nullptr);

  // Redraws slot `band` (0..99) or every slot (100) of page block `block`.
  void DrawPageGraph(int band, int block);
  // The window's 10 ms tick: pushes the dragged values and redraws the bands changed since the last tick.
  void RefreshGraphTick();
  // Whether the next ticks have work: curves to redraw or dragged values to push.
  bool wantsTicks() const;
  // Connects the band number labels (after the bindings are built); labels connected by an earlier call
  // are left as they are.
  void attachBandLabels();

  const graph::PageGraph& pageGraph() const { return graph_; }
  bool qAdjustMode() const { return qAdjustMode_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onModelChanged(const ModelChange& change);
  void onResized();
  int sheet() const;
  bool outputLocked() const;
  void selectEdit(ParamAddress address, bool evenDisabled = false);
  bool pointPressed(int index, QMouseEvent* event);
  bool pointMoved(int index, QMouseEvent* event);
  bool pointReleased(int index, QMouseEvent* event);
  void stepQ(const QPoint& plotPosition);

  ParameterModel& model_;
  ControlBinding& binding_;
  EditController& editor_;
  MainWindow& window_;
  SpectrumController& spectrum_;
  DragState& drag_;
  GraphPanelView view_;
  graph::PageGraph graph_;
  // Bands of the page whose parameters changed since the last redraw.
  std::set<int> pendingBands_;
  QSet<const QObject*> attachedLabels_;
  bool qAdjustMode_ = false;
  int dragBand_ = 0;
  int pendingFrequencyRaw_ = 0;
  int pendingGainRaw_ = 0;
  int shownFrequencyRaw_ = 0;
  int shownGainRaw_ = 0;
};

}  // namespace sonexa::ui
