// The program's main window "TForm1": a borderless frame with its own title strip, the page bar and page
// sheets in the centre, the response graph below them and the settings panel on the right. The window
// builds and owns its controls (registered in its control registry, handed out as views) and its own
// chrome: moving, maximising, minimising, closing, key preview and the 10 ms timer. What the controls do
// belongs to the controllers that Program wires to the views.
//
// The window can build the contents of a sheet that is not shown at start (microphone, effects, outputs,
// hidden EQ, dynamic EQ) the first time that sheet is chosen instead of in its constructor, so that it
// shows sooner and a sheet nobody opens takes no memory; a sheet's views and controls appear when
// sheetsBuilt() is emitted.
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/ControlRegistry.h"
#include "ui/pages/PageBuilder.h"
#include "ui/window/WindowViews.h"

class QFrame;
class QTimer;
class QToolButton;

namespace sonexa::ui {

class LockBox;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Design size of the client area.
  static constexpr int kDesignWidth = 1204;
  static constexpr int kDesignHeight = 609;
  static constexpr int kTitleHeight = 25;
  static constexpr int kPortChoiceWidth = 200;
  static constexpr int kRightWidth = 260;
  static constexpr int kPageBarHeight = 30;
  static constexpr int kPageAreaHeight = 229;

  // With `buildSheetsWhenOpened` each sheet not shown at start stays empty until it is first chosen (or
  // buildSheet() or buildAllSheets() is called).
  explicit MainWindow(QWidget* parent = nullptr, bool buildSheetsWhenOpened = false);
  ~MainWindow() override;

  // Builds the contents of the page control's sheet `index` if it is still empty, registers its controls
  // and emits sheetsBuilt(); does nothing for a built sheet or one without contents.
  void buildSheet(int index);
  // Builds every sheet still empty at once (one sheetsBuilt()).
  void buildAllSheets();
  bool sheetBuilt(int index) const;
  // Whether every sheet has its contents.
  bool allSheetsBuilt() const;
  // The controls the last build of sheets registered, in creation order.
  const QList<QWidget*>& newestSheetControls() const { return newestSheetControls_; }

  // What the page builders handed back: every control of the page sheets built so far.
  const QList<QWidget*>& pageBuilderControls() const { return pageBuilderControls_; }

  ControlRegistry& controls() { return controls_; }
  const ControlRegistry& controls() const { return controls_; }
  const WindowViews& views() const { return views_; }

  // True once the start-up that runs when the window is first shown has finished.
  bool windowShown() const { return windowShown_; }
  void setWindowShown(bool shown) { windowShown_ = shown; }
  // While on, the window sees every key press before its controls (keyPreviewed).
  bool keyPreview() const { return keyPreview_; }
  void setKeyPreview(bool on) { keyPreview_ = on; }
  bool isMaximised() const { return maximised_; }

  // The display timer, the 10 ms tick of the graph and the spectrum. Once allowed (the end of the start-up) it runs while a part of the window has
  // work for it, as `tickWanted` tells after every tick, and sleeps otherwise, so an idle window does not
  // wake up; whoever gets new work for the tick calls wakeTicks().
  QTimer* displayTimer() const { return displayTimer_; }
  void allowTicks();
  bool ticksAllowed() const { return ticksAllowed_; }
  void setTickWanted(std::function<bool()> tickWanted) { tickWanted_ = std::move(tickWanted); }
  void wakeTicks();

  // Window buttons.
  void toggleMaximised();
  void minimise();
  void closeWindow();

 signals:
  // The window is shown for the first time: the program's start-up runs.
  void firstShown();
  // The 10 ms tick of the display timer.
  void tick();
  // A key press seen before the focused control, while key preview is on.
  void keyPreviewed(int key);
  // The close request, before the window closes (the link sends its disconnect frame).
  void closeRequested();
  // The first frame of the window is on the screen (emitted once, after its first paint).
  void firstPainted();
  // Sheets not shown at start have their contents now (newestSheetControls()).
  void sheetsBuilt();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildSheets(const QList<int>& indices);
  void buildTitleStrip();
  void buildCentre();
  void buildHiddenParts();
  void layoutRegions();
  void updateMaximiseIcon();

  ControlRegistry controls_;
  QList<QWidget*> pageBuilderControls_;
  WindowViews views_;
  LockBox* lockBox_ = nullptr;

  QWidget* titleStrip_ = nullptr;
  QToolButton* minButton_ = nullptr;
  QToolButton* maxButton_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QFrame* centre_ = nullptr;
  QFrame* toolStrip_ = nullptr;
  QFrame* right_ = nullptr;
  QTimer* displayTimer_ = nullptr;

  PageSheetSizes sheetSizes_;
  QList<int> sheetsToBuild_;
  QList<QWidget*> newestSheetControls_;
  bool painted_ = false;
  std::function<bool()> tickWanted_;
  bool ticksAllowed_ = false;
  bool keyPreview_ = true;
  bool windowShown_ = false;
  bool firstShowDone_ = false;
  bool centred_ = false;
  bool maximised_ = false;
  QRect normalGeometry_;
  bool manualDrag_ = false;
  QPoint dragOffset_;
};

}  // namespace sonexa::ui
