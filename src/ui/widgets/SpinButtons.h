// SpinButtons: the two-half spin button that steps the edit or track bar bound at the same address.
// Each half auto-repeats while held, so one press may step the value several times.
#pragma once

#include <QWidget>

class QToolButton;

namespace sonexa::ui {

// A two-piece spin button: an up (or right) half and a down (or left) half that step the value of the
// edit or track bar bound at the same address. Holding a half repeats its step.
class SpinButtons : public QWidget {
  Q_OBJECT

 public:
  explicit SpinButtons(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

  QToolButton* upRightButton() const { return up_; }
  QToolButton* downLeftButton() const { return down_; }
  Qt::Orientation orientation() const { return orientation_; }

 signals:
  void upRightClicked();
  void downLeftClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeHalves();

  Qt::Orientation orientation_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace sonexa::ui
