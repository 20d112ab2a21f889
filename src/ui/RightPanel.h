#pragma once

#include <QColor>
#include <QWidget>

class QTabWidget;

namespace sonexa::ui {

// A small draggable mark under a volume bar showing where its start or maximum limit sits.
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

// Geometry of the volume marks: a mark's left edge for a bar position is round(position * 1.89 + 53),
// so position 0 sits at 53 and position 84 at 212.
inline constexpr int kMarkOrigin = 53;
inline constexpr double kMarkStep = 1.89;

// Builds the right-hand settings panel inside `rightGroup` (RzGroupBox2): the page control
// AdvPageControl1 with the sheets "主音量" (current volumes and their limit marks), "音量控制" (start and
// maximum volumes, volume follow, panel lock and its password) and "系统设定" (user or administrator
// mode, system password, device presets and parameter files). Returns AdvPageControl1.
QTabWidget* buildRightPanel(QWidget* rightGroup);

}  // namespace sonexa::ui
