// The page model: one set of page controls serves several device blocks (both microphones, both echoes,
// the eighteen output blocks, the three hidden-EQ variants). This file holds which block each shared
// page stands for, what pressing a page tab changes, the pull of the view image from the device image
// for the current selection, and the data side of a page refresh (the link flags, the output mode and
// the switches that live in the image). Setting the widgets from this data is the ui's work.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "model/ParameterImage.h"

namespace sonexa {

// Page tabs, in the order of their buttons.
enum PageTab : int {
  kTabMusic = 0,
  kTabDynamicEq = 1,
  kTabMicA = 2,
  kTabMicB = 3,
  kTabEffect = 4,
  kTabMain = 5,
  kTabSurround = 6,
  kTabCentre = 7,
  kTabSubwoofer = 8,
  kTabHiddenEq = 9,
};
inline constexpr int kTabCount = 10;

// Sheets of the main page control (5, 6 and 7 are never selected).
enum PageSheet : int {
  kSheetMusic = 0,
  kSheetMicrophone = 1,
  kSheetEffect = 2,
  kSheetOutput = 3,
  kSheetHiddenEq = 4,
  kSheetDynamicEq = 8,
};

// A page code: the page block in the high byte, the sheet in the low byte.
constexpr int MakePageCode(int block, int sheet) {
  return block * 256 + sheet;
}

// Link modes of the music, microphone, main and surround pairs: 0 left (or A) selected, 1 both linked,
// 2 right (or B) selected.
inline constexpr int kLinkLeft = 0;
inline constexpr int kLinkBoth = 1;
inline constexpr int kLinkRight = 2;

// Where the image keeps the link flags, the manual flag and the switches of the right-hand panel.
inline constexpr int kMicLinkIndex = 13;        // block 2
inline constexpr int kManualFlagIndex = 160;    // block 0
inline constexpr int kMainLinkIndex = 162;      // block 0
inline constexpr int kSurroundLinkIndex = 163;  // block 0
inline constexpr int kPanelLockIndex = 4;       // block 30
inline constexpr int kAdministratorIndex = 8;   // block 30
inline constexpr int kVolumeFollowBlock = 29;
inline constexpr int kVolumeFollowIndex = 9;

// Right-channel delay and mute of the main and surround outputs: the page's right controls are bound
// in rows 9 and 15 at these indexes.
inline constexpr int kMainRightRow = 9;
inline constexpr int kSurroundRightRow = 15;
inline constexpr int kOutputDelayIndex = 10;
inline constexpr int kOutputMuteIndex = 11;

// The selection of the pages. One object, owned by the main window, for the whole program; the
// transforms of the parameter image read `selection`.
struct PageState {
  SelectionState selection;
  int CurrentTab = kTabMusic;  // last page tab pressed
  int PageCode = MakePageCode(0, kSheetMusic);
  int PageBlock = 0;  // PageCode div 256: the block whose controls are shown
  int MicLink = kLinkLeft;
  int MainLink = kLinkLeft;
  int SurroundLink = kLinkLeft;
  int ManualFlag = 1;  // 1 while the outputs are under manual control
  // EQ pass state last read for each page block (the EQ pass label shows it).
  std::array<int, kBlockCount> eqPass{};
  // Selected EQ band per BlockClass 0..7.
  std::array<int, 8> SelectedBand{};
  // The start-up lock is shown: the page bar does not change pages until the panel password is entered.
  bool PageBarLocked = false;
  // The access code revealed the hidden tab: the hidden EQ page opens and factory presets may be saved.
  bool HiddenTabRevealed = false;
};

// The effect tab (0 echo A, 1 echo B, 2 reverb) of the effect block shown.
int EffectTabOf(int currentEffectBlock);

// New position of a band strip that shows `visible` band panels from `position` on, so that `band` is in
// view: the strip moves only as far as needed. A strip with no scrolling (visible 0) keeps its position.
int ScrollToBand(int visible, int band, int position);

// Pressing page tab `tab`: updates the current-channel variables and CurrentTab, sets PageCode and
// PageBlock, and returns the page code. A tab outside 0..9 changes nothing and returns the current code.
int SelectPage(PageState& state, int tab);

// Fills the view-image rows of the page blocks from the device image through DeviceAddress for the
// current selection, and the right-channel delay and mute (rows 9 and 15, indexes 10 and 11) from the
// right blocks of output mode `mode` (a mode outside 0..2 counts as 0). Cells at or past a block's size
// are left alone.
void LoadPageView(ParameterImage& image, const SelectionState& selection, int mode);

// Row (9 or 15) whose delay and mute the right-channel controls of the output page address for the
// output block shown: 9 for the main outputs (6..11), 15 for the surround outputs (12..17), nothing
// for the others (their controls keep their addresses).
std::optional<int> RightChannelRow(int currentOutputBlock);

// A link flag re-read from the image: 1 when the image holds 1; a flag of 1 drops to 0 when the image
// holds anything else; a local 0 or 2 survives.
int LinkFromImage(int current, int32_t stored);

// Output mode as a refresh takes it from the image: the stored value when 0..2, else 0.
int OutputModeFromImage(int32_t stored);

// Address of the EQ pass flag of a page block (the index before its first EQ parameter); nothing on the
// dynamic-EQ page and on blocks without bands.
std::optional<ParamAddress> EqPassAddress(int pageBlock);

// The page blocks a refresh of `which` refills: those of PageBlockList equal to `which`, or all of them
// for 100.
inline constexpr int kRefreshAll = 100;
std::vector<int> RefreshBlocks(int which);

// The link mode the copy buttons show on the current page: MusicLink on the music page, MicLink on the
// microphone page, MainLink on the main output, SurroundLink on the surround; nothing elsewhere.
std::optional<int> CopyButtonLink(const PageState& state);

// What a page refresh sets on the controls besides the page blocks' own slots.
struct RefreshData {
  std::vector<int> blocks;                    // page blocks whose controls are refilled from the view image
  std::optional<int> rightChannelRow;         // 9 or 15: the right delay bar and mute button are set from it
  int32_t rightDelay = 0;                     // view[row][10]
  int32_t rightMute = 0;                      // view[row][11]
  std::optional<int> copyButtonLink;          // link mode shown on the copy buttons
  std::optional<ParamAddress> eqPassAddress;  // new address of the EQ pass button
  int eqPass = 0;                             // its state (0 on the dynamic-EQ page)
  int ManualFlag = 1;                         // automatic (0) or manual (1) button
  int OutputMode = 0;                         // mode button to highlight
  bool administrator = false;                 // view[30][8] != 0
  bool panelLock = false;                     // view[30][4] != 0
  bool volumeFollow = false;                  // view[29][9] != 0
};

// The data side of a page refresh of `which` (a page block, or 100 for all): pulls the view image,
// re-reads the output mode, the link flags, the manual flag and the EQ pass state of the page from the
// image into `state`, and returns what the controls must show. The ui then sets the controls (with
// sending suppressed) in this order: the slots of `blocks` from the view image, the right channel, the
// copy buttons, the EQ pass button, the mode buttons and the two-way switches.
RefreshData PrepareRefresh(PageState& state, ParameterImage& image, int which);

// A text in both languages (UTF-8). The control shows the current language's text as its caption and
// keeps the other in its Hint.
struct BilingualText {
  const char* chinese = "";
  const char* english = "";
};

// Captions, visibility and enabling of the controls that change with the page tab. Empty texts are
// applied as well (those controls are not visible on such pages).
struct PageLayout {
  bool micCaptions = false;            // tabs 2 and 3: the two microphone group captions apply
  BilingualText micLimitGroup;         // AdvGroupBox1
  BilingualText micNoiseGroup;         // AdvGroupBox16
  BilingualText leftCopy;              // LeftBtn
  BilingualText rightCopy;             // RightBtn
  BilingualText outputLimitGroup;      // OutLimiteGroup
  BilingualText outputCrossoverGroup;  // OutLHPGroup
  BilingualText leftMute;              // MainLmuteBtn
  BilingualText leftDelayLabel;        // OutLDelayLabel
  bool copyGroupVisible = false;       // CopyGrop
  bool modeGroupVisible = false;       // SingleDiscoGrop
  bool rightChannelVisible = false;    // MainRmuteBtn, Label157, MainRdelayBar, MainRdelayPane
  int leftMuteX = 631;                 // left coordinate of MainLmuteBtn
  int rightMuteX = 679;                // left coordinate of MainRmuteBtn
  bool copyAndPassEnabled = true;      // CopyGrop and EQPassGrop
};

// The layout of page tab `tab` (0..9); the output pages enable copying and EQ pass only under manual
// control. Nothing for a tab outside 0..9.
std::optional<PageLayout> PageLayoutFor(int tab, int manualFlag);

}  // namespace sonexa
