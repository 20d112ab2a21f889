// Filling the page controls from the image; see RefreshController.h.
#include "ui/refresh/RefreshController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "link/WritePipeline.h"
#include "model/PageSelection.h"
#include "model/ParameterMap.h"
#include "ui/ControlBinding.h"
#include "ui/ControlLooks.h"
#include "ui/editing/EditController.h"

namespace sonexa::ui {

namespace {

constexpr ParamAddress kMusicLinkAddress = MakeAddress(0, kMusicLinkIndex);

}  // namespace

RefreshController::RefreshController(ParameterModel& model, ControlBinding& binding,
                                     link::WritePipeline& pipeline, EditController& editor,
                                     const PagesView& pages, QObject* parent)
    : QObject(parent), model_(model), binding_(binding), pipeline_(pipeline), editor_(editor), pages_(pages) {
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
}

void RefreshController::onModelChanged(const ModelChange& change) {
  switch (change.kind) {
    case ChangeKind::Words:
      // Words received during a download wait for its end; the start-up values are shown by the
      // start-up's own refresh. Any other group is shown at once, on every page: a group may hold words
      // of the panels beside the page (the volumes a phone moved, say).
      if (change.cause != ChangeCause::Receive && change.cause != ChangeCause::Startup)
        RefreshPage(kRefreshAll);
      break;
    case ChangeKind::PageChanged:
      RefreshPage(change.block == kRefreshAll ? kRefreshAll : model_.page().PageBlock);
      break;
    case ChangeKind::Everything: {
      // Every page from the new image, then the page of the current tab selected again.
      RefreshPage(kRefreshAll);
      PageState& page = model_.page();
      SelectPage(page, page.CurrentTab);
      model_.Notify({ChangeKind::PageChanged, change.cause, -1, 0, page.PageBlock});
      break;
    }
    default:
      break;
  }
}

void RefreshController::LoadPageView(int mode) {
  model_.pullView(mode);
  retargetRightChannel();
}

void RefreshController::retargetRightChannel() {
  // The centre and subwoofer outputs have no right channel: its controls, hidden there, rest on the main
  // output's, whichever output was shown before.
  const int row = RightChannelRow(model_.selection().CurrentOutputBlock).value_or(kMainRightRow);
  const OutputPageView& output = pages_.output;
  binding_.retarget(output.rightDelayBar, MakeAddress(row, kOutputDelayIndex));
  binding_.retarget(output.rightDelayPane, MakeAddress(row, kOutputDelayIndex));
  binding_.retarget(output.rightMute, MakeAddress(row, kOutputMuteIndex));
}

void RefreshController::showNewControls(const QList<QWidget*>& controls) {
  const QSet<QWidget*> only(controls.begin(), controls.end());
  refresh(kRefreshAll, &only);
}

void RefreshController::RefreshPage(int which) {
  refresh(which, nullptr);
}

void RefreshController::refresh(int which, const QSet<QWidget*>* only) {
  // Showing is one way: controls are filled with their signals blocked, so no change handler runs and
  // nothing is stored or sent.
  SelectionState& selection = model_.selection();
  selection.OutputMode = OutputModeFromImage(model_.image().device(0, kOutputModeIndex));
  const RefreshData data = model_.prepareRefresh(which);
  retargetRightChannel();

  if (binding_.isBuilt()) {
    for (int block : data.blocks) {
      for (int index = 0; index < BlockSizeTable[static_cast<std::size_t>(block)]; ++index)
        refreshSlot(block, index, only);
    }
    // The right channel of the main and surround outputs (once the output sheet is built).
    if (data.rightChannelRow && pages_.output.rightDelayBar &&
        (!only || only->contains(pages_.output.rightDelayBar))) {
      const OutputPageView& output = pages_.output;
      showBar(output.rightDelayBar, data.rightDelay);
      showToggleSlot(output.rightMute, data.rightMute);
    }
    // Controls that show a state kept in the image: tools, switches, the preset list.
    model_.Notify({ChangeKind::ShowingStates, ChangeCause::Refresh, -1, 0, which});
  }
  model_.Notify({ChangeKind::PageShown, ChangeCause::Refresh, -1, 0, model_.page().PageBlock});
}

void RefreshController::showBar(QAbstractSlider* bar, int value) {
  {
    const QSignalBlocker blocker(bar);
    bar->setValue(value);
  }
  // The pane beside it shows the bar's position as its kind's text.
  if (QWidget* pane = binding_.secondary(binding_.addressOf(bar))) editor_.showStored(pane, bar->value());
  emit barShown(bar);
}

void RefreshController::showToggleSlot(QWidget* button, int value) {
  const int state = value != 0 ? 1 : 0;
  if (button == pages_.output.leftMute || button == pages_.output.rightMute) {
    showToggle(button, state);
  } else {
    showPhase(button, state);
  }
}

void RefreshController::refreshSlot(int block, int index, const QSet<QWidget*>* only) {
  const ParamAddress address = MakeAddress(block, index);
  QWidget* control = binding_.primary(address);
  if (!control || control == binding_.placeholder() || (only && !only->contains(control))) return;
  const int value = model_.image().view(block, index);

  if (auto* bar = qobject_cast<QAbstractSlider*>(control)) {
    showBar(bar, value);
  } else if (qobject_cast<QAbstractButton*>(control)) {
    // The EQ pass button is bound at the music link slot but shown by the channel tools.
    if (address == kMusicLinkAddress) return;
    showToggleSlot(control, value);
  } else if (auto* box = qobject_cast<QComboBox*>(control)) {
    // A value the list does not hold shows as no selection.
    editor_.showStored(box, value);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    editor_.showStored(edit, value);
  }
}

}  // namespace sonexa::ui
