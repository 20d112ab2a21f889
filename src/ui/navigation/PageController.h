#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "model/PageSelection.h"
#include "model/ParameterImage.h"

class QAbstractButton;
class QWidget;

namespace sonexa::ui {

class MainWindow;
class ControlBinding;
class EditController;

// Which channel the shared pages show, the page navigation of the main window and the refresh of the
// page controls from the view image.
//
// The controller is the one owner of the page selection (PageState, whose `selection` the address
// transforms and the link read) and of RefreshFlag, which is set while controls are filled from the image
// so that their change handlers store without sending and leave the band selection alone.
class PageController : public QObject {
  Q_OBJECT

 public:
  // SetControlState modes.
  enum ControlMode : int {
    kModeSelectBandLast = 7,  // 0..7: SelectBand for that BlockClass
    kModePageTab = 10,
    kModeToggle = 11,
    kModePhase = 14,
    kModeAutoManual = 16,
    kModeOutputMode = 17,
    kModeSwitch = 18,
    kModeCopy = 19,
    kModeLink = 20,
    kModeBandTypeLabel = 21,
    kModeTrigger = 23,
    kModeEffectTab = 24,
    kModeHiddenTab = 25,
  };

  // Where the page side meets parts of the program that are built elsewhere. Each hook may be unset.
  struct Hooks {
    // SuppressSend of the write pipeline: set for the duration of a refresh.
    std::function<bool()> suppressSend;
    std::function<void(bool)> setSuppressSend;
    // Click handlers of the channel tools and switches. A refresh runs them to show a stored state (with
    // sending suppressed); unset, the refresh shows the state and stores it itself.
    std::function<void(QAbstractButton*)> phaseClick;       // phase buttons
    std::function<void(QAbstractButton*)> muteClick;        // MainLmuteBtn, MainRmuteBtn
    std::function<void(QAbstractButton*)> autoManualClick;  // AutoModeBtn, ManulModeBtn
    std::function<void(QAbstractButton*)> switchClick;      // the two-way switches of the right panel
    // The preset list, the current preset and the preset buttons (end of every refresh).
    std::function<void()> showCurrentPreset;
    // The start-up panel unlock (end of every refresh).
    std::function<void()> startupUnlock;
    // The 10 ms tick: deferred graph refresh, then the spectrum cycle.
    std::function<void()> refreshGraphTick;
    std::function<void()> spectrumCycle;
  };

  PageController(MainWindow& window, ParameterImage& image, ControlBinding& binding,
                 QObject* parent = nullptr);
  ~PageController() override;

  PageState& state() { return state_; }
  const PageState& state() const { return state_; }
  // The channel selection read by the address transforms and the link.
  SelectionState& selection() { return state_.selection; }

  // True while a refresh (or the building of the bindings) fills the controls.
  bool RefreshFlag() const { return refreshFlag_; }

  // The editing handlers: the refresh shows values through them, and they call SelectBand and read
  // RefreshFlag. Set before install().
  void setEditController(EditController* editor);
  EditController* editController() const { return editor_; }

  Hooks hooks;

  // Sets the window's start-up, navigation, language and timer hooks to this controller.
  void install();

  // The start-up steps the window runs from its show handler.
  void BuildBindings();
  void EqReset100();

  // Page tab `tab` selected: updates the selection, rewrites the captions of the shared controls in the
  // current language (the other language in their Hint), shows, hides, places and enables the
  // page-dependent controls, and returns the page code.
  int SelectPage(int tab);
  // Fills the view image of the page blocks from the device image for the current selection and points
  // the right-channel delay and mute controls at the right block of the output shown.
  void LoadPageView(int mode);
  // Refills the controls of page block `which` (kRefreshAll for all) from the image and re-derives the
  // state kept in the image (output mode, link flags, manual flag, EQ pass, switches).
  void RefreshPage(int which);
  // All pages after a download or upload: every page block, then the current tab's page again.
  void TransferComplete();

  // The visual-state routine shared by tabs, picture buttons, labels and band selection; see ControlMode.
  // Returns 0 for a control of the wrong class.
  int SetControlState(QWidget* sender, int mode);
  // Band selection for an edit box of BlockClass `blockClass` (0..7): marks the band selected, highlights
  // its number label and the current edit, and scrolls the band strip to it. Returns the band, or -1 when
  // nothing was done (during a refresh, for the dynamic-EQ page, for anything but an edit box).
  int SelectBand(QWidget* control, int blockClass);
  // The same with the class of the edit's own address.
  int SelectBand(QWidget* edit);
  // The edit last shown with the selection colour (the placeholder edit when none).
  QWidget* highlightedEdit() const { return highlighted_; }

  // Page tab, effect tab and hidden-EQ tab handlers' page side (the window does the sheets).
  int selectTab(int tab);
  int selectEffect(int effectTab);
  void selectHidden(int hiddenTab);
  // A language switch: the shared captions follow and the page is shown again.
  void languageSwitched();
  // The window's 10 ms tick.
  void Timer1Tick();

  // Enables or disables the output page's controls for automatic (0) or manual (1) control.
  void EnableOutputEditing(int enabled);
  // EQResetBtn is usable while the EQ pass of the page in MusEQAllpassBtn's Tag is off and its group is
  // enabled.
  void UpdateEqResetButton();

  // A control of the window by objectName (cached), or nullptr.
  QWidget* named(const QString& name);

 private:
  void applyLayout(int tab);
  void retargetRightChannel();
  void refreshSlot(int block, int index);
  void showToggle(QAbstractButton* button, int value, bool phase);
  void runAutoManual(QAbstractButton* button);
  void runSwitch(QAbstractButton* button);
  int toggle(QWidget* button);
  int highlightGroup(QWidget* sender, const QList<QAbstractButton*>& group);
  QList<QAbstractButton*> switchPair(int address);

  MainWindow& window_;
  ParameterImage& image_;
  ControlBinding& binding_;
  EditController* editor_ = nullptr;
  PageState state_;
  bool refreshFlag_ = false;
  bool editorAttached_ = false;
  QPointer<QWidget> highlighted_;
  QHash<QString, QPointer<QWidget>> named_;
};

}  // namespace sonexa::ui
