// What the link reports and where: the states of the status label, the messages of the link, and the
// interface of the windows that show them. The link says which state or message applies; the windows
// choose the words in the language of the moment, so no text of either language lives in the link.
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

// The states the status label shows.
enum class LinkStatus {
  None,          // nothing shown yet
  Searching,     // the port search is running ("设备搜索...")
  Linking,       // the processor answered; the download starts ("连接中...")
  Online,        // the link is up ("设备已连接")
  Offline,       // no link ("设备未连接")
  Loading,       // a preset load is running ("加载中...")
  Saving,        // a preset save is running ("保存中...")
  Uploading,     // the device image goes to the processor ("下载数据...")
  Reconnecting,  // the link was lost; the search goes on quietly until the processor answers
};

// The link's messages (a box with one OK button).
enum class LinkMessage {
  ConnectFailed,  // no processor found, or a transfer stopped ("连接失败!")
  LinkLost,       // an online link went silent ("已断开连接!")
  PresetSaved,    // the processor stored a preset ("保存成功!")
};

// What the status dialog shows: the status label's state, the port being tried and the progress of a
// transfer.
struct StatusDialogState {
  LinkStatus status = LinkStatus::None;
  std::string portName;
  int percent = 0;
  bool visible = false;
  friend bool operator==(const StatusDialogState&, const StatusDialogState&) = default;
};

// The windows the link reports to: the status label and connect button of the main window, the status
// dialog and message boxes. Implemented by the user interface; tests record the calls.
class LinkView {
 public:
  virtual ~LinkView() = default;
  virtual void SetStatus(LinkStatus status) = 0;
  virtual void SetStatusColour(Rgb colour) = 0;
  // Connect button look: linked shows the pressed picture and "断开"/"Unlink".
  virtual void SetLinkButtonLinked(bool linked) = 0;
  virtual void ShowStatusDialog(const StatusDialogState& state) = 0;
  virtual void ShowMessage(LinkMessage message) = 0;
  virtual void ShowMainWindow() = 0;
  // Whether the view asks the user, when the processor comes back while the PC holds unsent changes,
  // whose settings win. A view that asks answers through LinkController::ResolveUnsentChanges, at once
  // or later (never from inside this call's caller: ask from the event loop).
  virtual bool AsksUnsentChanges() const { return false; }
  virtual void AskUnsentChanges() {}
};

}  // namespace sonexa::link
