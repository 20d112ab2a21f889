#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

#include "model/ParameterImage.h"
#include "model/ValueEncoding.h"

class QComboBox;
class QLineEdit;
class QWidget;
class QAbstractSlider;
class QAbstractButton;
class QLabel;

namespace sonexa::link {
class WritePipeline;
}

namespace sonexa::ui {

class ControlBinding;

// The one path of every numeric edit of the main window's pages, and the shared handlers of its
// parameter controls: edit boxes, spin buttons, track bars with value panes, EQ gain bars, band-type boxes
// and labels, crossover type boxes, dynamic-EQ trigger buttons and band-strip scroll bars.
//
// The controller owns the editing state (the current edit, the last accepted text, the bar-sync guard,
// the last EQ-related change, the wheel flag and the dirty flag). Changes go to the processor through
// SetParameter, which stores them in both images and sends them unless sending is suppressed.
class EditController : public QObject {
  Q_OBJECT

 public:
  // Where a change goes: SetParameter(address, value) stores in both images and sends (or queues);
  // the suppress pair reads and sets the pipeline's SuppressSend.
  struct Sink {
    std::function<void(ParamAddress, int)> setParameter;
    std::function<bool()> suppressSend;
    std::function<void(bool)> setSuppressSend;
  };

  EditController(ControlBinding& binding, ParameterImage& image, const SelectionState& selection,
                 link::WritePipeline& pipeline, QObject* parent = nullptr);
  EditController(ControlBinding& binding, ParameterImage& image, const SelectionState& selection, Sink sink,
                 QObject* parent = nullptr);
  ~EditController() override;

  // Connects every handler to every bound control under root (after the bindings are built) and
  // watches root for the mouse wheel. The current edit starts as the binding's initial edit.
  void attach(QWidget* root);

  // --- Hooks for the page side; a hook that is not set is skipped ---
  // SelectBand for the edit (its Tag locates the band; the page's class follows from the address).
  std::function<void(QWidget* edit)> selectBand;
  // True while a page refresh is running (RefreshFlag).
  std::function<bool()> refreshFlag;
  // Redraw of the response graph: band (100 = all) and page block.
  std::function<void(int band, int block)> drawPageGraph;
  // The shared visual-state routine, for the band-type label (mode 21) and trigger button (mode 23)
  // highlights; the controller applies the same looks itself when unset.
  std::function<int(QWidget* control, int mode)> setControlState;
  // A message for the user (one OK button); a warning box under the root widget when unset.
  std::function<void(const QString& text)> showMessage;

  // --- Value display and committing ---
  // Shows raw in control (edit, value pane or band-type box) with step kStepNone/kStepUp/kStepDown.
  // fromImage true: a refresh shows the stored value and nothing is written; false: a user change,
  // clamped, stored and written.
  void ShowValue(QWidget* control, int step, bool fromImage, double raw);
  // Convenience form used by refreshes and user changes without a step.
  void ShowValue(QWidget* control, int raw, bool fromUser) { ShowValue(control, kStepNone, !fromUser, raw); }
  // Turns the current edit's text into a raw value and shows it (stepped); rejected text is restored.
  void CommitEditText(int step = kStepNone);
  // The same for a given edit, which becomes the current edit first.
  void CommitEditText(QLineEdit* edit, int step = kStepNone);

  // --- Editing state ---
  QWidget* CurrentEdit() const;
  void setCurrentEdit(QWidget* edit);
  const std::string& LastAcceptedText() const { return state_.lastAcceptedText; }
  bool BarSyncGuard() const { return state_.barSyncGuard; }
  const LastEdit& lastEdit() const { return state_.lastEdit; }
  void setLastEdit(const LastEdit& edit) { state_.lastEdit = edit; }
  bool WheelEditActive() const { return wheelEditActive_; }
  void setWheelEditActive(bool active) { wheelEditActive_ = active; }
  void clearWheelEditActive() { wheelEditActive_ = false; }
  bool editDirty() const { return dirty_; }
  void setEditDirty(bool dirty) { dirty_ = dirty; }
  EditingState& editingState() { return state_; }

  // --- Handlers (public so that other parts and tests can run them as the events would) ---
  void MusFreEdit1Click(QLineEdit* edit);
  // Returns true when the key was handled (an arrow key); false lets the edit process it.
  bool MusFreEdit1KeyDown(QLineEdit* edit, int key);
  // Returns true when the character is discarded.
  bool MusFreEdit1KeyPress(QLineEdit* edit, QChar character);
  void MusFreEdit1Exit(QLineEdit* edit);
  // Wheel over the main window: delta > 0 one step up, < 0 one step down. True when consumed.
  bool FormMouseWheel(int delta);
  void MusFreUpDownBtn1DownLeftClick(QWidget* spin);
  void MusFreUpDownBtn1UpRightClick(QWidget* spin);
  void MicHPFreBarChange(QAbstractSlider* bar);
  void MusEQGainBar1Change(QAbstractSlider* bar);
  void MusModeBox1Change(QComboBox* box);
  void MusPEQtn1Click(QLabel* label);
  void MainHPTypeBoxChange(QComboBox* box);
  void DEQTYpeOffBtn1Click(QAbstractButton* button);
  void MusPanScrollBarChange(QAbstractSlider* bar);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectControl(QWidget* control);
  void spinStep(QWidget* spin, int step);
  QLineEdit* editAt(ParamAddress address) const;
  void becomeCurrent(QLineEdit* edit);
  void highlightBandType(ParamAddress address, int item);
  bool refreshing() const;
  void setParameter(ParamAddress address, int value);
  bool suppressSend() const;
  void setSuppressSend(bool suppress);

  ControlBinding& binding_;
  ParameterImage& image_;
  const SelectionState& selection_;
  Sink sink_;
  QPointer<QWidget> root_;
  QPointer<QWidget> currentEdit_;
  EditingState state_;
  QSet<QObject*> attached_;
  int wheelRemainder_ = 0;
  bool wheelEditActive_ = false;
  bool dirty_ = false;
};

}  // namespace sonexa::ui
