#pragma once

#include <QRect>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace sonexa::graph {
class GraphArea;
}

namespace sonexa::ui {

// The program's main window ("TForm1"): a borderless frame with its own title strip, the page bar and
// page sheets in the centre, the response graph below them and the settings panel on the right.
//
// The window owns its controls, the language flag and the start-up order. What a page shows and what
// a control does is supplied by the other parts of the program through the hooks below; a hook that is
// not set is skipped.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Design size of the client area.
  static constexpr int kDesignWidth = 1204;
  static constexpr int kDesignHeight = 609;
  static constexpr int kTitleHeight = 25;
  static constexpr int kRightWidth = 260;
  static constexpr int kPageBarHeight = 30;
  static constexpr int kPageAreaHeight = 229;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // --- Start-up hooks, run in this order by FormShow on the first show ---
  // Builds the control bindings. Preset to the page builder's BuildBindings when it is available.
  std::function<void()> buildBindings;
  // Writes the default EQ band values into the image without sending (EqReset(100)).
  std::function<void()> eqReset;
  // Starts the port search (lists the ports and presses LinkBtn). Errors thrown from it are swallowed
  // so that start-up carries on.
  std::function<void()> linkStart;
  // Sets up the parameter-file folders and fills the file list.
  std::function<void()> setUpFiles;
  // Returns the link's FirstSyncState; the music page is selected at start-up unless it is 2.
  std::function<int()> firstSyncState;

  // --- Navigation hooks ---
  // SelectPage for a page tab (its Tag): returns the page code (block * 256 + sheet). When unset, the
  // sheet comes from the fixed tab-to-sheet table.
  std::function<int(int tab)> selectPage;
  // Effect tab pressed (Tag 0..2): returns block * 256 + effect sheet; when unset 4 * 256 or 5 * 256 + 1.
  std::function<int(int effectTab)> selectEffect;
  // Hidden-EQ tab pressed (Tag 0..2).
  std::function<void(int hiddenTab)> selectHidden;
  // RefreshPage(which).
  std::function<void(int which)> refreshPage;
  // DrawPageGraph(band, block), band 100 = all bands.
  std::function<void(int band, int block)> drawPageGraph;
  // Run after every page change (the mouse-wheel editing flag is cleared there).
  std::function<void()> pageChanged;
  // Run after a language switch (SelectPage(CurrentTab) and RefreshPage rewrite the run-time texts).
  std::function<void()> languageSwitched;
  // The 10 ms tick (deferred graph work and the spectrum); skipped while `dragging` returns true.
  std::function<void()> timerTick;
  std::function<bool()> dragging;
  // Key presses seen by the window before its controls (while key preview is on); the key code.
  std::function<void(int key)> formKeyDown;
  // Whether the link is online (LinkBtn's fixed texts depend on it).
  std::function<bool()> linkOnline;

  // --- State owned by the window ---
  bool windowShown() const { return windowShown_; }
  int LanguageFlag() const { return languageFlag_; }
  int effectTab() const { return effectTab_; }
  bool keyPreview() const { return keyPreview_; }
  bool isMaximised() const { return maximised_; }
  graph::GraphArea* graphArea() const { return graphArea_; }

  QLabel* linkLabel() const { return linkLabel_; }
  QPushButton* linkButton() const { return linkBtn_; }
  QTimer* timer1() const { return timer1_; }
  QTabWidget* pageControl() const { return formPageItem_; }
  QPlainTextEdit* diagnosticLog() const { return memo2_; }
  QComboBox* portList() const { return comComboBox1_; }
  QLabel* deviceIdLabel() const { return deviceIdLabel_; }

  // --- Handlers ---
  // Page tab pressed (the ten page tabs).
  void FormMusTabBtnClick(QToolButton* sender);
  // Effect tab pressed (EchoAToolButton, EchoBToolButton, RvbToolButton).
  void EchoAToolButtonClick(QToolButton* sender);
  // Hidden-EQ tab pressed (HintMusBtn, HintMicABtn, HintMicBBtn).
  void HintMusBtnClick(QToolButton* sender);
  // Mouse-down of any tab: the pressed tab shows its selected look at once.
  void FormMusTabBtnMouseDown(QWidget* sender);
  // Language button: switch and let the page texts follow.
  void RzToolButton11Click();
  void RzToolButton11MouseUp();
  // Sets LanguageFlag and rewrites every text: bilingual controls swap caption and hint, picture
  // buttons take their fixed texts.
  void SwitchLanguage(int language);
  // Window buttons: maximise/restore, minimise, close.
  void RzBmpButton1Click();
  void RzBmpButton2Click();
  void RzBmpButton3Click();
  // The right panel changed sheets: key preview only on its first sheet.
  void AdvPageControl1Change();
  // One 10 ms tick.
  void Timer1Timer();

 signals:
  // Emitted from the close event before the window closes (the link sends its disconnect frame).
  void closeRequested();
  // The language changed (1 Chinese, 0 English); the status dialog follows it.
  void languageChanged(int languageFlag);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void buildTitleStrip();
  void buildCentre();
  void buildPageBar(QWidget* bar);
  void buildPageSheets();
  void buildChannelTools(QWidget* panel);
  void buildLockGroup();
  void layoutRegions();
  void showSheetForTab(int tab);
  void updateMaximiseIcon();
  void blinkTick();

  QWidget* image2_ = nullptr;
  QToolButton* minButton_ = nullptr;
  QToolButton* maxButton_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QFrame* centre_ = nullptr;
  QFrame* pageBar_ = nullptr;
  QTabWidget* formPageItem_ = nullptr;
  QTabWidget* effPageControl_ = nullptr;
  QFrame* advPanel1_ = nullptr;
  QFrame* advPanel2_ = nullptr;
  QFrame* toolStrip_ = nullptr;
  QLabel* eqPassLabel_ = nullptr;
  QFrame* right_ = nullptr;
  QTabWidget* advPageControl1_ = nullptr;
  QFrame* firstCheckGrop_ = nullptr;
  QLabel* firstCheckPane_ = nullptr;
  QLineEdit* examplexx_ = nullptr;
  QLabel* linkLabel_ = nullptr;
  QPushButton* linkBtn_ = nullptr;
  QToolButton* languageBtn_ = nullptr;
  QPlainTextEdit* memo2_ = nullptr;
  QComboBox* comComboBox1_ = nullptr;
  QLabel* deviceIdLabel_ = nullptr;
  QTimer* timer1_ = nullptr;
  QTimer* blinkTimer_ = nullptr;
  graph::GraphArea* graphArea_ = nullptr;
  QList<QToolButton*> pageTabs_;
  QList<QToolButton*> effectTabs_;
  QList<QToolButton*> hiddenTabs_;

  int languageFlag_ = 1;
  int effectTab_ = 0;
  bool keyPreview_ = true;
  bool windowShown_ = false;
  bool formShowDone_ = false;
  bool centred_ = false;
  bool maximised_ = false;
  QRect normalGeometry_;
  bool manualDrag_ = false;
  QPoint dragOffset_;
};

}  // namespace sonexa::ui
