#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace sonexa::ui {

// The program's main window: a borderless frame with its own title strip, the page bar and page
// sheets in the centre, the response graph below them and the settings panel on the right.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Set by the program before the window is shown: starts the port search (lists the ports and
  // presses LinkBtn). Errors thrown from it are swallowed so that start-up carries on.
  std::function<void()> linkStart;

  QLabel* linkLabel() const { return linkLabel_; }
  QPushButton* linkButton() const { return linkBtn_; }
  QTimer* timer1() const { return timer1_; }

  bool windowShown() const { return windowShown_; }

 signals:
  // Emitted from the close event before the window closes (the link sends its disconnect frame).
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();

  QLabel* linkLabel_ = nullptr;
  QPushButton* linkBtn_ = nullptr;
  QTimer* timer1_ = nullptr;
  bool windowShown_ = false;
  bool formShowDone_ = false;
};

}  // namespace sonexa::ui
