#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace sonexa::link {

struct StatusDialogState;

// "设备状态": the link status, the port being tried, the progress of a transfer and a request to
// wait. Stays on top of the main window; closing it only hides it.
class StatusDialog : public QWidget {
  Q_OBJECT

 public:
  explicit StatusDialog(QWidget* parent = nullptr);

  // Shows the state (caption copy, port, percentage) and shows or hides the dialog.
  void apply(const StatusDialogState& state);
  // Caption and the waiting text in the current language.
  void setLanguage(bool chinese);

  QLabel* linkLabel() const { return linkLabel_; }
  QLabel* comLabel() const { return comLabel_; }
  QProgressBar* progress() const { return progress_; }
  QLabel* warnLabel() const { return warnLabel_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* linkLabel_ = nullptr;
  QLabel* comLabel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* warnLabel_ = nullptr;
  bool centred_ = false;
};

}  // namespace sonexa::link
