// The channel tools' handlers and the states they show; see ChannelToolsController.h.
#include "ui/tools/ChannelToolsController.h"

#include <QAbstractSlider>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "link/WritePipeline.h"
#include "model/EqDefaults.h"
#include "model/PageSelection.h"
#include "model/ParameterMap.h"
#include "ui/ControlBinding.h"
#include "ui/ControlLooks.h"
#include "ui/LanguageTable.h"
#include "ui/Style.h"

namespace sonexa::ui {

namespace {

// Handles clicks on the copy, EQ pass, EQ reset, automatic/manual, output mode, phase and mute
// buttons, and shows the matching state after a refresh. A click changes the page or selection
// state or the parameter image and hands the new words to the write pipeline. Handlers that change
// what the page shows end in reselectPage(), whose PageChanged notice makes the refresh controller
// refill the controls. That refresh announces ShowingStates, which comes back here and sets the
// buttons from the model. Layout is applied before states, because the states may narrow what the
// layout enabled.
constexpr ParamAddress kManualAddress = MakeAddress(0, kManualFlagIndex);
constexpr ParamAddress kOutputModeAddress = MakeAddress(0, kOutputModeIndex);

}  // namespace

ChannelToolsController::ChannelToolsController(ParameterModel& model, ControlBinding& binding,
                                               link::WritePipeline& pipeline, const ChannelToolsView& tools,
                                               const PageSheetsView& sheets, const PagesView& pages,
                                               const Language& language, QObject* parent)
    : QObject(parent),
      model_(model),
      binding_(binding),
      pipeline_(pipeline),
      tools_(tools),
      sheets_(sheets),
      pages_(pages),
      language_(language) {
  connect(tools_.eqPass, &QToolButton::clicked, this, [this] { onEqPassClicked(); });
  connect(tools_.eqReset, &QToolButton::clicked, this, [this] { onEqResetClicked(); });
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value and becomes `which` in onCopyClicked(), where it serves both
    // as the button's position and as the new link state.
    connect(tools_.copy[static_cast<std::size_t>(i)], &QToolButton::clicked, this,
            [this, i] { onCopyClicked(i); });
    connect(tools_.outputModes[static_cast<std::size_t>(i)], &QToolButton::clicked, this,
            [this, i] { onOutputModeClicked(i); });
  }
  connect(tools_.automatic, &QToolButton::clicked, this, [this] { onAutoManualClicked(false); });
  connect(tools_.manual, &QToolButton::clicked, this, [this] { onAutoManualClicked(true); });
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
}

// Connects the bound bitmap buttons to the mute or phase handler. It can be run again when more
// controls have been bound: attached_ remembers the buttons already connected, since a second
// connection would run the handler twice for one click.
void ChannelToolsController::attachPageButtons() {
  for (QWidget* control : binding_.boundControls()) {
    const ControlInfo* info = binding_.infoOf(control);
    auto* button = qobject_cast<QToolButton*>(control);
    // The EQ pass button is left out because the constructor has already connected it to its own
    // handler.
    if (!button || !info || info->type != ControlType::BitmapButton || button == tools_.eqPass) continue;
    if (attached_.contains(button)) continue;
    attached_.insert(button);
    if (button == pages_.output.leftMute || button == pages_.output.rightMute) {
      connect(button, &QToolButton::clicked, this, [this, button] { onMuteClicked(button); });
    } else {
      connect(button, &QToolButton::clicked, this, [this, button] { onPhaseClicked(button); });
    }
  }
}

// A page change adjusts only the layout; the states wait for ShowingStates, which the refresh
// sends after filling the controls.
void ChannelToolsController::onModelChanged(const ModelChange& change) {
  if (change.kind == ChangeKind::PageChanged) {
    applyLayout();
  } else if (change.kind == ChangeKind::ShowingStates) {
    applyLayout();
    showStates();
  }
}

void ChannelToolsController::applyLayout() {
  const PageState& page = model_.page();
  const std::optional<PageLayout> layout = PageLayoutFor(page.CurrentTab, page.ManualFlag);
  // A tab without a layout leaves the buttons and groups as they were.
  if (!layout) return;
  setBilingualText(tools_.copy[0], QString::fromUtf8(layout->leftCopy.chinese),
                   QString::fromUtf8(layout->leftCopy.english), language_.flag());
  setBilingualText(tools_.copy[2], QString::fromUtf8(layout->rightCopy.chinese),
                   QString::fromUtf8(layout->rightCopy.english), language_.flag());
  tools_.copyGroup->setVisible(layout->copyGroupVisible);
  tools_.modeGroup->setVisible(layout->modeGroupVisible);
  tools_.copyGroup->setEnabled(layout->copyAndPassEnabled);
  tools_.eqPassGroup->setEnabled(layout->copyAndPassEnabled);
  // The dynamic-EQ page has no EQ pass.
  tools_.eqPass->setVisible(sheets_.pages->currentIndex() != kSheetDynamicEq);
}

void ChannelToolsController::showStates() {
  PageState& page = model_.page();
  // The link state on the copy buttons.
  if (const std::optional<int> link = CopyButtonLink(page); link && *link >= 0 && *link < 3)
    showChosen(tools_.copy, tools_.copy[static_cast<std::size_t>(*link)]);

  // The EQ pass of the page shown (none on the dynamic-EQ page).
  const std::optional<ParamAddress> passAddress = EqPassAddress(page.PageBlock);
  // One pass button serves several pages, so its binding is moved to the pass word of the page
  // shown.
  if (passAddress) binding_.retarget(tools_.eqPass, *passAddress);
  const int pass = page.eqPass[static_cast<std::size_t>(page.PageBlock)];
  showToggle(tools_.eqPass, pass);
  tools_.eqPassLabel->setVisible(pass == 1);
  UpdateEqResetButton();

  // Automatic or manual control of the outputs, as its click would show it; and the output mode.
  const int manual = page.ManualFlag;
  setButtonLook(tools_.automatic, manual ? ButtonLook::Up : ButtonLook::Down);
  setButtonLook(tools_.manual, manual ? ButtonLook::Down : ButtonLook::Up);
  // This has to follow applyLayout(): on an output page it sets the copy and EQ pass groups again,
  // from the manual flag.
  EnableOutputEditing(manual);
  const int mode = model_.selection().OutputMode;
  // A mode outside 0 to 2 has no button, so the buttons keep their look.
  if (mode >= 0 && mode < 3)
    showChosen(tools_.outputModes, tools_.outputModes[static_cast<std::size_t>(mode)]);
}

// Reset is offered only while the EQ is not passed and the EQ pass group is enabled. Callers
// therefore update the pass state and the group first and call this last.
void ChannelToolsController::UpdateEqResetButton() {
  const int block = model_.page().PageBlock;
  const int pass =
      block >= 0 && block < kBlockCount ? model_.page().eqPass[static_cast<std::size_t>(block)] : 0;
  // Asked relative to its parent, the group reports its own enabled flag; a plain isEnabled()
  // would also be false whenever some ancestor is disabled.
  const bool groupEnabled = tools_.eqPassGroup->isEnabledTo(tools_.eqPassGroup->parentWidget());
  tools_.eqReset->setEnabled(pass == 0 && groupEnabled);
}

// Enables the output controls for manual control and disables them for automatic. The manual
// button is deliberately absent from the list below: it must stay clickable, or automatic control
// could not be left.
void ChannelToolsController::EnableOutputEditing(int enabled) {
  const bool on = enabled != 0;
  for (int index = 0; index < BlockSizeTable[6]; ++index) {
    const ParamAddress address = MakeAddress(6, index);
    if (auto* bar = qobject_cast<QAbstractSlider*>(binding_.primary(address))) bar->setEnabled(on);
    for (int k = 0; k < ControlBinding::kExtras; ++k) {
      if (auto* bar = qobject_cast<QAbstractSlider*>(binding_.extra(address, k))) bar->setEnabled(on);
    }
  }
  const OutputPageView& output = pages_.output;
  QWidget* stripScroll = nullptr;
  if (const auto found = pages_.stripScrollBars.find(6); found != pages_.stripScrollBars.end())
    stripScroll = found->second;
  for (QWidget* w :
       {static_cast<QWidget*>(tools_.automatic), static_cast<QWidget*>(tools_.outputModes[0]),
        static_cast<QWidget*>(tools_.outputModes[1]), static_cast<QWidget*>(tools_.outputModes[2]),
        static_cast<QWidget*>(output.leftMute), static_cast<QWidget*>(output.rightMute),
        static_cast<QWidget*>(output.rightDelayBar), static_cast<QWidget*>(output.mixerGroup),
        static_cast<QWidget*>(output.limiterGroup), static_cast<QWidget*>(output.crossoverGroup),
        static_cast<QWidget*>(output.stripGroup), stripScroll}) {
    // Entries may be null, as stripScroll is when block 6 has no scroll bar in the map.
    if (w) w->setEnabled(on);
  }
  // The copy and EQ pass groups are shared with the other pages, so they follow the manual flag
  // only while an output page (block 6 or above) is shown; elsewhere the layout's setting stands.
  if (model_.page().PageBlock >= 6) {
    tools_.copyGroup->setEnabled(on);
    tools_.eqPassGroup->setEnabled(on);
  }
  UpdateEqResetButton();
}

// ---------------------------------------------------------------------------------------------------------
// Handlers

void ChannelToolsController::onEqPassClicked() {
  PageState& page = model_.page();
  const std::optional<ParamAddress> address = EqPassAddress(page.PageBlock);
  if (!address) return;
  int& pass = page.eqPass[static_cast<std::size_t>(page.PageBlock)];
  // The reference writes straight into the page state. Any value other than 1 turns to 1, and 1
  // turns to 0.
  pass = pass == 1 ? 0 : 1;
  showToggle(tools_.eqPass, pass);
  pipeline_.SetParameter(*address, pass);
  tools_.eqPassLabel->setVisible(pass == 1);
  UpdateEqResetButton();
}

void ChannelToolsController::EqReset(int pageBlock) {
  const SelectionState& selection = model_.selection();
  const int block = EqChannelBlock(pageBlock, selection);
  if (block < 0 || block > 27) return;
  // One group in the model; every word of the EQ goes to the processor, the first at once, the others
  // one per acknowledgement.
  const std::vector<WordValue> words = EqResetWords(block, selection);
  model_.storeGroup(words, ChangeCause::Reset);
  pipeline_.SendWordsPaced(words);
}

void ChannelToolsController::onEqResetClicked() {
  EqReset(model_.page().PageBlock);
  // Selecting the page again makes the refresh show the reset values in its controls.
  reselectPage(ChangeCause::Reset);
}

// Collects the words that make the second channel equal to the first, without storing or sending
// them. Values come from the device image, not the view. A page with nothing to copy gives an
// empty list.
std::vector<WordValue> ChannelToolsController::CopyWords(int pageBlock) const {
  const ParameterImage& image = model_.image();
  std::vector<WordValue> words;
  const auto copy = [&](int fromBlock, int toBlock, int first, int last) {
    for (int i = first; i <= last; ++i) words.push_back({MakeAddress(toBlock, i), image.device(fromBlock, i)});
  };
  if (pageBlock == 0) {
    // Both music channels lie in block 0, 75 words apart: word 10 goes to 85 and word 84 to 159,
    // so source and target do not overlap.
    for (int i = 10; i <= 84; ++i) words.push_back({MakeAddress(0, i + 75), image.device(0, i)});
  } else if (pageBlock == 2) {
    // Words 15 to 114, 100 in all, keep their index and move from block 2 to block 3.
    copy(2, 3, 15, 114);
  } else if (pageBlock == 6 && model_.page().CurrentTab == kTabMain) {
    // All three output modes are copied, not just the one shown: block 6 to 9, 7 to 10 and 8 to
    // 11, with 71 words each, 213 together.
    for (int mode = 0; mode < 3; ++mode) copy(6 + mode, 9 + mode, 0, 70);
  } else if (pageBlock == 6 && model_.page().CurrentTab == kTabSurround) {
    // The same for surround: blocks 12, 13 and 14 go to 15, 16 and 17.
    for (int mode = 0; mode < 3; ++mode) copy(12 + mode, 15 + mode, 0, 70);
  }
  return words;
}

void ChannelToolsController::CopyChannel(int pageBlock) {
  model_.storeGroup(CopyWords(pageBlock), ChangeCause::Copy);
}

// Finds the link word and link state for the page shown. `flag` points into the live page state,
// so writing through it changes the model. On false both outputs are left untouched. Blocks 0 and
// 2 are tested before the tabs.
bool ChannelToolsController::linkOfPage(ParamAddress& address, int*& flag) {
  PageState& page = model_.page();
  if (page.PageBlock == 0) {
    address = MakeAddress(0, kMusicLinkIndex);
    flag = &page.selection.MusicLink;
  } else if (page.PageBlock == 2) {
    address = MakeAddress(2, kMicLinkIndex);
    flag = &page.MicLink;
  } else if (page.CurrentTab == kTabMain) {
    address = MakeAddress(0, kMainLinkIndex);
    flag = &page.MainLink;
  } else if (page.CurrentTab == kTabSurround) {
    address = MakeAddress(0, kSurroundLinkIndex);
    flag = &page.SurroundLink;
  } else {
    return false;
  }
  return true;
}

// Going from linked to left copies the channel and sends 0; going from left to right copies
// nothing and also sends 0; choosing linked copies and sends 1. The old state is read through
// `flag` before it is overwritten.
void ChannelToolsController::onCopyClicked(int which) {
  ParamAddress address = 0;
  int* flag = nullptr;
  if (!linkOfPage(address, flag)) return;
  PageState& page = model_.page();
  // Leaving the linked state, or linking: the right (or B) channel becomes a copy of the left (or A) one
  // in the image. The copy and the link value are one group; only the link value is sent (the processor
  // copies by itself when linked).
  const bool copies = which == kLinkBoth || *flag == kLinkBoth;
  const ParamAddress linkWord = DeviceAddress(address, model_.selection());
  // Left and right give the same word, 0; which of the two was chosen is kept only in the page
  // state.
  const int linkValue = which == kLinkBoth ? 1 : 0;
  std::vector<WordValue> words;
  if (copies) words = CopyWords(page.PageBlock);
  words.push_back({linkWord, linkValue});
  *flag = which;
  // On the microphone page the tab follows the microphone chosen.
  if (page.PageBlock == 2) page.CurrentTab = page.MicLink == kLinkRight ? kTabMicB : kTabMicA;
  showChosen(tools_.copy, tools_.copy[static_cast<std::size_t>(which)]);
  model_.storeGroup(words, copies ? ChangeCause::Copy : ChangeCause::Edit);
  pipeline_.SendWord(linkWord, linkValue);
  // Runs after the tab may have changed above, since it selects whatever CurrentTab now holds.
  reselectPage(ChangeCause::Copy);
}

void ChannelToolsController::onAutoManualClicked(bool manual) {
  const int state = manual ? 1 : 0;
  setButtonLook(tools_.automatic, manual ? ButtonLook::Up : ButtonLook::Down);
  setButtonLook(tools_.manual, manual ? ButtonLook::Down : ButtonLook::Up);
  pipeline_.SetParameter(kManualAddress, state);
  // The flag is set here as well because applyLayout() and showStates() read it at the next
  // refresh.
  model_.page().ManualFlag = state;
  EnableOutputEditing(state);
}

void ChannelToolsController::onOutputModeClicked(int mode) {
  showChosen(tools_.outputModes, tools_.outputModes[static_cast<std::size_t>(mode)]);
  pipeline_.SetParameter(kOutputModeAddress, mode);
  model_.selection().OutputMode = mode;
  // The refresh that follows derives OutputMode again from the mode word in the device image, so
  // that word has to be written before this call.
  reselectPage(ChangeCause::Selection);
}

void ChannelToolsController::onPhaseClicked(QWidget* button) {
  const ParamAddress address = binding_.addressOf(button);
  if (address < 0) return;
  // The new state comes from the image, not from the button's look: 0 becomes 1, and any other
  // value becomes 0.
  const int state = model_.image().viewAt(address) != 0 ? 0 : 1;
  showPhase(button, state);
  pipeline_.SetParameter(address, state);
}

void ChannelToolsController::onMuteClicked(QWidget* button) {
  // Looked up at each click, because the refresh controller points the right mute button at
  // another block when the output shown changes.
  const ParamAddress address = binding_.addressOf(button);
  if (address < 0) return;
  const int state = model_.image().viewAt(address) != 0 ? 0 : 1;
  showToggle(button, state);
  pipeline_.SetParameter(address, state);
}

// SelectPage() runs first and the block is read from the page state afterwards, so the notice
// carries the block that is current after the selection.
void ChannelToolsController::reselectPage(ChangeCause cause) {
  PageState& page = model_.page();
  SelectPage(page, page.CurrentTab);
  model_.Notify({ChangeKind::PageChanged, cause, -1, 0, page.PageBlock});
}

}  // namespace sonexa::ui
