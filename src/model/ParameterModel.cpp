// The model's stores and its change signal. Listeners run synchronously, in subscription order, on the
// thread that changed the model (the user-interface thread).
#include "model/ParameterModel.h"

#include <algorithm>

namespace sonexa {

ParamAddress ParameterModel::store(ParamAddress pageAddress, int value, ChangeCause cause) {
  const ParamAddress device = DeviceAddress(pageAddress, page_.selection);
  const int before = image_.deviceAt(device);
  const int viewBefore = image_.viewAt(pageAddress);
  StoreParameter(image_, page_.selection, pageAddress, value);
  const int after = image_.deviceAt(device);
  if (before == after && viewBefore == image_.viewAt(pageAddress)) return device;
  const int group = nextGroup_++;
  const ParameterChange record{device, before, after, cause, group};
  ModelChange change{ChangeKind::Parameter, cause, pageAddress, value, AddressBlock(pageAddress)};
  // A view-only store (a view that had fallen behind) changes no word of the processor.
  if (before != after) change.words = std::span<const ParameterChange>(&record, 1);
  change.group = group;
  Notify(change);
  return device;
}

std::vector<ParameterChange> ParameterModel::storeGroup(std::span<const WordValue> words, ChangeCause cause) {
  std::vector<ParameterChange> records;
  const int group = nextGroup_;
  for (const WordValue& word : words) {
    const int block = AddressBlock(word.at);
    const int index = AddressIndex(word.at);
    if (word.at < 0 || !ParameterImage::Contains(block, index)) continue;
    const int before = image_.device(block, index);
    if (!image_.setDevice(block, index, word.value)) continue;
    const int after = image_.device(block, index);
    // A word stored twice in one group keeps one record: the first value before, the last after.
    auto same = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.at == word.at; });
    if (same != records.end()) {
      same->after = after;
    } else if (before != after) {
      records.push_back({word.at, before, after, cause, group});
    }
  }
  std::erase_if(records, [](const ParameterChange& r) { return r.before == r.after; });
  if (records.empty()) return records;
  ++nextGroup_;
  // Received words wait for the download's end; everything else is shown at once.
  if (cause != ChangeCause::Receive) LoadPageView(image_, page_.selection, page_.selection.OutputMode);
  ModelChange change{ChangeKind::Words, cause};
  change.words = records;
  change.group = group;
  Notify(change);
  return records;
}

void ParameterModel::pullView(int mode) {
  LoadPageView(image_, page_.selection, mode);
}

RefreshData ParameterModel::prepareRefresh(int which) {
  return PrepareRefresh(page_, image_, which);
}

int ParameterModel::Subscribe(Listener listener) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void ParameterModel::Unsubscribe(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ParameterModel::Notify(const ModelChange& change) {
  // A copy, so that listeners may subscribe and unsubscribe while the change travels.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    const bool stillSubscribed =
        std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& e) { return e.first == id; });
    if (stillSubscribed && listener) listener(change);
  }
}

std::vector<WordValue> DifferingWords(const ParameterImage& from, const ParameterImage& to) {
  std::vector<WordValue> words;
  for (int block = 0; block < kDataBlockCount; ++block) {
    // A parameter file holds one word past each block's size (the last band's shelf Q).
    const int last = std::min(BlockSizeTable[static_cast<std::size_t>(block)], kRowCells - 1);
    for (int index = 0; index <= last; ++index) {
      if (from.device(block, index) != to.device(block, index))
        words.push_back({MakeAddress(block, index), to.device(block, index)});
    }
  }
  // Of the control registers only the input select belongs to a setup; writing the others would load a
  // preset or change the passwords and the locks.
  constexpr int kInputSelect = 20;
  if (from.device(kControlBlock, kInputSelect) != to.device(kControlBlock, kInputSelect))
    words.push_back({MakeAddress(kControlBlock, kInputSelect), to.device(kControlBlock, kInputSelect)});
  return words;
}

}  // namespace sonexa
