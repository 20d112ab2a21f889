// The console's view of the link; see ConsoleLinkView.h.
#include "ConsoleLinkView.h"

#include <cstdio>

namespace sonexa::cli {
namespace {

// The words of the progress line, for the states that move data; null for the others.
const char* TransferWords(link::LinkStatus status) {
  switch (status) {
    case link::LinkStatus::Linking:
      return "reading the processor's memory";
    case link::LinkStatus::Loading:
      return "loading the preset";
    case link::LinkStatus::Uploading:
      return "writing to the processor";
    // Without words, ShowStatusDialog() clears the progress line.
    default:
      return nullptr;
  }
}

}  // namespace

void ConsoleLinkView::SetStatus(link::LinkStatus status) {
  // Offline and None are passed over, so that after a drop the session can still tell what was
  // being done.
  if (status != link::LinkStatus::Offline && status != link::LinkStatus::None) activity_ = status;
}

void ConsoleLinkView::ShowStatusDialog(const link::StatusDialogState& state) {
  if (!showProgress_) return;
  const char* words = TransferWords(state.status);
  if (!state.visible || !words) {
    endProgress();
    return;
  }
  if (progressShown_ && state.status == shownStatus_ && state.percent == shownPercent_) return;
  // The codes go back to the line's start and erase it, so a shorter text leaves no remains.
  std::fprintf(stderr, "\r\033[Ksonexa-cli: %s %3d%%", words, state.percent);
  std::fflush(stderr);
  progressShown_ = true;
  shownStatus_ = state.status;
  shownPercent_ = state.percent;
}

void ConsoleLinkView::endProgress() {
  if (!progressShown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  progressShown_ = false;
}

void ConsoleLinkView::ShowMessage(link::LinkMessage message) {
  if (message == link::LinkMessage::PresetSaved) {
    presetSaved_ = true;
  } else {
    // Each message other than PresetSaved counts as a failure and ends the session at its next
    // step; a new harmless message needs its own branch.
    failure_ = message;
  }
}

}  // namespace sonexa::cli
