// The pages of the console tool: the channels the window's shared pages can show (both microphones,
// both echoes, every output channel, ...), by the names users type. A page is a selection of the
// window: under it a page address reaches exactly the device block that channel lives in.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "model/ParameterImage.h"

namespace sonexa::cli {

enum class Page : int {
  Music,          // music input, left EQ bank
  MusicRight,     // music input, right EQ bank (the rest of the page is shared with Music)
  DynamicEq,      // dynamic EQ
  MicA,           // microphone A
  MicB,           // microphone B
  EchoA,          // echo A
  EchoB,          // echo B
  Reverb,         // reverb
  MainLeft,       // main output left, output mode of the processor
  MainRight,      // main output right
  SurroundLeft,   // surround output left
  SurroundRight,  // surround output right
  Centre,         // centre output
  Subwoofer,      // subwoofer output
  Hidden,         // hidden EQ of the music input
  HiddenMicA,     // hidden EQ of microphone A
  HiddenMicB,     // hidden EQ of microphone B
  System,         // volumes and the control block's registers
};

struct PageInfo {
  Page page = Page::System;
  std::string_view name;  // as typed: "mic-b", "main-l", ...
  int templateBlock = 0;  // block the page's controls are bound at (its EQ page); 29 for System
};

// Every page, in the order in which a control's default page is found.
const std::vector<PageInfo>& Pages();
const PageInfo& InfoOf(Page page);
std::optional<Page> PageFromName(std::string_view name);
// "music, music-r, deq, ..." for help texts and error messages.
std::string_view PageNameList(bool eqPagesOnly);

// True when the page shows the controls bound at `block`: its template block, the right-channel delay and
// mute rows (9 on the main outputs, 15 on the surround outputs), blocks 29 and 30 on the System page.
bool PageShowsBlock(Page page, int block);
// The window's selection while it shows the page, for an output mode 0..2 (the processor's, block 0
// index 161).
SelectionState SelectionFor(Page page, int outputMode);
// True for the pages with an EQ (every page but System).
bool HasEq(Page page);

}  // namespace sonexa::cli
