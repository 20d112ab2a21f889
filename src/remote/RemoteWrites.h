// Writes that arrive over the network: device words stored through the model and sent through the one
// write pipeline with its pacing, exactly as edits in the window, without disturbing the page the
// window shows.
#pragma once

#include <span>

#include "link/WritePipeline.h"
#include "model/ParameterModel.h"
#include "remote/RemoteIds.h"

namespace sonexa::remote {

// Stores and sends (or queues) each word in order. When a word is one the window's current selection
// shows, the window is told to fill its pages from the image again (once per call); the others change
// only the device image, which the window reads when it shows their page.
void WriteWords(ParameterModel& model, link::WritePipeline& pipeline, std::span<const PlannedWrite> words);

}  // namespace sonexa::remote
