#pragma once

#include <string>

namespace sonexa::link {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Colours of the status label.
inline constexpr Rgb kOnlineColour{0, 51, 153};
inline constexpr Rgb kSearchingColour{0, 0, 0};
inline constexpr Rgb kOfflineColour{255, 0, 0};

// What the status dialog shows: a copy of the status label, the port being tried and the
// progress of a transfer.
struct StatusDialogState {
  std::string linkText;
  std::string portName;
  int percent = 0;
  bool visible = false;
  friend bool operator==(const StatusDialogState&, const StatusDialogState&) = default;
};

// The windows the link reports to: the status label and connect button of the main window, the
// status dialog and message boxes. Implemented by the Qt link form; tests record the calls.
class LinkView {
 public:
  virtual ~LinkView() = default;
  // True while the program speaks Chinese, false for English.
  virtual bool Chinese() const = 0;
  // Status label: caption in the current language, hint in the other one.
  virtual void SetStatusLabel(const std::string& caption, const std::string& hint) = 0;
  virtual void SetStatusColour(Rgb colour) = 0;
  // Connect button look: linked shows the pressed picture and "断开"/"Unlink".
  virtual void SetLinkButtonLinked(bool linked) = 0;
  virtual void ShowStatusDialog(const StatusDialogState& state) = 0;
  // A message box with one OK button, owned by the main window.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  virtual void ShowMainWindow() = 0;
};

}  // namespace sonexa::link
