// The one path of every numeric edit of the pages, and the handlers of their parameter controls: edit
// boxes, spin buttons, track bars with value panes, EQ gain bars, band-type boxes and labels, crossover
// type boxes and dynamic-EQ trigger buttons. It also owns the band selection (the selected band of each
// page, its number label and the highlighted edit) and the mouse-wheel editing.
//
// Editing and showing are apart: every user change goes through the write pipeline's SetParameter, which
// stores it through the model (which announces it) and sends it; showing a stored value (showStored) only
// sets the control, with its signals blocked, and never stores or sends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include "model/ParameterModel.h"
#include "model/ValueEncoding.h"
#include "ui/window/WindowViews.h"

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
class Dialogs;

class EditController : public QObject {
  Q_OBJECT

 public:
  EditController(ParameterModel& model, ControlBinding& binding, link::WritePipeline& pipeline,
                 const PagesView& pages, Dialogs& dialogs, QObject* parent = nullptr);
  ~EditController() override;

  // Connects every handler to every bound control (after the bindings are built) and watches the window
  // for the mouse wheel. The current edit starts as the binding's initial edit.
  void attach(QWidget* window);

  // --- Value display and committing ---
  // Shows a stored raw value in a control (edit, value pane, band-type box or any list) and the track
  // bar beside it: one way, with signals blocked; nothing is stored, sent or selected.
  void showStored(QWidget* control, int raw);
  // Shows raw in control (edit, value pane or band-type box) with step kStepNone/kStepUp/kStepDown.
  // fromImage true: showStored; false: a user change, clamped, shown, stored and written.
  void ShowValue(QWidget* control, int step, bool fromImage, double raw);
  // Turns the current edit's text into a raw value and shows it (stepped); rejected text is restored.
  void CommitEditText(int step = kStepNone);

  // --- Band selection ---
  // Marks the band of an edit box selected on its page (BlockClass 0..7): its number label stands out,
  // the current edit is highlighted and the band strip scrolls to it. Returns the band, or -1 when nothing
  // was done (during a refresh, on the dynamic-EQ page, for anything but an edit box).
  int SelectBand(QWidget* edit);
  // The edit last shown with the selection colour (the placeholder edit when none).
  QWidget* highlightedEdit() const { return highlighted_; }

  // --- Editing state ---
  QWidget* CurrentEdit() const;
  void setCurrentEdit(QWidget* edit);
  const std::string& LastAcceptedText() const { return state_.lastAcceptedText; }
  const LastEdit& lastEdit() const { return state_.lastEdit; }
  bool WheelEditActive() const { return wheelEditActive_; }
  void clearWheelEditActive() { wheelEditActive_ = false; }
  bool editDirty() const { return dirty_; }
  void setEditDirty(bool dirty) { dirty_ = dirty; }

  // --- Handlers (public so that other parts and tests can run them as the events would) ---
  void onEditClicked(QLineEdit* edit);
  // Returns true when the key was handled (an arrow key); false lets the edit process it.
  bool onEditKeyDown(QLineEdit* edit, int key);
  // Returns true when the character is discarded.
  bool onEditKeyPress(QLineEdit* edit, QChar character);
  void onEditLeft(QLineEdit* edit);
  // Wheel over the main window: delta > 0 one step up, < 0 one step down. True when consumed.
  bool onWheel(int delta);
  void onSpinDown(QWidget* spin);
  void onSpinUp(QWidget* spin);
  void onPaneBarMoved(QAbstractSlider* bar);
  void onGainBarMoved(QAbstractSlider* bar);
  void onBandTypeChanged(QComboBox* box);
  void onBandTypeLabelClicked(QLabel* label);
  void onCrossoverTypeChanged(QComboBox* box);
  void onTriggerButtonClicked(QAbstractButton* button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onModelChanged(const ModelChange& change);
  void connectControl(QWidget* control);
  void spinStep(QWidget* spin, int step);
  QLineEdit* editAt(ParamAddress address) const;
  void becomeCurrent(QLineEdit* edit);
  void highlightBandType(ParamAddress address, int item);
  bool showTarget(QWidget* control, ShowTarget& target) const;
  void showBarBlocked(ParamAddress address, int value);
  int valueKindOf(const QObject* control) const;

  ParameterModel& model_;
  ControlBinding& binding_;
  link::WritePipeline& pipeline_;
  const PagesView& pages_;
  Dialogs& dialogs_;
  QPointer<QWidget> window_;
  QPointer<QWidget> currentEdit_;
  QPointer<QWidget> highlighted_;
  EditingState state_;
  QSet<QObject*> attached_;
  int wheelRemainder_ = 0;
  bool wheelEditActive_ = false;
  bool dirty_ = false;
};

}  // namespace sonexa::ui
