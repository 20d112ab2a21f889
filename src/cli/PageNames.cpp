// The console tool's page table and the selection each page stands for.
#include "cli/PageNames.h"

#include <string>

#include "model/PageSelection.h"

namespace sonexa::cli {

// Ties every page to the name users type, the block its controls are bound at and the window
// selection that leads to its channel. The table below feeds the lookups by name, the joined name
// lists and InfoOf, which uses the enum value as an index, so the entries must stand in the order
// of the enum. PageShowsBlock tells which controls belong to a page, and SelectionFor then decides
// which channel's device block their addresses reach.
const std::vector<PageInfo>& Pages() {
  static const std::vector<PageInfo> pages = {
      {Page::Music, "music", 0},
      {Page::MusicRight, "music-r", 0},
      {Page::DynamicEq, "deq", 1},
      {Page::MicA, "mic-a", 2},
      {Page::MicB, "mic-b", 2},
      {Page::EchoA, "echo-a", 4},
      {Page::EchoB, "echo-b", 4},
      {Page::Reverb, "reverb", 5},
      {Page::MainLeft, "main-l", 6},
      {Page::MainRight, "main-r", 6},
      {Page::SurroundLeft, "surround-l", 6},
      {Page::SurroundRight, "surround-r", 6},
      {Page::Centre, "centre", 6},
      {Page::Subwoofer, "sub", 6},
      {Page::Hidden, "hidden", 25},
      {Page::HiddenMicA, "hidden-mic-a", 25},
      {Page::HiddenMicB, "hidden-mic-b", 25},
      {Page::System, "system", 29},
  };
  return pages;
}

const PageInfo& InfoOf(Page page) {
  return Pages()[static_cast<std::size_t>(page)];
}

// The match is exact, letter case included: "mic-b" is found, "Mic-B" gives nullopt.
std::optional<Page> PageFromName(std::string_view name) {
  for (const PageInfo& info : Pages()) {
    if (info.name == name) return info.page;
  }
  return std::nullopt;
}

// Both lists are built once, on the first call, and live until the program ends, so the returned
// view stays valid.
std::string_view PageNameList(bool eqPagesOnly) {
  static const std::string all = [] {
    std::string text;
    for (const PageInfo& info : Pages()) text += (text.empty() ? "" : ", ") + std::string(info.name);
    return text;
  }();
  static const std::string eq = [] {
    std::string text;
    for (const PageInfo& info : Pages()) {
      if (HasEq(info.page)) text += (text.empty() ? "" : ", ") + std::string(info.name);
    }
    return text;
  }();
  return eqPagesOnly ? eq : all;
}

bool HasEq(Page page) {
  return page != Page::System;
}

// Left and right pages of a pair accept the same blocks; the channels are told apart by
// SelectionFor.
bool PageShowsBlock(Page page, int block) {
  switch (page) {
    case Page::MainLeft:
    case Page::MainRight:
      return block == 6 || block == kMainRightRow;
    case Page::SurroundLeft:
    case Page::SurroundRight:
      return block == 6 || block == kSurroundRightRow;
    case Page::System:
      return block == 29 || block == kControlBlock;
    default:
      return block == InfoOf(page).templateBlock;
  }
}

// Fields a page does not set keep their defaults. Each output channel owns three consecutive
// blocks, one per output mode: MainRight in mode 2 gives 9 + 2 = 11. The mode is not checked, and
// 3 would run into the next channel's blocks.
SelectionState SelectionFor(Page page, int outputMode) {
  SelectionState s;
  s.OutputMode = outputMode;
  switch (page) {
    case Page::MusicRight:
      s.MusicLink = 2;  // the bank transform reaches the right EQ bank
      break;
    case Page::MicB:
      s.CurrentMicBlock = 3;
      break;
    case Page::EchoB:
      s.CurrentEffectBlock = 24;
      break;
    case Page::Reverb:
      s.CurrentEffectBlock = 5;
      break;
    case Page::MainLeft:
      s.CurrentOutputBlock = 6 + outputMode;
      break;
    case Page::MainRight:
      s.CurrentOutputBlock = 9 + outputMode;
      break;
    case Page::SurroundLeft:
      s.CurrentOutputBlock = 12 + outputMode;
      break;
    case Page::SurroundRight:
      s.CurrentOutputBlock = 15 + outputMode;
      break;
    case Page::Centre:
      s.CurrentOutputBlock = 18 + outputMode;
      break;
    case Page::Subwoofer:
      s.CurrentOutputBlock = 21 + outputMode;
      break;
    case Page::HiddenMicA:
      s.CurrentHiddenBlock = 26;
      break;
    case Page::HiddenMicB:
      s.CurrentHiddenBlock = 27;
      break;
    default:
      break;
  }
  return s;
}

}  // namespace sonexa::cli
