// Network writes through the model and the write pipeline; see RemoteWrites.h.
#include "remote/RemoteWrites.h"

#include "cli/ParameterAccess.h"

namespace sonexa::remote {

void WriteWords(ParameterModel& model, link::WritePipeline& pipeline, std::span<const PlannedWrite> words) {
  // One group in the model (one announcement, which the window and the events follow), then the words
  // leave one per acknowledgement.
  std::vector<WordValue> group;
  group.reserve(words.size());
  for (const PlannedWrite& word : words) {
    if (!cli::FindByAddress(word.deviceAddress).ref) continue;
    group.push_back({word.deviceAddress, word.raw});
  }
  if (group.empty()) return;
  const std::vector<ParameterChange> changed = model.storeGroup(group, ChangeCause::Remote);
  if (changed.empty()) return;
  std::vector<WordValue> sent;
  sent.reserve(changed.size());
  for (const ParameterChange& change : changed) sent.push_back({change.at, change.after});
  pipeline.SendWordsPaced(sent);
}

}  // namespace sonexa::remote
