// The parameter ids, built once on first use; see ParameterIds.h.
// Each slot of a page layout has a field name here ("limiter.ratio", "eq3.gain"); the channel part of an
// id comes from the device block the slot reaches under each selection of the pages, so an id names the
// device address itself, whichever page shows it.

#include "model/ParameterIds.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "model/PageSelection.h"
#include "model/ParameterMap.h"

namespace sonexa {
namespace {

// Which part of the id comes before the field.
enum class Scope {
  Channel,  // the channel the value lives in: "mic-b.feedback"
  Pair,     // a value both channels of a pair share: "mic.link", "out.main.sing.limiter.ratio"
  Global,   // the field is the whole id: "out.mode"
};

struct FieldSlot {
  // A slot given just four arguments lands in Channel scope with no choices, which suits
  // level-like values; shared, global and switch slots have to pass the scope explicitly, and
  // switches also their words.
  FieldSlot(int i, std::string f, std::string en, std::string zh, Scope sc = Scope::Channel,
            std::vector<std::string> words = {})
      : index(i),
        field(std::move(f)),
        english(std::move(en)),
        chinese(std::move(zh)),
        scope(sc),
        choices(std::move(words)) {}
  int index = 0;
  std::string field;
  std::string english;
  std::string chinese;
  // Scope changes just the channel part of the id, through ChannelOf. Which device cell the slot
  // reaches is decided by DeviceAddress alone, so the scope must agree with how the transforms
  // share that cell.
  Scope scope = Scope::Channel;
  // The position of a word is the raw value it stands for, so the order of the words matters.
  std::vector<std::string> choices;
};

// Index 0 is "off" and index 1 is "on", matching raw values 0 and 1.
const std::vector<std::string> kOffOn = {"off", "on"};

// The block whose page layout a block shares.
int LayoutBlock(int block) {
  // Blocks without a rule here, such as 1, 5, 29 and 30, are their own layout. Block 16, for
  // example, falls in 6 to 23 and so uses the slots listed for block 6. The IdData constructor
  // also compares a block with its result to recognise the right-channel rows.
  if (block == 3) return 2;
  if (block == 24) return 4;
  if (block >= 6 && block <= 23) return 6;
  if (block == 26 || block == 27) return 25;
  return block;
}

// The four cells must be consecutive, starting at hpType: with 9 the slots are 9, 10, 11 and 12,
// so the caller's next slot can start at 13.
void AddFilters(std::vector<FieldSlot>& slots, int hpType) {
  slots.push_back({hpType, "hpf.type", "high-pass type", "高通类型"});
  slots.push_back({hpType + 1, "hpf.freq", "high-pass frequency", "高通频率"});
  slots.push_back({hpType + 2, "lpf.type", "low-pass type", "低通类型"});
  slots.push_back({hpType + 3, "lpf.freq", "low-pass frequency", "低通频率"});
}

// Takes a layout block, since the slots go into that block's list; sibling blocks get the same
// indices through LayoutBlock. A block without an EQ strip adds nothing.
void AddEqBands(std::vector<FieldSlot>& slots, int block) {
  const EqStripLayout* strip = EqStripForBlock(block);
  if (!strip) return;
  // The rows are picked by the same field number that EqBandAddress receives, so their order must
  // follow the EQ field numbering; swapping two rows would put names on the wrong cells.
  static const std::array<std::array<const char*, 3>, kEqFieldCount> kFields = {{
      {"type", "type", "类型"},
      {"freq", "frequency", "频率"},
      {"gain", "gain", "增益"},
      {"q", "Q (peaking)", "Q值"},
      {"shelf-q", "Q (shelf)", "搁架Q值"},
  }};
  for (int band = 0; band < strip->bandCount; ++band) {
    // Bands count from 0 in the addresses but from 1 in the ids, so band 2 becomes "eq3".
    const std::string n = std::to_string(band + 1);
    for (int field = 0; field < kEqFieldCount; ++field) {
      const auto& f = kFields[static_cast<std::size_t>(field)];
      slots.push_back({EqBandAddress(EqBaseTable[static_cast<std::size_t>(block)], band, field),
                       "eq" + n + "." + f[0], "EQ band " + n + " " + f[1], "均衡" + n + " " + f[2]});
    }
  }
}

// Threshold, attack and release take three consecutive cells from first. Only the default name
// "limiter" adds a ratio at first + 3, because the noise gate has no ratio slot and the dynamic EQ
// adds its own. On the microphone page the gate fills 2 to 4 and the limiter 5 to 8.
void AddLimiter(std::vector<FieldSlot>& slots, int first, Scope scope, const std::string& english,
                const std::string& chinese, const std::string& name = "limiter") {
  slots.push_back({first, name + ".threshold", english + " threshold", chinese + "启动电平", scope});
  slots.push_back({first + 1, name + ".attack", english + " attack", chinese + "启动时间", scope});
  slots.push_back({first + 2, name + ".release", english + " release", chinese + "释放时间", scope});
  if (name == "limiter")
    slots.push_back({first + 3, name + ".ratio", english + " ratio", chinese + "压缩比例", scope});
}

// The named slots of each page layout (template blocks 0, 1, 2, 4, 5, 6, 25, 29, 30), by index.
std::map<int, std::vector<FieldSlot>> FieldSlots() {
  // References into a std::map stay valid while other keys are inserted, so the per-block
  // references below may be held while later blocks are added.
  std::map<int, std::vector<FieldSlot>> byBlock;

  auto& music = byBlock[0];
  music.push_back({0, "in1.gain", "input 1 volume", "输入1音量"});
  music.push_back({1, "in2.gain", "input 2 volume", "输入2音量"});
  music.push_back({2, "optical.gain", "optical input volume", "光纤音量"});
  music.push_back({3, "key", "key control", "变调"});
  AddFilters(music, 4);
  // Slots below index 10 are not moved by BankTransform, so both music selections reach the same
  // cell and the id is "music.link" with no "music-r" twin.
  music.push_back({8, "link", "left/right EQ link", "左右联动", Scope::Channel, kOffOn});
  music.push_back({9, "eq.pass", "EQ pass", "EQ直通", Scope::Channel, kOffOn});
  AddEqBands(music, 0);
  // The output-wide settings are stored in block 0, past the right EQ bank that ends at 159.
  // Global scope keeps "music" out of their ids.
  music.push_back({160,
                   "out.control",
                   "Outputs: automatic or manual control",
                   "输出: 自动/手动",
                   Scope::Global,
                   {"auto", "manual"}});
  music.push_back({kOutputModeIndex,
                   "out.mode",
                   "Outputs: sound mode",
                   "输出: 模式",
                   Scope::Global,
                   {"sing", "disco", "decode"}});
  music.push_back(
      {162, "out.main.link", "Main output: left/right link", "主输出: 左右联动", Scope::Global, kOffOn});
  music.push_back({163, "out.surround.link", "Surround output: left/right link", "环绕: 左右联动",
                   Scope::Global, kOffOn});

  auto& deq = byBlock[1];
  // Each band occupies ten cells from index 1. For the second band first is 11, which puts the
  // trigger at 11, threshold, attack and release at 17 to 19, and the ratio at 20.
  for (int band = 0; band < 3; ++band) {
    const int first = 1 + 10 * band;
    const std::string n = std::to_string(band + 1);
    deq.push_back({first, "eq" + n + ".trigger", "EQ band " + n + " trigger", "均衡" + n + " 工作类型"});
    // Passing "eq" + n as the name makes these fields share the prefix that AddEqBands uses for
    // the same band, so "deq.eq1.attack" and "deq.eq1.freq" belong together. It also suppresses
    // the ratio, which follows separately.
    AddLimiter(deq, first + 6, Scope::Channel, "EQ band " + n, "均衡" + n + " ", "eq" + n);
    deq.push_back({first + 9, "eq" + n + ".ratio", "EQ band " + n + " ratio", "均衡" + n + " 压缩比例"});
  }
  AddEqBands(deq, 1);

  auto& mic = byBlock[2];
  mic.push_back({0, "input.gain", "input level", "输入电平"});
  mic.push_back({1, "feedback", "feedback suppression", "啸叫抑制"});
  AddLimiter(mic, 2, Scope::Channel, "noise gate", "噪声门", "gate");
  AddLimiter(mic, 5, Scope::Channel, "limiter", "压限");
  AddFilters(mic, 9);
  // ChannelTransform leaves index 13 in the block the page names, and the walk names page block 2
  // for both microphones. Both selections therefore reach one cell, which Pair scope calls
  // "mic.link".
  mic.push_back({13, "link", "Mic A/B link", "麦克风A/B联动", Scope::Pair, kOffOn});
  mic.push_back({14, "eq.pass", "EQ pass", "EQ直通", Scope::Channel, kOffOn});
  AddEqBands(mic, 2);

  auto& echo = byBlock[4];
  echo.push_back({0, "effect.level", "echo volume", "回声音量"});
  echo.push_back({1, "effect.phase", "echo phase", "回声相位", Scope::Channel, kOffOn});
  echo.push_back({2, "direct.level", "direct sound", "回声直达声"});
  echo.push_back({3, "direct.phase", "direct sound phase", "直达声相位", Scope::Channel, kOffOn});
  echo.push_back({4, "pre-delay", "pre-delay", "回声预延时"});
  echo.push_back({5, "delay", "delay", "回声延时"});
  echo.push_back({6, "repeat", "repeat", "回声重复比率"});
  echo.push_back({7, "right.pre-delay", "right channel pre-delay", "右通道预延时"});
  echo.push_back({8, "right.delay", "right channel delay", "右通道延时"});
  AddFilters(echo, 9);
  echo.push_back({13, "eq.pass", "EQ pass", "EQ直通", Scope::Channel, kOffOn});
  AddEqBands(echo, 4);

  auto& reverb = byBlock[5];
  reverb.push_back({0, "effect.level", "reverb volume", "混响音量"});
  reverb.push_back({1, "effect.phase", "reverb phase", "混响相位", Scope::Channel, kOffOn});
  reverb.push_back({2, "direct.level", "direct sound", "混响直达声"});
  reverb.push_back({3, "direct.phase", "direct sound phase", "直达声相位", Scope::Channel, kOffOn});
  reverb.push_back({4, "pre-delay", "pre-delay", "混响预延时"});
  reverb.push_back({5, "time", "reverb time", "混响时间"});
  AddFilters(reverb, 6);
  reverb.push_back({10, "eq.pass", "EQ pass", "EQ直通", Scope::Channel, kOffOn});
  AddEqBands(reverb, 5);

  auto& out = byBlock[6];
  const std::array<std::array<const char*, 3>, 5> sources = {{{"music", "music", "音乐"},
                                                              {"mic", "microphone", "麦克风"},
                                                              {"echo-a", "echo A", "回声A"},
                                                              {"echo-b", "echo B", "回声B"},
                                                              {"reverb", "reverb", "混响"}}};
  // Level and phase alternate, so source k uses cells 2k and 2k + 1; the reverb, k = 4, uses 8 and
  // 9. The order of the sources is therefore part of the addressing.
  for (int k = 0; k < 5; ++k) {
    const auto& s = sources[static_cast<std::size_t>(k)];
    out.push_back(
        {2 * k, std::string(s[0]) + ".level", std::string(s[1]) + " level", std::string(s[2]) + "电平"});
    out.push_back({2 * k + 1, std::string(s[0]) + ".phase", std::string(s[1]) + " phase",
                   std::string(s[2]) + "相位", Scope::Channel, kOffOn});
  }
  out.push_back({kOutputDelayIndex, "delay", "delay", "延时"});
  out.push_back({kOutputMuteIndex, "mute", "mute", "静音", Scope::Channel, kOffOn});
  // ChannelTransform sends indices 12 to 15 to the left block for main and surround, so left and
  // right share one limiter and it needs a pair id. Centre and sub have no partner, and ChannelOf
  // gives them their own channel name despite this scope.
  AddLimiter(out, 12, Scope::Pair, "limiter", "压限");
  AddFilters(out, 16);
  out.push_back({20, "eq.pass", "EQ pass", "EQ直通", Scope::Channel, kOffOn});
  AddEqBands(out, 6);

  auto& hidden = byBlock[25];
  hidden.push_back({0, "eq.pass", "EQ pass", "EQ直通", Scope::Channel, kOffOn});
  AddEqBands(hidden, 25);

  auto& volumes = byBlock[29];
  const std::array<std::array<const char*, 3>, 3> sourcesOfVolume = {
      {{"mic", "microphone", "话筒"}, {"music", "music", "音乐"}, {"effect", "effect", "效果"}}};
  // The current volumes are cells 0 to 2, followed by start and maximum in pairs. Music, k = 1,
  // has its volume at 1, its start at 5 and its maximum at 6.
  for (int k = 0; k < 3; ++k) {
    const auto& s = sourcesOfVolume[static_cast<std::size_t>(k)];
    volumes.push_back(
        {k, std::string("volume.") + s[0], std::string(s[1]) + " volume", std::string(s[2]) + "音量"});
    volumes.push_back({3 + 2 * k, std::string("volume.") + s[0] + "-start",
                       std::string("initial ") + s[1] + " volume", std::string(s[2]) + "起始音量"});
    volumes.push_back({4 + 2 * k, std::string("volume.") + s[0] + "-max",
                       std::string("maximum ") + s[1] + " volume", std::string(s[2]) + "最大音量"});
  }
  volumes.push_back({9, "volume.follow", "volume follow", "音量跟随", Scope::Channel, kOffOn});

  // Only the listed cells get an id; indices such as 5 to 7 are skipped by the walk. Blocks 29 and
  // 30 both fall in the "system" channel, so a field name used in one must not be reused in the
  // other.
  auto& registers = byBlock[30];
  registers.push_back({2, "preset", "current preset", "当前模式"});
  registers.push_back({3, "music-input-level", "music input level", "音乐输入电平"});
  registers.push_back({4, "panel-lock", "key panel lock", "面板键盘自动锁定", Scope::Channel, kOffOn});
  registers.push_back(
      {8, "admin", "user or administrator mode", "用户/管理员模式", Scope::Channel, {"user", "admin"}});
  registers.push_back({20, "input", "input select", "输入选择"});
  return byBlock;
}

// A page of the window as the walk visits it: a selection and the blocks whose controls it shows.
struct PageWalk {
  SelectionState selection;
  std::vector<int> blocks;
};

// The order matters: when several selections reach one device address, the first walk to reach it
// supplies the page address and selection kept in the table.
std::vector<PageWalk> PageWalks() {
  std::vector<PageWalk> walks;
  // The adjust callback runs before add returns, so the lambdas below can capture loop variables
  // by reference.
  auto add = [&](std::vector<int> blocks, auto&& adjust) {
    PageWalk walk;
    adjust(walk.selection);
    walk.blocks = std::move(blocks);
    walks.push_back(walk);
  };
  add({0}, [](SelectionState&) {});
  // A MusicLink above 1 makes BankTransform shift indices 10 to 84 by 75, to 85 to 159. This walk
  // adds the right EQ bank; the other slots land on cells already taken.
  add({0}, [](SelectionState& s) { s.MusicLink = 2; });
  add({1}, [](SelectionState&) {});
  add({2}, [](SelectionState&) {});
  add({2}, [](SelectionState& s) { s.CurrentMicBlock = 3; });
  add({4}, [](SelectionState&) {});
  add({4}, [](SelectionState& s) { s.CurrentEffectBlock = 24; });
  // Block 5 passes through the transforms unchanged. The effect tab is set so that the recorded
  // selection is the one belonging to the reverb page.
  add({5}, [](SelectionState& s) { s.CurrentEffectBlock = 5; });
  for (int channel = 0; channel < 6; ++channel) {
    for (int mode = kModeSing; mode <= kModeDecode; ++mode) {
      std::vector<int> blocks = {6};
      // Page block 6 leads to the left delay and mute even when the right channel is selected. The
      // right ones are reached through page block 9 for main and 15 for surround, so without these
      // two lines they would have no id.
      if (channel <= 1) blocks.push_back(9);
      if (channel == 2 || channel == 3) blocks.push_back(15);
      add(blocks, [&](SelectionState& s) {
        s.OutputMode = mode;
        // Each output channel owns three consecutive blocks, one per mode. Channel 3 in mode 1
        // gives 6 + 9 + 1 = 16.
        s.CurrentOutputBlock = 6 + 3 * channel + mode;
      });
    }
  }
  // The page block stays 25 and the selection alone moves it to 26 or 27, so all the slots of the
  // layout are visited for each of the three.
  for (int hidden = 25; hidden <= 27; ++hidden)
    add({25}, [&](SelectionState& s) { s.CurrentHiddenBlock = hidden; });
  add({29, 30}, [](SelectionState&) {});
  return walks;
}

// Indexed by (block - 6) / 3, so the order must follow the device blocks. These words go into
// released ids.
constexpr std::array<const char*, 6> kOutputChannels = {"main-l",     "main-r", "surround-l",
                                                        "surround-r", "centre", "sub"};
constexpr std::array<const char*, 3> kModes = {"sing", "disco", "decode"};

struct ChannelName {
  std::string id, english, chinese;
};

// The channels in the order the table lists them.
std::vector<ChannelName> Channels() {
  // The position here is the sort rank in the table. Every channel name that ChannelOf can return
  // needs an entry, or channelRank.at throws while the table is being built. The empty id stands
  // for the Global slots.
  std::vector<ChannelName> channels = {
      {"music", "Music", "音乐"},    {"music-r", "Music right", "音乐右"}, {"deq", "Dynamic EQ", "动态均衡"},
      {"mic-a", "Mic A", "麦克A"},   {"mic-b", "Mic B", "麦克B"},          {"mic", "Mic A+B", "麦克A+B"},
      {"echo-a", "Echo A", "回声A"}, {"echo-b", "Echo B", "回声B"},        {"reverb", "Reverb", "混响"},
      {"", "Outputs", "输出"},
  };
  const std::array<std::array<const char*, 2>, 6> outputNames = {{{"Main L", "主输出左"},
                                                                  {"Main R", "主输出右"},
                                                                  {"Surround L", "环绕左"},
                                                                  {"Surround R", "环绕右"},
                                                                  {"Centre", "中置"},
                                                                  {"Sub", "超低音"}}};
  const std::array<std::array<const char*, 2>, 3> modeNames = {
      {{"sing", "唱歌"}, {"disco", "热舞"}, {"decode", "解码"}}};
  for (int channel = 0; channel < 6; ++channel) {
    for (int mode = 0; mode < 3; ++mode) {
      const auto& o = outputNames[static_cast<std::size_t>(channel)];
      const auto& m = modeNames[static_cast<std::size_t>(mode)];
      channels.push_back({std::string("out.") + kOutputChannels[static_cast<std::size_t>(channel)] + "." +
                              kModes[static_cast<std::size_t>(mode)],
                          std::string(o[0]) + ", " + m[0], std::string(o[1]) + " " + m[1]});
      // The shared channel of a pair comes right after its right channel in the same mode:
      // "out.main-r.sing" is followed by "out.main.sing".
      if (channel == 1 || channel == 3) {
        const bool main = channel == 1;
        channels.push_back(
            {std::string(main ? "out.main." : "out.surround.") + kModes[static_cast<std::size_t>(mode)],
             std::string(main ? "Main L+R, " : "Surround L+R, ") + m[0],
             std::string(main ? "主输出 " : "环绕 ") + m[1]});
      }
    }
  }
  channels.push_back({"hidden.music", "Hidden EQ music", "隐藏 音乐"});
  channels.push_back({"hidden.mic-a", "Hidden EQ mic A", "隐藏 话筒A"});
  channels.push_back({"hidden.mic-b", "Hidden EQ mic B", "隐藏 话筒B"});
  channels.push_back({"system", "System", "系统"});
  return channels;
}

// The channel part of the id of a device address.
std::string ChannelOf(ParamAddress device, Scope scope) {
  // An empty channel tells the constructor to use the field as the whole id.
  if (scope == Scope::Global) return {};
  const int block = AddressBlock(device);
  const int index = AddressIndex(device);
  // The device index separates the two banks, since both live in block 0: index 10 belongs to
  // "music", and its counterpart 85 to "music-r".
  if (block == 0) return index >= 85 && index < 160 ? "music-r" : "music";
  if (block == 1) return "deq";
  if (block == 2 || block == 3) return scope == Scope::Pair ? "mic" : block == 2 ? "mic-a" : "mic-b";
  if (block == 4) return "echo-a";
  if (block == 24) return "echo-b";
  if (block == 5) return "reverb";
  if (block >= 6 && block <= 23) {
    // Reverses the block formula of PageWalks. Block 16 gives channel 3 and mode 1, hence
    // "out.surround-r.disco".
    const int channel = (block - 6) / 3;
    const std::string mode = kModes[static_cast<std::size_t>((block - 6) % 3)];
    if (scope == Scope::Pair && channel <= 1) return "out.main." + mode;
    if (scope == Scope::Pair && channel <= 3) return "out.surround." + mode;
    return std::string("out.") + kOutputChannels[static_cast<std::size_t>(channel)] + "." + mode;
  }
  if (block == 25) return "hidden.music";
  if (block == 26) return "hidden.mic-a";
  if (block == 27) return "hidden.mic-b";
  return "system";
}

// Built once by the constructor and then read through Data(). Both indexes hold positions in table
// rather than pointers, so they are valid only for the final sorted order.
struct IdData {
  std::vector<ParameterIdInfo> table;
  // The transparent comparator lets find take a string_view without building a std::string.
  std::map<std::string, std::size_t, std::less<>> byId;
  std::map<ParamAddress, std::size_t> byAddress;

  IdData() {
    // The control that shows each page slot.
    std::map<ParamAddress, std::string> controls;
    for (const SlotBinding& b : ParameterMapBindings()) {
      // Keyed by page address, because a control is bound to a page slot and not to the device
      // cell it currently reaches. If two primary bindings share an address, the later one wins.
      if (b.table == BindingTable::Primary && b.control != kPlaceholderEdit) controls[b.address] = b.control;
    }
    const std::map<int, std::vector<FieldSlot>> slots = FieldSlots();
    const std::vector<ChannelName> channels = Channels();
    std::map<std::string, std::size_t> channelRank;
    for (std::size_t i = 0; i < channels.size(); ++i) channelRank[channels[i].id] = i;

    for (const PageWalk& walk : PageWalks()) {
      for (int block : walk.blocks) {
        const auto found = slots.find(LayoutBlock(block));
        if (found == slots.end()) continue;
        for (const FieldSlot& slot : found->second) {
          // The right-channel rows of the outputs hold only the delay and the mute.
          if (block != LayoutBlock(block) && slot.index != kOutputDelayIndex &&
              slot.index != kOutputMuteIndex)
            continue;
          const ParamAddress page = MakeAddress(block, slot.index);
          // The page block can differ from the device block. Page block 6, index 12, with output
          // block 9 selected in mode 0 reaches block 6, while index 16 reaches block 9.
          const ParamAddress device = DeviceAddress(page, walk.selection);
          // Shared cells are reached by several walks; the first entry stays, which keeps device
          // addresses unique in the table.
          if (byAddress.count(device)) continue;
          ParameterIdInfo info;
          // The channel is derived from the device address, not the page. Page block 9 visited
          // while the left channel is selected still yields a "main-r" id.
          info.channel = ChannelOf(device, slot.scope);
          info.field = slot.field;
          info.id = info.channel.empty() ? slot.field : info.channel + "." + slot.field;
          info.deviceAddress = device;
          info.pageAddress = page;
          info.selection = walk.selection;
          // Selections that share a page slot share its control, so the same slot of Mic A and Mic
          // B names the same one. The name stays empty if no binding was found.
          if (const auto c = controls.find(page); c != controls.end()) info.control = c->second;
          const ChannelName& channel = channels[channelRank.at(info.channel)];
          info.english = slot.scope == Scope::Global ? slot.english : channel.english + ": " + slot.english;
          info.chinese = slot.scope == Scope::Global ? slot.chinese : channel.chinese + ": " + slot.chinese;
          info.choices = slot.choices;
          // During the walk this map serves to detect addresses already seen; the positions stored
          // here go stale once the table is sorted.
          byAddress[device] = table.size();
          table.push_back(std::move(info));
        }
      }
    }
    // Channel rank comes first, then device address. As addresses are unique, no two entries
    // compare equal and the order is fully determined.
    std::stable_sort(table.begin(), table.end(), [&](const ParameterIdInfo& a, const ParameterIdInfo& b) {
      const std::size_t ra = channelRank.at(a.channel), rb = channelRank.at(b.channel);
      return ra != rb ? ra < rb : a.deviceAddress < b.deviceAddress;
    });
    // The positions have changed with the sort, so the index is rebuilt from scratch.
    byAddress.clear();
    for (std::size_t i = 0; i < table.size(); ++i) {
      byAddress[table[i].deviceAddress] = i;
      // emplace keeps an existing key, so if two entries ever had the same id, FindParameterId
      // would return the earlier one in table order.
      byId.emplace(table[i].id, i);
    }
  }
};

const IdData& Data() {
  // A function-local static is initialised on the first call, and C++ guarantees that this happens
  // once even with several threads. The data is const afterwards, so pointers handed out by the
  // lookups stay valid until the program shuts down.
  static const IdData data;
  return data;
}

}  // namespace

const std::vector<ParameterIdInfo>& ParameterIdTable() {
  return Data().table;
}

// Matches the full id exactly. An output id without its mode gives nullptr unless it first goes
// through IdWithOutputMode.
const ParameterIdInfo* FindParameterId(std::string_view id) {
  const IdData& data = Data();
  const auto it = data.byId.find(id);
  return it == data.byId.end() ? nullptr : &data.table[it->second];
}

// Expects a device address. A page address must go through DeviceAddress first, or the result may
// describe another channel's parameter.
const ParameterIdInfo* ParameterIdAt(ParamAddress deviceAddress) {
  const IdData& data = Data();
  const auto it = data.byAddress.find(deviceAddress);
  return it == data.byAddress.end() ? nullptr : &data.table[it->second];
}

std::optional<ParamAddress> DeviceAddressForId(std::string_view id) {
  const ParameterIdInfo* info = FindParameterId(id);
  // An unknown id gives nullopt, so it cannot be mistaken for an address.
  if (!info) return std::nullopt;
  return info->deviceAddress;
}

std::string IdForDeviceAddress(ParamAddress deviceAddress) {
  const ParameterIdInfo* info = ParameterIdAt(deviceAddress);
  return info ? info->id : std::string();
}

// A mode outside 0 to 2 gives an empty view, which IdWithOutputMode relies on to reject it. The
// other views point at string literals and never dangle.
std::string_view OutputModeIdName(int mode) {
  return mode >= 0 && mode < 3 ? kModes[static_cast<std::size_t>(mode)] : std::string_view();
}

// With mode 1, "out.sub.hpf.freq" splits into "sub" and ".hpf.freq" and becomes
// "out.sub.disco.hpf.freq". The lookup comes first so that complete ids and global ones such as
// "out.main.link" are returned as they are.
std::string IdWithOutputMode(std::string_view id, int outputMode) {
  // "out.<channel>.<field>" -> "out.<channel>.<mode>.<field>", for the channels and the shared pairs.
  if (FindParameterId(id) || id.substr(0, 4) != "out." || OutputModeIdName(outputMode).empty())
    return std::string(id);
  const std::string_view rest = id.substr(4);
  const std::size_t dot = rest.find('.');
  // Without a second dot there is no field to put the mode in front of.
  if (dot == std::string_view::npos) return std::string(id);
  std::string full = "out." + std::string(rest.substr(0, dot)) + "." +
                     std::string(OutputModeIdName(outputMode)) + std::string(rest.substr(dot));
  // The expanded id is returned only if it exists. "out.main-l.limiter.ratio" comes back
  // unchanged, since that limiter is named under "out.main".
  return FindParameterId(full) ? full : std::string(id);
}

}  // namespace sonexa
