// The page model: which channel each tab selects, the view rows pulled for shared pages (microphones,
// outputs by mode and side, effects), link and output mode re-read on refresh, and each tab's layout.

#include <QtTest>

#include "model/PageSelection.h"

using namespace sonexa;

namespace {

// A device image in which every cell tells where it came from: block b, index i holds b * 1000 + i.
ParameterImage taggedImage() {
  // The values are unique per cell as long as a row index stays below 1000. A view cell that reads
  // 7012 was therefore pulled from block 7, index 12, and a wrong source shows up in the failure
  // message as a readable number.
  ParameterImage image;
  for (int b = 0; b < kBlockCount; ++b) {
    for (int i = 0; i < kRowCells; ++i) image.setDevice(b, i, b * 1000 + i);
  }
  return image;
}

// The same formula as in taggedImage(), used for expected values: origin(10, 21) is 10021. If one
// of the two changes, the other has to follow, or the view tests compare against numbers the image
// never held.
int origin(int block, int index) {
  return block * 1000 + index;
}

}  // namespace

// Several tests chain the model in one order: fill a PageState, let SelectPage settle the page
// code, the channel blocks and the microphone link, then let LoadPageView or PrepareRefresh copy
// device cells into the view rows. The order matters, because LoadPageView takes the blocks from
// the selection and SelectPage never sees the image: a tab chosen after the pull would leave the
// rows on the earlier channel. With the tagged image, an assertion on a view cell tells which
// block it was pulled from. The remaining tests check the pure helper functions row by row.
class TestPageSelection : public QObject {
  Q_OBJECT

 private slots:
  // Each tab with the link modes and output mode given: the page code and the channel it selects.
  void selectPage_data() {
    // Qt Test runs this function first and then calls selectPage() once per row. QFETCH finds a
    // column by its name and type, so a column renamed or retyped here must be changed there too,
    // and the values of a row must follow the order of these calls.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("micLink");
    QTest::addColumn<int>("mainLink");
    QTest::addColumn<int>("surroundLink");
    QTest::addColumn<int>("effectBlock");
    QTest::addColumn<int>("outputMode");
    QTest::addColumn<int>("pageCode");
    QTest::addColumn<int>("micBlock");
    QTest::addColumn<int>("micLinkAfter");
    QTest::addColumn<int>("outputBlock");
    QTest::newRow("music") << 0 << 0 << 0 << 0 << 4 << 0 << 0x0000 << 2 << 0 << 6;
    QTest::newRow("dynamic EQ") << 1 << 0 << 0 << 0 << 4 << 0 << 0x0108 << 2 << 0 << 6;
    // Pressing tab A moves a local B selection (2) back to A (0), while the linked state (1) in
    // the next row stays as it is.
    QTest::newRow("mic A after B") << 2 << 2 << 0 << 0 << 4 << 0 << 0x0201 << 2 << 0 << 6;
    QTest::newRow("mic A linked") << 2 << 1 << 0 << 0 << 4 << 0 << 0x0201 << 2 << 1 << 6;
    QTest::newRow("mic B unlinked") << 3 << 0 << 0 << 0 << 4 << 0 << 0x0201 << 3 << 2 << 6;
    // Linked microphones share block 2, so tab B shows block 2 and keeps the link at 1. Unlinked,
    // the same tab selects block 3 and turns the link value into 2.
    QTest::newRow("mic B linked shows A") << 3 << 1 << 0 << 0 << 4 << 0 << 0x0201 << 2 << 1 << 6;
    QTest::newRow("effect echo A") << 4 << 0 << 0 << 0 << 4 << 0 << 0x0402 << 2 << 0 << 6;
    // Echo B lives in block 24 but shares the page of echo A, so both give code 0x0402 and page
    // block 4. Reverb in block 5 has a code of its own, 0x0502.
    QTest::newRow("effect echo B") << 4 << 0 << 0 << 0 << 24 << 0 << 0x0402 << 2 << 0 << 6;
    QTest::newRow("effect reverb") << 4 << 0 << 0 << 0 << 5 << 0 << 0x0502 << 2 << 0 << 6;
    QTest::newRow("main left sing") << 5 << 0 << 0 << 0 << 4 << 0 << 0x0603 << 2 << 0 << 6;
    // The output block works out as 6 + 3 * channel + mode, with the channels in the order main
    // left, main right, surround left, surround right, centre, subwoofer. Main linked in disco is
    // 6 + 0 + 1 = 7, the same block as main left; main right in disco is 6 + 3 + 1 = 10.
    QTest::newRow("main linked disco") << 5 << 0 << 1 << 0 << 4 << 1 << 0x0603 << 2 << 0 << 7;
    QTest::newRow("main right disco") << 5 << 0 << 2 << 0 << 4 << 1 << 0x0603 << 2 << 0 << 10;
    QTest::newRow("surround left decode") << 6 << 0 << 0 << 0 << 4 << 2 << 0x0603 << 2 << 0 << 14;
    // Only the link of the pair on the page decides between left and right. Here the surround link
    // is 2 and the mode is 2, which gives 6 + 3 * 3 + 2 = 17.
    QTest::newRow("surround right decode") << 6 << 0 << 0 << 2 << 4 << 2 << 0x0603 << 2 << 0 << 17;
    QTest::newRow("centre disco") << 7 << 0 << 0 << 0 << 4 << 1 << 0x0603 << 2 << 0 << 19;
    QTest::newRow("subwoofer decode") << 8 << 0 << 0 << 0 << 4 << 2 << 0x0603 << 2 << 0 << 23;
    QTest::newRow("hidden EQ") << 9 << 0 << 0 << 0 << 4 << 0 << 0x1904 << 2 << 0 << 6;
  }
  void selectPage() {
    QFETCH(int, tab);
    QFETCH(int, micLink);
    QFETCH(int, mainLink);
    QFETCH(int, surroundLink);
    QFETCH(int, effectBlock);
    QFETCH(int, outputMode);
    QFETCH(int, pageCode);
    QFETCH(int, micBlock);
    QFETCH(int, micLinkAfter);
    QFETCH(int, outputBlock);
    // Fields not set here keep their defaults, and the rows rely on that: tabs that are no
    // microphone expect microphone block 2, and tabs that are no output expect output block 6.
    PageState state;
    state.MicLink = micLink;
    state.MainLink = mainLink;
    state.SurroundLink = surroundLink;
    state.selection.CurrentEffectBlock = effectBlock;
    state.selection.OutputMode = outputMode;
    QCOMPARE(SelectPage(state, tab), pageCode);
    QCOMPARE(state.PageCode, pageCode);
    // The high byte of the page code is the page block: 0x1904 / 256 is 25, the first hidden EQ
    // block.
    QCOMPARE(state.PageBlock, pageCode / 256);
    QCOMPARE(state.CurrentTab, tab);
    QCOMPARE(state.selection.CurrentMicBlock, micBlock);
    QCOMPARE(state.MicLink, micLinkAfter);
    QCOMPARE(state.selection.CurrentOutputBlock, outputBlock);
    // Choosing a tab must not change which effect is selected, not even on the effect tab, where
    // that choice decides the page code.
    QCOMPARE(state.selection.CurrentEffectBlock, effectBlock);
  }

  void selectPageIgnoresUnknownTab() {
    PageState state;
    // Starting from microphone B gives the state values that differ from a fresh one, so a bad tab
    // that fell back to the first page would be noticed.
    SelectPage(state, kTabMicB);
    const PageState before = state;
    // Tabs run from 0 to 9. On either side of that range the call returns the code of the page
    // that is already open and leaves the tab and the microphone block alone.
    QCOMPARE(SelectPage(state, 10), before.PageCode);
    QCOMPARE(SelectPage(state, -1), before.PageCode);
    QCOMPARE(state.CurrentTab, before.CurrentTab);
    QCOMPARE(state.selection.CurrentMicBlock, before.selection.CurrentMicBlock);
  }

  // The view row of the microphone page after pressing tab B: block 3, except the link flag, which
  // always lives in block 2; with the microphones linked, block 2 throughout.
  void microphoneBView_data() {
    QTest::addColumn<int>("micLink");
    QTest::addColumn<int>("shownBlock");
    QTest::newRow("unlinked") << 0 << 3;
    QTest::newRow("linked") << 1 << 2;
  }
  void microphoneBView() {
    QFETCH(int, micLink);
    QFETCH(int, shownBlock);
    PageState state;
    state.MicLink = micLink;
    ParameterImage image = taggedImage();
    // SelectPage has to come before the pull: it turns the link value and the tab into the current
    // microphone block, which LoadPageView then reads from the selection.
    SelectPage(state, kTabMicB);
    LoadPageView(image, state.selection, state.selection.OutputMode);
    QCOMPARE(image.view(2, 0), origin(shownBlock, 0));
    QCOMPARE(image.view(2, 15), origin(shownBlock, 15));
    // Index 113 is the last cell pulled for this row; pullStopsAtBlockSize covers the cell after
    // it.
    QCOMPARE(image.view(2, 113), origin(shownBlock, 113));
    // In the unlinked row this cell must come from block 2 although its neighbours come from block
    // 3. Pulled from block 3 it would carry microphone B's copy of the flag, and the page could
    // show a link state that is not the stored one.
    QCOMPARE(image.view(2, kMicLinkIndex), origin(2, kMicLinkIndex));
  }

  // Disco mode with the main right channel selected: the page stands for block 10, but the shared
  // limiter and the left delay and mute live in the left block of the mode (7), and the right delay and
  // mute are pulled from block 10 into row 9.
  void discoMainRightView() {
    // The mode and the link must be set before SelectPage, which combines them into block 6 + 3 +
    // 1 = 10.
    PageState state;
    state.selection.OutputMode = kModeDisco;
    state.MainLink = kLinkRight;
    ParameterImage image = taggedImage();
    SelectPage(state, kTabMain);
    QCOMPARE(state.selection.CurrentOutputBlock, 10);
    LoadPageView(image, state.selection, kModeDisco);
    QCOMPARE(image.view(6, 0), origin(10, 0));    // music level
    QCOMPARE(image.view(6, 21), origin(10, 21));  // first EQ band
    QCOMPARE(image.view(6, 69), origin(10, 69));
    // Limiter cells 12 to 15 are shared by the main pair, so they come from 7012 to 7015 even
    // though the rest of the row stands for block 10. An edit to the pull that treats the row as
    // one block would break exactly these cells.
    for (int i = 12; i <= 15; ++i) QCOMPARE(image.view(6, i), origin(7, i));  // limiter
    QCOMPARE(image.view(6, kOutputDelayIndex), origin(7, kOutputDelayIndex));
    QCOMPARE(image.view(6, kOutputMuteIndex), origin(7, kOutputMuteIndex));
    QCOMPARE(image.view(kMainRightRow, kOutputDelayIndex), origin(10, kOutputDelayIndex));
    QCOMPARE(image.view(kMainRightRow, kOutputMuteIndex), origin(10, kOutputMuteIndex));
    // The surround right row is filled as well while the main page is open. It follows the mode
    // alone: its sing block 15 plus mode 1 gives block 16.
    QCOMPARE(image.view(kSurroundRightRow, kOutputDelayIndex), origin(16, kOutputDelayIndex));
    QCOMPARE(image.view(kSurroundRightRow, kOutputMuteIndex), origin(16, kOutputMuteIndex));
    QCOMPARE(RightChannelRow(state.selection.CurrentOutputBlock), std::optional<int>(kMainRightRow));
  }

  // Both channels of a pair map to the same right row in whatever mode: main blocks 6 and 11 to
  // row 9, surround blocks 12 and 17 to row 15. Centre and subwoofer blocks have no right partner
  // and give no row.
  void rightChannelRow_data() {
    QTest::addColumn<int>("outputBlock");
    QTest::addColumn<int>("row");  // 0: none
    QTest::newRow("main left sing") << 6 << 9;
    QTest::newRow("main right decode") << 11 << 9;
    QTest::newRow("surround left sing") << 12 << 15;
    QTest::newRow("surround right decode") << 17 << 15;
    QTest::newRow("centre") << 18 << 0;
    QTest::newRow("subwoofer") << 23 << 0;
  }
  void rightChannelRow() {
    QFETCH(int, outputBlock);
    QFETCH(int, row);
    // Zero can stand for "none" here because the right rows are 9 and 15, so it cannot be mistaken
    // for a result.
    QCOMPARE(RightChannelRow(outputBlock).value_or(0), row);
  }

  // The effect page: echo controls are bound at block 4 and show echo A or B; with reverb selected the
  // echo row addresses block 4 itself, and the reverb row is always block 5.
  void effectView_data() {
    QTest::addColumn<int>("effectBlock");
    QTest::addColumn<int>("echoShown");
    QTest::newRow("echo A") << 4 << 4;
    QTest::newRow("echo B") << 24 << 24;
    QTest::newRow("reverb") << 5 << 4;
  }
  void effectView() {
    QFETCH(int, effectBlock);
    QFETCH(int, echoShown);
    PageState state;
    state.selection.CurrentEffectBlock = effectBlock;
    ParameterImage image = taggedImage();
    // The effect tab leaves the chosen effect block alone, so the value set above is still the one
    // that LoadPageView uses for row 4.
    SelectPage(state, kTabEffect);
    LoadPageView(image, state.selection, 0);
    QCOMPARE(image.view(4, 0), origin(echoShown, 0));
    QCOMPARE(image.view(4, 47), origin(echoShown, 47));
    // Checked for the echo rows too: selecting an echo must not redirect the reverb row.
    QCOMPARE(image.view(5, 0), origin(5, 0));
  }

  void musicAndHiddenView() {
    PageState state;
    // No tab is selected in this test. The music bank and the hidden variant are taken from the
    // selection alone, so setting the two fields is enough for the pull.
    state.selection.MusicLink = kLinkRight;
    state.selection.CurrentHiddenBlock = 27;
    ParameterImage image = taggedImage();
    LoadPageView(image, state.selection, 0);
    // The right bank lies 75 cells after the left one, which is 15 bands of 5 cells. View cells 10
    // to 84 therefore show device cells 85 to 159, and both ends of the range are checked.
    QCOMPARE(image.view(0, 10), origin(0, 85));  // right-channel EQ bank
    QCOMPARE(image.view(0, 84), origin(0, 159));
    // Cells 9 and 161 lie outside the band range and must not be shifted. They belong to both
    // banks, and a shift would make the page read a neighbouring parameter.
    QCOMPARE(image.view(0, 9), origin(0, 9));
    QCOMPARE(image.view(0, 161), origin(0, 161));
    QCOMPARE(image.view(25, 1), origin(27, 1));
    QCOMPARE(image.view(26, 1), origin(27, 1));  // every hidden row stands for the selected variant
    // Row 30 has no variants and stands for its own block whatever is selected.
    QCOMPARE(image.view(30, 20), origin(30, 20));
  }

  // Cells at or past a block's size (the shelf Q of the last band of blocks 2..24) are not pulled.
  void pullStopsAtBlockSize() {
    ParameterImage image = taggedImage();
    // The marker has to be written before the pull. No tagged cell is negative, so a -1 that
    // survives proves the cell was not written, while an overrun would leave 2114 in the first of
    // them.
    image.setView(2, 114, -1);
    image.setView(6, 70, -1);
    image.setView(30, 21, -1);
    PageState state;
    LoadPageView(image, state.selection, 0);
    QCOMPARE(image.view(2, 113), origin(2, 113));
    QCOMPARE(image.view(2, 114), -1);
    QCOMPARE(image.view(6, 70), -1);
    QCOMPARE(image.view(30, 21), -1);
  }

  void loadPageViewTreatsBadModeAsSing() {
    ParameterImage image = taggedImage();
    PageState state;
    // Mode 7 is out of range and counts as 0, so the right rows come from blocks 9 and 15. Added
    // as it stands, it would reach 9 + 7 = 16, a surround block, for the main right row.
    LoadPageView(image, state.selection, 7);
    QCOMPARE(image.view(kMainRightRow, kOutputDelayIndex), origin(9, kOutputDelayIndex));
    QCOMPARE(image.view(kSurroundRightRow, kOutputMuteIndex), origin(15, kOutputMuteIndex));
  }

  // The image stores only whether a pair is linked, while left or right is a choice held in the
  // window. A stored 1 therefore wins over any current value, a current 1 without it drops to 0,
  // and a current 0 or 2 is kept.
  void linkFromImage_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("result");
    QTest::newRow("image linked") << 0 << 1 << 1;
    QTest::newRow("image linked over right") << 2 << 1 << 1;
    QTest::newRow("link dropped") << 1 << 0 << 0;
    QTest::newRow("left stays") << 0 << 0 << 0;
    QTest::newRow("local right survives") << 2 << 0 << 2;
    // Only the stored value 1 means linked; 5 is treated like 0, so the current link is dropped.
    QTest::newRow("odd stored value is unlinked") << 1 << 5 << 0;
  }
  void linkFromImage() {
    QFETCH(int, current);
    QFETCH(int, stored);
    QFETCH(int, result);
    QCOMPARE(LinkFromImage(current, stored), result);
  }

  void refreshBlocks_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QList<int>>("blocks");
    // The full list holds page blocks only. Block 3 (microphone B), block 24 (echo B) and the
    // output blocks 7 to 23 are missing because they are shown through rows 2, 4 and 6.
    QTest::newRow("all") << 100 << QList<int>{0, 1, 2, 4, 5, 6, 25, 26, 27, 28, 29, 30};
    QTest::newRow("microphone") << 2 << QList<int>{2};
    // A block that exists but is no page block gives an empty list rather than the page it is
    // shown on: 3 does not turn into 2, nor 9 into 6.
    QTest::newRow("not a page block") << 3 << QList<int>{};
    QTest::newRow("output right block") << 9 << QList<int>{};
  }
  void refreshBlocks() {
    QFETCH(int, which);
    QFETCH(QList<int>, blocks);
    const std::vector<int> got = RefreshBlocks(which);
    QCOMPARE(QList<int>(got.begin(), got.end()), blocks);
  }

  // A refresh of a block that is no page block still pulls the view and re-reads the state in the image.
  void refreshOfNonPageBlock() {
    ParameterImage image;
    image.setDevice(0, kOutputModeIndex, 2);
    image.setDevice(0, kMusicLinkIndex, 1);
    image.setDevice(2, kMicLinkIndex, 1);
    image.setDevice(0, kManualFlagIndex, 0);
    image.setDevice(30, kAdministratorIndex, 1);
    image.setDevice(29, kVolumeFollowIndex, 3);
    PageState state;
    // The main link cell in the image is not set to linked, so the local right selection has to
    // survive the refresh.
    state.MainLink = kLinkRight;
    // The call changes both arguments' worlds: it updates the state and the view rows of the
    // image, and it returns what the window needs to show.
    const RefreshData data = PrepareRefresh(state, image, 3);
    QVERIFY(data.blocks.empty());
    QCOMPARE(state.selection.OutputMode, 2);
    QCOMPARE(data.OutputMode, 2);
    QCOMPARE(state.selection.MusicLink, 1);
    QCOMPARE(state.MicLink, 1);
    QCOMPARE(state.MainLink, kLinkRight);
    QCOMPARE(state.ManualFlag, 0);
    QCOMPARE(data.ManualFlag, 0);
    QVERIFY(data.administrator);
    QVERIFY(!data.panelLock);
    // The stored value was 3, so the flag does not depend on the cell being exactly 1.
    QVERIFY(data.volumeFollow);
    // The view was pulled although the list of blocks is empty, so the caller must not take an
    // empty list to mean that nothing changed.
    QCOMPARE(image.view(2, kMicLinkIndex), 1);
  }

  void refreshOutputModeFromImage_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("mode");
    QTest::newRow("sing") << 0 << 0;
    QTest::newRow("decode") << 2 << 2;
    QTest::newRow("out of range") << 3 << 0;
    QTest::newRow("large") << 65535 << 0;
  }
  void refreshOutputModeFromImage() {
    QFETCH(int, stored);
    QFETCH(int, mode);
    ParameterImage image;
    image.setDevice(0, kOutputModeIndex, stored);
    PageState state;
    // Mode 1 is none of the expected results. A refresh that kept the old mode for a bad stored
    // value, instead of falling back to 0, would fail here.
    state.selection.OutputMode = 1;
    PrepareRefresh(state, image, kRefreshAll);
    QCOMPARE(state.selection.OutputMode, mode);
  }

  // The surround page with the right channel selected: the refresh returns the right delay and mute from
  // row 15, the surround link for the copy buttons, and keeps a local right selection the image does not
  // contradict.
  void refreshSurroundRight() {
    ParameterImage image = taggedImage();
    // The tagged values in these two cells are no real mode or link, so they are replaced by plain
    // ones: sing, and not linked.
    image.setDevice(0, kOutputModeIndex, 0);
    image.setDevice(0, kSurroundLinkIndex, 0);
    image.setDevice(15, 20, 0);  // EQ pass of the page, as the right surround block holds it
    PageState state;
    state.SurroundLink = kLinkRight;
    // The local flag starts out opposite to the stored one, so the check at the end proves that
    // the refresh overwrote it.
    state.eqPass[6] = 1;
    SelectPage(state, kTabSurround);
    const RefreshData data = PrepareRefresh(state, image, 6);
    QCOMPARE(data.blocks, std::vector<int>{6});
    QCOMPARE(data.rightChannelRow, std::optional<int>(kSurroundRightRow));
    // In sing mode the right surround channel is block 6 + 3 * 3 + 0 = 15, so row 15 stands for
    // the device block of the same number.
    QCOMPARE(data.rightDelay, origin(15, kOutputDelayIndex));
    QCOMPARE(data.rightMute, origin(15, kOutputMuteIndex));
    QCOMPARE(state.SurroundLink, kLinkRight);
    QCOMPARE(data.copyButtonLink, std::optional<int>(kLinkRight));
    // The address is the page address, block 6 and index 20, and not the device address in block
    // 15. The value comes through the view row, which at this moment stands for block 15, where
    // the cell was set to 0.
    QCOMPARE(data.eqPassAddress, std::optional<ParamAddress>(0x0614));
    QCOMPARE(data.eqPass, 0);
    QCOMPARE(state.eqPass[6], 0);
  }

  void copyButtonLink_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("link");  // -1: none
    QTest::newRow("music") << 0 << 10;
    QTest::newRow("dynamic EQ") << 1 << -1;
    QTest::newRow("mic A") << 2 << 11;
    QTest::newRow("effect") << 4 << -1;
    QTest::newRow("main") << 5 << 12;
    QTest::newRow("surround") << 6 << 13;
    QTest::newRow("centre") << 7 << -1;
    QTest::newRow("hidden") << 9 << -1;
  }
  void copyButtonLink() {
    QFETCH(int, tab);
    QFETCH(int, link);
    PageState state;
    // Tab A would reset a 2 to 0 but keeps a 1. The markers below are written only after
    // SelectPage, which may rewrite the microphone link.
    state.MicLink = 1;  // kept by tab 2
    SelectPage(state, tab);
    // Distinct markers so the test sees which flag was chosen.
    state.selection.MusicLink = 10;
    state.MicLink = 11;
    state.MainLink = 12;
    state.SurroundLink = 13;
    QCOMPARE(CopyButtonLink(state).value_or(-1), link);
  }

  // The address is page block * 256 plus the index of the pass flag, so the output page gives 6 *
  // 256 + 20 = 0x0614. On the music and output pages that index is the cell just before the first
  // EQ band, 9 before 10 and 20 before 21.
  void eqPassAddress_data() {
    QTest::addColumn<int>("pageBlock");
    QTest::addColumn<int>("address");  // -1: none
    QTest::newRow("music") << 0 << 0x0009;
    QTest::newRow("dynamic EQ") << 1 << -1;
    QTest::newRow("microphone") << 2 << 0x020E;
    QTest::newRow("echo") << 4 << 0x040D;
    QTest::newRow("reverb") << 5 << 0x050A;
    QTest::newRow("output") << 6 << 0x0614;
    QTest::newRow("hidden EQ") << 25 << 0x1900;
    QTest::newRow("no bands") << 29 << -1;
  }
  void eqPassAddress() {
    QFETCH(int, pageBlock);
    QFETCH(int, address);
    QCOMPARE(EqPassAddress(pageBlock).value_or(-1), address);
  }

  void pageLayoutVisibility_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("copyVisible");
    QTest::addColumn<bool>("modeVisible");
    QTest::addColumn<bool>("rightVisible");
    // The left mute sits at 631 when it stands alone and moves to 583 where the right channel is
    // shown beside it.
    QTest::addColumn<int>("leftMuteX");
    // With the manual flag at 0 the copy and pass controls are disabled on the output tabs and the
    // hidden EQ tab, and stay enabled on the others listed. With the flag at 1 they are enabled in
    // each row.
    QTest::addColumn<bool>("enabledWhenAutomatic");
    QTest::newRow("music") << 0 << true << false << false << 631 << true;
    QTest::newRow("dynamic EQ") << 1 << false << false << false << 631 << true;
    QTest::newRow("mic B") << 3 << true << false << false << 631 << true;
    QTest::newRow("effect") << 4 << false << false << false << 631 << true;
    QTest::newRow("main") << 5 << true << true << true << 583 << false;
    QTest::newRow("surround") << 6 << true << true << true << 583 << false;
    QTest::newRow("centre") << 7 << false << true << false << 631 << false;
    QTest::newRow("subwoofer") << 8 << false << true << false << 631 << false;
    QTest::newRow("hidden EQ") << 9 << false << false << false << 631 << false;
  }
  void pageLayoutVisibility() {
    QFETCH(int, tab);
    QFETCH(bool, copyVisible);
    QFETCH(bool, modeVisible);
    QFETCH(bool, rightVisible);
    QFETCH(int, leftMuteX);
    QFETCH(bool, enabledWhenAutomatic);
    const PageLayout manual = PageLayoutFor(tab, 1).value();
    QCOMPARE(manual.copyGroupVisible, copyVisible);
    QCOMPARE(manual.modeGroupVisible, modeVisible);
    QCOMPARE(manual.rightChannelVisible, rightVisible);
    QCOMPARE(manual.leftMuteX, leftMuteX);
    QVERIFY(manual.copyAndPassEnabled);
    QCOMPARE(PageLayoutFor(tab, 0)->copyAndPassEnabled, enabledWhenAutomatic);
  }

  void pageLayoutTexts_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("leftCopy");
    QTest::addColumn<QString>("rightCopyEnglish");
    QTest::addColumn<QString>("limitGroup");
    QTest::addColumn<QString>("leftMuteEnglish");
    QTest::addColumn<QString>("micLimit");
    QTest::newRow("music") << 0 << "音乐左"
                           << "Right"
                           << ""
                           << ""
                           << "";
    QTest::newRow("mic A") << 2 << "麦克A"
                           << "MIC B"
                           << ""
                           << ""
                           << "麦克风A压限";
    // The copy buttons name the pair and so read the same on both microphone tabs. Only the
    // limiter caption follows the microphone that is shown.
    QTest::newRow("mic B") << 3 << "麦克A"
                           << "MIC B"
                           << ""
                           << ""
                           << "麦克风B压限";
    QTest::newRow("main") << 5 << "主左"
                          << "Main R"
                          << "主输出压限"
                          << "L Mute"
                          << "";
    QTest::newRow("surround") << 6 << "环左"
                              << "SUR R"
                              << "环绕压限"
                              << "L Mute"
                              << "";
    QTest::newRow("centre") << 7 << ""
                            << ""
                            << "中置压限"
                            << "Cen Mute"
                            << "";
    QTest::newRow("subwoofer") << 8 << ""
                               << ""
                               << "超低压限"
                               << "SUB Mute"
                               << "";
    QTest::newRow("hidden EQ") << 9 << ""
                               << ""
                               << ""
                               << ""
                               << "";
  }
  void pageLayoutTexts() {
    QFETCH(int, tab);
    QFETCH(QString, leftCopy);
    QFETCH(QString, rightCopyEnglish);
    QFETCH(QString, limitGroup);
    QFETCH(QString, leftMuteEnglish);
    QFETCH(QString, micLimit);
    const PageLayout l = PageLayoutFor(tab, 1).value();
    QCOMPARE(QString::fromUtf8(l.leftCopy.chinese), leftCopy);
    QCOMPARE(QString::fromUtf8(l.rightCopy.english), rightCopyEnglish);
    QCOMPARE(QString::fromUtf8(l.outputLimitGroup.chinese), limitGroup);
    QCOMPARE(QString::fromUtf8(l.leftMute.english), leftMuteEnglish);
    // There is no column for this flag. It is expected exactly where the row expects a microphone
    // limiter caption.
    QCOMPARE(l.micCaptions, !micLimit.isEmpty());
    QCOMPARE(QString::fromUtf8(l.micLimitGroup.chinese), micLimit);
  }

  void pageLayoutMicrophoneNoiseCaptions() {
    QCOMPARE(QString::fromUtf8(PageLayoutFor(kTabMicA, 1)->micNoiseGroup.chinese),
             QStringLiteral("麦克风A 噪声门"));
    QCOMPARE(QString::fromUtf8(PageLayoutFor(kTabMicB, 1)->micNoiseGroup.english),
             QStringLiteral("MICB Noise"));
    QCOMPARE(QString::fromUtf8(PageLayoutFor(kTabMicA, 1)->micLimitGroup.english),
             QStringLiteral("MiC A Limit"));
    // Unlike SelectPage, which keeps the old page, a tab outside 0 to 9 yields no layout here, so
    // callers must test the result before they use it.
    QVERIFY(!PageLayoutFor(10, 1));
    QVERIFY(!PageLayoutFor(-1, 1));
  }

  // Bands and positions count from 0. A band past the view moves the strip just far enough to make
  // it the last visible one, band - visible + 1, so 14 - 9 + 1 = 6. A band before the view becomes
  // the first one, and a band in view leaves the position alone.
  void scrollToBand_data() {
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("result");
    QTest::newRow("music band in view") << 9 << 8 << 0 << 0;
    QTest::newRow("music band just past view") << 9 << 9 << 0 << 1;
    QTest::newRow("music last band") << 9 << 14 << 0 << 6;
    QTest::newRow("music band before view") << 9 << 2 << 5 << 2;
    QTest::newRow("microphone last band") << 8 << 19 << 3 << 12;
    QTest::newRow("output band past view") << 5 << 7 << 0 << 3;
    // A strip that does not scroll is given as 0 visible bands and must stay at 0; the formula
    // alone would give 6 - 0 + 1 = 7.
    QTest::newRow("strip without scrolling") << 0 << 6 << 0 << 0;
  }
  void scrollToBand() {
    QFETCH(int, visible);
    QFETCH(int, band);
    QFETCH(int, position);
    QFETCH(int, result);
    QCOMPARE(ScrollToBand(visible, band, position), result);
  }

  void refreshOnDynamicEqPageHasNoEqPass() {
    ParameterImage image = taggedImage();
    PageState state;
    SelectPage(state, kTabDynamicEq);
    const RefreshData data = PrepareRefresh(state, image, kRefreshAll);
    QVERIFY(!data.eqPassAddress);
    // The tagged image holds large numbers in block 1, so a 0 shows that no cell was read as a
    // pass flag for this page.
    QCOMPARE(data.eqPass, 0);
  }
};

// The class is declared in a .cpp file, so the code moc generates for Q_OBJECT has to be included
// here, after the class. Without that include the test does not link.
QTEST_MAIN(TestPageSelection)
#include "tst_pageselection.moc"
