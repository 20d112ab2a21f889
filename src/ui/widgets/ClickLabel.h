// ClickLabel: a QLabel that emits clicked() like a button, for the band-type and band number labels.
#pragma once

#include <QLabel>

namespace sonexa::ui {

// A label that reports a left click (pressed and released over it), for the band-type labels and the
// band number labels, which the user clicks like buttons.
class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(const QString& text = {}, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace sonexa::ui
