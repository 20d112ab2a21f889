// The one model of the program: the processor's memory as the PC holds it (device and view image), the
// page selection that decides which channel the shared pages show, the texts the processor reports, and
// the one signal that tells every part of the window what changed. The model is the only writer of the
// images: every store goes through it, and it announces each changed word with its value before and
// after, the cause and the group it belongs to. Parts of the window subscribe to the signal instead of
// calling each other's refreshes and redraws.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "model/DeviceStores.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"

namespace sonexa {

// What changed, from the pages' point of view.
enum class ChangeKind {
  // One parameter was stored through its page address (address = page address, value = raw value;
  // words = the one changed device word).
  Parameter,
  // A group of device words was stored at once (words = one record per changed word): the page shown
  // is filled from the image again.
  Words,
  // The page or channel shown changed, or blocks behind the page changed: the page shown must be filled
  // from the image again.
  PageChanged,
  // The whole device image was replaced (a download or an upload completed): every page is filled from
  // the image again, then the page shown.
  Everything,
  // A page refresh is filling the controls from the image: controls that show a state kept in the image
  // (tools, switches, the preset list) show it now.
  ShowingStates,
  // A page refresh has finished: the graph and whatever follows a shown page may act.
  PageShown,
  // The preset names or passwords the processor reports changed outside a download (a preset save).
  StoresChanged,
};

// Why it changed.
enum class ChangeCause {
  Edit,          // a user change of one parameter through the write path
  Receive,       // words received from the processor during a download
  Refresh,       // a page refresh
  FileLoad,      // a parameter file was loaded into the device image
  PresetReload,  // the download that follows loading a preset in the processor
  Reset,         // an EQ was reset to its defaults
  Copy,          // one channel was copied onto its pair (with the link value)
  EqImport,      // an EQ was imported from a filter text
  UndoRedo,      // a step was undone or redone
  AbSwitch,      // the other A/B setup slot was switched to
  Remote,        // a change through the remote-control API
  AutoEq,        // an automatic EQ fit was applied
  Selection,     // a page tab, sub tab, channel or output mode was chosen
  Download,      // a download from the processor completed
  Upload,        // an upload of the device image completed
  Language,      // the language was switched; captions follow
  PresetSave,    // the processor stored a preset
  Startup,       // the flat EQ every image starts with
};

// One device word and the value it is to hold.
struct WordValue {
  ParamAddress at = 0;  // device address
  int value = 0;
  bool operator==(const WordValue&) const = default;
};

// One changed word as the model announces it.
struct ParameterChange {
  ParamAddress at = 0;  // device address
  int before = 0;
  int after = 0;
  ChangeCause cause = ChangeCause::Edit;
  int group = 0;  // stores announced together share a group number; every store gets a new one
  bool operator==(const ParameterChange&) const = default;
};

struct ModelChange {
  ChangeKind kind = ChangeKind::Parameter;
  ChangeCause cause = ChangeCause::Edit;
  ParamAddress address = -1;  // Parameter: the page address stored
  int value = 0;              // Parameter: the raw value stored
  int block = -1;             // PageChanged, ShowingStates, PageShown: the page block (100 = all)
  // Parameter and Words: one record per changed device word (valid while the listeners run).
  std::span<const ParameterChange> words = {};
  int group = 0;  // Parameter and Words: the group of the records
};

class ParameterModel {
 public:
  using Listener = std::function<void(const ModelChange&)>;

  ParameterModel() = default;
  ParameterModel(const ParameterModel&) = delete;
  ParameterModel& operator=(const ParameterModel&) = delete;

  // The images, for reading; they change only through the stores below.
  const ParameterImage& image() const { return image_; }
  // Page selection; `selection()` is the part the address transforms read.
  PageState& page() { return page_; }
  const PageState& page() const { return page_; }
  SelectionState& selection() { return page_.selection; }
  const SelectionState& selection() const { return page_.selection; }
  // Preset names and passwords as the processor last reported them (or the user last set them).
  DeviceStores& stores() { return stores_; }
  const DeviceStores& stores() const { return stores_; }

  // Stores a value at a page address: the view image there and the device image at the address the
  // current selection gives it. Announced as a Parameter change when either image changed; returns the
  // device address written.
  ParamAddress store(ParamAddress pageAddress, int value, ChangeCause cause = ChangeCause::Edit);
  // Stores device words as one group (later words win over earlier ones at the same address), keeps the
  // view image in step with the selection and announces one Words change holding a record per changed
  // word. Nothing is announced when no word changes. Words outside the image are skipped. Returns the
  // records announced.
  std::vector<ParameterChange> storeGroup(std::span<const WordValue> words, ChangeCause cause);
  // Words received from the processor: stored like a group with cause Receive.
  void storeReceived(std::span<const WordValue> words) { storeGroup(words, ChangeCause::Receive); }

  // Pulls the view image from the device image for the current selection (output mode `mode`): the view
  // is what the pages show, so this never changes the processor's words and announces nothing.
  void pullView(int mode);
  // The data side of a page refresh of `which` (see PrepareRefresh): pulls the view and re-derives the
  // page state kept in the image.
  RefreshData prepareRefresh(int which);

  // The number of the group the next store gets.
  int nextGroup() const { return nextGroup_; }

  // True while the device image holds changes the processor has not received since the last completed
  // download or upload (edits stored while the link was down, a file loaded offline, writes still
  // queued when the link was lost). Set by the write path, cleared when a transfer completes.
  bool UnsentChanges() const { return unsentChanges_; }
  void SetUnsentChanges(bool unsent) { unsentChanges_ = unsent; }

  // Listeners are called in the order they subscribed; a listener may subscribe or unsubscribe others.
  int Subscribe(Listener listener);
  void Unsubscribe(int id);
  // Announces a change that stores nothing (a page choice, a refresh, a completed transfer).
  void Notify(const ModelChange& change);

 private:
  friend class ModelTestAccess;  // tests set up images directly

  ParameterImage image_;
  PageState page_;
  DeviceStores stores_;
  bool unsentChanges_ = false;
  int nextGroup_ = 1;
  int nextId_ = 1;
  std::vector<std::pair<int, Listener>> listeners_;
};

// The device words of a setup that differ between two images (blocks 0..29 up to and including each
// block's size, as parameter files hold them, and the input select register), as the words to store to
// turn `from` into `to`.
std::vector<WordValue> DifferingWords(const ParameterImage& from, const ParameterImage& to);

}  // namespace sonexa
