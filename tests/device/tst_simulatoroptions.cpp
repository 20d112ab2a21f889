// The simulator tool's command line: every option reaches the settings, bad values are refused with the
// option named, and the help text lists every option.

#include <QtTest>

#include "device/SimulatorOptions.h"

using namespace sonexa::device;

namespace {

// Turns a command line typed as one string into the argument list that ParseSimulatorOptions
// takes, then checks the resulting SimulatorOptions or the error text. Args cuts at spaces and
// drops empty parts; it knows no quoting, so no value in these tests can hold a space, and an
// empty line gives an empty list. Each test starts from its own SimulatorOptions, so nothing
// carries over between tests. The slots ending in _data fill a table, and Qt Test runs the slot of
// the same name once for each row.
std::vector<std::string> Args(const QString& line) {
  std::vector<std::string> args;
  for (const QString& a : line.split(' ', Qt::SkipEmptyParts)) args.push_back(a.toStdString());
  return args;
}

}  // namespace

class TestSimulatorOptions : public QObject {
  Q_OBJECT

 private slots:
  void everyOptionReachesTheSettings() {
    SimulatorOptions o;
    std::string error;
    // Both spellings are mixed on purpose: the value as the next argument, and the value after an
    // equals sign. Giving --preset-name twice must fill two entries rather than let the last one
    // win.
    QVERIFY2(
        ParseSimulatorOptions(Args("--state /tmp/s.state --system-password 013579 --panel-password=0042 "
                                   "--panel-lock 1 --admin 1 --input-level 2 --input-select 3 --preset 21 "
                                   "--preset-name 3=MY_KTV --preset-name=17= --device-id 0a1B2c3D "
                                   "--max-words 40 --ack-aa --drop-ack 5 --corrupt 7 --silent-after 100 "
                                   "--delay 250 --chunk 3 --chunk-gap 9 --seed 42 --verbose --unplugged "
                                   "--baud 9600"),
                              o, error),
        error.c_str());
    const SimulatorSettings& s = o.settings;
    QCOMPARE(o.statePath, std::string("/tmp/s.state"));
    QCOMPARE(s.systemPassword, std::string("013579"));
    QCOMPARE(s.panelPassword, std::string("0042"));
    QCOMPARE(s.panelLock, 1);
    QCOMPARE(s.adminMode, 1);
    QCOMPARE(s.inputLevel, 2);
    QCOMPARE(s.inputSelect, 3);
    QCOMPARE(s.currentPreset, 21);
    QCOMPARE(s.presetNames[3], std::string("MY_KTV"));
    // In --preset-name=17= the first equals sign ends the option and the second ends the number,
    // so preset 17 gets an empty name. That is a valid value, not a missing one.
    QCOMPARE(s.presetNames[17], std::string());
    // Eight hex digits in either case become four bytes in the order written: 0a1B2c3D gives 0A 1B
    // 2C 3D. The parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(s.deviceId, (std::array<std::uint8_t, 4>{0x0A, 0x1B, 0x2C, 0x3D}));
    QCOMPARE(s.maxWordsPerFrame, 40);
    // QCOMPARE wants the same type on both sides, and the literal 0xAA is an int, hence the cast.
    QCOMPARE(int(s.ackSecondByte), 0xAA);
    QCOMPARE(s.faults.dropAckEvery, 5);
    QCOMPARE(s.faults.corruptEvery, 7);
    QCOMPARE(s.faults.silentAfterFrames, 100);
    QCOMPARE(s.faults.replyDelayMs, 250);
    QCOMPARE(s.faults.chunkMaxBytes, 3);
    QCOMPARE(s.faults.chunkGapMs, 9);
    QCOMPARE(s.faults.randomSeed, 42u);
    QCOMPARE(s.baud, 9600);
    QVERIFY(o.verbose);
    QVERIFY(o.unplugged);
    QVERIFY(!o.help);
  }

  void networkOptions_data() {
    // Column names and types must match the QFETCH lines in networkOptions, which look the values
    // up by name.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("a port alone listens on this machine only") << "--tcp 4001" << "127.0.0.1" << 4001 << false;
    // Port 0 has to pass the range check.
    QTest::newRow("every address, any free port") << "--tcp=0.0.0.0:0" << "0.0.0.0" << 0 << false;
    // The brackets keep the colons of the IPv6 address apart from the one before the port; they
    // are stripped, so [::1]:2217 gives address ::1 and port 2217.
    QTest::newRow("IPv6 in brackets, COM port control") << "--tcp [::1]:2217 --rfc2217" << "::1" << 2217 << true;
  }
  void networkOptions() {
    QFETCH(QString, line);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(bool, rfc2217);
    SimulatorOptions o;
    std::string error;
    QVERIFY2(ParseSimulatorOptions(Args(line), o, error), error.c_str());
    QVERIFY(o.tcp);
    QCOMPARE(QString::fromStdString(o.tcpAddress), address);
    QCOMPARE(o.tcpPort, port);
    QCOMPARE(o.rfc2217, rfc2217);
  }

  void badValuesAreRefused_data() {
    QTest::addColumn<QString>("line");
    // Text that the error message must contain, normally the option at fault.
    QTest::addColumn<QString>("named");
    QTest::newRow("short system password") << "--system-password 12345"
                                           << "--system-password";
    QTest::newRow("letters in panel password") << "--panel-password 12a4"
                                               << "--panel-password";
    QTest::newRow("admin 2") << "--admin 2"
                             << "--admin";
    // One past the highest preset accepted here: everyOptionReachesTheSettings passes 21.
    QTest::newRow("preset 22") << "--preset 22"
                               << "--preset";
    QTest::newRow("negative delay") << "--delay -5"
                                    << "--delay";
    QTest::newRow("name without number") << "--preset-name KTV"
                                         << "--preset-name";
    // The name is 21 characters long, A to U; the number before it is good, so the length alone
    // causes the refusal.
    QTest::newRow("name too long") << "--preset-name 1=ABCDEFGHIJKLMNOPQRSTU"
                                   << "--preset-name";
    // Six digits make only three of the four bytes.
    QTest::newRow("device id too short") << "--device-id 0A1B2C"
                                         << "--device-id";
    QTest::newRow("device id not hex") << "--device-id 0A1B2C3G"
                                       << "--device-id";
    QTest::newRow("baud below 300") << "--baud 100"
                                       << "--baud";
    QTest::newRow("zero words per frame") << "--max-words 0"
                                          << "--max-words";
    QTest::newRow("missing value") << "--state"
                                   << "--state";
    QTest::newRow("unknown option") << "--colour blue"
                                    << "--colour";
    QTest::newRow("port past 65535") << "--tcp 65536"
                                     << "--tcp";
    // The colon announces a port, but nothing follows it.
    QTest::newRow("address without a port") << "--tcp 10.0.0.1:"
                                            << "--tcp";
    // The option is good by itself and only the combination is wrong, so this row expects the
    // reason as well as the name.
    QTest::newRow("COM port control without TCP") << "--rfc2217"
                                                  << "--rfc2217 needs --tcp";
  }
  void badValuesAreRefused() {
    QFETCH(QString, line);
    QFETCH(QString, named);
    SimulatorOptions o;
    const SimulatorSettings defaults;
    std::string error;
    QVERIFY(!ParseSimulatorOptions(Args(line), o, error));
    QVERIFY2(QString::fromStdString(error).contains(named), error.c_str());
    // A refused password must not stay behind in the settings: after --system-password 12345 the
    // field still equals that of an untouched SimulatorSettings.
    QCOMPARE(o.settings.systemPassword, defaults.systemPassword);
    QCOMPARE(o.settings.panelPassword, defaults.panelPassword);
  }

  // The tool models the processor's line unless told otherwise; the library's settings (tests) do not.
  void toolRunsAtLineSpeed() {
    SimulatorOptions o;
    std::string error;
    QVERIFY(ParseSimulatorOptions(Args(""), o, error));
    QCOMPARE(o.settings.baud, 115200);
    QCOMPARE(SimulatorSettings().baud, 0);
    // Zero is accepted although 100 is refused as below 300, so the lower limit must not be
    // applied to it. The same object is parsed into again, so the 0 has to replace the 115200 from
    // the first call.
    QVERIFY(ParseSimulatorOptions(Args("--baud 0"), o, error));
    QCOMPARE(o.settings.baud, 0);
  }

  void helpListsEveryOption() {
    SimulatorOptions o;
    std::string error;
    // Asking for help counts as a successful parse that sets a flag; the text itself comes from
    // SimulatorHelpText.
    QVERIFY(ParseSimulatorOptions(Args("--help"), o, error));
    QVERIFY(o.help);
    const QString help = QString::fromStdString(SimulatorHelpText());
    // This list is kept by hand, so a new option has to be added here to be covered. The space
    // after --preset and --chunk matters: without it, --preset-name and --chunk-gap would satisfy
    // the search even if the shorter options were absent.
    for (const char* option : {"--state",        "--system-password", "--panel-password",
                               "--panel-lock",   "--admin",           "--input-level",
                               "--input-select", "--preset ",         "--preset-name",
                               "--device-id",    "--max-words",       "--ack-aa",
                               "--drop-ack",     "--corrupt",         "--silent-after",
                               "--delay",        "--chunk ",          "--chunk-gap",
                               "--seed",         "--verbose",         "--unplugged",
                               "--baud",         "--tcp",          "--rfc2217",
                               "--help"}) {
      QVERIFY2(help.contains(option), option);
    }
  }
};

// The macro supplies main. The moc output is included after it because a class with Q_OBJECT is
// declared in this source file rather than in a header.
QTEST_MAIN(TestSimulatorOptions)
#include "tst_simulatoroptions.moc"
