// Page tab presses, the pull of the view image and the data side of a page refresh; see PageSelection.h.
// A refresh pulls every page block from the device image, whatever `which` names; `which` only picks
// the controls to refill.

#include "model/PageSelection.h"

namespace sonexa {

// Keeps the page state, the view image and the controls' data in step. SelectPage turns a tab
// press into the device block behind the shared page and a page code. PrepareRefresh then pulls
// the view image from the device image for that selection, re-reads the flags into the state and
// collects what the controls must show. It relies on the block and tab SelectPage left in the
// state, so a tab press has to be applied before its refresh. PageLayoutFor stands apart,
// depending only on the tab and the manual flag.
int SelectPage(PageState& state, int tab) {
  SelectionState& s = state.selection;
  int code = 0;
  switch (tab) {
    case kTabMusic:
      code = MakePageCode(0, kSheetMusic);
      break;
    case kTabDynamicEq:
      code = MakePageCode(1, kSheetDynamicEq);
      break;
    case kTabMicA:
      // Both microphones use page block 2; CurrentMicBlock tells which device block is meant. A
      // link of both survives the press, otherwise the link follows the chosen side.
      s.CurrentMicBlock = 2;
      if (state.MicLink != kLinkBoth) state.MicLink = kLinkLeft;
      code = MakePageCode(2, kSheetMicrophone);
      break;
    case kTabMicB:
      // Linked microphones are both shown through microphone A.
      if (state.MicLink == kLinkBoth) {
        s.CurrentMicBlock = 2;
      } else {
        s.CurrentMicBlock = 3;
        state.MicLink = kLinkRight;
      }
      code = MakePageCode(2, kSheetMicrophone);
      break;
    case kTabEffect:
      // Effect block 24 shares the page of block 4, giving code 4 * 256 + 2 = 1026. Block 5 keeps
      // its own page, with code 1282.
      code = MakePageCode(s.CurrentEffectBlock == 24 ? 4 : s.CurrentEffectBlock, kSheetEffect);
      break;
    case kTabMain:
      // Left and linked both use the left blocks, which start at 6; only a right link uses those
      // from 9. The output mode is added: right in mode 2 gives block 11.
      s.CurrentOutputBlock = (state.MainLink < kLinkRight ? 6 : 9) + s.OutputMode;
      // The four output tabs share this page code, so CurrentTab and CurrentOutputBlock are what
      // tell them apart.
      code = MakePageCode(6, kSheetOutput);
      break;
    case kTabSurround:
      s.CurrentOutputBlock = (state.SurroundLink < kLinkRight ? 12 : 15) + s.OutputMode;
      code = MakePageCode(6, kSheetOutput);
      break;
    case kTabCentre:
      // The centre has no left and right pair, so the mode alone picks the block.
      s.CurrentOutputBlock = 18 + s.OutputMode;
      code = MakePageCode(6, kSheetOutput);
      break;
    case kTabSubwoofer:
      s.CurrentOutputBlock = 21 + s.OutputMode;
      code = MakePageCode(6, kSheetOutput);
      break;
    case kTabHiddenEq:
      code = MakePageCode(25, kSheetHiddenEq);
      break;
    default:
      // Leaves before any assignment, so an unknown tab changes nothing.
      return state.PageCode;
  }
  state.CurrentTab = tab;
  state.PageCode = code;
  // The division drops the sheet: the output pages' code 1539 gives block 6.
  state.PageBlock = code / 256;
  return code;
}

void LoadPageView(ParameterImage& image, const SelectionState& selection, int mode) {
  for (int p : PageBlockList) {
    for (int i = 0; i < BlockSizeTable[static_cast<size_t>(p)]; ++i) {
      // The view cell keeps the page's own address while the value comes from the device cell the
      // selection points to. Edits to the selection therefore show only after another pull.
      image.setView(p, i, image.deviceAt(DeviceAddress(MakeAddress(p, i), selection)));
    }
  }
  // The fallback keeps row + mode within the right-channel blocks, 9..11 and 15..17.
  if (mode < kModeSing || mode > kModeDecode) mode = kModeSing;
  for (int row : {kMainRightRow, kSurroundRightRow}) {
    // The view row stays fixed and only the source moves with the mode: in mode 2, row 9 is filled
    // from device block 11.
    for (int i : {kOutputDelayIndex, kOutputMuteIndex}) image.setView(row, i, image.device(row + mode, i));
  }
}

std::optional<int> RightChannelRow(int currentOutputBlock) {
  // Left and right blocks give the same row, so 7 and 10 both give 9.
  if (currentOutputBlock >= 6 && currentOutputBlock <= 11) return kMainRightRow;
  if (currentOutputBlock >= 12 && currentOutputBlock <= 17) return kSurroundRightRow;
  return std::nullopt;
}

int LinkFromImage(int current, int32_t stored) {
  if (stored == kLinkBoth) return kLinkBoth;
  // The image is trusted only for linked or not linked; the selected side is local. With 0 held
  // here and 2 stored, the result stays 0.
  return current == kLinkBoth ? kLinkLeft : current;
}

int OutputModeFromImage(int32_t stored) {
  return stored >= kModeSing && stored <= kModeDecode ? stored : kModeSing;
}

std::optional<ParamAddress> EqPassAddress(int pageBlock) {
  if (pageBlock < 0 || pageBlock >= kBlockCount) return std::nullopt;
  const int base = EqBaseTable[static_cast<size_t>(pageBlock)];
  // The flag sits one index before the first band, so a base of zero or less has no place for it.
  if (base == kDynamicEqBase || base <= 0) return std::nullopt;
  return MakeAddress(pageBlock, base - 1);
}

std::vector<int> RefreshBlocks(int which) {
  std::vector<int> blocks;
  for (int p : PageBlockList) {
    // A block that is not on the list gives an empty result: no page block is refilled, but the
    // rest of the refresh still takes place.
    if (which == kRefreshAll || p == which) blocks.push_back(p);
  }
  return blocks;
}

std::optional<int> CopyButtonLink(const PageState& state) {
  // The music and microphone pages are known by their block. The output tabs all share block 6 and
  // have to be told apart by CurrentTab.
  if (state.PageBlock == 0) return state.selection.MusicLink;
  if (state.PageBlock == 2) return state.MicLink;
  if (state.CurrentTab == kTabMain) return state.MainLink;
  if (state.CurrentTab == kTabSurround) return state.SurroundLink;
  return std::nullopt;
}

RefreshData PrepareRefresh(PageState& state, ParameterImage& image, int which) {
  SelectionState& s = state.selection;
  RefreshData data;

  // Must come first: the right-channel values, link flags, pass state and switches below are read
  // from the view image this fills.
  LoadPageView(image, s, s.OutputMode);
  s.OutputMode = OutputModeFromImage(image.device(0, kOutputModeIndex));
  data.blocks = RefreshBlocks(which);

  data.rightChannelRow = RightChannelRow(s.CurrentOutputBlock);
  if (data.rightChannelRow) {
    data.rightDelay = image.view(*data.rightChannelRow, kOutputDelayIndex);
    data.rightMute = image.view(*data.rightChannelRow, kOutputMuteIndex);
  }

  // The image can set or clear a link here, but it never changes which side is selected.
  s.MusicLink = LinkFromImage(s.MusicLink, image.view(0, kMusicLinkIndex));
  state.MicLink = LinkFromImage(state.MicLink, image.view(2, kMicLinkIndex));
  state.MainLink = LinkFromImage(state.MainLink, image.view(0, kMainLinkIndex));
  state.SurroundLink = LinkFromImage(state.SurroundLink, image.view(0, kSurroundLinkIndex));
  state.ManualFlag = image.view(0, kManualFlagIndex) != 0 ? 1 : 0;
  // Has to follow the link updates above, as it copies one of those values.
  data.copyButtonLink = CopyButtonLink(state);

  data.eqPassAddress = EqPassAddress(state.PageBlock);
  // A page without a pass address reports 0, and viewAt is then not called.
  data.eqPass = data.eqPassAddress && image.viewAt(*data.eqPassAddress) != 0 ? 1 : 0;
  // Guards the array index, since PageBlock is an ordinary int in the shared state.
  if (state.PageBlock >= 0 && state.PageBlock < kBlockCount)
    state.eqPass[static_cast<size_t>(state.PageBlock)] = data.eqPass;

  data.ManualFlag = state.ManualFlag;
  data.OutputMode = s.OutputMode;
  data.administrator = image.view(kControlBlock, kAdministratorIndex) != 0;
  data.panelLock = image.view(kControlBlock, kPanelLockIndex) != 0;
  data.volumeFollow = image.view(kVolumeFollowBlock, kVolumeFollowIndex) != 0;
  return data;
}

int EffectTabOf(int currentEffectBlock) {
  if (currentEffectBlock == 24) return 1;
  if (currentEffectBlock == 5) return 2;
  return 0;
}

int ScrollToBand(int visible, int band, int position) {
  if (visible <= 0) return position;
  // Puts the band last in view: with 5 visible from position 0, band 7 moves the strip to 3,
  // showing 3..7. A band before the strip becomes the first one shown instead.
  if (band >= position + visible) return band - (visible - 1);
  if (band < position) return band;
  return position;
}

std::optional<PageLayout> PageLayoutFor(int tab, int manualFlag) {
  if (tab < 0 || tab >= kTabCount) return std::nullopt;
  PageLayout l;
  switch (tab) {
    case kTabMusic:
      l.leftCopy = {"音乐左", "Left"};
      l.rightCopy = {"音乐右", "Right"};
      break;
    case kTabMicA:
    case kTabMicB:
      l.micCaptions = true;
      if (tab == kTabMicA) {
        l.micLimitGroup = {"麦克风A压限", "MiC A Limit"};
        l.micNoiseGroup = {"麦克风A 噪声门", "MICA Noise"};
      } else {
        l.micLimitGroup = {"麦克风B压限", "MiC B Limit"};
        l.micNoiseGroup = {"麦克风B 噪声门", "MICB Noise"};
      }
      l.leftCopy = {"麦克A", "MIC A"};
      l.rightCopy = {"麦克B", "MIC B"};
      break;
    case kTabMain:
      l.leftCopy = {"主左", "Main L"};
      l.rightCopy = {"主右", "Main R"};
      l.outputLimitGroup = {"主输出压限", "Main Limit"};
      l.outputCrossoverGroup = {"主输出分频", "Main LHF"};
      l.leftMute = {"左静音", "L Mute"};
      l.leftDelayLabel = {"左声道延时", "Left Delay"};
      break;
    case kTabSurround:
      l.leftCopy = {"环左", "SUR L"};
      l.rightCopy = {"环右", "SUR R"};
      l.outputLimitGroup = {"环绕压限", "Surround Limit"};
      l.outputCrossoverGroup = {"环绕分频", "Surround LHF"};
      l.leftMute = {"左静音", "L Mute"};
      l.leftDelayLabel = {"左声道延时", "Left Delay"};
      break;
    case kTabCentre:
      l.outputLimitGroup = {"中置压限", "Center Limit"};
      l.outputCrossoverGroup = {"中置分频", "Center LHF"};
      l.leftMute = {"中置静音", "Cen Mute"};
      l.leftDelayLabel = {"中置延时", "Center Delay"};
      break;
    case kTabSubwoofer:
      l.outputLimitGroup = {"超低压限", "SUB Limit"};
      l.outputCrossoverGroup = {"超低分频", "SUB LHF"};
      l.leftMute = {"超低静音", "SUB Mute"};
      l.leftDelayLabel = {"超低延时", "SUB Delay"};
      break;
    // The dynamic EQ, effect and hidden EQ tabs keep the empty texts; the flags below are still
    // worked out for them.
    default:
      break;
  }
  l.copyGroupVisible =
      tab == kTabMusic || tab == kTabMicA || tab == kTabMicB || tab == kTabMain || tab == kTabSurround;
  // Relies on the order of PageTab: the four output tabs must stay adjacent, from main to
  // subwoofer.
  l.modeGroupVisible = tab >= kTabMain && tab <= kTabSubwoofer;
  l.rightChannelVisible = tab == kTabMain || tab == kTabSurround;
  // The left mute button moves to 583 when the right one is shown beside it at 679, and sits at
  // 631 when alone.
  l.leftMuteX = l.rightChannelVisible ? 583 : 631;
  // Tabs 0..4 are enabled whatever the flag. The hidden EQ tab comes after them, so like the
  // outputs it needs a manual flag of exactly 1.
  l.copyAndPassEnabled = tab <= kTabEffect || manualFlag == 1;
  return l;
}

}  // namespace sonexa
