// The channel tools: EQ pass and EQ reset of the page's EQ, the left / same / right selector with its
// copy, automatic or manual control of the outputs, the sing / disco / decode output mode, and the phase
// and mute buttons of the pages. Each tool writes through the write pipeline and then changes the page
// selection in the model; the refresh and the graph follow the model's announcement. Every state the
// tools show comes back from the image on each refresh. The tools work offline too (stored, not sent).
#pragma once

#include <QObject>
#include <QSet>
#include <vector>

#include "model/ParameterModel.h"
#include "ui/window/WindowViews.h"

namespace sonexa::link {
class WritePipeline;
}

namespace sonexa::ui {

class ControlBinding;
class Language;

class ChannelToolsController : public QObject {
  Q_OBJECT

 public:
  ChannelToolsController(ParameterModel& model, ControlBinding& binding, link::WritePipeline& pipeline,
                         const ChannelToolsView& tools, const PageSheetsView& sheets, const PagesView& pages,
                         const Language& language, QObject* parent = nullptr);

  // Connects the phase and mute buttons of the pages (after the bindings are built); buttons connected
  // by an earlier call are left as they are.
  void attachPageButtons();

  void onEqPassClicked();
  void onEqResetClicked();
  // 0 left (or A), 1 same, 2 right (or B).
  void onCopyClicked(int which);
  void onAutoManualClicked(bool manual);
  // 0 sing, 1 disco, 2 decode.
  void onOutputModeClicked(int mode);
  void onPhaseClicked(QWidget* button);
  void onMuteClicked(QWidget* button);

  // Writes the default band values of block `block` (the block the page stands for), paced one write per
  // acknowledgement.
  void EqReset(int pageBlock);
  // Copies the left (or A) channel onto the right (or B) one, in the device image only (one group).
  void CopyChannel(int pageBlock);
  // The device words a copy of the page's left (or A) channel onto its right (or B) channel stores.
  std::vector<WordValue> CopyWords(int pageBlock) const;
  // Enables or disables the output page's controls for automatic (0) or manual (1) control; ManulModeBtn
  // always stays usable.
  void EnableOutputEditing(int enabled);
  // EQResetBtn is usable while the page's EQ pass is off and its group is enabled.
  void UpdateEqResetButton();

 private:
  void onModelChanged(const ModelChange& change);
  void applyLayout();
  void showStates();
  // The link parameter and flag of the selector on the page shown, or false where it has none.
  bool linkOfPage(ParamAddress& address, int*& flag);
  void reselectPage(ChangeCause cause);

  ParameterModel& model_;
  ControlBinding& binding_;
  link::WritePipeline& pipeline_;
  ChannelToolsView tools_;
  PageSheetsView sheets_;
  const PagesView& pages_;
  const Language& language_;
  QSet<const QObject*> attached_;
};

}  // namespace sonexa::ui
