// Venue files and room names: the rooms a command runs on, and the file names their backups get. A
// damaged line is refused with its number; a name that could leave the backup folder is refused.

#include <QtTest>

#include "cli/Venue.h"

using namespace sonexa::cli;

// Feeds text to ParseVenue and port options to RoomFromPortOption, then compares the rooms, error
// texts and file stems that come out. Reading a venue is all or nothing: once error is set, rooms
// is empty, even when earlier lines were good. A room from a port option goes on into
// RoomFileStem, which uses the name if there is one and otherwise builds the stem from the port.
class TestVenue : public QObject {
  Q_OBJECT

 private slots:
  void readsRoomsInOrder() {
    const VenueRead read = ParseVenue(
        "# second floor\n"
        "room-201  tcp://10.0.2.1:4001\n"
        "\n"
        "\troom-202\trfc2217://10.0.2.2:2217\r\n"
        "包厢3 /dev/ttyUSB0   # a comment after the URL is not allowed, see below\n");
    QCOMPARE(QString::fromStdString(read.error), QStringLiteral("line 5: one NAME and one URL per line; "
                                                                "\"#\" is one word too many"));
    // The two good rooms before the damaged line are not handed out either.
    QVERIFY(read.rooms.empty());

    const VenueRead good = ParseVenue("room-201  tcp://10.0.2.1:4001\n\troom-202\trfc2217://10.0.2.2:2217\r\n"
                                      "包厢3 /dev/ttyUSB0");
    QVERIFY2(good.error.empty(), good.error.c_str());
    QCOMPARE(good.rooms.size(), std::size_t(3));
    QCOMPARE(good.rooms[0].name, std::string("room-201"));
    // The source line ends in "\r\n"; the carriage return must not end up in the port.
    QCOMPARE(good.rooms[1].port, std::string("rfc2217://10.0.2.2:2217"));
    QCOMPARE(good.rooms[2].name, std::string("包厢3"));
  }

  void refusesDamagedLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("a name without a URL") << "a tcp://h:1\nb\n"
                                          << "line 2: a room needs a NAME and a URL";
    // The name alone decides, so a different URL does not make the second line acceptable.
    QTest::newRow("a name given twice") << "a tcp://h:1\na tcp://h:2\n"
                                        << "line 2: the room \"a\" is named twice";
    // This name breaks two rules, the leading dot and the slash; the expected text fixes that the
    // dot is reported first.
    QTest::newRow("a path as a name") << "../etc tcp://h:1\n"
                                      << "line 1: a room name cannot start with '.'";
    QTest::newRow("a separator in a name") << "a/b tcp://h:1\n"
                                           << "line 1: a room name has letters, digits, '.', '_' and '-' only: "
                                              "\"a/b\"";
    QTest::newRow("a network URL without a port") << "a tcp://h\n"
                                                  << "line 1: a network port is tcp://HOST:PORT or "
                                                     "rfc2217://HOST:PORT";
    QTest::newRow("a port out of range") << "a rfc2217://h:70000\n"
                                         << "line 1: a PORT is a number 1..65535";
  }
  void refusesDamagedLines() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    const VenueRead read = ParseVenue(text.toStdString());
    QCOMPARE(QString::fromStdString(read.error), error);
    QVERIFY(read.rooms.empty());
  }

  void portOptionsAndFileNames_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("stem");
    QTest::newRow("named network port") << "room1=tcp://h:1" << "room1" << "tcp://h:1" << "room1";
    // "://" shrinks to one dash and ":" becomes another, while the dots of the address stay.
    QTest::newRow("unnamed network port") << "tcp://10.0.0.5:4001" << "" << "tcp://10.0.0.5:4001"
                                          << "tcp-10.0.0.5-4001";
    QTest::newRow("unnamed serial port") << "/dev/ttyUSB0" << "" << "/dev/ttyUSB0" << "dev-ttyUSB0";
    // The "=" does not split this option, so the whole path remains the port. In the stem it turns
    // into a dash like the slashes, and the leading slash leaves none.
    QTest::newRow("an = inside a path is no name") << "/dev/by-id/a=b" << "" << "/dev/by-id/a=b"
                                                   << "dev-by-id-a-b";
  }
  void portOptionsAndFileNames() {
    QFETCH(QString, option);
    QFETCH(QString, name);
    QFETCH(QString, port);
    QFETCH(QString, stem);
    const Room room = RoomFromPortOption(option.toStdString());
    QCOMPARE(QString::fromStdString(room.name), name);
    QCOMPARE(QString::fromStdString(room.port), port);
    QCOMPARE(QString::fromStdString(RoomFileStem(room)), stem);
  }
};

QTEST_APPLESS_MAIN(TestVenue)
#include "tst_venue.moc"
