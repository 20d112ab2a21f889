// The one model of the program: the processor's memory as the PC holds it (device and view image), the
// page selection that decides which channel the shared pages show, the texts the processor reports, and
// the one signal that tells every part of the window what changed. Parts of the window subscribe to the
// signal instead of calling each other's refreshes and redraws.
#pragma once

#include <functional>
#include <vector>

#include "model/DeviceStores.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"

namespace sonexa {

// What changed, from the pages' point of view.
enum class ChangeKind {
  // One parameter was stored by the write path (address = page address, value = raw value).
  Parameter,
  // The page or channel shown changed, or blocks behind the page changed (a copy, an EQ reset): the
  // page shown must be filled from the image again.
  PageChanged,
  // The whole device image was replaced (a download or an upload completed): every page is filled from
  // the image again, then the page shown.
  Everything,
  // A page refresh is filling the controls from the image (sending is suppressed): controls that show a
  // state kept in the image (tools, switches, the preset list) show it now.
  ShowingStates,
  // A page refresh has finished: the graph and whatever follows a shown page may act.
  PageShown,
  // The preset names or passwords the processor reports changed outside a download (a preset save).
  StoresChanged,
};

// Why it changed.
enum class ChangeCause {
  Edit,        // a user change through the write path
  Selection,   // a page tab, sub tab, channel or output mode was chosen
  Download,    // a download from the processor completed
  Upload,      // an upload of the device image completed
  Copy,        // one channel was copied onto its pair
  Reset,       // an EQ was reset to its defaults
  Language,    // the language was switched; captions follow
  Refresh,     // a page refresh
  PresetSave,  // the processor stored a preset
};

struct ModelChange {
  ChangeKind kind = ChangeKind::Parameter;
  ChangeCause cause = ChangeCause::Edit;
  ParamAddress address = -1;  // Parameter: the page address stored
  int value = 0;              // Parameter: the raw value stored
  int block = -1;             // PageChanged, ShowingStates, PageShown: the page block (100 = all)
};

class ParameterModel {
 public:
  using Listener = std::function<void(const ModelChange&)>;

  ParameterModel() = default;
  ParameterModel(const ParameterModel&) = delete;
  ParameterModel& operator=(const ParameterModel&) = delete;

  ParameterImage& image() { return image_; }
  const ParameterImage& image() const { return image_; }
  // Page selection; `selection()` is the part the address transforms read.
  PageState& page() { return page_; }
  const PageState& page() const { return page_; }
  SelectionState& selection() { return page_.selection; }
  const SelectionState& selection() const { return page_.selection; }
  // Preset names and passwords as the processor last reported them (or the user last set them).
  DeviceStores& stores() { return stores_; }
  const DeviceStores& stores() const { return stores_; }

  // True while a page refresh fills the controls from the image (RefreshFlag): change handlers then
  // store without sending and leave the band selection alone, and single stores are not announced.
  bool Refreshing() const { return refreshing_; }
  void SetRefreshing(bool refreshing) { refreshing_ = refreshing; }

  // Stores a value at a page address: the view image there and the device image at the address the
  // current selection gives it. Announced as a Parameter change unless a refresh is running.
  void Store(ParamAddress pageAddress, int value);

  // True while the device image holds changes the processor has not received since the last completed
  // download or upload (edits stored while the link was down, a file loaded offline, writes still
  // queued when the link was lost). Set by the write path, cleared when a transfer completes.
  bool UnsentChanges() const { return unsentChanges_; }
  void SetUnsentChanges(bool unsent) { unsentChanges_ = unsent; }

  // Listeners are called in the order they subscribed; a listener may subscribe or unsubscribe others.
  int Subscribe(Listener listener);
  void Unsubscribe(int id);
  void Notify(const ModelChange& change);

 private:
  ParameterImage image_;
  PageState page_;
  DeviceStores stores_;
  bool refreshing_ = false;
  bool unsentChanges_ = false;
  int nextId_ = 1;
  std::vector<std::pair<int, Listener>> listeners_;
};

// Sets the model's refresh flag for its lifetime and puts the previous one back (refreshes may nest).
class RefreshScope {
 public:
  explicit RefreshScope(ParameterModel& model) : model_(model), previous_(model.Refreshing()) {
    model_.SetRefreshing(true);
  }
  ~RefreshScope() { model_.SetRefreshing(previous_); }
  RefreshScope(const RefreshScope&) = delete;
  RefreshScope& operator=(const RefreshScope&) = delete;

 private:
  ParameterModel& model_;
  bool previous_;
};

}  // namespace sonexa
