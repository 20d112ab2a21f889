// The parts of the main window that controllers work on, as typed pointers handed out by the builders
// that create them. A controller receives the view of its own concern and never looks its widgets up.
#pragma once

#include <QList>
#include <array>
#include <map>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace sonexa::graph {
class GraphArea;
}

namespace sonexa::ui {

class VolumeMark;

// The page bar: ten page tabs, the language button, the status label and the connect buttons.
struct PageBarView {
  QFrame* bar = nullptr;                    // RzGroupBox17
  std::array<QToolButton*, 10> pageTabs{};  // FormMusTabBtn .. FormHintTabBtn, by Tag
  QToolButton* languageButton = nullptr;    // RzToolButton11
  QLabel* linkLabel = nullptr;              // LinkLabel
  QPushButton* linkButton = nullptr;        // LinkBtn
  QPushButton* unlinkButton = nullptr;      // UnLinkBtn (never shown)
  QLabel* setupStatus = nullptr;            // SetupStatusLabel: the A/B switch's progress and result
};

// The sheets of the page area and the sub tabs of the effect and hidden-EQ sheets.
struct PageSheetsView {
  QTabWidget* pages = nullptr;               // FormPageItem
  QTabWidget* effectPages = nullptr;         // EffPageControl
  std::array<QToolButton*, 3> effectTabs{};  // EchoAToolButton, EchoBToolButton, RvbToolButton
  std::array<QToolButton*, 3> hiddenTabs{};  // HintMusBtn, HintMicABtn, HintMicBBtn
};

// The channel tools on the graph panel's tool strip, and the "EQ PASS" mark over the graph.
struct ChannelToolsView {
  QWidget* eqPassGroup = nullptr;             // EQPassGrop
  QToolButton* eqPass = nullptr;              // MusEQAllpassBtn
  QToolButton* eqReset = nullptr;             // EQResetBtn
  QWidget* copyGroup = nullptr;               // CopyGrop
  std::array<QToolButton*, 3> copy{};         // LeftBtn, SameBtn, RightBtn
  QWidget* modeGroup = nullptr;               // SingleDiscoGrop
  QToolButton* automatic = nullptr;           // AutoModeBtn
  QToolButton* manual = nullptr;              // ManulModeBtn
  std::array<QToolButton*, 3> outputModes{};  // SingModeBtn, DiscoModeBtn, CodeModeBtn
  QToolButton* spectrum = nullptr;            // PinPPBtn
  QToolButton* lowFloor = nullptr;            // PinDCFBtn
  QToolButton* measure = nullptr;             // MeasureBtn: opens the measurement panel
  QToolButton* eqFile = nullptr;              // EQFileBtn: its menu holds the EQ import and export
  QAction* importEq = nullptr;                // EQImportAction
  QAction* exportEq = nullptr;                // EQExportAction
  QLabel* eqPassLabel = nullptr;              // EQPassLabel
  QToolButton* undo = nullptr;                // UndoBtn
  QToolButton* redo = nullptr;                // RedoBtn
  std::array<QToolButton*, 2> setups{};       // SetupABtn, SetupBBtn: the A/B setup slots
};

// The response graph's panels and plot.
struct GraphPanelView {
  QFrame* panel = nullptr;           // AdvPanel1
  QFrame* plotPanel = nullptr;       // AdvPanel2
  graph::GraphArea* area = nullptr;  // Image1, its points, EQlabel and axis labels
};

// Controls of the pages that change with the tab, beyond the bound parameter controls.
struct MicrophonePageView {
  QGroupBox* limiterGroup = nullptr;  // AdvGroupBox1
  QGroupBox* noiseGroup = nullptr;    // AdvGroupBox16
};
struct OutputPageView {
  QGroupBox* mixerGroup = nullptr;      // AdvGroupBox6
  QGroupBox* limiterGroup = nullptr;    // OutLimiteGroup
  QGroupBox* crossoverGroup = nullptr;  // OutLHPGroup
  QGroupBox* stripGroup = nullptr;      // AdvGroupBox21
  QToolButton* leftMute = nullptr;      // MainLmuteBtn
  QToolButton* rightMute = nullptr;     // MainRmuteBtn
  QSlider* rightDelayBar = nullptr;     // MainRdelayBar
  QLabel* rightDelayPane = nullptr;     // MainRdelayPane
  QLabel* leftDelayLabel = nullptr;     // OutLDelayLabel
  QLabel* rightDelayLabel = nullptr;    // Label157
};
struct PagesView {
  MicrophonePageView microphone;
  OutputPageView output;
  // Band-strip scroll bars by the template block of their strip (music 0, microphone 2, outputs 6).
  std::map<int, QScrollBar*> stripScrollBars;
};

// One source of the main volumes: its current, start and maximum bars with their panes, the two limit
// marks under the current bar and the value label shown while a mark is dragged.
struct VolumeSourceView {
  QSlider* current = nullptr;
  QSlider* start = nullptr;
  QSlider* maximum = nullptr;
  QLabel* currentPane = nullptr;
  QLabel* startPane = nullptr;
  QLabel* maximumPane = nullptr;
  VolumeMark* startMark = nullptr;
  VolumeMark* maximumMark = nullptr;
  QLabel* valueLabel = nullptr;
};

// A switch of two buttons: position 0 (off, user) and position 1 (on, administrator).
struct TwoWaySwitchView {
  std::array<QToolButton*, 2> buttons{};
};

// The right-hand panel: volumes, switches, passwords, presets and parameter files.
struct RightPanelView {
  QTabWidget* sheets = nullptr;                  // AdvPageControl1
  std::array<VolumeSourceView, 3> sources;       // music, microphone, effect
  TwoWaySwitchView volumeFollow;                 // SysVolRunBtn1, SysVolRunBtn2
  TwoWaySwitchView panelLock;                    // SysPanelBtn1, SysPanelBtn2
  TwoWaySwitchView userMode;                     // SysUserBtn, SysManagerBtn
  QWidget* userModeGroup = nullptr;              // SysUserMangerGrop
  QLineEdit* systemPassword = nullptr;           // SysPassEdit
  QToolButton* systemPasswordOk = nullptr;       // RzBmpButton118
  QLineEdit* oldSystemPassword = nullptr;        // SysPanelLabel1
  QLineEdit* newSystemPassword = nullptr;        // NewSysPassLabel1
  QLineEdit* repeatSystemPassword = nullptr;     // NewSysPassLabel2
  QLineEdit* oldPanelPassword = nullptr;         // PassPanelLabel1
  QToolButton* panelPasswordOk = nullptr;        // RzBmpButton22
  QLineEdit* newPanelPassword = nullptr;         // NewPassLabel1
  QToolButton* panelPasswordChange = nullptr;    // RzBmpButton23
  QComboBox* presetList = nullptr;               // SysModeBox
  QLineEdit* presetName = nullptr;               // PresetModeEdit
  QToolButton* loadPreset = nullptr;             // SysLoadModeBtn
  QToolButton* savePreset = nullptr;             // SysSaveModeBtn
  std::array<QToolButton*, 4> userPresets{};     // SysModeBtn1 .. SysModeBtn4
  QComboBox* morePresets = nullptr;              // SysModeBox2
  std::array<QToolButton*, 6> factoryPresets{};  // SysFactoryBtn, SysFactoryBtn2 .. 6
  QTableWidget* fileList = nullptr;              // ValueListEditor1
  QAction* compareFile = nullptr;                // CompareFileAction: its context menu's "Compare with current…"
  QLineEdit* fileName = nullptr;                 // FileEdit
  QToolButton* saveFile = nullptr;               // RzBmpButton120
  QToolButton* loadFile = nullptr;               // RzBmpButton119
  QLabel* accessLabel = nullptr;                 // SysLogoLabel
  QLineEdit* accessCode = nullptr;               // SysLogoEdit
};

// The start-up lock laid over the window.
struct LockView {
  QFrame* group = nullptr;        // FirstCheckGrop
  QLabel* pane = nullptr;         // the blinking "输入解锁密码："
  QLineEdit* password = nullptr;  // PanelPassWordEdit
  QToolButton* ok = nullptr;      // RzBmpButton4
};

// Invisible helpers of the window.
struct HiddenPartsView {
  QLineEdit* focusSink = nullptr;           // Examplexx: takes the focus after every page change
  QPlainTextEdit* diagnosticLog = nullptr;  // Memo2
  QComboBox* portList = nullptr;            // ComComboBox1
  QLabel* deviceId = nullptr;               // DeviceIDLabel
};

struct WindowViews {
  PageBarView pageBar;
  // On the title strip, left of the window buttons: which port the search tries (PortChoiceBtn).
  QToolButton* portChoice = nullptr;
  PageSheetsView sheets;
  ChannelToolsView tools;
  GraphPanelView graph;
  PagesView pages;
  RightPanelView right;
  LockView lock;
  HiddenPartsView hidden;
};

}  // namespace sonexa::ui
