// A small draggable mark under a volume bar showing where its start or maximum limit sits; its left edge
// for a bar position is round(position * 1.89 + 53), so position 0 sits at 53 and position 84 at 212.
#pragma once

#include <QWidget>

namespace sonexa::ui {

class VolumeMark : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { Start, Max };
  static constexpr int kWidth = 11;
  static constexpr int kHeight = 9;

  VolumeMark(Kind kind, QWidget* parent);
  Kind kind() const { return kind_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
};

inline constexpr int kMarkOrigin = 53;
inline constexpr double kMarkStep = 1.89;

}  // namespace sonexa::ui
