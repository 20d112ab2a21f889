// Writes that arrive over the network: device words stored through the model and sent through the one
// write pipeline with its pacing, exactly as edits in the window, without disturbing the page the
// window shows.
#pragma once

#include <span>

#include "link/WritePipeline.h"
#include "model/ParameterModel.h"
#include "remote/RemoteIds.h"

namespace sonexa::remote {

// Stores the words as one group through the model (announced once, with each word's old and new value)
// and sends the words that changed, one per acknowledgement.
void WriteWords(ParameterModel& model, link::WritePipeline& pipeline, std::span<const PlannedWrite> words);

}  // namespace sonexa::remote
