// Drawing the page graph and editing bands with its points; see GraphController.h.
#include "ui/graph/GraphController.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "graph/PointDrag.h"
#include "graph/qt/GraphArea.h"
#include "graph/qt/GraphPainting.h"
#include "model/ParameterMap.h"
#include "model/ValueEncoding.h"
#include "ui/ControlBinding.h"
#include "ui/DragState.h"
#include "ui/MainWindow.h"
#include "ui/editing/EditController.h"
#include "ui/spectrum/SpectrumController.h"
#include "ui/widgets/ClickLabel.h"

namespace sonexa::ui {

namespace {

// More bands changed at once than this are drawn as a whole page.
constexpr std::size_t kBandsDrawnOneByOne = 3;

// The press and release planners take this enum instead of Qt's; middle and extra buttons all
// become Other.
graph::PointButton ButtonOf(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return graph::PointButton::Left;
  if (button == Qt::RightButton) return graph::PointButton::Right;
  return graph::PointButton::Other;
}

}  // namespace

GraphController::GraphController(ParameterModel& model, ControlBinding& binding, EditController& editor,
                                 MainWindow& window, SpectrumController& spectrum, DragState& drag,
                                 QObject* parent)
    : QObject(parent),
      model_(model),
      binding_(binding),
      editor_(editor),
      window_(window),
      spectrum_(spectrum),
      drag_(drag),
      view_(window.views().graph) {
  // Mouse events of the points, the band label and the EQ pass label go through eventFilter before
  // the widgets see them. The points consume them there; the labels are only observed.
  for (int i = 0; i < graph::GraphArea::kPointCount; ++i) view_.area->point(i)->installEventFilter(this);
  view_.area->bandLabel()->installEventFilter(this);
  window.views().tools.eqPassLabel->installEventFilter(this);
  connect(view_.area, &graph::GraphArea::resized, this, [this] { onResized(); });
  // While a point is dragged the tick does nothing here: pointMoved calls RefreshGraphTick itself
  // when a push is due, and pointReleased flushes what is left.
  connect(&window, &MainWindow::tick, this, [this] {
    if (!drag_.dragging) RefreshGraphTick();
  });
  // The spectrum bars are added inside DrawPageGraph, so switching the spectrum off needs a redraw
  // of the whole page.
  connect(&spectrum, &SpectrumController::switchedOff, this,
          [this] { DrawPageGraph(graph::kAllBands, model_.page().PageBlock); });
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
}

void GraphController::attachBandLabels() {
  for (int blockClass = 0; blockClass <= 8; ++blockClass) {
    for (QLabel* label : binding_.bandNumberLabels(blockClass)) {
      auto* clickable = qobject_cast<ClickLabel*>(label);
      // A label seen in an earlier call is skipped, because a second connection would make one
      // click select the edit twice.
      if (!clickable || attachedLabels_.contains(clickable)) continue;
      attachedLabels_.insert(clickable);
      // The band is the label's position in its class list and is fixed here. The block is read
      // only at the click, so the same label selects its band in whichever block is shown then.
      const int band = binding_.bandNumberLabels(blockClass).indexOf(label);
      // A band number selects its band's frequency edit.
      connect(clickable, &ClickLabel::clicked, this, [this, band] {
        const int block = model_.page().PageBlock;
        selectEdit(graph::PointBandAddress(block, band, kEqFrequency));
      });
    }
  }
}

// The remainder keeps the low part of the page code: 515 gives 3. A negative code would give a
// negative result, which is why onResized tests the index at both ends before using it.
int GraphController::sheet() const {
  return model_.page().PageCode % 256;
}

bool GraphController::outputLocked() const {
  return graph::OutputLockHolds(sheet(), model_.page().ManualFlag);
}

void GraphController::onModelChanged(const ModelChange& change) {
  switch (change.kind) {
    case ChangeKind::PageShown:
      // Pending band numbers refer to the page shown before, and the full draw that follows covers
      // every band of the new one.
      pendingBands_.clear();
      DrawPageGraph(graph::kAllBands, model_.page().PageBlock);
      break;
    case ChangeKind::Parameter: {
      // A parameter of a band (or filter) of the page shown: its curve follows on the next tick.
      if (AddressBlock(change.address) != model_.page().PageBlock) break;
      // Words that belong to no band or filter have no curve and are ignored. The set keeps one
      // entry per band, so several changes to a band between two ticks cost one redraw.
      const BandLocation where = LocateBand(change.address);
      if (where.field != kNoBandField) {
        pendingBands_.insert(where.band);
        window_.wakeTicks();
      }
      break;
    }
    default:
      break;
  }
}

void GraphController::onResized() {
  const PageState& page = model_.page();
  DrawPageGraph(graph::kAllBands, page.PageBlock);
  // The selected band's label shows again.
  const int index = sheet();
  if (index >= 0 && index < static_cast<int>(page.SelectedBand.size()))
    DrawPageGraph(page.SelectedBand[static_cast<std::size_t>(index)], page.PageBlock);
}

// An invalid block returns before the image row is looked up. When the page graph reports nothing
// drawn, the area keeps what it shows; otherwise the bars are added after the curves, using the
// same plot coordinates.
void GraphController::DrawPageGraph(int band, int block) {
  if (block < 0 || block >= kBlockCount) return;
  const graph::GraphCoordinates plot = view_.area->coordinates();
  const graph::PageGraphUpdate update = graph_.DrawPageGraph(band, block, model_.image().viewRow(block), plot,
                                                             {false, drag_.dragging});
  if (!update.drawn) return;
  view_.area->ShowPageGraph(update, graph::kCurveColour);
  if (spectrum_.on()) view_.area->DrawSpectrumBars(spectrum_.bars(plot));
}

// This asks the same PlanDragPush with the same four values as RefreshGraphTick, so the answer
// matches the work a tick would find.
bool GraphController::wantsTicks() const {
  if (!pendingBands_.empty()) return true;
  const graph::DragPush push =
      graph::PlanDragPush(pendingFrequencyRaw_, pendingGainRaw_, shownFrequencyRaw_, shownGainRaw_);
  return push.frequency || push.gain;
}

void GraphController::RefreshGraphTick() {
  // Values of a dragged point, frequency first.
  const graph::DragPush push =
      graph::PlanDragPush(pendingFrequencyRaw_, pendingGainRaw_, shownFrequencyRaw_, shownGainRaw_);
  if (push.frequency || push.gain) {
    const graph::BandSlot& slot = graph_.slot(dragBand_);
    // Slots from kHighPassPoint on are filters, whose frequency edit is bound as the secondary
    // widget of its address; the bands below use the primary one. A slot without a gain address
    // gets no gain widget.
    QWidget* frequency = dragBand_ >= graph::kHighPassPoint ? binding_.secondary(slot.frequencyAddress)
                                                            : binding_.primary(slot.frequencyAddress);
    QWidget* gain = slot.gainAddress != graph::kNoAddress ? binding_.primary(slot.gainAddress) : nullptr;
    if (push.frequency) {
      // The shown value is updated even when no widget is bound. Otherwise the difference would
      // remain, wantsTicks would stay true and the same push would be planned on every tick.
      shownFrequencyRaw_ = pendingFrequencyRaw_;
      if (frequency) editor_.ShowValue(frequency, kStepNone, false, pendingFrequencyRaw_);
    }
    if (push.gain) {
      shownGainRaw_ = pendingGainRaw_;
      if (gain) editor_.ShowValue(gain, kStepNone, false, pendingGainRaw_);
    }
  }
  // Curves of the bands changed since the last redraw.
  if (pendingBands_.empty()) return;
  const int block = model_.page().PageBlock;
  // With four bands pending the page is drawn once as a whole; with three, each band is drawn
  // separately.
  if (pendingBands_.size() > kBandsDrawnOneByOne) {
    pendingBands_.clear();
    DrawPageGraph(graph::kAllBands, block);
    return;
  }
  // The set is emptied before drawing, so a band reported during the loop lands in the fresh set
  // and waits for the next tick. A moved-from set has unspecified contents, hence the explicit
  // clear.
  const std::set<int> bands = std::move(pendingBands_);
  pendingBands_.clear();
  for (int band : bands) DrawPageGraph(band, block);
}

// Nothing happens when the address has no line edit or only the placeholder. A disabled edit is
// skipped too unless the caller passes evenDisabled.
void GraphController::selectEdit(ParamAddress address, bool evenDisabled) {
  auto* edit = qobject_cast<QLineEdit*>(binding_.primary(address));
  if (!edit || edit == binding_.placeholder()) return;
  if (edit->isEnabled() || evenDisabled) editor_.onEditClicked(edit);
}

// ---------------------------------------------------------------------------------------------------------
// Mouse on the points and labels

bool GraphController::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return QObject::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (watched == view_.area->bandLabel() || watched == window_.views().tools.eqPassLabel) {
    // A release over either label ends both a drag and a Q adjustment, then the event continues to
    // the label.
    if (type == QEvent::MouseButtonRelease) {
      qAdjustMode_ = false;
      drag_.dragging = false;
    }
    return QObject::eventFilter(watched, event);
  }
  for (int i = 0; i < graph::GraphArea::kPointCount; ++i) {
    if (watched != view_.area->point(i)) continue;
    if (type == QEvent::MouseButtonPress) return pointPressed(i, mouse);
    if (type == QEvent::MouseMove) return pointMoved(i, mouse);
    return pointReleased(i, mouse);
  }
  return QObject::eventFilter(watched, event);
}

bool GraphController::pointPressed(int index, QMouseEvent* event) {
  QWidget* point = view_.area->point(index);
  const QPoint at = event->position().toPoint();
  point->setCursor(Qt::CrossCursor);
  drag_.dragStart = at;
  drag_.dragging = true;
  drag_.dragIndex = index;
  // EditHistory compares this counter between stores: a new press starts a new undo step even when
  // the same point is grabbed again at once.
  ++drag_.presses;
  const int block = model_.page().PageBlock;
  const graph::PointPressPlan plan =
      graph::PlanPointPress(ButtonOf(event->button()), index, block, window_.windowShown(), outputLocked());
  // The plan has the last word on whether this press starts a drag; the value set above is only
  // provisional.
  drag_.dragging = plan.dragging;
  if (plan.clearQAdjust) qAdjustMode_ = false;
  // A drag measures from a position inside the point, a Q adjustment from one on the plot. A point
  // at (120, 40) pressed at (5, 6) then starts from (125, 46), the coordinates stepQ compares
  // with.
  if (plan.dragStartOnPlot) drag_.dragStart = point->pos() + at;
  if (plan.redrawSlot >= 0) DrawPageGraph(plan.redrawSlot, block);
  if (plan.selectEdit != graph::kNoAddress) {
    auto* edit = qobject_cast<QLineEdit*>(binding_.primary(plan.selectEdit));
    const bool isEdit = edit && edit != binding_.placeholder();
    if (isEdit && edit->isEnabled()) editor_.onEditClicked(edit);
    if (plan.qAdjustOnEdit && isEdit) qAdjustMode_ = true;
  }
  // The shown values start from the band's stored ones, so only real changes are pushed.
  const graph::BandSlot& slot = graph_.slot(index);
  // Pending and shown start equal, so PlanDragPush has no difference to report until the point
  // moves. A slot without gain uses the raw value of 0 dB for both.
  if (slot.frequencyAddress != graph::kNoAddress)
    shownFrequencyRaw_ = pendingFrequencyRaw_ = model_.image().viewAt(slot.frequencyAddress);
  if (slot.gainAddress != graph::kNoAddress)
    shownGainRaw_ = pendingGainRaw_ = model_.image().viewAt(slot.gainAddress);
  else
    shownGainRaw_ = pendingGainRaw_ = static_cast<int>(TextToRaw(kKindEqGain, 0.0));
  return true;
}

// While no step is due the start position stays, so small moves add up. After a step the start
// becomes the current position and the next step is measured from there.
void GraphController::stepQ(const QPoint& plotPosition) {
  const int step =
      graph::QAdjustStep(drag_.dragStart.x(), plotPosition.x(), true, qAdjustMode_, drag_.dragIndex);
  if (step == kStepNone) return;
  editor_.CommitEditText(step);
  drag_.dragging = false;
  drag_.dragStart = plotPosition;
  dragBand_ = drag_.dragIndex;
}

bool GraphController::pointMoved(int index, QMouseEvent* event) {
  QWidget* point = view_.area->point(index);
  // With the right button held the moves of a Q adjustment arrive here, at the point pressed.
  if (event->buttons() & Qt::RightButton) {
    stepQ(point->pos() + event->position().toPoint());
    return true;
  }
  // Moves without a drag, or from a point other than the one pressed, are consumed without effect.
  if (!drag_.dragging || drag_.dragIndex != index) return true;
  const QPoint at = event->position().toPoint();
  graph::DragInput input;
  input.sheet = sheet();
  input.index = index;
  input.place = {point->x(), point->y()};
  // The offset is taken inside the widget, which itself follows the pointer. A point grabbed at x
  // 5 with the pointer now at x 8 gives dx 3, relative to the point's present place and not to
  // where the drag began.
  input.dx = at.x() - drag_.dragStart.x();
  input.dy = at.y() - drag_.dragStart.y();
  input.plot = view_.area->coordinates();
  input.eqPassShown = model_.page().eqPass[static_cast<std::size_t>(model_.page().PageBlock)] == 1;
  input.shownFrequencyRaw = shownFrequencyRaw_;
  input.shownGainRaw = shownGainRaw_;
  const graph::DragStep step = graph::StepPointDrag(input);
  // A stopped step leaves the point, the pending values and dragBand_ as they were.
  if (step.stopped) return true;
  point->move(step.place.left, step.place.top);
  dragBand_ = index;
  // The new values wait as pending until a push is due. That push must happen here, since the tick
  // handler is idle during a drag.
  pendingFrequencyRaw_ = step.pendingFrequencyRaw;
  pendingGainRaw_ = step.pendingGainRaw;
  if (step.pushDue) RefreshGraphTick();
  window_.wakeTicks();
  return true;
}

bool GraphController::pointReleased(int index, QMouseEvent* event) {
  QWidget* point = view_.area->point(index);
  if (event->button() == Qt::RightButton) {
    // The end of a Q adjustment (the release reaches the point pressed); its Q edit stays current.
    if (qAdjustMode_ && !outputLocked()) {
      drag_.dragging = false;
      qAdjustMode_ = false;
      selectEdit(graph::PointBandAddress(model_.page().PageBlock, index, kEqPeakQ));
    }
    return true;
  }
  // The planner needs the drag state as it was before this release, so it is asked before endDrag
  // clears the flag.
  const graph::PointReleasePlan plan = graph::PlanPointRelease(
      ButtonOf(event->button()), index, model_.page().PageBlock, drag_.dragging, outputLocked());
  if (plan.clearQAdjust) qAdjustMode_ = false;
  if (plan.endDrag) {
    drag_.dragging = false;
    point->unsetCursor();
  }
  if (plan.selectEdit != graph::kNoAddress) selectEdit(plan.selectEdit);
  // Anything still pending goes at once; the tick would do it 10 ms later.
  RefreshGraphTick();
  return true;
}

}  // namespace sonexa::ui
