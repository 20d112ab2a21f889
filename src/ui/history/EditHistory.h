// Undo and redo of every change the user makes, on Qt's QUndoStack. The history learns of changes from
// the model's records (device address, before, after, cause, group): each group is one step, and the
// stores of one parameter (one EQ point) made in a run - a drag, a held spin button, wheel turns, arrow
// keys - merge into one step until a new press or a second of quiet. Undo and redo store the words
// through the model and write only the words that change, one per acknowledgement; offline they are
// stored and marked unsent. A download replaces the processor's state and clears the history.
#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <vector>

#include "model/ParameterModel.h"

class QToolButton;

namespace sonexa::link {
class LinkController;
class WritePipeline;
}  // namespace sonexa::link

namespace sonexa::ui {

class ControlBinding;
class Language;
class NavigationController;
struct DragState;

// What the page showed when a step was made; undoing or redoing it shows that page first.
struct StepPage {
  int tab = 0;
  int effectBlock = 4;
  int hiddenBlock = 25;
};

class EditHistory : public QObject {
  Q_OBJECT

 public:
  // Milliseconds of quiet after which the next store of the same parameter starts a new step.
  static constexpr qint64 kQuietMs = 1000;
  // More changed words than this are sent by uploading the whole image rather than word by word.
  static constexpr int kUploadAbove = 400;

  EditHistory(ParameterModel& model, link::LinkController& link, NavigationController& navigation,
              const ControlBinding& binding, const DragState& drag, const Language& language,
              QObject* parent = nullptr);

  QUndoStack& stack() { return stack_; }
  const QUndoStack& stack() const { return stack_; }

  // Stores a set of device words as one undoable step (cause Remote, AutoEq, AbSwitch, ...) and writes the
  // words that changed, one per acknowledgement. `label` names the step in the undo button's tooltip
  // (empty: named by its cause). Returns the records of the words that changed.
  // `beforeApply`, when given, runs each time the step is undone (false) or redone (true), before its
  // words are stored (the A/B slots follow which slot is live).
  std::vector<ParameterChange> applyStep(std::vector<WordValue> words, ChangeCause cause, QString label,
                                         std::function<void(bool redo)> beforeApply = {});

  void undo();
  void redo();
  // Ends the current run: the next store starts a new step.
  void endRun() { runOpen_ = false; }
  // The clock the quiet is measured on (milliseconds); tests drive their own.
  void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

  // The buttons and their shortcuts (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y).
  void attachButtons(QToolButton* undoButton, QToolButton* redoButton, QWidget* window);
  // Tooltip text of the next undo or redo in the current language.
  QString undoText() const;
  QString redoText() const;
  // Enables the buttons and writes their tooltips in the current language.
  void updateButtons();

  // Writes words already stored: word by word, paced, or the whole image when there are many.
  void sendStored(const std::vector<ParameterChange>& records);
  // The name of a step for the tooltips (public for the A/B slots and tests).
  QString describe(const std::vector<ParameterChange>& words, ChangeCause cause, const QString& label) const;

 signals:
  // The stack's index moved (a step pushed, undone, redone, or the history cleared).
  void changed();

 private:
  friend class StepCommand;
  void onModelChanged(const ModelChange& change);
  void record(const ModelChange& change);
  // Stores one side of a step and writes what changed, the step's page shown first.
  void apply(const std::vector<WordValue>& words, const StepPage& page);
  void showPage(const StepPage& page);
  QString wordText(const ParameterChange& word, bool withField) const;

  ParameterModel& model_;
  link::LinkController& link_;
  NavigationController& navigation_;
  const ControlBinding& binding_;
  const DragState& drag_;
  const Language& language_;
  QUndoStack stack_;
  std::function<qint64()> clock_;
  QToolButton* undoButton_ = nullptr;
  QToolButton* redoButton_ = nullptr;

  // The open run of one parameter's stores.
  bool runOpen_ = false;
  int runKey_ = -1;
  int runPresses_ = 0;
  qint64 runLast_ = 0;
  bool applying_ = false;                         // undo, redo or applyStep is storing
  QString pendingLabel_;                          // the label of the step applyStep is storing
  std::function<void(bool)> pendingBeforeApply_;  // and what runs before it is undone or redone
};

}  // namespace sonexa::ui
