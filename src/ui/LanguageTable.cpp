// The language table's contents and the caption swap; see LanguageTable.h.
#include "ui/LanguageTable.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <iterator>

#include "ui/ControlData.h"
#include "ui/ControlRegistry.h"
#include "ui/DynamicProperty.h"

namespace sonexa::ui {

// The table is a function-local static, built on the first call and not changed afterwards, so
// controlText() can keep pointers to its rows. Ids must be unique, since the hash built there
// keeps only the last row of a repeated id. Leading blanks and line breaks belong to the captions
// and to the match in textIdOf(). The names column is split at commas without trimming, so a blank
// after a comma would become part of the object name. The row tab.language holds its texts
// crosswise: the Chinese column reads English, and the English column reads 中文.
const std::vector<ControlText>& controlTexts() {
  // Text id, Chinese, English, the controls that builders give the text to by name (the others name the
  // text as they create the control).
  static const std::vector<ControlText> kTexts = {
      {"music.key", "变调", "  Key \ncontrol", nullptr},
      {"music.optical-volume", "光纤音量", "OPTI Vol", nullptr},
      {"music.in2-volume", "输入2音量", "In2 Vol", nullptr},
      {"music.in1-volume", "输入1音量", "In1 Vol", nullptr},
      {"filter.low-pass", "低通", "LPF", nullptr},
      {"filter.high-pass", "高通", "HPF", nullptr},
      {"filter.low-pass-frequency", " 低通", "LP", nullptr},
      {"filter.high-pass-frequency", "高通", "HP", nullptr},
      {"music.analog-gain", "模拟增益", "Analog Gain", nullptr},
      {"music.input-select", "输入选择", "Input", nullptr},
      {"band.gain", "增益", "Gain", nullptr},
      {"band.type", "类型", "Type", nullptr},
      {"band.frequency", "频率", "Hz", nullptr},
      {"band.q", "Q值", "Q", nullptr},
      {"mic.input-level", "输入电平", "Input Level", nullptr},
      {"mic.feedback", "啸叫抑制", "Feedback", nullptr},
      {"mic.limiter", "麦克风A压限", "MIC A Limit", "AdvGroupBox1"},
      {"limiter.threshold", "压限启动电平", "Limit Level", nullptr},
      {"limiter.attack", "压限启动时间", "Attack Time", nullptr},
      {"limiter.release", "压限释放时间", "Release Time", nullptr},
      {"limiter.ratio", "压缩比例", "Ratio", nullptr},
      {"filter.low-pass-type", " 低通", "LPF", nullptr},
      {"mic.noise-gate", "麦克风A噪声门", "Mic A Noise", "AdvGroupBox16"},
      {"gate.threshold", "启动电平", "Threshold\n", nullptr},
      {"gate.attack", "启动时间", "Attack Time", nullptr},
      {"gate.release", "释放时间", "Release Time", nullptr},
      {"echo.effect-level", "回声音量", "Echo Effect Vol", nullptr},
      {"echo.direct-level", "回声直达声", "Echo Direct Vol", nullptr},
      {"echo.pre-delay", "回声预延时", "Echo Pre-Delay", nullptr},
      {"echo.delay", "回声延时", "Echo Delay", nullptr},
      {"echo.repeat", "回声重复比率", "Echo Repeat", nullptr},
      {"echo.right-pre-delay", "右通道预延时", "Right Pre-delay", nullptr},
      {"echo.right-delay", "右通道延时", "Right delay", nullptr},
      {"reverb.effect-level", "混响音量", "Echo Effect Vol", nullptr},
      {"reverb.direct-level", "混响直达声", "Rvb Direct Vol", nullptr},
      {"reverb.pre-delay", "混响预延时", "Rvb PreDelay", nullptr},
      {"reverb.time", "混响时间", "Rvb Time", nullptr},
      {"reverb.filters", "混响高低通", "Rvb LHP ", nullptr},
      {"tab.reverb", "混响", "Reverb", "RvbToolButton"},
      {"tab.echo-a", "回声A", "Echo A", "EchoAToolButton"},
      {"tab.echo-b", "回声B", "Echo B", "EchoBToolButton"},
      {"out.left-delay", "左通道延时 ", "Left Delay", "OutLDelayLabel"},
      {"out.right-delay", "右通道延时 ", "Right Delay", "Label157"},
      {"out.limiter", "主输出压限", "Limit", "OutLimiteGroup"},
      {"out.music-level", "音乐电平", "Music Level", nullptr},
      {"out.mic-level", "麦克风电平", "Mic Level", nullptr},
      {"out.echo-a-level", "回声A效果电平", "EchoA Level", nullptr},
      {"out.echo-b-level", "回声B效果电平", "EchoB Level", nullptr},
      {"out.reverb-level", "混响效果电平", "Rvb Effect Vol", nullptr},
      {"out.filters", "主输出分频", "HP/LP", "OutLHPGroup"},
      {"tab.music", "音乐", "Music", "FormMusTabBtn,HintMusBtn"},
      {"tab.hidden-mic-a", "话筒A", "MIC A", "HintMicABtn"},
      {"tab.hidden-mic-b", "话筒B", "MIC B", "HintMicBBtn"},
      {"deq.work-type", "动态均衡工作类型", "DEQ Work Type", nullptr},
      {"tools.eq-pass", "EQ PASS", "EQ PASS", "EQPassLabel"},
      {"tab.dynamic-eq", "动态均衡", "Dynamic EQ", "FormDYNBtn"},
      {"tab.mic-a", "麦克A", "MIC A", "FormMICATabBtn"},
      {"tab.mic-b", "麦克B", "MIC B", "FormMICBTabBtn"},
      {"tab.effect", "效果", "Effect", "FormEFFTabBtn"},
      {"tab.main", "主输出", "Main", "FormMAINTabBtn"},
      {"tab.surround", "环绕", "Surround", "FormSURTabBtn"},
      {"tab.centre", "中置", "Center", "FormCENTabBtn"},
      {"tab.sub", "超低音", "SUB", "FormSUBTabBtn"},
      {"tab.hidden", "隐藏", "Hint", "FormHintTabBtn"},
      {"tab.language", "English", "中文", "RzToolButton11"},
      {"panel.volumes", "主音量", "Main Volume", "AdvTabSheet1"},
      {"panel.music-volume", "音乐音量", "Music Vol", "SysMusVolLabel"},
      {"panel.mic-volume", "话筒音量", "Mic Vol", "SysMicVolLabel"},
      {"panel.effect-volume", "效果音量", "Effect Vol", "SysEffVolLabel"},
      {"panel.mark-value", "0", "Music Vol", "musLabel,micLabel,EffLabel"},
      {"panel.factory-presets", "调用出厂模式：", "Factory default setting：  ", "SysFactoryLabel"},
      {"panel.factory-note", "调用出厂模式时候，音量不会变化", "The factory pattern volume will not change\n",
       "SysFactoryNoteLabel"},
      {"panel.user-presets", "调用用户模式：", "User mode setting：", "SysUserModeLabel"},
      {"panel.volume-follow", "音量跟随", "Main volume", "SysVolRunGroup"},
      {"panel.volume-follow-warning",
       "警告：音量跟随功能，如果控制不好则\n可能导致音量突然增大，对你的系统有\n破坏性的影响，建议禁用，慎用"
       "！！！",
       "Warning:Please use carefully,\noverloaded signal will cause \ndamage to the system.",
       "SysVolRunWarnLabel"},
      {"panel.volume-settings", "音量控制", "Volume Set", "AdvTabSheet2"},
      {"panel.panel-lock", "面板键盘自动锁定", "Key panel lock ", "SysPanelGroup"},
      {"panel.effect-max", "效果最大音量", "Max effect volume ", "SysEffMaxVolLabel"},
      {"panel.effect-start", "效果起始音量", "Initial effect volume", "SysEffStartVolLabel"},
      {"panel.mic-max", "话筒最大音量", "Max mic volume ", "SysMicMaxVolLabel"},
      {"panel.mic-start", "话筒起始音量", "Initial mic volume", "SysMicStartVolLabel"},
      {"panel.music-max", "音乐最大音量", "Max music volume ", "SysMusMaxVolLabel"},
      {"panel.music-start", "音乐起始音量", "Initial music volume", "SysMusStartVolLabel"},
      {"panel.panel-password", "面板键盘自动锁密码修改", "Modify Auto Key Lock Password", "PassPanelGroup"},
      {"panel.panel-password-old", "旧密码", "Old:", "PassPanelOldLabel"},
      {"panel.panel-password-new", "新密码", "New:", "PassPanelNewLabel"},
      {"panel.system", "系统设定", "System setting", "AdvTabSheet3"},
      {"panel.user-admin", "用户/管理员模式", "User/Manager Mode", "SysUserGroup"},
      {"panel.presets", "保存 / 调用模式", "Load/Save Mode", "SysModeGroup"},
      {"panel.preset", "模式", "Mode", "SysModeLabel"},
      {"panel.preset-name", "名称", "Name", "SysModeNameLabel"},
      {"panel.user", "用户", "User", "SysUserLabel"},
      {"panel.admin", "管理员", "admin", "SysManagerLabel"},
      {"panel.system-password", "密码修改", "Modify System Password", "SysPassGroup"},
      {"panel.system-password-old", "旧密码", "Old", "SysPassOldLabel"},
      {"panel.system-password-new", "新密码", "New", "SysPassNewLabel"},
      {"panel.system-password-repeat", "确定", "confirm", "SysPassRepeatLabel"},
      {"panel.new-preset-name", "模式名称", "Mode Name:", "Label126"},
      {"music.input", "输入", "Input", nullptr},
      {"music.input-setup", "输入设置", "Input Setup", nullptr},
      {"filter.group", "高低通", "HP/LP", nullptr},
      {"out.mixer", "混音", "Mixer", nullptr},
  };
  // Returned by reference: with a copy, controlText() would be left with pointers into a vector
  // that is gone once its loop has ended.
  return kTexts;
}

// These rows are matched by object name alone and leave no property on the control, so
// applyLanguage() does not find their texts; applyFixedTexts() writes them anew each time. A name
// must equal the objectName letter for letter, capitals as in DEQTYpeOffBtn1 included, because the
// registry looks it up in a hash. Buttons that share a caption still need a row each: 关闭 / Off
// stands three times, for DEQTYpeOffBtn1 to DEQTYpeOffBtn3. A row has one caption per language, so
// a caption that also depends on a state, like that of LinkBtn, cannot be kept here.
const std::vector<FixedText>& fixedTexts() {
  static const std::vector<FixedText> kTexts = {
      {"PinPPBtn", "频谱", "Spectrum"},
      {"PinDCFBtn", "低触发", "Normal"},
      {"MeasureBtn", "测量", "Measure"},
      {"SameBtn", "同步", "SYNC"},
      {"EQResetBtn", "EQ重置", "EQ Reset"},
      {"EQFileBtn", "EQ文件", "EQ File"},
      {"ManulModeBtn", "手动", "Manual"},
      {"AutoModeBtn", "自动", "Auto"},
      {"SingModeBtn", "唱歌", "Sing"},
      {"DiscoModeBtn", "热舞", "Disco"},
      {"CodeModeBtn", "解码", "decode"},
      {"SysLoadModeBtn", "调用设备模式", "Load Mode"},
      {"SysSaveModeBtn", "保存设备模式", "Save Mode"},
      {"RzBmpButton118", "确定", "OK"},
      {"RzBmpButton24", "单模式参数", "Alone Mode File"},
      {"RzBmpButton25", "整机参数", "All Mode File"},
      {"RzBmpButton119", "上传数据到设备", "Load File data"},
      {"RzBmpButton120", "保存数据到电脑", "Save Data to PC"},
      {"SysPanelBtn2", "启用", "Enable"},
      {"SysPanelBtn1", "禁用", "Disable"},
      {"RzBmpButton22", "确定", "OK"},
      {"RzBmpButton23", "修改", "Modify"},
      {"SysVolRunBtn2", "启用", "Enable"},
      {"SysVolRunBtn1", "禁用", "Disable"},
      {"MainRmuteBtn", "右静音", "R Mute"},
      {"DEQTYpeOffBtn1", "关闭", "Off"},
      {"DEQTYpeOffBtn2", "关闭", "Off"},
      {"DEQTYpeOffBtn3", "关闭", "Off"},
      {"DEQTYpeBelowBtn1", "低启动", "Below"},
      {"DEQTYpeBelowBtn2", "低启动", "Below"},
      {"DEQTYpeBelowBtn3", "低启动", "Below"},
      {"DEQTYpeAboveBtn1", "高启动", "Above"},
      {"DEQTYpeAboveBtn2", "高启动", "Above"},
      {"DEQTYpeAboveBtn3", "高启动", "Above"},
  };
  return kTexts;
}

// Finds the two texts of a run-time message, with the enum value as the row number first and a
// search by id second. The reference points into static storage and stays valid after the call.
// Texts with %1 or %2 come back with the placeholders still in them. Their numbers agree between
// the Chinese and the English of a row, so one chain of arg() calls fits both languages; a new row
// has to keep that. In the file filters the patterns and the ;; between entries are syntax for the
// file dialog, and only the words around them are translated.
const TextPair& textPair(UiText text) {
  struct Row {
    UiText id;
    TextPair pair;
  };
  // Every run-time text, in the order of UiText.
  static const Row kRows[] = {
      {UiText::StatusSearching, {"设备搜索...", "Search..."}},
      {UiText::StatusLinking, {"连接中...", "Linking..."}},
      {UiText::StatusOnline, {"设备已连接", "Online"}},
      {UiText::StatusOffline, {"设备未连接", "Off Line"}},
      {UiText::StatusLoading, {"加载中...", "Loading..."}},
      {UiText::StatusSaving, {"保存中...", "Saving..."}},
      {UiText::StatusUploading, {"下载数据...", "Download..."}},
      {UiText::StatusReconnecting, {"正在搜索设备...", "Searching..."}},
      {UiText::CaptionNotice, {"提示", "Confirm"}},
      {UiText::CaptionConfirm, {"Confirm", "Confirm"}},
      {UiText::MessageConnectFailed, {"连接失败!", "Off Line!"}},
      {UiText::MessageLinkLost, {"已断开连接!", "Off Line!"}},
      {UiText::MessagePresetSaved, {"保存成功!", "Save Success!"}},
      {UiText::UnsentChangesQuestion,
       {"设备已重新连接。电脑上有离线时修改、尚未写入设备的设置。\n"
        "是否把电脑上的设置写入设备？\n"
        "选“是”写入电脑上的设置；选“否”读取设备上的设置，电脑上的修改将被放弃。",
        "The processor is back. The PC holds settings changed while offline that the processor has not "
        "received.\n"
        "Write the PC's settings to the processor?\n"
        "Yes writes the PC's settings; No reads the processor's settings and drops the PC's changes."}},
      {UiText::DialogCaption, {"设备状态", "Device Staus"}},
      {UiText::DialogWarning, {"请稍等,可能需要几秒钟才能完成操作！", "Please Wait for a moment!"}},
      {UiText::LinkButtonLinked, {"断开", "Unlink"}},
      {UiText::LinkButtonUnlinked, {"联机", "Link"}},
      {UiText::EditError, {"error", "error"}},
      {UiText::NoAudioDevice, {"没检测到音频设备", "Audio device is not detected"}},
      {UiText::PresetLoadQuestion, {"模式切换为", "Load Mode to"}},
      {UiText::PresetSaveQuestion, {"保存当前模式为 ", "Save Mode to "}},
      {UiText::PresetSaveUserMode,
       {"用户模式无法执行保存操作!", "Users can not perform the save operation mode!"}},
      {UiText::PresetSaveFactory, {"工厂模式无法保存", "Factory modes cannot be saved"}},
      {UiText::PresetSaveOffline, {"设备未连接,无法保存模式!", "Not connected: the mode cannot be saved!"}},
      {UiText::FileOverwriteQuestion, {"文件已存在,覆盖它吗?", "File already exists, overwrite it right?"}},
      {UiText::FileOverwriteCaption, {"*系统提示*", "*Confirm*"}},
      {UiText::FileLoadQuestion, {"加载模式：", "Load File Data："}},
      {UiText::FileNotFound, {"文件不存在", "File not find!"}},
      {UiText::FileFormatError, {"文件格式错误!", "File format error!"}},
      {UiText::FileCorrupted, {"数据文件损坏!", "Data file is corrupted!"}},
      {UiText::FileUnreadable, {"文件无法读取: ", "The file cannot be read: "}},
      {UiText::FileSaveFailed, {"文件保存失败: ", "The file could not be saved: "}},
      {UiText::FileNameInvalid, {"文件名无效: ", "Invalid file name: "}},
      {UiText::FileNameEmpty, {"请输入文件名", "please type a name"}},
      {UiText::FileNameSeparator, {"不能包含 / 或 \\", "it must not contain / or \\"}},
      {UiText::FileNameDotDot, {"不能包含 ..", "it must not contain .."}},
      {UiText::FileNameControl, {"不能包含控制字符", "it must not contain control characters"}},
      {UiText::FileNameTooLong, {"最多100个字符", "at most 100 characters"}},
      {UiText::FileFolderHint, {"参数文件夹: ", "Parameter files in: "}},
      {UiText::WrongPassword, {"密码错误!", "Wrong password!"}},
      {UiText::PasswordsDiffer, {"密码不一致!", "The two new passwords differ!"}},
      {UiText::Unlocked, {"解锁成功", "Unlocked"}},
      {UiText::EqImportCaption, {"导入EQ", "Import EQ"}},
      {UiText::EqExportCaption, {"导出EQ", "Export EQ"}},
      {UiText::EqFileFilter, {"滤波器文本 (*.txt);;所有文件 (*)", "Filter text (*.txt);;All files (*)"}},
      {UiText::EqImportFile, {"文件: %1", "File: %1"}},
      {UiText::EqImportOnto, {"导入到: %1", "Onto: %1"}},
      {UiText::EqImportPreamp, {"前级增益 %1 dB 不会导入", "Preamp %1 dB is not imported"}},
      {UiText::EqImportOffline, {"设备未连接: 只保存在电脑上, 不发送", "Off line: kept on the PC, not sent"}},
      {UiText::EqImportOk, {"确定", "OK"}},
      {UiText::EqImportCancel, {"取消", "Cancel"}},
      {UiText::EqColumnFilter, {"滤波器", "Filter"}},
      {UiText::EqColumnTarget, {"位置", "Goes to"}},
      {UiText::EqColumnFrequency, {"频率", "Frequency"}},
      {UiText::EqColumnGain, {"增益", "Gain"}},
      {UiText::EqColumnQ, {"Q / 类型", "Q / type"}},
      {UiText::EqTargetBand, {"频段 %1", "Band %1"}},
      {UiText::EqTargetHighPass, {"高通", "High-pass"}},
      {UiText::EqTargetLowPass, {"低通", "Low-pass"}},
      {UiText::EqTargetSkipped, {"不导入", "Not imported"}},
      {UiText::EqTargetBands, {"频段 %1", "Bands %1"}},
      {UiText::EqFlat, {"设为平直 (PK 0 dB)", "set flat (PK 0 dB)"}},
      {UiText::EqMarkLowest, {" (最低)", " (lowest)"}},
      {UiText::EqMarkHighest, {" (最高)", " (highest)"}},
      {UiText::EqMarkLimit, {" (限值)", " (limit)"}},
      {UiText::EqMarkDefault, {" (默认)", " (default)"}},
      {UiText::EqLineError, {"第 %1 行 (\"%2\"): %3", "Line %1 (\"%2\"): %3"}},
      {UiText::EqMissingColon, {"滤波器编号后缺少 ':'", "no ':' after the filter number"}},
      {UiText::EqMissingOnOff, {"冒号后应为 ON 或 OFF", "neither ON nor OFF after the colon"}},
      {UiText::EqNoType, {"缺少滤波器类型", "no filter type"}},
      {UiText::EqUnknownType, {"未知的滤波器类型 \"%1\"", "unknown filter type \"%1\""}},
      {UiText::EqUnknownField,
       {"无法识别 \"%1\" (只读取 Fc、Gain 和 Q)", "unexpected \"%1\" (only Fc, Gain and Q are read)"}},
      {UiText::EqRepeatedField, {"\"%1\" 重复出现", "\"%1\" given twice"}},
      {UiText::EqMissingNumber, {"缺少数字", "a number is missing"}},
      {UiText::EqBadNumber, {"\"%1\" 不是数字", "\"%1\" is not a number"}},
      {UiText::EqDecimalComma,
       {"\"%1\" 使用了小数逗号, 请使用小数点", "\"%1\" has a decimal comma; write numbers with a point"}},
      {UiText::EqWrongUnit, {"单位 \"%1\" 不正确", "unexpected unit \"%1\""}},
      {UiText::EqMissingFc, {"缺少 Fc", "no Fc"}},
      {UiText::EqMissingGain, {"缺少 Gain", "no Gain"}},
      {UiText::EqMissingQ, {"峰值滤波器需要 Q", "a peaking filter needs a Q"}},
      {UiText::EqNotPositive, {"%1 必须大于 0", "%1 must be above 0"}},
      {UiText::EqBadPreamp, {"Preamp 不是 dB 数值", "the preamp is not a number of dB"}},
      {UiText::EqNotAnEqPage, {"此页没有EQ", "This page has no EQ"}},
      {UiText::EqTooManyFilters,
       {"文件有 %1 个滤波器, 此页只有 %2 个频段。未写入任何数据。",
        "The file has %1 filters, this page has %2 bands. Nothing was written."}},
      {UiText::EqNoFilterSlots,
       {"文件有 %1 个高通或低通滤波器, 此页没有高通和低通。未写入任何数据。",
        "The file has %1 high-pass or low-pass filters, this page has none. Nothing was written."}},
      {UiText::EqTwoHighPass,
       {"文件有 %1 个高通滤波器, 此页只有一个。未写入任何数据。",
        "The file has %1 high-pass filters, this page has one. Nothing was written."}},
      {UiText::EqTwoLowPass,
       {"文件有 %1 个低通滤波器, 此页只有一个。未写入任何数据。",
        "The file has %1 low-pass filters, this page has one. Nothing was written."}},
      {UiText::EqPageChanged,
       {"对话框打开期间页面已改变。未写入任何数据。",
        "The page changed while the dialog was open. Nothing was written."}},
      {UiText::HistoryUndo, {"撤销: %1", "Undo: %1"}},
      {UiText::HistoryRedo, {"重做: %1", "Redo: %1"}},
      {UiText::HistoryNothingToUndo, {"没有可撤销的操作", "Nothing to undo"}},
      {UiText::HistoryNothingToRedo, {"没有可重做的操作", "Nothing to redo"}},
      {UiText::StepEqReset, {"EQ重置", "EQ reset"}},
      {UiText::StepCopy, {"通道复制", "channel copy"}},
      {UiText::StepFileLoad, {"加载参数文件", "Parameter file load"}},
      {UiText::StepEqImport, {"EQ导入", "EQ import"}},
      {UiText::StepRemote, {"远程修改", "Remote change"}},
      {UiText::StepAutoEq, {"自动EQ", "Auto EQ"}},
      {UiText::StepAbSwitch, {"切换到设置 %1", "Switch to setup %1"}},
      {UiText::StepSetting, {"参数 %1", "setting %1"}},
      {UiText::StepWords, {"%1 个参数", "%1 settings"}},
      {UiText::FieldType, {"类型", "type"}},
      {UiText::FieldFrequency, {"频率", "frequency"}},
      {UiText::FieldGain, {"增益", "gain"}},
      {UiText::FieldQ, {"Q值", "Q"}},
      {UiText::PageSystem, {"系统", "System"}},
      {UiText::SetupStore, {"把当前设置存入 %1", "Store the current setup in %1"}},
      {UiText::SetupSaveFile, {"把设置 %1 保存为参数文件…", "Save setup %1 as a parameter file…"}},
      {UiText::SetupFileFilter, {"参数文件 (*.Nddt)", "Parameter files (*.Nddt)"}},
      {UiText::SetupEmpty, {"设置 %1 为空", "Setup %1 is empty"}},
      {UiText::SetupSwitching, {"切换到设置 %1: %2/%3", "Switching to setup %1: %2/%3"}},
      {UiText::SetupSwitched, {"已切换到设置 %1 (%2 个参数)", "Setup %1 active (%2 settings written)"}},
      {UiText::SetupSlotTip, {"设置 %1: 单击切换, 右击存入或保存", "Setup %1: click to switch, right-click to store or save"}},
      {UiText::CompareAction, {"与当前设置比较…", "Compare with current…"}},
      {UiText::CompareCaption, {"比较: %1", "Compare: %1"}},
      {UiText::CompareSame, {"文件与当前设置相同", "The file and the current setup are the same"}},
      {UiText::CompareColumnPage, {"页面", "Page"}},
      {UiText::CompareColumnControl, {"控件", "Control"}},
      {UiText::CompareColumnFile, {"文件", "File"}},
      {UiText::CompareColumnCurrent, {"当前", "Current"}},
      {UiText::CompareClose, {"关闭", "Close"}},
      {UiText::EqPageMusic, {"音乐", "Music"}},
      {UiText::EqPageMusicRight, {"音乐右", "Music R"}},
      {UiText::EqPageDynamicEq, {"动态均衡", "Dynamic EQ"}},
      {UiText::EqPageMicA, {"麦克A", "MIC A"}},
      {UiText::EqPageMicB, {"麦克B", "MIC B"}},
      {UiText::EqPageEchoA, {"回声A", "Echo A"}},
      {UiText::EqPageEchoB, {"回声B", "Echo B"}},
      {UiText::EqPageReverb, {"混响", "Reverb"}},
      {UiText::EqPageMainLeft, {"主输出左", "Main L"}},
      {UiText::EqPageMainRight, {"主输出右", "Main R"}},
      {UiText::EqPageSurroundLeft, {"环绕左", "Surround L"}},
      {UiText::EqPageSurroundRight, {"环绕右", "Surround R"}},
      {UiText::EqPageCentre, {"中置", "Center"}},
      {UiText::EqPageSubwoofer, {"超低音", "SUB"}},
      {UiText::EqPageHiddenMusic, {"隐藏 音乐", "Hint Music"}},
      {UiText::EqPageHiddenMicA, {"隐藏 话筒A", "Hint MIC A"}},
      {UiText::EqPageHiddenMicB, {"隐藏 话筒B", "Hint MIC B"}},
      {UiText::EqModeSing, {"唱歌", "Sing"}},
      {UiText::EqModeDisco, {"热舞", "Disco"}},
      {UiText::EqModeDecode, {"解码", "decode"}},
      {UiText::MeasureCaption, {"房间测量", "Room measurement"}},
      {UiText::MeasureOutput, {"输出", "Output"}},
      {UiText::MeasureInput, {"输入", "Input"}},
      {UiText::MeasureDefaultDevice, {"系统默认", "System default"}},
      {UiText::MeasureLength, {"扫频长度", "Sweep length"}},
      {UiText::MeasureLevel, {"电平", "Level"}},
      {UiText::MeasureAverages, {"平均次数", "Averages"}},
      {UiText::MeasureChannel, {"通道", "Channel"}},
      {UiText::MeasureCalibration, {"话筒校准", "Mic calibration"}},
      {UiText::MeasureNoCalibration, {"无", "None"}},
      {UiText::MeasureChoose, {"选择...", "Choose..."}},
      {UiText::MeasureStart, {"开始测量", "Measure"}},
      {UiText::MeasureStop, {"停止", "Stop"}},
      {UiText::MeasurePink, {"粉红噪声", "Pink noise"}},
      {UiText::MeasureAnalyser, {"平均频谱", "Averaged spectrum"}},
      {UiText::MeasureExponential, {"指数平均", "Exponential"}},
      {UiText::MeasureInfinite, {"无限平均", "Infinite"}},
      {UiText::MeasureKeepAverage, {"保存平均", "Keep average"}},
      {UiText::MeasureSmoothing, {"平滑", "Smoothing"}},
      {UiText::MeasureSmoothingNone, {"无", "None"}},
      {UiText::MeasureAlign, {"对齐到0dB", "Align to 0 dB"}},
      {UiText::MeasureAlignNone, {"不对齐", "No alignment"}},
      {UiText::MeasureColumnName, {"名称", "Name"}},
      {UiText::MeasureColumnTime, {"时间", "Time"}},
      {UiText::MeasureColumnChannel, {"通道", "Channel"}},
      {UiText::MeasureImport, {"导入", "Import"}},
      {UiText::MeasureSave, {"保存", "Save"}},
      {UiText::MeasureDelete, {"删除", "Delete"}},
      {UiText::MeasureFileFilter,
       {"测量文件 (*.txt *.frd *.csv);;所有文件 (*)",
        "Measurement files (*.txt *.frd *.csv);;All files (*)"}},
      {UiText::MeasureSweepOf, {"扫频 %1 / %2 ...", "Sweep %1 of %2 ..."}},
      {UiText::MeasureDone, {"测量完成", "Measured"}},
      {UiText::MeasureStopped, {"已停止", "Stopped"}},
      {UiText::MeasureNoOutput, {"没有找到音频输出设备", "No audio output device"}},
      {UiText::MeasureNoInput, {"没有找到音频输入设备", "No audio input device"}},
      {UiText::MeasureOutputFailed, {"音频输出无法以48kHz播放", "The audio output cannot play 48 kHz"}},
      {UiText::MeasureInputFailed, {"音频输入无法以48kHz录音", "The audio input cannot record 48 kHz"}},
      {UiText::MeasureNothingPlayed, {"音频输出没有播放", "The audio output played nothing"}},
      {UiText::MeasureClipping,
       {"输入削波：请降低扫频电平或输入增益。测量未保留。",
        "The input clips: lower the sweep level or the input gain. Nothing was kept."}},
      {UiText::MeasureNearNoise,
       {"信号(%1 dBFS)与噪声底(%2 dBFS)相差不足10dB：请提高电平。测量未保留。",
        "The signal (%1 dBFS) is within 10 dB of the noise floor (%2 dBFS): raise the level. Nothing was "
        "kept."}},
      {UiText::MeasureFileError, {"%1：第%2行：%3", "%1: line %2: %3"}},
      {UiText::MeasureFileWholeError, {"%1：%2", "%1: %2"}},
      {UiText::MeasureProblemCannotOpen, {"无法读取", "cannot be read"}},
      {UiText::MeasureProblemNoPoints, {"没有数据点", "holds no points"}},
      {UiText::MeasureProblemNotANumber, {"“%1”不是数字", "“%1” is not a number"}},
      {UiText::MeasureProblemMissingColumn, {"需要频率和电平两列", "a frequency and a level are needed"}},
      {UiText::MeasureProblemNoFrequency, {"表头没有频率列", "the header names no frequency column"}},
      {UiText::MeasureProblemNoMagnitude, {"表头没有电平列", "the header names no level column"}},
      {UiText::MeasureProblemNotPositive, {"频率%1不大于0", "frequency %1 is not above 0"}},
      {UiText::MeasureProblemNotRising,
       {"频率%1没有高于上一行", "frequency %1 does not rise above the one before"}},
      {UiText::MeasureProblemCannotWrite, {"无法写入", "cannot be written"}},
      {UiText::AutoEqCaption, {"自动均衡", "Auto EQ"}},
      {UiText::AutoEqMeasurement, {"测量", "Measurement"}},
      {UiText::AutoEqNoneChosen, {"(在列表中选择)", "(choose one in the list)"}},
      {UiText::AutoEqTarget, {"目标", "Target"}},
      {UiText::AutoEqTargetFlat, {"平直", "Flat"}},
      {UiText::AutoEqTargetHouse, {"房间曲线", "House curve"}},
      {UiText::AutoEqTargetFile, {"目标文件", "Target file"}},
      {UiText::AutoEqBassRise, {"低音提升", "Bass rise"}},
      {UiText::AutoEqBelow, {"低于", "below"}},
      {UiText::AutoEqTrebleFall, {"高音衰减", "Treble fall"}},
      {UiText::AutoEqAbove, {"高于", "above"}},
      {UiText::AutoEqNoTargetFile, {"未选择目标文件", "No target file chosen"}},
      {UiText::AutoEqRange, {"范围", "Range"}},
      {UiText::AutoEqLargestBoost, {"最大提升", "Largest boost"}},
      {UiText::AutoEqShelves, {"允许搁架", "Shelves"}},
      {UiText::AutoEqBandsAtMost, {"最多段数", "Bands at most"}},
      {UiText::AutoEqAllFree, {"全部可用", "All free"}},
      {UiText::AutoEqFreeBands, {"可调整的段 (勾选)", "Bands the fit may set (ticked)"}},
      {UiText::AutoEqBandTip, {"段%1: %2 %3 Hz %4 dB Q %5", "Band %1: %2 %3 Hz %4 dB Q %5"}},
      {UiText::AutoEqFit, {"计算", "Fit"}},
      {UiText::AutoEqApply, {"应用", "Apply"}},
      {UiText::AutoEqCancel, {"取消", "Cancel"}},
      {UiText::AutoEqColumnBand, {"段", "Band"}},
      {UiText::AutoEqColumnType, {"类型", "Type"}},
      {UiText::AutoEqColumnFrequency, {"频率", "Frequency"}},
      {UiText::AutoEqColumnGain, {"增益", "Gain"}},
      {UiText::AutoEqPredicted, {"预测: %1", "Predicted: %1"}},
      {UiText::AutoEqTargetCurve, {"目标", "Target"}},
      {UiText::AutoEqNotAnEqPage, {"当前页面没有均衡: 请选择有均衡的页面", "The page shown has no EQ: show a page with EQ"}},
      {UiText::AutoEqOutputsAutomatic,
       {"输出处于自动控制: 请先切换到手动",
        "The outputs are under automatic control: switch them to manual first"}},
      {UiText::AutoEqPanelLocked, {"面板已锁定", "The panel is locked"}},
      {UiText::AutoEqChooseMeasurement, {"请在列表中选择一个测量", "Choose a measurement in the list"}},
      {UiText::AutoEqAllProtected, {"所有段都受保护: 请勾选至少一段", "Every band is protected: tick at least one"}},
      {UiText::AutoEqReady, {"拟合到 %1", "Fits %1"}},
      {UiText::AutoEqFitting, {"正在计算...", "Fitting ..."}},
      {UiText::AutoEqResult,
       {"RMS误差 %1 dB → %2 dB (%3 – %4 Hz)\n最大偏差 %5 dB (%6 Hz)",
        "RMS error %1 dB → %2 dB over %3 – %4 Hz\nLargest deviation %5 dB at %6 Hz"}},
      {UiText::AutoEqNothingHelps,
       {"没有可改善的段: 响应已符合目标",
        "No band helps: the response already meets the target"}},
      {UiText::AutoEqProblemNoMeasurement, {"测量的数据点太少", "The measurement has too few points"}},
      {UiText::AutoEqProblemBadRange,
       {"范围须从低到高, 在10 Hz到20 kHz之内",
        "The range must rise from low to high within 10 Hz – 20 kHz"}},
      {UiText::AutoEqProblemRangeNotMeasured, {"测量没有覆盖该范围", "The measurement does not cover the range"}},
      {UiText::AutoEqProblemBadTarget,
       {"目标不可用 (文件没有数据点或转折频率不大于0)",
        "The target cannot be used (a file without points, or a corner not above 0 Hz)"}},
      {UiText::AutoEqProblemBadBoost, {"最大提升不能为负", "The largest boost cannot be negative"}},
      {UiText::AutoEqPageChanged,
       {"页面或均衡已改变: 预览已取消, 请重新计算",
        "The page or its EQ changed: the preview was dropped, fit again"}},
      {UiText::AutoEqApplied, {"已应用 (%1个字): 撤销可恢复", "Applied (%1 words): Undo takes it back"}},
      {UiText::AutoEqStep, {"自动均衡 %1", "Auto EQ %1"}},
      {UiText::RemoteCaption, {"远程控制", "Remote control"}},
      {UiText::RemoteAddress, {"在手机或平板的浏览器中打开:", "Open on a phone or tablet:"}},
      {UiText::RemoteToken, {"访问令牌: ", "Token: "}},
      {UiText::RemoteLoopback, {"仅本机可访问, 无需令牌。", "Served to this PC only; no token is needed."}},
      {UiText::RemoteOpen, {"网络上的设备需要令牌 (已包含在地址中)。",
                            "Devices on the network need the token (the address includes it)."}},
      {UiText::RemoteCopy, {"复制地址", "Copy address"}},
      {UiText::RemoteClose, {"关闭", "Close"}},
      {UiText::PortAutomatic, {"自动搜索串口", "Search serial ports"}},
      {UiText::PortSerial, {"COM", "COM"}},  // the same in both: the caption does not follow a switch
      {UiText::PortNetwork, {"网络端口...", "Network port..."}},
      {UiText::PortNetworkPrompt,
       {"串口服务器的地址 (tcp://主机:端口 或 rfc2217://主机:端口):",
        "Address of the serial device server (tcp://HOST:PORT or rfc2217://HOST:PORT):"}},
      {UiText::PortNotNetwork, {"不是网络端口: %1\n%2", "Not a network port: %1\n%2"}},
      {UiText::PortChoiceHint, {"搜索: %1", "Searching: %1"}},
  };
  // Compares counts only: a value added to UiText without a row, or a row added without a value,
  // stops the build. Two rows exchanged, or one id given twice while another is absent, keep the
  // count and pass here, which is why the lookup below still compares the id. Count has to stay
  // the last enumerator for this to work.
  static_assert(std::size(kRows) == static_cast<std::size_t>(UiText::Count), "every run-time text has a row");
  // The enum value serves as an index: the value 0 looks at kRows[0], and that row is taken only
  // if it carries the same id. UiText::Count equals the number of rows, so the range test has to
  // come before kRows[index] is read.
  const auto index = static_cast<std::size_t>(text);
  // The rows follow the order of UiText; a row out of place is found by the language tests.
  if (index < std::size(kRows) && kRows[index].id == text) return kRows[index].pair;
  // Reached when the row at that index carries another id. With two neighbouring rows exchanged,
  // both values still find their own text here, only by walking the table.
  for (const Row& row : kRows)
    if (row.id == text) return row.pair;
  // A value without a row, such as UiText::Count itself, ends here. The pair is static because the
  // function returns a reference, which must not point to a local that ends with the call.
  static const TextPair kMissing{"", ""};
  return kMissing;
}

// The texts are stored as UTF-8 bytes, so fromUtf8() is needed for the Chinese. The fromLatin1()
// used for ids and object names would turn each byte of a Chinese character into a character of
// its own. Placeholders are left for the caller to fill in.
QString Language::pick(const TextPair& pair) const {
  return QString::fromUtf8(chinese() ? pair.chinese : pair.english);
}

// Mirror of pick(): the same test with the two columns exchanged, so for one pair and one language
// the two methods return different columns. A change to the way pick() chooses has to be made here
// as well.
QString Language::pickOther(const TextPair& pair) const {
  return QString::fromUtf8(chinese() ? pair.english : pair.chinese);
}

// Turns the link's state into a text id only; the language is chosen later, from the pair that
// textPair() returns for it. The switch has no default, so a compiler that checks enum switches
// can point out a state added without a case. Such a state would read as offline.
UiText statusText(link::LinkStatus status) {
  switch (status) {
    case link::LinkStatus::Searching:
      return UiText::StatusSearching;
    case link::LinkStatus::Linking:
      return UiText::StatusLinking;
    case link::LinkStatus::Online:
      return UiText::StatusOnline;
    case link::LinkStatus::Loading:
      return UiText::StatusLoading;
    case link::LinkStatus::Saving:
      return UiText::StatusSaving;
    case link::LinkStatus::Uploading:
      return UiText::StatusUploading;
    case link::LinkStatus::Reconnecting:
      return UiText::StatusReconnecting;
    // Both leave the switch and share the text returned below it, so None shows as 设备未连接 / Off
    // Line and not as a blank status.
    case link::LinkStatus::None:
    case link::LinkStatus::Offline:
      break;
  }
  return UiText::StatusOffline;
}

// Works like statusText(), for the link's messages: it gives the id, and the caller gets the words
// through textPair(). Here too the missing default lets the compiler point out a message without a
// case.
UiText messageText(link::LinkMessage message) {
  switch (message) {
    case link::LinkMessage::ConnectFailed:
      return UiText::MessageConnectFailed;
    case link::LinkMessage::LinkLost:
      return UiText::MessageLinkLost;
    case link::LinkMessage::PresetSaved:
      return UiText::MessagePresetSaved;
  }
  // Reached only by a value that has no case above, which then reads as a failed connection. The
  // line must stay: running off the end of a function that returns a value is undefined behaviour
  // in C++.
  return UiText::MessageConnectFailed;
}

// The caption names the opposite of the present state: online gives 断开 / Unlink, offline gives 联机
// / Link. The flag 1 means Chinese and any other value English, a rule shared by the functions
// here that take a languageFlag.
QString linkButtonText(int languageFlag, bool online) {
  const TextPair& pair = textPair(online ? UiText::LinkButtonLinked : UiText::LinkButtonUnlinked);
  return QString::fromUtf8(languageFlag == 1 ? pair.chinese : pair.english);
}

namespace {

// Keys of the dynamic properties in which a control carries the source of its caption: either an
// id into controlTexts() or a Chinese and English pair. setTextId() and setBilingualText() each
// remove the other kind, so a control holds one kind at a time. A key must not equal a property
// that a widget class declares, such as text or title: dynamicProperty() searches only the names
// added at run time and would report such a key as absent.
constexpr const char* kTextIdProperty = "textId";
constexpr const char* kChineseProperty = "textChinese";
constexpr const char* kEnglishProperty = "textEnglish";

// The tab widget a tab sheet belongs to, or nullptr.
QTabWidget* sheetOwner(const QWidget* sheet) {
  if (!sheet || !sheet->parentWidget()) return nullptr;
  // QTabWidget keeps its pages in a QStackedWidget of its own, so the way up is sheet, stack, tab
  // widget. A page of a stack that stands alone passes this cast and fails at the next one.
  auto* stack = qobject_cast<QStackedWidget*>(sheet->parentWidget());
  if (!stack) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
  // A page taken out of the tab widget can still be a child of the stack although it has no tab
  // any more; indexOf() gives -1 for it. The callers pass the index straight on to tabText() or
  // setTabText(), so they rely on getting a tab widget only for a real page. The const_cast serves
  // the look-up alone, and the sheet is not changed.
  if (!tabs || tabs->indexOf(const_cast<QWidget*>(sheet)) < 0) return nullptr;
  return tabs;
}

}  // namespace

// True for the kinds of control that controlCaption() can read and setControlCaption() can write.
// The three functions test the same kinds, and a kind added to one has to be added to the others;
// otherwise giveNamedTexts() would store ids on controls whose caption never changes, or pass over
// controls that could show one. Null fails each cast and gives false. For a tab sheet the answer
// depends on the moment: it is false until the sheet has been added to its tab widget.
bool hasCaption(const QObject* control) {
  if (qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control) ||
      qobject_cast<const QGroupBox*>(control))
    return true;
  auto* w = qobject_cast<const QWidget*>(control);
  return w && sheetOwner(w);
}

// The order of the casts decides for a control of two kinds: a QGroupBox used as a tab sheet gives
// its own title and not the text on its tab. setControlCaption() keeps the same order, so the
// caption written is the one read back. Null or a control without a caption gives an empty string,
// which looks the same as an empty caption; hasCaption() tells the two apart.
QString controlCaption(const QObject* control) {
  if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(control)) return g->title();
  if (auto* w = qobject_cast<const QWidget*>(control)) {
    if (QTabWidget* tabs = sheetOwner(w)) return tabs->tabText(tabs->indexOf(const_cast<QWidget*>(w)));
  }
  return {};
}

// Changes what is shown and leaves the text properties alone. On a bilingual control a caption set
// only this way lasts until the next applyLanguage(), which writes the stored text over it. To
// change the text for good, use setTextId() or setBilingualText(), which store it and then call
// this function. Null and controls of other kinds are passed over silently.
void setControlCaption(QObject* control, const QString& caption) {
  if (auto* l = qobject_cast<QLabel*>(control)) {
    l->setText(caption);
  } else if (auto* b = qobject_cast<QAbstractButton*>(control)) {
    b->setText(caption);
  } else if (auto* g = qobject_cast<QGroupBox*>(control)) {
    g->setTitle(caption);
  } else if (auto* w = qobject_cast<QWidget*>(control)) {
    // The caption of a sheet stands on its tab, so it is set through the tab widget and not on the
    // sheet. For the third page, at index 2, this becomes setTabText(2, caption).
    if (QTabWidget* tabs = sheetOwner(w)) tabs->setTabText(tabs->indexOf(w), caption);
  }
}

// Finds a row through a hash that is built once, on the first call, so a language switch over many
// controls does not walk the table for each of them. The hash holds addresses of rows, which stay
// valid because the table is static and does not grow after it is built. An id that is not in the
// table gives nullptr, and callers have to test for it.
const ControlText* controlText(const QString& id) {
  static const QHash<QString, const ControlText*> byId = [] {
    QHash<QString, const ControlText*> hash;
    // The loop variable has to be a reference: with a copy, &text would be the address of a local
    // that ends with each turn of the loop.
    for (const ControlText& text : controlTexts()) hash.insert(QString::fromLatin1(text.id), &text);
    return hash;
  }();
  return byId.value(id, nullptr);
}

// Goes the other way, from a pair of captions to the id, by walking the table. Both languages have
// to match exactly, because one alone can be ambiguous: HP/LP belongs to 主输出分频 as well as to 高低通.
// Blanks count too: LPF with 低通 is filter.low-pass, while LPF with a blank before 低通 is
// filter.low-pass-type. If two rows held the same pair, the earlier one would win. A pair that is
// not in the table gives an empty string.
QString textIdOf(const QString& chinese, const QString& english) {
  for (const ControlText& text : controlTexts()) {
    if (chinese == QString::fromUtf8(text.chinese) && english == QString::fromUtf8(text.english))
      return QString::fromLatin1(text.id);
  }
  return {};
}

// dynamicProperty() accepts null and returns an invalid QVariant for a property that is not there,
// and toString() turns that into an empty string. Callers may therefore pass null and read an
// empty result as having no id.
QString textId(const QObject* control) {
  return dynamicProperty(control, kTextIdProperty).toString();
}

// The id is looked up before anything is written, so with an unknown id the control keeps its
// former caption and properties. Otherwise the control remembers the id and not the words, which
// lets a later applyLanguage() fetch the other language from the table.
void setTextId(QObject* control, const QString& id, int languageFlag) {
  const ControlText* text = controlText(id);
  if (!control || !text) return;
  control->setProperty(kTextIdProperty, id);
  // Setting an invalid QVariant removes a dynamic property. A pair left by setBilingualText() goes
  // away here, so the control has one source of text and not two that differ.
  control->setProperty(kChineseProperty, QVariant());
  control->setProperty(kEnglishProperty, QVariant());
  setControlCaption(control, QString::fromUtf8(languageFlag == 1 ? text->chinese : text->english));
}

// setBilingualText() writes the two properties together, so testing the Chinese one is enough. The
// test is isValid() and not a look at the words: a control whose Chinese caption is empty still
// counts and gets its English caption at the next switch.
bool isBilingual(const QObject* control) {
  return control && (!textId(control).isEmpty() || dynamicProperty(control, kChineseProperty).isValid());
}

// The id comes first, and the stored pair is used only when no row is found for it. The caption on
// the screen plays no part, so the result is the same however the control was last labelled. A
// control with neither source gives an empty string; ask isBilingual() before using the result as
// a caption.
QString bilingualText(const QObject* control, int languageFlag) {
  if (const ControlText* text = controlText(textId(control)))
    return QString::fromUtf8(languageFlag == 1 ? text->chinese : text->english);
  // The null test can wait until here because textId() accepts null and controlText() accepts the
  // empty id that comes of it. The direct property() call below needs a real object.
  if (!control) return {};
  return control->property(languageFlag == 1 ? kChineseProperty : kEnglishProperty).toString();
}

// Keeps both texts on the control itself, for captions that have no row in controlTexts(). The
// caption in the language asked for is shown at once; the other one waits in its property until
// applyLanguage() is called with another flag.
void setBilingualText(QObject* control, const QString& chinese, const QString& english, int languageFlag) {
  if (!control) return;
  // The id has to go: bilingualText() asks for it first, and one left by setTextId() would bring
  // the table's caption back at the next language switch.
  control->setProperty(kTextIdProperty, QVariant());
  control->setProperty(kChineseProperty, chinese);
  control->setProperty(kEnglishProperty, english);
  setControlCaption(control, languageFlag == 1 ? chinese : english);
}

// Gives the table's ids to the controls registered under the names in each row, and returns how
// many were set in this call. It can run again after more controls are registered: those that
// already carry the id are skipped, so a second call with nothing new returns 0. For the same
// reason it does not change the language of controls done before; applyLanguage() does that. An
// object name should stand in one row only, because with two rows each call would set both ids in
// turn and count both.
int giveNamedTexts(const ControlRegistry& controls, int languageFlag) {
  int given = 0;
  for (const ControlText& text : controlTexts()) {
    if (!text.names) continue;
    const QString id = QString::fromLatin1(text.id);
    // One row can serve several controls: musLabel,micLabel,EffLabel gives three names, and if
    // only the first two are registered, given rises by 2. SkipEmptyParts drops the empty piece
    // that a comma at the end would leave.
    for (const QString& name : QString::fromLatin1(text.names).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      QObject* control = controls.named(name);
      // A name that is not registered yet is passed over and can still be served by a later call.
      // hasCaption() keeps ids off controls that could not show them. It also turns away a tab
      // sheet that is not yet in its tab widget, so sheets have to be added before this runs if
      // their tabs are to get a text.
      if (!control || !hasCaption(control) || textId(control) == id) continue;
      setTextId(control, id, languageFlag);
      ++given;
    }
  }
  return given;
}

// Rewrites the captions from the ids or pairs stored on the controls; the flag alone decides the
// language, so repeating a call with the same flag gives the same captions. The registry holds
// plain pointers, so the registered widgets must still exist when this runs. Captions from
// fixedTexts() need a call of applyFixedTexts() as well to follow the language.
void applyLanguage(const ControlRegistry& controls, int languageFlag) {
  for (QWidget* control : controls.controls()) {
    // The test cannot be dropped: bilingualText() gives an empty string for a control without
    // stored texts, and writing that would wipe captions set in other ways, such as those from
    // applyFixedTexts().
    if (isBilingual(control)) setControlCaption(control, bilingualText(control, languageFlag));
  }
}

// Does the same for a list the caller supplies. That reaches widgets without an objectName, which
// ControlRegistry::add() does not take in. A null entry does no harm, since isBilingual() returns
// false for it. A change to the loop above belongs here too, or the two groups of controls would
// follow a switch differently.
void applyLanguage(const QList<QWidget*>& controls, int languageFlag) {
  for (QWidget* control : controls) {
    if (isBilingual(control)) setControlCaption(control, bilingualText(control, languageFlag));
  }
}

// Writes the captions that depend on the object name and not on properties of the control. They
// are written on each call, whatever the control shows at that time, so a caption that other code
// has put on one of these controls is replaced.
void applyFixedTexts(const ControlRegistry& controls, int languageFlag, bool linkOnline) {
  const bool inChinese = languageFlag == 1;
  for (const FixedText& text : fixedTexts()) {
    // A row whose control is not registered is skipped without a sign, so a misspelt name shows
    // only as a caption that does not change. The lookup is by name on each call, and no pointer
    // is kept between calls.
    if (QObject* control = controls.named(QString::fromLatin1(text.name)))
      setControlCaption(control, QString::fromUtf8(inChinese ? text.chinese : text.english));
  }
  // This caption depends on the language and on the link, so the caller has to pass the link's
  // present state even when only the language changes. With flag 1 and the link online the button
  // reads 断开; with flag 0 and the link offline it reads Link.
  if (QObject* link = controls.named(QStringLiteral("LinkBtn")))
    setControlCaption(link, linkButtonText(languageFlag, linkOnline));
}

}  // namespace sonexa::ui
