// The status dialog "设备状态" shown while the link searches and transfers: a view of the link's state.
// It shows what it is given; the texts come from the language table in the language of the moment.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace sonexa::link {
struct StatusDialogState;
}

namespace sonexa::ui {

// "设备状态": the link status, the port being tried, the progress of a transfer and a request to
// wait. Stays on top of the main window; closing it only hides it.
class StatusDialog : public QWidget {
  Q_OBJECT

 public:
  explicit StatusDialog(QWidget* parent = nullptr);

  // Shows a copy of the status label's caption, the port and the percentage, and shows or hides the
  // dialog as the state says.
  void apply(const QString& linkText, const link::StatusDialogState& state);
  // Window caption and the waiting text.
  void setTexts(const QString& caption, const QString& warning);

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

}  // namespace sonexa::ui
