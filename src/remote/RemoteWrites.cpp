// Network writes through the model and the write pipeline; see RemoteWrites.h.
#include "remote/RemoteWrites.h"

#include "cli/ParameterAccess.h"

namespace sonexa::remote {

void WriteWords(ParameterModel& model, link::WritePipeline& pipeline, std::span<const PlannedWrite> words) {
  bool shown = false;
  for (const PlannedWrite& word : words) {
    const cli::Lookup lookup = cli::FindByAddress(word.deviceAddress);
    if (!lookup.ref) continue;
    // The pipeline writes at a page address of the current selection: for the moment of the store the
    // selection is the one that reaches this word, then the window's own comes back with its view.
    const SelectionState windowSelection = model.selection();
    const ParamAddress slot = lookup.ref->pageAddress;
    const int block = AddressBlock(slot);
    const int index = AddressIndex(slot);
    const int viewBefore = model.image().view(block, index);
    {
      RefreshScope quiet(model);  // the window hears of it below, at its own page address
      model.selection() = lookup.ref->selection;
      pipeline.SetParameter(slot, word.raw);
      model.selection() = windowSelection;
    }
    if (DeviceAddress(slot, windowSelection) == word.deviceAddress) {
      shown = true;
    } else {
      model.image().setView(block, index, viewBefore);
    }
  }
  // The window fills its pages from the image again, once for the whole request.
  if (shown) model.Notify({ChangeKind::PageChanged, ChangeCause::Edit, -1, 0, kRefreshAll});
}

}  // namespace sonexa::remote
