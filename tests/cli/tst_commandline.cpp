// The console tool's command line: what each accepted line asks for, and why refused lines are refused
// before any port is opened.

#include <QtTest>

#include "cli/CommandLine.h"

using namespace sonexa::cli;

namespace {

// Splits a table line into the argument vector the parser takes. Splitting at "|" and not at
// spaces lets one argument hold a space: "backup|/tmp/a b.Nddt" gives two words. Empty parts are
// dropped, so the empty line gives an empty vector, and an empty argument cannot be written in
// these tables.
std::vector<std::string> Words(const QString& line) {
  std::vector<std::string> words;
  for (const QString& w : line.split(QLatin1Char('|'), Qt::SkipEmptyParts)) words.push_back(w.toStdString());
  return words;
}

// Spells a verb as it is typed, two-word commands included, so that a summary opens with the
// command itself. The switch has no default, which lets a compiler that warns about switches point
// at an enumerator added to Verb but not here.
const char* VerbName(Verb verb) {
  switch (verb) {
    case Verb::Help:
      return "help";
    case Verb::Get:
      return "get";
    case Verb::Set:
      return "set";
    case Verb::Dump:
      return "dump";
    case Verb::Backup:
      return "backup";
    case Verb::Restore:
      return "restore";
    case Verb::Presets:
      return "presets";
    case Verb::PresetLoad:
      return "preset load";
    case Verb::PresetSave:
      return "preset save";
    case Verb::EqExport:
      return "eq export";
    case Verb::EqImport:
      return "eq import";
    case Verb::EqFit:
      return "eq fit";
    case Verb::List:
      return "list";
    case Verb::Diff:
      return "diff";
  }
  // Reached by a value that has no case above. The summary then opens with an empty verb, and the
  // comparison in accepted() fails.
  return "";
}

// The command in one line, naming only what differs from an empty command.
QString Summary(const Command& c) {
  // The order of the parts is fixed here and does not follow the typed line:
  // "dump|--json|--port|/dev/a" is summarised as "dump port=/dev/a json". Expected strings in the
  // table must use this order.
  QStringList parts{QString::fromLatin1(VerbName(c.verb))};
  // Skips empty values, so a row lists just the fields the parser filled. A field filled by
  // mistake adds a word to the summary and fails the row, without each row having to name the
  // fields that stay empty.
  auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) parts << QStringLiteral("%1=%2").arg(key, QString::fromStdString(value));
  };
  add("topic", c.helpTopic);
  add("target", c.target);
  if (c.page) add("page", std::string(InfoOf(*c.page).name));
  add("value", c.value);
  add("file", c.file);
  add("other", c.otherFile);
  // Presets count from 0 in the command, so 0 is a real preset and a negative number means that
  // none was given.
  if (c.preset >= 0) add("preset", std::to_string(c.preset));
  add("name", c.presetName);
  for (std::size_t i = 0; i < c.ports.size(); ++i)
    add("port", (c.portNames[i].empty() ? "" : c.portNames[i] + "=") + c.ports[i]);
  // Printed when the system's own ports are left out of the search. The rows for --each and
  // --venue expect it too, although their lines do not contain --no-system-ports.
  if (!c.systemPorts) parts << QStringLiteral("only-ports");
  if (c.json) parts << QStringLiteral("json");
  // Range and boost are printed below whether they were typed or not, which lets a row check the
  // defaults. Outside this branch they would turn up in the summary of every other command.
  if (c.verb == Verb::EqFit) {
    const EqFitOptions& f = c.fit;
    add("measurement", f.measurement);
    // Shares its key with the parameter target above, but the place tells them apart: a parameter
    // comes before the page, the fit's target file after the measurement.
    add("target", f.targetFile);
    if (f.house)
      parts << QStringLiteral("house=%1@%2,%3@%4").arg(f.bassDb).arg(f.bassHz).arg(f.trebleDbPerOctave).arg(f.trebleHz);
    // Numbers go through arg() in its default format, which drops trailing zeros: 3.0 prints as
    // "3", 1.5 as "1.5" and 20000.0 as "20000". Expected summaries have to be written that way.
    parts << QStringLiteral("range=%1,%2").arg(f.lowHz).arg(f.highHz);
    // A negative count means that --bands was not given, and the row then shows no "bands=".
    if (f.bands >= 0) parts << QStringLiteral("bands=%1").arg(f.bands);
    parts << QStringLiteral("boost=%1").arg(f.maxBoostDb);
    add("output", f.output);
    if (f.apply) parts << QStringLiteral("apply");
    // Asks NeedsProcessor instead of reading a field, so the eq fit rows also check that function:
    // without --apply the fit is expected to be offline, with --apply it is not.
    if (!NeedsProcessor(c)) parts << QStringLiteral("offline");
  }
  if (c.each) parts << QStringLiteral("each jobs=%1").arg(c.jobs);
  add("venue", c.venueFile);
  if (c.markdown) parts << QStringLiteral("markdown");
  return parts.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. The test slot then runs once for each row, and a failed check ends that
// row while the following rows still run.
class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  // Arguments are separated by "|" in the table.
  void accepted_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("summary");
    // The expected target is the word as typed, whether a name, an id or an address: the command
    // keeps the text itself.
    QTest::newRow("get by name") << "get|MusGainEdit1"
                                 << "get target=MusGainEdit1";
    QTest::newRow("get by id") << "get|music.eq1.gain"
                               << "get target=music.eq1.gain";
    QTest::newRow("set an output by id without its sound mode") << "set|out.sub.hpf.freq|40Hz"
                                                                << "set target=out.sub.hpf.freq value=40Hz";
    QTest::newRow("set a switch by its word") << "set|mic-b.eq.pass|on"
                                              << "set target=mic-b.eq.pass value=on";
    QTest::newRow("list of a page as Markdown") << "list|--page|mic-b|--markdown"
                                                << "list page=mic-b markdown";
    // Checks both spellings of an option with a value, "--port X" and "--port=X". A second --port
    // adds to the list and does not replace the first, and the typed order is kept.
    QTest::newRow("get by address, options first")
        << "--port|/dev/pts/7|--port=/dev/pts/9|--no-system-ports|--json|get|0.12"
        << "get target=0.12 port=/dev/pts/7 port=/dev/pts/9 only-ports json";
    QTest::newRow("options after the command") << "dump|--json|--port|/dev/a"
                                               << "dump port=/dev/a json";
    // A leading dash alone does not make a word an option. If "-3" were read as one, negative
    // gains would need "--" in front of them.
    QTest::newRow("a negative number is a value, not an option") << "set|MusGainEdit1|-3"
                                                                 << "set target=MusGainEdit1 value=-3";
    QTest::newRow("a value as the pane shows it") << "set|EchoTimeBar|120ms"
                                                  << "set target=EchoTimeBar value=120ms";
    QTest::newRow("a name on another channel") << "get|--page|mic-b|MicGainEdit3"
                                               << "get target=MicGainEdit3 page=mic-b";
    QTest::newRow("the subwoofer's music level") << "set|--page=sub|MainMusLevelBar|200%"
                                                 << "set target=MainMusLevelBar page=sub value=200%";
    // The prefix "raw:" stays in the value text. The address 0x000C is the same one as 0.12 in the
    // rows above, with the block in the high byte and the index in the low byte.
    QTest::newRow("raw value") << "set|0x000C|raw:105"
                               << "set target=0x000C value=raw:105";
    // After "--" even a word that starts with a dash is an argument, here the preset name "-X-".
    // The typed number 3 becomes preset 2, as user presets are typed from 1 and held from 0.
    QTest::newRow("after --, words are arguments") << "preset|save|3|--|-X-"
                                                   << "preset save preset=2 name=-X-";
    QTest::newRow("user preset 16") << "preset|load|16"
                                    << "preset load preset=15";
    // Factory presets follow the 16 user presets, which take 0 to 15: MF2 is 15 + 2 = 17. The
    // letters may be typed in either case.
    QTest::newRow("factory preset in lower case") << "preset|load|mf2"
                                                  << "preset load preset=17";
    QTest::newRow("backup") << "backup|/tmp/a b.Nddt"
                            << "backup file=/tmp/a b.Nddt";
    QTest::newRow("diff of two files needs no processor") << "diff|a.Nddt|b.Nddt|--json"
                                                           << "diff file=a.Nddt other=b.Nddt json";
    QTest::newRow("diff against the processor") << "diff|a.Nddt|--port|/dev/a"
                                                 << "diff file=a.Nddt port=/dev/a";
    QTest::newRow("eq import") << "eq|import|surround-r|room.txt"
                               << "eq import page=surround-r file=room.txt";
    // Pins the defaults: 20 to 500 Hz and at most 3 dB of boost. "bands=" is absent because no
    // count was given.
    QTest::newRow("eq fit with its defaults needs no processor")
        << "eq|fit|music|room.txt"
        << "eq fit page=music measurement=room.txt range=20,500 boost=3 offline";
    // A boost of 0 is the lower end of the accepted range and allows cuts alone. "offline" is
    // missing from the summary because --apply has to reach the processor.
    QTest::newRow("eq fit with every option, applied")
        << "--json|eq|fit|sub|room.txt|--house|6@120,1.5@1000|--range=20,200|--bands|5|--max-boost|0|--output|f.txt|--apply"
        << "eq fit page=sub json measurement=room.txt house=6@120,1.5@1000 range=20,200 bands=5 boost=0 output=f.txt apply";
    QTest::newRow("eq fit to a target file over the whole band")
        << "eq|fit|mic-a|m.frd|--target|house.txt|--range|10,20000|--max-boost|1.5"
        << "eq fit page=mic-a measurement=m.frd target=house.txt range=10,20000 boost=1.5 offline";
    // The colons and brackets of an IPv6 address belong to the path. A room name is split off at
    // "=", which neither of these ports contains.
    QTest::newRow("network ports") << "--port|tcp://10.0.0.5:4001|--port|rfc2217://[::1]:2217|dump"
                                   << "dump port=tcp://10.0.0.5:4001 port=rfc2217://[::1]:2217";
    // --each brings two settings that were not typed: the search is limited to the given ports,
    // and the number of jobs is 8.
    QTest::newRow("each port, named") << "--each|--port|room1=tcp://h:1|--port|/dev/ttyUSB0|backup|bk"
                                      << "backup file=bk port=room1=tcp://h:1 port=/dev/ttyUSB0 only-ports "
                                         "each jobs=8";
    // A venue file stands in for both --each and the --port options. The command carries the
    // file's name and no ports, so the row needs no v.txt on the disk.
    QTest::newRow("a venue is each") << "--venue|v.txt|--jobs=32|get|0.12"
                                     << "get target=0.12 only-ports each jobs=32 venue=v.txt";
    QTest::newRow("overview") << "--help"
                              << "help";
    // Help wins over the check for missing arguments: "set" on its own lacks its parameter and
    // value, yet the line is accepted with the command as the topic.
    QTest::newRow("help of a command") << "set|--help"
                                       << "help topic=set";
    // The topic is the first word alone, "preset" and not "preset save", which matches the topics
    // that helpTexts_data asks for.
    QTest::newRow("help of a two-word command") << "preset|save|-h"
                                                << "help topic=preset";
    QTest::newRow("help command") << "help|eq"
                                  << "help topic=eq";
  }

  // Parses one line and compares the whole summary, so an extra, missing or altered field fails
  // the row.
  void accepted() {
    QFETCH(QString, line);
    QFETCH(QString, summary);
    const ParsedCommandLine parsed = ParseCommandLine(Words(line));
    const auto* error = std::get_if<UsageError>(&parsed);
    // The description may be evaluated even when the check passes, and error is null then, hence
    // the conditional. A failure returns from the slot here, before std::get would throw on a
    // result that holds no Command.
    QVERIFY2(!error, error ? error->message.c_str() : "");
    QCOMPARE(Summary(std::get<Command>(parsed)), summary);
  }

  // Each row gives a part of the message, not all of it. That part has to be particular enough to
  // show which rule refused the line, since a line refused for another reason would otherwise
  // pass.
  void refused_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");  // a part of the message
    QTest::newRow("nothing") << ""
                             << "no command given";
    QTest::newRow("unknown command") << "frobnicate"
                                     << "unknown command \"frobnicate\"";
    QTest::newRow("unknown option") << "--speed|9600|dump"
                                    << "unknown option --speed";
    QTest::newRow("port without a path") << "dump|--port"
                                         << "--port needs a PATH";
    // The same option is accepted above when --port comes with it. Here it removes the system's
    // ports and leaves none to try.
    QTest::newRow("only ports, but none") << "--no-system-ports|dump"
                                          << "nothing to search";
    QTest::newRow("each, but no ports") << "--each|dump"
                                        << "--each needs the processors";
    QTest::newRow("jobs without each") << "--jobs|4|--port|/dev/a|dump"
                                       << "--jobs applies to --each";
    QTest::newRow("no jobs at all") << "--each|--jobs|0|--port|/dev/a|dump"
                                    << "--jobs needs a number 1..256";
    // Two unnamed ports may stand side by side, but a room name must be unique, even when the
    // paths differ.
    QTest::newRow("a room named twice") << "--port|a=/dev/a|--port|a=/dev/b|dump"
                                        << "the room \"a\" is named twice";
    // The text before "=" is the room name, here "..", which would mean the parent directory
    // wherever a name becomes part of a path.
    QTest::newRow("a room name that is a path") << "--port|..=/dev/a|dump"
                                                << "cannot start with '.'";
    QTest::newRow("missing parameter") << "get"
                                       << "get needs a PARAMETER";
    QTest::newRow("extra argument") << "dump|now"
                                    << "unexpected argument \"now\"";
    QTest::newRow("unknown name") << "get|MusGainEdit99"
                                  << "no parameter is called \"MusGainEdit99\"";
    QTest::newRow("name not on the page") << "get|--page|deq|MusGainEdit1"
                                          << "MusGainEdit1 is not on page deq";
    QTest::newRow("right delay not on the centre") << "get|--page|centre|MainRdelayBar"
                                                   << "not on page centre";
    QTest::newRow("page with an address") << "get|--page|mic-b|0.12"
                                          << "--page applies to names";
    QTest::newRow("page for another command") << "dump|--page|music"
                                              << "--page applies to get, set and list";
    // An id already names its page. Here "mic-a" in the id would contradict the --page option, so
    // the line is refused rather than one of the two being ignored.
    QTest::newRow("page with an id") << "get|--page|mic-b|mic-a.feedback"
                                     << "--page applies to names, not to ids";
    QTest::newRow("unknown id") << "get|music.eq16.gain"
                                << "no parameter is called \"music.eq16.gain\"";
    QTest::newRow("markdown for another command") << "dump|--markdown"
                                                  << "--markdown applies to list only";
    QTest::newRow("json and markdown") << "list|--json|--markdown"
                                       << "not both";
    QTest::newRow("a switch word it does not know") << "set|mic-b.eq.pass|maybe"
                                                    << "one of off, on or a number 0..1";
    QTest::newRow("a shelf Q by id has the shelf range") << "set|music.eq1.shelf-q|2.0"
                                                         << "takes 0.40..1.60";
    QTest::newRow("unknown page") << "get|--page|bass|MusGainEdit1"
                                  << "unknown page \"bass\"";
    // Block 30 is the last one: 30.2 and 0x1E08 below lie in it and are refused for other reasons.
    QTest::newRow("block past the control block") << "get|31.0"
                                                  << "not an address";
    // The message shows the address in hexadecimal: block 29 is 0x1D and index 50 is 0x32,
    // together 0x1D32.
    QTest::newRow("index past the block") << "get|29.50"
                                          << "no parameter at 0x1D32";
    QTest::newRow("rubbish value") << "set|MusGainEdit1|abc"
                                   << "\"abc\" is not a value";
    // A unit is accepted when it suits the parameter, such as 120ms on the echo time bar above. A
    // gain in hertz is refused even though its number would be in range.
    QTest::newRow("a value with a foreign unit") << "set|MusGainEdit1|-3Hz"
                                                 << "\"-3Hz\" is not a value";
    QTest::newRow("a gain below the range, which the window would clamp")
        << "set|MusGainEdit1|-30"
        << "\"-30\" is out of range: MusGainEdit1 takes -24.0dB..12.0dB";
    QTest::newRow("a frequency below the table") << "set|MusFreEdit1|5"
                                                 << "out of range";
    // The limits belong to the parameter: -20 dB lies inside the -24.0 to 12.0 dB of MusGainEdit1
    // but below the floor of the dynamic EQ.
    QTest::newRow("a dynamic-EQ gain below its floor") << "set|DEQGainEdit1|-20"
                                                       << "takes -12.0dB..12.0dB";
    QTest::newRow("a Q above the table") << "set|MusQEdit1|200"
                                         << "out of range";
    // "raw:" skips the conversion from the shown value, not the range check: 91 is one past the
    // last position.
    QTest::newRow("a raw value past the bar") << "set|EchoRepeatBar|raw:91"
                                              << "holds 0..90";
    QTest::newRow("no such item") << "set|SysInputBox|USB"
                                  << "one of Auto, IN1, IN2, OPTI";
    // 30.2 is the register 0x1E02. The refusal points to the command that does change the preset.
    QTest::newRow("the current preset") << "set|30.2|1"
                                        << "preset load";
    QTest::newRow("administrator mode") << "set|0x1E08|1"
                                        << "register 0x1E08 cannot be set";
    QTest::newRow("preset 0") << "preset|load|0"
                              << "\"0\" is not a preset";
    // 17 is the internal number of MF2, but a typed number counts user presets from 1 to 16.
    // Factory presets are reached by their MF names.
    QTest::newRow("preset 17") << "preset|load|17"
                               << "\"17\" is not a preset";
    QTest::newRow("factory preset 7") << "preset|load|MF7"
                                      << "\"MF7\" is not a preset";
    QTest::newRow("saving a factory preset") << "preset|save|MF1|HALL"
                                             << "factory presets cannot be saved";
    // The letters A to U are 21 characters, one more than a name may have.
    QTest::newRow("a name too long") << "preset|save|4|ABCDEFGHIJKLMNOPQRSTU"
                                     << "1 to 20 printable ASCII";
    QTest::newRow("preset without load or save") << "preset|show|3"
                                                 << "preset needs load or save";
    QTest::newRow("eq on the system page") << "eq|export|system|f.txt"
                                           << "not an EQ page";
    QTest::newRow("eq without a file") << "eq|import|music"
                                       << "eq import needs a PAGE and a FILE";
    QTest::newRow("eq fit without a measurement") << "eq|fit|music"
                                                  << "eq fit needs a PAGE and a MEASUREMENT";
    QTest::newRow("eq fit on the system page") << "eq|fit|system|m.txt"
                                               << "not an EQ page";
    QTest::newRow("fit range upside down") << "eq|fit|music|m.txt|--range|500,20"
                                           << "--range takes LO,HI";
    QTest::newRow("fit range past 20 kHz") << "eq|fit|music|m.txt|--range|20,24000"
                                           << "--range takes LO,HI";
    QTest::newRow("fit range of one number") << "eq|fit|music|m.txt|--range|500"
                                             << "--range takes LO,HI";
    // The upper limit comes from the page: deq has 3 bands, so 4 is refused here while 5 is
    // accepted on sub above.
    QTest::newRow("more bands than the page has") << "eq|fit|deq|m.txt|--bands|4"
                                                  << "from 1 to 3 (the bands of deq)";
    QTest::newRow("no bands") << "eq|fit|music|m.txt|--bands|0"
                              << "--bands takes a whole number";
    QTest::newRow("half a band") << "eq|fit|music|m.txt|--bands|2.5"
                                 << "--bands takes a whole number";
    // "-1" is taken as the option's value and then fails the range, so the message is about
    // decibels and not about a missing value.
    QTest::newRow("a negative boost") << "eq|fit|music|m.txt|--max-boost|-1"
                                      << "--max-boost takes decibels from 0 to 12";
    QTest::newRow("a boost in words") << "eq|fit|music|m.txt|--max-boost|lots"
                                      << "--max-boost takes decibels";
    QTest::newRow("a house curve without its frequencies") << "eq|fit|music|m.txt|--house|6,1"
                                                           << "--house takes BASS_DB@HZ,TREBLE_DB_PER_OCT@HZ";
    QTest::newRow("a house corner at 0 Hz") << "eq|fit|music|m.txt|--house|6@0,1@1000"
                                            << "--house takes";
    QTest::newRow("target file and house curve") << "eq|fit|music|m.txt|--target|t.txt|--house|6@120,1@1000"
                                                 << "exclude each other";
    // Unlike --port, which collects its values, a fit option holds one, and a second is refused
    // instead of silently replacing the first.
    QTest::newRow("a fit option given twice") << "eq|fit|music|m.txt|--bands|3|--bands|4"
                                              << "--bands given twice";
    QTest::newRow("a fit option on another command") << "eq|import|music|f.txt|--apply"
                                                     << "--apply applies to eq fit only";
    QTest::newRow("--apply with a value") << "eq|fit|music|m.txt|--apply=yes"
                                          << "--apply takes no value";
  }

  void refused() {
    QFETCH(QString, line);
    QFETCH(QString, reason);
    const ParsedCommandLine parsed = ParseCommandLine(Words(line));
    const auto* error = std::get_if<UsageError>(&parsed);
    // Has to come before the next check, which reads the message through this pointer. If the line
    // was accepted the pointer is null, and the slot returns here.
    QVERIFY2(error, qPrintable(line + " was accepted"));
    QVERIFY2(QString::fromStdString(error->message).contains(reason), error->message.c_str());
  }

  // A typed word with control characters (a pasted line break, a terminal escape sequence) is shown escaped
  // in the refusal, which stays one line of plain text.
  void refusalShowsWordsEscaped_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("shown");
    QTest::newRow("command") << QStringList{"dump\r"} << "unknown command \"dump\\u000D\"";
    QTest::newRow("option") << QStringList{"--js\non", "dump"} << "unknown option --js\\u000Aon";
    QTest::newRow("option with a value")
        << QStringList{"--json\x1b=1", "dump"} << "--json\\u001B takes no value";
    // A hexadecimal escape in C++ takes in all the hexadecimal digits that follow it. "[" ends it
    // here, but a letter from a to f straight after \x1b would become part of the character.
    QTest::newRow("page") << QStringList{"get", "--page", "mic\x1b[2J", "MusGainEdit1"}
                          << "unknown page \"mic\\u001B[2J\"";
    QTest::newRow("parameter name") << QStringList{"get", "Mus\nGainEdit1"}
                                    << "no parameter is called \"Mus\\u000AGainEdit1\"";
    QTest::newRow("not an address") << QStringList{"get", "0\n12"} << "\"0\\u000A12\" is not an address";
    QTest::newRow("value") << QStringList{"set", "MusGainEdit1", "\x1b[31m-3"}
                           << "\"\\u001B[31m-3\" is not a value";
    QTest::newRow("preset") << QStringList{"preset", "load", "1\t6"} << "\"1\\u00096\" is not a preset";
    // DEL, 0x7F, lies above the space character but is a control character too, which is why the
    // loop in the test names it separately.
    QTest::newRow("eq page") << QStringList{"eq", "export", "mu\x7fsic", "f.txt"}
                             << "\"mu\\u007Fsic\" is not an EQ page";
    QTest::newRow("extra argument") << QStringList{"dump", "\a"} << "unexpected argument \"\\u0007\"";
    QTest::newRow("quote and backslash")
        << QStringList{"get", "a\"b\\c"} << "no parameter is called \"a\\\"b\\\\c\"";
  }

  void refusalShowsWordsEscaped() {
    QFETCH(QStringList, args);
    QFETCH(QString, shown);
    std::vector<std::string> words;
    for (const QString& a : args) words.push_back(a.toStdString());
    const ParsedCommandLine parsed = ParseCommandLine(words);
    const auto* error = std::get_if<UsageError>(&parsed);
    QVERIFY2(error, "accepted");
    const std::string& message = error->message;
    QVERIFY2(QString::fromStdString(message).contains(shown), message.c_str());
    // Checks the whole message, not just the expected part, and a line break would fail as well.
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // count as below 0x20.
    for (char c : message)
      QVERIFY2(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control character in the message");
  }

  // Each command's help opens with its usage; an unknown topic gets the overview.
  void helpTexts_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("opening");
    for (const char* topic : {"get", "set", "dump", "list", "backup", "restore", "presets", "preset", "eq"})
      QTest::newRow(topic) << topic << QStringLiteral("Usage: sonexa-cli %1").arg(topic);
    // An empty topic is what "--help" on its own leaves in the command, and it leads to the
    // overview.
    QTest::newRow("overview") << ""
                              << "Usage: sonexa-cli [OPTIONS] COMMAND";
    QTest::newRow("unknown topic") << "frobnicate"
                                   << "Usage: sonexa-cli [OPTIONS] COMMAND";
  }

  void helpTexts() {
    QFETCH(QString, topic);
    QFETCH(QString, opening);
    const QString text = QString::fromStdString(HelpText(topic.toStdString()));
    QVERIFY2(text.startsWith(opening), qPrintable(text.left(80)));
    // "PAGES@" marks the place in a help text where the list of pages is put in. If it is still
    // there, that step was missed for this topic.
    QVERIFY2(!text.contains(QLatin1String("PAGES@")), "a page list was not filled in");
  }
};

// Supplies main(), which creates the Qt application object and runs the slots. The .moc include
// has to stay below the class: a Q_OBJECT class defined in a .cpp file gets its meta-object code
// that way, and linking fails without it.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
