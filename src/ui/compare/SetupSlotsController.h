// The A/B setup slots on the tool strip (SetupABtn, SetupBBtn). A click on the slot that is not active
// switches to it: only the words that differ are stored and written, paced, as one undoable step, with the
// progress in the page bar's status; the active slot is drawn pressed. The context menu of each button
// stores the current setup into the slot or saves the slot as a parameter file. While both slots hold a
// setup, the graph draws the other slot's curve for the page shown as a faint second line.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>

#include "model/ParameterModel.h"
#include "model/SetupSlots.h"
#include "ui/window/WindowViews.h"

class QMenu;

namespace sonexa::link {
class LinkController;
}

namespace sonexa::ui {

class Dialogs;
class EditHistory;
class Language;

class SetupSlotsController : public QObject {
  Q_OBJECT

 public:
  SetupSlotsController(ParameterModel& model, link::LinkController& link, EditHistory& history,
                       const ChannelToolsView& tools, const PageBarView& pageBar, const GraphPanelView& graph,
                       const Language& language, Dialogs& dialogs, QObject* parent = nullptr);

  // The folder parameter files are saved in when no other was chosen before.
  void setFileFolder(std::function<std::filesystem::path()> folder) { fileFolder_ = std::move(folder); }

  // A click on a slot's button: switches to it (an empty slot takes the current setup).
  void switchTo(int slot);
  // The menu's "Store the current setup in …".
  void storeInto(int slot);
  // The menu's "Save setup … as a parameter file…"; returns whether a file was written.
  bool saveSlot(int slot);

  const SetupSlots& setupSlots() const { return slots_; }
  // How many words the last switch wrote (or is writing).
  int switchTotal() const { return switchTotal_; }
  // Tooltips, menus and the status in the language shown now.
  void retranslate() { showTexts(); }
  // The status timer's tick (tests call it directly): shows the switch's progress, then its end.
  void progressTick();

 signals:
  // A slot was saved into `path` (the file list may show it).
  void fileSaved(const QString& path);

 private:
  void onModelChanged(const ModelChange& change);
  // Shows a switch to `slot` writing `total` words: its progress, then its end. `queued`: the words are
  // in the write queue already.
  void startProgress(int slot, int total, bool queued);
  void showMenu(int slot, const QPoint& at);
  void showTexts();
  void showActive();
  void showCompareCurve();
  QString letter(int slot) const;

  ParameterModel& model_;
  link::LinkController& link_;
  EditHistory& history_;
  ChannelToolsView tools_;
  PageBarView pageBar_;
  GraphPanelView graph_;
  const Language& language_;
  Dialogs& dialogs_;
  std::function<std::filesystem::path()> fileFolder_;
  SetupSlots slots_;
  std::array<QMenu*, 2> menus_{};
  QTimer progress_;
  int switchTotal_ = 0;
  int switchSlot_ = kNoSlot;
};

}  // namespace sonexa::ui
