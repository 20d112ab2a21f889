// What the link reports, seen from a console: the messages are kept for the session to act on, and
// the progress of a download or upload is drawn as one line on standard error while it is a terminal.
#pragma once

#include <optional>

#include "link/LinkView.h"

namespace sonexa::cli {

class ConsoleLinkView : public link::LinkView {
 public:
  // `showProgress`: standard error is a terminal.
  explicit ConsoleLinkView(bool showProgress) : showProgress_(showProgress) {}

  void SetStatus(link::LinkStatus status) override;
  void SetStatusColour(link::Rgb) override {}
  void SetLinkButtonLinked(bool) override {}
  void ShowStatusDialog(const link::StatusDialogState& state) override;
  void ShowMessage(link::LinkMessage message) override;
  void ShowMainWindow() override {}

  // The last failure the link reported (no processor, a stopped transfer, a lost link), if any.
  const std::optional<link::LinkMessage>& failure() const { return failure_; }
  // What the link was doing when it last reported a state other than offline.
  link::LinkStatus lastActivity() const { return activity_; }
  // The processor acknowledged a preset save.
  bool presetSaved() const { return presetSaved_; }
  // Clears the progress line, if one is shown.
  void endProgress();

 private:
  bool showProgress_;
  bool progressShown_ = false;
  link::LinkStatus shownStatus_ = link::LinkStatus::None;  // what the progress line shows
  int shownPercent_ = 0;
  link::LinkStatus activity_ = link::LinkStatus::None;
  std::optional<link::LinkMessage> failure_;
  bool presetSaved_ = false;
};

}  // namespace sonexa::cli
