/*
 * Keeps the window's pages and the parameter image in step. Tab selections update the page state
 * and return a page code whose quotient by 256 is the block to refresh. A refresh derives view
 * values for the current selection and pushes them into the bound controls, whose handlers store
 * them back, so refreshFlag_ and send suppression are raised first and put back afterwards. Visual
 * changes go largely through SetControlState, which reads a control's Tag, Hint or object name to
 * work out the new state. BuildBindings has to run before a refresh can reach any control.
 */
#include "ui/navigation/PageController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "model/ParameterMap.h"
#include "model/ValueEncoding.h"
#include "ui/ControlBinding.h"
#include "ui/ControlData.h"
#include "ui/LanguageTable.h"
#include "ui/MainWindow.h"
#include "ui/Style.h"
#include "ui/editing/EditController.h"
#include "ui/navigation/EqDefaults.h"
#include "ui/pages/PageBuilder.h"

namespace sonexa::ui {

namespace {

constexpr int kManualFlagAddress = MakeAddress(0, kManualFlagIndex);
constexpr int kMusicLinkAddress = MakeAddress(0, kMusicLinkIndex);

// Blocks the effect tabs select, by Tag.
constexpr int kEffectBlocks[3] = {4, 24, 5};

QString utf8(const char* text) {
  return QString::fromUtf8(text);
}

// A band number label of the selected band stands out on an opaque face.
void setNumberLabelSelected(QLabel* label, bool selected) {
  label->setProperty("selected", selected);
  // An empty sheet drops the label's own rules, so the look inherited from its parents and the
  // application applies again.
  label->setStyleSheet(selected ? QStringLiteral("background: rgb(243,152,0); color: rgb(28,29,32);")
                                : QString());
}

// The edit of the selected band is shown on a grey face.
void setBandCurrent(QWidget* edit, bool current) {
  edit->setProperty("band", current ? QStringLiteral("current") : QString());
  // Qt matches property selectors when a style is applied, so setting the property alone would
  // leave the old face on screen.
  repolish(edit);
}

}  // namespace

PageController::PageController(MainWindow& window, ParameterImage& image, ControlBinding& binding,
                               QObject* parent)
    : QObject(parent), window_(window), image_(image), binding_(binding) {}

PageController::~PageController() = default;

// Gives the editor its way back into this controller. The callbacks capture this, so the editor
// must not run them once the controller is destroyed.
void PageController::setEditController(EditController* editor) {
  editor_ = editor;
  if (!editor_) return;
  editor_->selectBand = [this](QWidget* edit) { SelectBand(edit); };
  editor_->refreshFlag = [this] { return refreshFlag_; };
  editor_->setControlState = [this](QWidget* control, int mode) { return SetControlState(control, mode); };
  // A graph callback that the editor already has is kept. The default one looks up
  // window_.drawPageGraph when it is called, so the window's hook may be set later than this.
  if (!editor_->drawPageGraph) {
    editor_->drawPageGraph = [this](int band, int block) {
      if (window_.drawPageGraph) window_.drawPageGraph(band, block);
    };
  }
}

// Replaces whatever the window held in these hooks. The lambdas capture this, so the controller
// has to outlive the window's use of them.
void PageController::install() {
  window_.buildBindings = [this] { BuildBindings(); };
  window_.eqReset = [this] { EqReset100(); };
  window_.selectPage = [this](int tab) { return selectTab(tab); };
  window_.selectEffect = [this](int effectTab) { return selectEffect(effectTab); };
  window_.selectHidden = [this](int hiddenTab) { selectHidden(hiddenTab); };
  window_.refreshPage = [this](int which) { RefreshPage(which); };
  window_.pageChanged = [this] {
    // The wheel edits again only after an edit of the new page has been clicked.
    if (editor_) editor_->clearWheelEditActive();
  };
  window_.languageSwitched = [this] { languageSwitched(); };
  window_.timerTick = [this] { Timer1Tick(); };
}

// Searches the window's whole child tree once per name. The cache holds QPointers, so a deleted
// widget reads as null and is searched for again, and a failed search is not stored, so a control
// created later can still be found.
QWidget* PageController::named(const QString& name) {
  auto it = named_.constFind(name);
  if (it != named_.constEnd() && *it) return *it;
  QWidget* w = window_.findChild<QWidget*>(name);
  if (w) named_.insert(name, w);
  return w;
}

// ---------------------------------------------------------------------------------------------------
// Start-up

void PageController::BuildBindings() {
  // The earlier value is put back instead of false, so a build nested in a refresh does not end
  // that refresh's protection early.
  const bool wasRefreshing = refreshFlag_;
  refreshFlag_ = true;
  binding_.BuildBindings(&window_, image_);
  refreshFlag_ = wasRefreshing;
  // Names resolved before the build are looked up afresh, and the highlight starts on the
  // placeholder because no real edit is marked yet.
  named_.clear();
  highlighted_ = binding_.placeholder();
  if (editor_) {
    // The bindings may be built more than once, but the editor is attached to the window only the
    // first time.
    if (!editorAttached_) {
      editor_->attach(&window_);
      editorAttached_ = true;
    }
    if (QLineEdit* first = binding_.initialCurrentEdit()) editor_->setCurrentEdit(first);
  }
}

void PageController::EqReset100() {
  // The images are reset even before the bindings exist; the controls are refilled only when there
  // are bound ones to fill.
  ResetAllEqImages(image_, state_.selection);
  if (binding_.isBuilt()) RefreshPage(kRefreshAll);
}

// ---------------------------------------------------------------------------------------------------
// Page selection

int PageController::SelectPage(int tab) {
  // The qualified name is needed because this member hides the model function of the same name,
  // which updates state_ and computes the code.
  const int code = sonexa::SelectPage(state_, tab);
  applyLayout(tab);
  return code;
}

void PageController::applyLayout(int tab) {
  // A tab without a layout leaves captions, visibility and enabling as the previous page set them.
  // ManualFlag is an input, so it must be current before this runs.
  const std::optional<PageLayout> layout = PageLayoutFor(tab, state_.ManualFlag);
  if (!layout) return;
  const int language = window_.LanguageFlag();
  const auto text = [&](const char* name, const BilingualText& t) {
    if (QWidget* w = named(QString::fromLatin1(name)))
      setBilingualText(w, utf8(t.chinese), utf8(t.english), language);
  };
  // On layouts without microphone captions, these two group titles keep their last text.
  if (layout->micCaptions) {
    text("AdvGroupBox1", layout->micLimitGroup);
    text("AdvGroupBox16", layout->micNoiseGroup);
  }
  text("LeftBtn", layout->leftCopy);
  text("RightBtn", layout->rightCopy);
  text("OutLimiteGroup", layout->outputLimitGroup);
  text("OutLHPGroup", layout->outputCrossoverGroup);
  text("MainLmuteBtn", layout->leftMute);
  text("OutLDelayLabel", layout->leftDelayLabel);

  if (QWidget* copy = named(QStringLiteral("CopyGrop"))) copy->setVisible(layout->copyGroupVisible);
  if (QWidget* modes = named(QStringLiteral("SingleDiscoGrop"))) modes->setVisible(layout->modeGroupVisible);
  for (const char* name : {"MainRmuteBtn", "Label157", "MainRdelayBar", "MainRdelayPane"}) {
    if (QWidget* w = named(QString::fromLatin1(name))) w->setVisible(layout->rightChannelVisible);
  }
  // The page builder knows where the mute buttons sit in its layout, alone or side by side.
  placeOutputMuteButtons(&window_, layout->rightChannelVisible);
  // EnableOutputEditing sets the same two groups when control switches between automatic and
  // manual, so both places have to agree on when they are usable.
  for (const char* name : {"CopyGrop", "EQPassGrop"}) {
    if (QWidget* w = named(QString::fromLatin1(name))) w->setEnabled(layout->copyAndPassEnabled);
  }
}

// Looks for the button whose Tag equals the tab instead of indexing the list, so the list order
// does not matter. Going through the button also marks the tab and sets CurrentTab; when the
// bindings are not built or no Tag matches, only the page selection is done.
int PageController::selectTab(int tab) {
  const QList<QAbstractButton*>& tabs = binding_.list(ControlListId::PageTabs);
  if (binding_.isBuilt() && tab >= 0 && tab < tabs.size()) {
    for (QAbstractButton* b : tabs) {
      if (tag(b) == tab) return SetControlState(b, kModePageTab);
    }
  }
  return SelectPage(tab);
}

// Effect tabs 0 and 1 share page block 4 but select effect blocks 4 and 24; tab 2 selects block 5
// and page block 5. The built and unbuilt paths give the same result for these, the first through
// the tab button.
int PageController::selectEffect(int effectTab) {
  const QList<QAbstractButton*>& tabs = binding_.list(ControlListId::EffectTabs);
  int r = 0;
  if (binding_.isBuilt() && effectTab >= 0 && effectTab < tabs.size()) {
    r = SetControlState(tabs[effectTab], kModeEffectTab);
  } else if (effectTab >= 0 && effectTab < 3) {
    state_.selection.CurrentEffectBlock = kEffectBlocks[effectTab];
    r = effectTab < 2 ? MakePageCode(4, 0) : MakePageCode(5, 1);
  } else {
    // An unknown tab changes nothing and answers with the page block already current.
    return MakePageCode(state_.PageBlock, 0);
  }
  state_.PageBlock = r / 256;
  // The stored code carries the effect sheet, while the returned one carries the second part
  // chosen for the tab, so the two can differ.
  state_.PageCode = MakePageCode(state_.PageBlock, kSheetEffect);
  return r;
}

// Hidden tabs 0 to 2 select blocks 25, 26 and 27, yet all of them run under page block 25. Tab 1,
// for example, sets CurrentHiddenBlock to 26 and PageBlock to 25.
void PageController::selectHidden(int hiddenTab) {
  const QList<QAbstractButton*>& tabs = binding_.list(ControlListId::HiddenTabs);
  if (binding_.isBuilt() && hiddenTab >= 0 && hiddenTab < tabs.size()) {
    SetControlState(tabs[hiddenTab], kModeHiddenTab);
  } else if (hiddenTab >= 0 && hiddenTab < 3) {
    state_.selection.CurrentHiddenBlock = 25 + hiddenTab;
  }
  state_.PageCode = MakePageCode(25, kSheetHiddenEq);
  state_.PageBlock = 25;
}

void PageController::languageSwitched() {
  // Selecting the current tab again rewrites the shared captions. The layout reads the window's
  // language flag, so the flag has to be switched before this is called.
  const int code = SelectPage(state_.CurrentTab);
  RefreshPage(code / 256);
}

void PageController::Timer1Tick() {
  if (hooks.refreshGraphTick) hooks.refreshGraphTick();
  if (hooks.spectrumCycle) hooks.spectrumCycle();
}

// ---------------------------------------------------------------------------------------------------
// Page refresh

void PageController::LoadPageView(int mode) {
  sonexa::LoadPageView(image_, state_.selection, mode);
  retargetRightChannel();
}

// The right-channel controls are shared by several outputs, and their Tag decides where their
// value is stored. They must be retargeted when the output changes, or an edit would land in
// another output's block. With no right-channel row the old Tags stay.
void PageController::retargetRightChannel() {
  const std::optional<int> row = RightChannelRow(state_.selection.CurrentOutputBlock);
  if (!row) return;
  for (const char* name : {"MainRdelayBar", "MainRdelayPane"}) {
    if (QWidget* w = named(QString::fromLatin1(name))) setTag(w, MakeAddress(*row, kOutputDelayIndex));
  }
  if (QWidget* mute = named(QStringLiteral("MainRmuteBtn")))
    setTag(mute, MakeAddress(*row, kOutputMuteIndex));
}

// Works in a fixed order: guards up, output mode and view values, block slots, then the controls
// whose state is derived from several values, and last the graph. The slots come first because
// later steps overwrite what the slot loop may have shown.
void PageController::RefreshPage(int which) {
  const bool wasRefreshing = refreshFlag_;
  // Both earlier values are remembered so that a refresh started inside another one leaves the
  // outer guards standing. Without the hook, sending counts as not suppressed.
  const bool wasSuppressed = hooks.suppressSend && hooks.suppressSend();
  refreshFlag_ = true;
  if (hooks.setSuppressSend) hooks.setSuppressSend(true);

  // The view is pulled for the output mode the image holds: the change handlers the refresh runs store
  // the values back through the new mode's blocks, and a view pulled for the old mode would copy one
  // mode's settings over another's.
  state_.selection.OutputMode = OutputModeFromImage(image_.device(0, kOutputModeIndex));
  const RefreshData data = PrepareRefresh(state_, image_, which);
  // This has to precede the right-channel mute below, since showToggle stores through the button's
  // Tag.
  retargetRightChannel();

  if (binding_.isBuilt()) {
    for (int block : data.blocks) {
      for (int index = 0; index < BlockSizeTable[static_cast<std::size_t>(block)]; ++index)
        refreshSlot(block, index);
    }

    // The right channel of the main and surround outputs.
    if (data.rightChannelRow) {
      if (auto* bar = qobject_cast<QAbstractSlider*>(named(QStringLiteral("MainRdelayBar")))) {
        // A slider emits no change signal when the value equals its present position, so the
        // handler is called as well to bring the pane up to date for the new channel.
        bar->setValue(data.rightDelay);
        if (editor_) editor_->MicHPFreBarChange(bar);
      }
      if (auto* mute = qobject_cast<QAbstractButton*>(named(QStringLiteral("MainRmuteBtn"))))
        showToggle(mute, data.rightMute, false);
    }

    // The link state on the copy buttons.
    if (data.copyButtonLink) {
      const QList<QAbstractButton*>& copy = binding_.list(ControlListId::ChannelCopy);
      if (*data.copyButtonLink >= 0 && *data.copyButtonLink < copy.size())
        SetControlState(copy[*data.copyButtonLink], kModeCopy);
    }

    // The EQ pass of the page shown.
    if (QWidget* pass = named(QStringLiteral("MusEQAllpassBtn"))) {
      // The Tag is set before UpdateEqResetButton runs, because that method takes the EQ block
      // from it.
      if (data.eqPassAddress) setTag(pass, *data.eqPassAddress);
      // The Hint gets the opposite of the stored state because kModeToggle flips it. With eqPass 1
      // the Hint becomes "0", and the toggle turns it into "1" with the button down.
      setHint(pass, data.eqPass ? QStringLiteral("0") : QStringLiteral("1"));
      SetControlState(pass, kModeToggle);
    }
    if (QWidget* label = named(QStringLiteral("EQPassLabel"))) label->setVisible(data.eqPass == 1);
    UpdateEqResetButton();

    // Automatic or manual control of the outputs, and the output mode.
    const char* manualName = data.ManualFlag == 1 ? "ManulModeBtn" : "AutoModeBtn";
    // The button standing for the stored state is run as if clicked, so its handler sets looks,
    // image and enabling together.
    if (auto* manual = qobject_cast<QAbstractButton*>(named(QString::fromLatin1(manualName))))
      runAutoManual(manual);
    const QList<QAbstractButton*>& modes = binding_.list(ControlListId::OutputModes);
    if (data.OutputMode >= 0 && data.OutputMode < modes.size())
      SetControlState(modes[data.OutputMode], kModeOutputMode);

    // The two-way switches of the right-hand panel.
    const auto runNamed = [this](const char* name) {
      if (auto* b = qobject_cast<QAbstractButton*>(named(QString::fromLatin1(name)))) runSwitch(b);
    };
    // Of each pair, the button for the stored value is run: the second when the value is set, the
    // first otherwise, matching the order in switchPair.
    runNamed(data.administrator ? "SysManagerBtn" : "SysUserBtn");
    if (QWidget* group = named(QStringLiteral("SysUserMangerGrop"))) group->setEnabled(false);
    runNamed(data.panelLock ? "SysPanelBtn2" : "SysPanelBtn1");
    runNamed(data.volumeFollow ? "SysVolRunBtn2" : "SysVolRunBtn1");

    // The preset list, the current preset and the preset buttons.
    if (hooks.showCurrentPreset) hooks.showCurrentPreset();
  }

  // The flag is put back before the graph is drawn, but sending stays suppressed until the drawing
  // is done. The start-up unlock follows both, so a write it makes is not held back by this
  // refresh.
  refreshFlag_ = wasRefreshing;
  if (window_.drawPageGraph) window_.drawPageGraph(100, state_.PageBlock);
  if (hooks.setSuppressSend) hooks.setSuppressSend(wasSuppressed);

  // The start-up panel unlock, when it is pending and the panel lock is on.
  if (hooks.startupUnlock) hooks.startupUnlock();
}

// Shows one image value in the control bound to its address, choosing the method by widget class.
// Slots with no control, or only the placeholder, are skipped.
void PageController::refreshSlot(int block, int index) {
  const ParamAddress address = MakeAddress(block, index);
  QWidget* control = binding_.primary(address);
  if (!control || control == binding_.placeholder()) return;
  const int value = image_.view(block, index);

  if (auto* bar = qobject_cast<QAbstractSlider*>(control)) {
    // The bar's change handler shows the pane and stores the value (sending is suppressed). The output
    // page's panes depend on the channel shown, so their handler runs even when the position stays.
    bar->setValue(value);
    if (block == 6 && editor_) editor_->MicHPFreBarChange(bar);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    // The EQ pass button is bound at the music link slot but shown through its own Tag below.
    if (address == kMusicLinkAddress) return;
    // Buttons are told apart by object name: "MainLmuteBtn" contains "mute" and takes the mute
    // path, and a button without that word is treated as a phase button.
    const bool mute = button->objectName().contains(QLatin1String("mute"), Qt::CaseInsensitive);
    showToggle(button, value, !mute);
  } else if (auto* box = qobject_cast<QComboBox*>(control)) {
    if (value >= 0 && value < box->count()) {
      box->setCurrentIndex(value);
    } else {
      // A value the list does not hold shows as no selection; nothing is stored back from it.
      const QSignalBlocker blocker(box);
      box->setCurrentIndex(-1);
    }
    // A label or button as first extra marks the box as a band type selector, whose highlight must
    // follow the value even when the index did not change and no signal was emitted.
    QWidget* first = binding_.extra(address, 0);
    if (qobject_cast<QLabel*>(first) || qobject_cast<QAbstractButton*>(first)) {
      if (editor_) {
        editor_->MusModeBox1Change(box);
      } else if (box->currentIndex() >= 0) {
        // No editing handlers: only the highlight of the band type.
        const int position = box->currentIndex();
        // List positions above 3 share the label at extra 3, so index 5 marks the same label as
        // index 3. Bands with trigger buttons have three of them, hence the limit of 2 there.
        if (auto* label = qobject_cast<QLabel*>(binding_.extra(address, std::min(position, 3)))) {
          SetControlState(label, kModeBandTypeLabel);
        } else if (QWidget* trigger = binding_.extra(address, std::min(position, 2))) {
          SetControlState(trigger, kModeTrigger);
        }
      }
    }
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // The value is passed in directly, and without an editor the text stays as it is.
    if (editor_) editor_->ShowValue(edit, kStepNone, true, value);
  }
}

void PageController::showToggle(QAbstractButton* button, int value, bool phase) {
  // The click handler toggles, so the button first takes the opposite of the stored state.
  setHint(button, value != 0 ? QStringLiteral("0") : QStringLiteral("1"));
  if (phase && hooks.phaseClick) {
    hooks.phaseClick(button);
  } else if (!phase && hooks.muteClick) {
    hooks.muteClick(button);
  } else {
    // With no handler set, the flip and the store happen here. A value of 1 gives Hint "0", the
    // toggle returns 1, and 1 is written back to the button's address.
    const int state = SetControlState(button, phase ? kModePhase : kModeToggle);
    StoreParameter(image_, state_.selection, tag(button), state);
  }
}

// When the hook is set nothing below it runs, so storing the flag, updating state_.ManualFlag and
// enabling the output controls are left to that handler.
void PageController::runAutoManual(QAbstractButton* button) {
  if (hooks.autoManualClick) {
    hooks.autoManualClick(button);
    return;
  }
  const int manual = SetControlState(button, kModeAutoManual);
  StoreParameter(image_, state_.selection, kManualFlagAddress, manual);
  state_.ManualFlag = manual;
  EnableOutputEditing(manual);
}

// Returns the two buttons of a switch with the index equal to the stored value, 0 for the first
// and 1 for the second. The list is empty for other addresses or when either button is absent, so
// callers get both or none.
QList<QAbstractButton*> PageController::switchPair(int address) {
  const char* first = nullptr;
  const char* second = nullptr;
  if (address == MakeAddress(kVolumeFollowBlock, kVolumeFollowIndex)) {
    first = "SysVolRunBtn1";
    second = "SysVolRunBtn2";
  } else if (address == MakeAddress(kControlBlock, kPanelLockIndex)) {
    first = "SysPanelBtn1";
    second = "SysPanelBtn2";
  } else if (address == MakeAddress(kControlBlock, kAdministratorIndex)) {
    first = "SysUserBtn";
    second = "SysManagerBtn";
  } else {
    return {};
  }
  auto* a = qobject_cast<QAbstractButton*>(named(QString::fromLatin1(first)));
  auto* b = qobject_cast<QAbstractButton*>(named(QString::fromLatin1(second)));
  if (!a || !b) return {};
  return {a, b};
}

void PageController::runSwitch(QAbstractButton* button) {
  if (hooks.switchClick) {
    hooks.switchClick(button);
    return;
  }
  const QList<QAbstractButton*> pair = switchPair(tag(button));
  if (pair.size() != 2) return;
  // kModeSwitch reads the pressed position from the Hint, so both Hints are written first. Running
  // SysPanelBtn2 thus yields 1, which is stored at that button's Tag.
  setHint(pair[0], QStringLiteral("0"));
  setHint(pair[1], QStringLiteral("1"));
  const int state = SetControlState(button, kModeSwitch);
  StoreParameter(image_, state_.selection, tag(button), state);
}

// The full refresh comes first because the page layout depends on ManualFlag, which the refresh
// takes from the new image. The tab is then laid out again and its block filled once more for the
// selection that results.
void PageController::TransferComplete() {
  RefreshPage(kRefreshAll);
  const int code = SelectPage(state_.CurrentTab);
  RefreshPage(code / 256);
}

// ---------------------------------------------------------------------------------------------------
// Output tools

void PageController::EnableOutputEditing(int enabled) {
  const bool on = enabled != 0;
  // Only sliders are switched in this loop, both the primary ones and those among the extras;
  // other controls of the block are reached through the named groups below.
  for (int index = 0; index < BlockSizeTable[6]; ++index) {
    const ParamAddress address = MakeAddress(6, index);
    if (auto* bar = qobject_cast<QAbstractSlider*>(binding_.primary(address))) bar->setEnabled(on);
    for (int k = 0; k < ControlBinding::kExtras; ++k) {
      if (auto* bar = qobject_cast<QAbstractSlider*>(binding_.extra(address, k))) bar->setEnabled(on);
    }
  }
  // ManulModeBtn is not in this list, so the routine does not itself disable the button that leads
  // back to manual control.
  for (const char* name : {"AutoModeBtn", "SingModeBtn", "DiscoModeBtn", "CodeModeBtn", "MainLmuteBtn",
                           "MainRmuteBtn", "MainRdelayBar", "AdvGroupBox6", "OutLimiteGroup", "OutLHPGroup",
                           "AdvGroupBox21", "MainPanScrollBar"}) {
    if (QWidget* w = named(QString::fromLatin1(name))) w->setEnabled(on);
  }
  // These two groups are shared with pages below block 6, where the output control mode must not
  // lock them.
  if (state_.PageBlock >= 6) {
    for (const char* name : {"CopyGrop", "EQPassGrop"}) {
      if (QWidget* w = named(QString::fromLatin1(name))) w->setEnabled(on);
    }
  }
  // Runs last because the reset button depends on whether EQPassGrop is enabled, which may just
  // have changed.
  UpdateEqResetButton();
}

void PageController::UpdateEqResetButton() {
  QWidget* reset = named(QStringLiteral("EQResetBtn"));
  QWidget* pass = named(QStringLiteral("MusEQAllpassBtn"));
  QWidget* group = named(QStringLiteral("EQPassGrop"));
  if (!reset || !pass) return;
  const int block = AddressBlock(tag(pass));
  // A Tag outside the block range counts as pass off, which also keeps the index within eqPass.
  const int passState =
      block >= 0 && block < kBlockCount ? state_.eqPass[static_cast<std::size_t>(block)] : 0;
  // isEnabledTo tests the group's own setting and ignores disabled ancestors. Plain isEnabled
  // would read false while a parent is disabled and would leave the reset button explicitly
  // disabled after the parent is enabled again.
  const bool groupEnabled = !group || group->isEnabledTo(group->parentWidget());
  reset->setEnabled(passState == 0 && groupEnabled);
}

// ---------------------------------------------------------------------------------------------------
// Control states

int PageController::toggle(QWidget* button) {
  // The Hint holds the state. "1" turns into "0", and any other text, an empty one included, turns
  // into "1"; the return value is the new state.
  if (hint(button) == QLatin1String("1")) {
    setHint(button, QStringLiteral("0"));
    setButtonLook(button, ButtonLook::Up);
    return 0;
  }
  setHint(button, QStringLiteral("1"));
  setButtonLook(button, ButtonLook::Down);
  return 1;
}

// Marks one button of an exclusive group and returns its index, or -1 when the sender is not in
// the group, in which case no button is shown pressed.
int PageController::highlightGroup(QWidget* sender, const QList<QAbstractButton*>& group) {
  int position = -1;
  for (int i = 0; i < group.size(); ++i) {
    const bool pressed = group[i] == sender;
    setButtonLook(group[i], pressed ? ButtonLook::Down : ButtonLook::Latched);
    if (pressed) position = i;
  }
  return position;
}

// The meaning of the result depends on the mode: a page code for tabs, the new state for toggles,
// a position for groups and switches, a band for modes 0 to 7. Callers store it directly, so
// changing a return value changes what reaches the image.
int PageController::SetControlState(QWidget* sender, int mode) {
  if (!sender) return 0;
  auto* button = qobject_cast<QAbstractButton*>(sender);

  if (mode >= 0 && mode <= kModeSelectBandLast) {
    if (!qobject_cast<QLineEdit*>(sender)) return 0;
    return SelectBand(sender, mode);
  }

  switch (mode) {
    case kModePageTab: {
      if (!button) return 0;
      for (QAbstractButton* t : binding_.list(ControlListId::PageTabs)) setTabSelected(t, t == sender);
      // Covers a sender that is not in the bound list, which the loop would leave unmarked.
      setTabSelected(sender, true);
      state_.CurrentTab = tag(sender);
      return SelectPage(state_.CurrentTab);
    }
    case kModeToggle:
      return button ? toggle(button) : 0;
    case kModePhase: {
      if (!button) return 0;
      button->setText(QString());
      return toggle(button);
    }
    case kModeAutoManual: {
      if (!button) return 0;
      // The state comes from which button was pressed and not from a flip, so pressing the same
      // one twice changes nothing.
      const bool manual = sender->objectName() == QLatin1String("ManulModeBtn");
      if (QWidget* automatic = named(QStringLiteral("AutoModeBtn")))
        setButtonLook(automatic, manual ? ButtonLook::Up : ButtonLook::Down);
      if (QWidget* m = named(QStringLiteral("ManulModeBtn")))
        setButtonLook(m, manual ? ButtonLook::Down : ButtonLook::Up);
      return manual ? 1 : 0;
    }
    case kModeOutputMode: {
      if (!button) return 0;
      // A sender outside the list gives -1, which is raised to 0 so that a valid mode index is
      // returned.
      return std::max(0, highlightGroup(sender, binding_.list(ControlListId::OutputModes)));
    }
    case kModeSwitch: {
      if (!button) return 0;
      // Text that is not a number converts to 0, which would pick the first button; runSwitch
      // writes the Hints beforehand for this reason.
      const int position = hint(sender).toInt();
      const QList<QAbstractButton*> pair = switchPair(tag(sender));
      for (int i = 0; i < pair.size(); ++i)
        setButtonLook(pair[i], i == position ? ButtonLook::Down : ButtonLook::Up);
      return position;
    }
    case kModeCopy: {
      if (!button) return 0;
      highlightGroup(sender, binding_.list(ControlListId::ChannelCopy));
      return sender->objectName() == QLatin1String("SameBtn") ? 1 : 0;
    }
    case kModeLink: {
      if (!button) return 0;
      const bool linked = sender->objectName() == QLatin1String("LinkBtn");
      auto* link = qobject_cast<QAbstractButton*>(named(QStringLiteral("LinkBtn")));
      if (link) {
        const int language = window_.LanguageFlag();
        link->setText(linkButtonText(language, linked));
        // The language flag takes the values 0 and 1 here, so 1 - language picks the other
        // language's text for the Hint.
        setHint(link, linkButtonText(1 - language, linked));
        QPalette palette = link->palette();
        palette.setColor(QPalette::ButtonText, linked ? kTabOrange : QColor(Qt::black));
        link->setPalette(palette);
        setButtonLook(link, linked ? ButtonLook::Down : ButtonLook::Up);
      }
      // The result is inverted against the other pairs: LinkBtn gives 0 and any other button gives
      // 1. Whichever is pressed, LinkBtn is the one redrawn.
      return linked ? 0 : 1;
    }
    case kModeBandTypeLabel: {
      if (!qobject_cast<QLabel*>(sender)) return 0;
      // A type label carries the address of its band's type slot in the Tag and its own position
      // in the Hint, so its siblings are found as the extras of that address.
      const ParamAddress address = tag(sender);
      const int position = hint(sender).toInt();
      for (int k = 0; k < ControlBinding::kExtras; ++k) {
        auto* label = qobject_cast<QLabel*>(binding_.extra(address, k));
        if (!label) continue;
        const bool selected = k == position;
        label->setProperty("selected", selected);
        label->setStyleSheet(selected ? QStringLiteral("background: white; color: rgb(128,128,128);")
                                      : QStringLiteral("background: rgb(128,128,128); color: white;"));
      }
      return 0;
    }
    case kModeTrigger: {
      if (!button) return 0;
      // A trigger's Tag holds its position and not an address, so its band has to be found by
      // searching the extras.
      const int position = tag(sender);
      for (int band = 0; band < EqBandCountTable[1]; ++band) {
        // Type slots lie ten apart starting at index 1, so band 2 is looked up at index 21.
        const ParamAddress address = MakeAddress(1, 1 + 10 * band);
        bool found = false;
        for (int k = 0; k < 3; ++k) found = found || binding_.extra(address, k) == sender;
        if (!found) continue;
        for (int k = 0; k < 3; ++k) {
          if (QWidget* trigger = binding_.extra(address, k))
            setButtonLook(trigger, k == position ? ButtonLook::Down : ButtonLook::Up);
        }
      }
      return position;
    }
    case kModeEffectTab: {
      if (!button) return 0;
      for (QAbstractButton* t : binding_.list(ControlListId::EffectTabs)) setTabSelected(t, t == sender);
      const int effectTab = tag(sender);
      // An unexpected Tag leaves the current effect block alone, though the tab looks have already
      // been updated.
      if (effectTab < 0 || effectTab > 2) return 0;
      state_.selection.CurrentEffectBlock = kEffectBlocks[effectTab];
      return effectTab < 2 ? MakePageCode(4, 0) : MakePageCode(5, 1);
    }
    case kModeHiddenTab: {
      if (!button) return 0;
      for (QAbstractButton* t : binding_.list(ControlListId::HiddenTabs)) setTabSelected(t, t == sender);
      const int hiddenTab = tag(sender);
      if (hiddenTab < 0 || hiddenTab > 2) return 0;
      state_.selection.CurrentHiddenBlock = 25 + hiddenTab;
      return MakePageCode(25, 0);
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------------
// Band selection

int PageController::SelectBand(QWidget* edit) {
  if (!edit) return -1;
  return SelectBand(edit, BlockClass(tag(edit)));
}

int PageController::SelectBand(QWidget* control, int blockClass) {
  // While a refresh fills the controls, their handlers may end up here; returning early keeps the
  // user's selected band.
  if (refreshFlag_ || blockClass < 0 || blockClass > kModeSelectBandLast) return -1;
  auto* edit = qobject_cast<QLineEdit*>(control);
  if (!edit) return -1;
  const ParamAddress address = tag(edit);
  const int band = LocateBand(address).band;
  state_.SelectedBand[static_cast<std::size_t>(blockClass)] = band;

  // The highlight follows the editor's current edit, which need not be the control passed in.
  // Without an editor it follows the control itself.
  QWidget* current = editor_ ? editor_->CurrentEdit() : edit;
  // Labels and faces are restyled only when the current edit has changed; the selected band above
  // and the scrolling below are handled on every call.
  if (current != highlighted_) {
    // The reverb has its own band labels on the effect page.
    const int labelClass = blockClass == 2 && state_.selection.CurrentEffectBlock == 5 ? 5 : blockClass;
    const QList<QLabel*>& labels = binding_.bandNumberLabels(labelClass);
    for (int i = 0; i < labels.size(); ++i) setNumberLabelSelected(labels[i], i == band);
    if (highlighted_) {
      // The face is set on the control bound at the edit's address, so the old one is cleared and
      // the new one marked by the same lookup.
      if (QWidget* previous = binding_.primary(tag(highlighted_))) setBandCurrent(previous, false);
    }
    if (current) {
      if (QWidget* now = binding_.primary(tag(current))) setBandCurrent(now, true);
    }
    highlighted_ = current;
  }

  // Scroll the band strip so that the band is in view.
  if (const EqStripLayout* strip = EqStripForBlock(AddressBlock(address))) {
    if (!strip->scrollBar.empty() && strip->visibleBands > 0) {
      // Moving the bar shifts the panels through the valueChanged connection made in
      // buildBandStrip. ScrollToBand is given the present position along with the band and the
      // number of visible bands.
      if (auto* bar = qobject_cast<QAbstractSlider*>(named(QString::fromStdString(strip->scrollBar))))
        bar->setValue(ScrollToBand(strip->visibleBands, band, bar->value()));
    }
  }
  return band;
}

}  // namespace sonexa::ui
