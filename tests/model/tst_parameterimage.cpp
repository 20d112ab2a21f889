// The two images and the address transforms: channel and bank transforms, stores reaching both images,
// nothing stored outside the rows, band addresses fitting the rows, block classes and reading a band.

#include <QtTest>

#include "model/ParameterImage.h"

using namespace sonexa;

namespace {

// Takes all six selection fields in one fixed order, so a data row can list them as they come. The
// arguments are plain ints: swapping two of them still compiles and simply tests another
// selection.
SelectionState Selection(int mic, int effect, int hidden, int output, int mode, int link) {
  SelectionState s;
  s.CurrentMicBlock = mic;
  s.CurrentEffectBlock = effect;
  s.CurrentHiddenBlock = hidden;
  s.CurrentOutputBlock = output;
  s.OutputMode = mode;
  s.MusicLink = link;
  return s;
}

// Number of non-zero cells in one image.
int NonZero(const ParameterImage::Rows& rows) {
  // Scanning the whole image, and not just the cell a test expects, lets a count of 1 prove that a
  // store left no stray value in another row. A stored zero is not counted, so the tests write
  // non-zero values.
  int n = 0;
  for (const auto& row : rows)
    for (int32_t v : row) n += v != 0;
  return n;
}

}  // namespace

// Qt Test runs a slot once for each row that the slot of the same name with the suffix _data adds,
// and the columns are fetched by name. An address holds the block in its high byte and the index
// in its low byte, so 0x060C is block 6, index 12. Controls carry page addresses; the selection
// decides which device cell such an address reaches, while the view image keeps the page address.
// No image is shared between tests, so they can run in any order.
class TestParameterImage : public QObject {
  Q_OBJECT
 private slots:
  void startsEmptyWithDefaultSelection() {
    ParameterImage image;
    QCOMPARE(NonZero(image.deviceRows()), 0);
    QCOMPARE(NonZero(image.viewRows()), 0);
    // The loop below depends on these defaults: they name the blocks the page addresses use (2, 4,
    // 25 and 6) with mode and link at 0, so the transform has to return its input. A changed
    // default would redirect stores before anything is selected.
    const SelectionState s;
    QCOMPARE(s.CurrentMicBlock, 2);
    QCOMPARE(s.CurrentEffectBlock, 4);
    QCOMPARE(s.CurrentHiddenBlock, 25);
    QCOMPARE(s.CurrentOutputBlock, 6);
    QCOMPARE(s.OutputMode, 0);
    QCOMPARE(s.MusicLink, 0);
    // With the initial selection every address of a template block is its own device address.
    for (int block : {0, 1, 2, 4, 5, 6, 25, 28, 29, 30})
      for (int i = 0; i < kRowCells; ++i)
        QCOMPARE(DeviceAddress(MakeAddress(block, i), s), MakeAddress(block, i));
  }

  // The columns mic to mode make up the selection, address is what a control carries and expected
  // is the cell on the device. Left and right output blocks of one mode lie three apart: 13 and 16
  // in mode 1, 8 and 11 as well as 14 and 17 in mode 2.
  void channelTransform_data() {
    QTest::addColumn<int>("mic");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("expected");
    // Surround right in disco mode: ordinary indexes follow the shown block, 12..15 and the left mute and
    // delay the surround left block, the right mute and delay the surround right block of the mode.
    QTest::newRow("surround right, band") << 2 << 4 << 25 << 16 << 1 << 0x0605 << 0x1005;
    // 0x060C becomes 0x0D0C and not 0x100C, because block 13 is the left partner of the shown
    // block 16. The rows for 12 and 15 mark the ends of this range; index 16 is back in the shown
    // block.
    QTest::newRow("surround right, index 12") << 2 << 4 << 25 << 16 << 1 << 0x060C << 0x0D0C;
    QTest::newRow("surround right, left mute") << 2 << 4 << 25 << 16 << 1 << 0x060A << 0x0D0A;
    // At index 10 the block in the address tells the sides apart: 0x060A goes to the left partner
    // as 0x0D0A, 0x0F0A to the right one as 0x100A.
    QTest::newRow("surround right, right mute") << 2 << 4 << 25 << 16 << 1 << 0x0F0A << 0x100A;
    QTest::newRow("surround right, index 15") << 2 << 4 << 25 << 16 << 1 << 0x060F << 0x0D0F;
    QTest::newRow("surround right, index 16") << 2 << 4 << 25 << 16 << 1 << 0x0610 << 0x1010;
    // Centre has no right block: everything lives in the shown block.
    QTest::newRow("centre, band") << 2 << 4 << 25 << 19 << 1 << 0x0605 << 0x1305;
    QTest::newRow("centre, index 12") << 2 << 4 << 25 << 19 << 1 << 0x060C << 0x130C;
    QTest::newRow("centre, left mute") << 2 << 4 << 25 << 19 << 1 << 0x060A << 0x130A;
    QTest::newRow("subwoofer decode, delay") << 2 << 4 << 25 << 23 << 2 << 0x060B << 0x170B;
    // Main right in decode mode.
    QTest::newRow("main right, band") << 2 << 4 << 25 << 11 << 2 << 0x0617 << 0x0B17;
    QTest::newRow("main right, left delay") << 2 << 4 << 25 << 11 << 2 << 0x060B << 0x080B;
    // Block 9 in the address also stands for the right side: 0x090B becomes 0x0B0B, block 11 being
    // the right partner of block 8.
    QTest::newRow("main right, right delay") << 2 << 4 << 25 << 11 << 2 << 0x090B << 0x0B0B;
    QTest::newRow("main left, index 13") << 2 << 4 << 25 << 7 << 1 << 0x060D << 0x070D;
    // A left block is shown here, yet the address still reaches the right partner, block 17. The
    // side therefore comes from the address and not from the shown block.
    QTest::newRow("surround left mode 2, right mute") << 2 << 4 << 25 << 14 << 2 << 0x0F0A << 0x110A;
    // Microphones: index 13 stays in the block the control names.
    QTest::newRow("mic B, band") << 3 << 4 << 25 << 6 << 0 << 0x0205 << 0x0305;
    QTest::newRow("mic B, index 13") << 3 << 4 << 25 << 6 << 0 << 0x020D << 0x020D;
    // The redirection works in both directions: an address naming block 3 goes back to block 2
    // while microphone A is selected.
    QTest::newRow("mic A, block 3 control") << 2 << 4 << 25 << 6 << 0 << 0x0305 << 0x0205;
    // Effects: reverb leaves the echo addresses alone.
    QTest::newRow("echo B") << 2 << 24 << 25 << 6 << 0 << 0x0403 << 0x1803;
    QTest::newRow("echo A, block 24 control") << 2 << 4 << 25 << 6 << 0 << 0x1803 << 0x0403;
    // Block 5 is not one of the echo pair 4 and 24, so selecting it gives no echo block to
    // redirect to and both echo addresses stay as they are.
    QTest::newRow("reverb, echo A control") << 2 << 5 << 25 << 6 << 0 << 0x0403 << 0x0403;
    QTest::newRow("reverb, echo B control") << 2 << 5 << 25 << 6 << 0 << 0x1803 << 0x1803;
    QTest::newRow("reverb page") << 2 << 24 << 25 << 6 << 0 << 0x0507 << 0x0507;
    // Hidden EQ.
    QTest::newRow("hidden mic B") << 2 << 4 << 27 << 6 << 0 << 0x1905 << 0x1B05;
    QTest::newRow("hidden mic B, block 26 control") << 2 << 4 << 27 << 6 << 0 << 0x1A00 << 0x1B00;
    // Blocks that are never redirected.
    QTest::newRow("control block") << 3 << 24 << 27 << 16 << 1 << 0x1E02 << 0x1E02;
    QTest::newRow("music") << 3 << 24 << 27 << 16 << 1 << 0x0020 << 0x0020;
    QTest::newRow("dynamic EQ") << 3 << 24 << 27 << 16 << 1 << 0x0105 << 0x0105;
    QTest::newRow("block 28") << 3 << 24 << 27 << 16 << 1 << 0x1C05 << 0x1C05;
    QTest::newRow("system volumes") << 3 << 24 << 27 << 16 << 1 << 0x1D03 << 0x1D03;
  }

  void channelTransform() {
    QFETCH(int, mic);
    QFETCH(int, effect);
    QFETCH(int, hidden);
    QFETCH(int, output);
    QFETCH(int, mode);
    QFETCH(int, address);
    QFETCH(int, expected);
    // Link 0 is needed for the music row: 0x0020 is index 32, inside the bands, and with link 2
    // DeviceAddress would move it to 107.
    const SelectionState s = Selection(mic, effect, hidden, output, mode, 0);
    QCOMPARE(ChannelTransform(address, s), expected);
    QCOMPARE(DeviceAddress(address, s), expected);  // no bank transform outside block 0
  }

  // The bands of block 0 fill indexes 10 to 84, and link 2 moves them up by 75, the size of 15
  // bands of five fields: 10 becomes 85 (0x55) and 84 becomes 159 (0x9F). The neighbours 9 and 85
  // stay, so an address already in the second bank is not moved again.
  void bankTransform_data() {
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("expected");
    QTest::newRow("first band type") << 2 << 0x000A << 0x0055;
    QTest::newRow("last band shelf Q") << 2 << 0x0054 << 0x009F;
    QTest::newRow("second bank stays") << 2 << 0x0055 << 0x0055;
    QTest::newRow("below the bands") << 2 << 0x0009 << 0x0009;
    QTest::newRow("link 1, first band") << 1 << 0x000A << 0x000A;
    QTest::newRow("link 1, last band") << 1 << 0x0054 << 0x0054;
    QTest::newRow("link 1, second bank") << 1 << 0x0055 << 0x0055;
    QTest::newRow("link 1, below the bands") << 1 << 0x0009 << 0x0009;
    QTest::newRow("other block") << 2 << 0x010A << 0x010A;
  }

  void bankTransform() {
    QFETCH(int, link);
    QFETCH(int, address);
    QFETCH(int, expected);
    const SelectionState s = Selection(2, 4, 25, 6, 0, link);
    QCOMPARE(DeviceAddress(address, s), expected);
  }

  // The second bank holds the same field of the same band, 75 indexes on.
  void bankTransformKeepsBandAndField() {
    // The base 85 is 10 + 15 * 5. Band 2, field 3 goes from 10 + 2 * 5 + 3 = 23 to 85 + 13 = 98.
    const SelectionState s = Selection(2, 4, 25, 6, 0, 2);
    for (int band = 0; band < EqBandCountTable[0]; ++band)
      for (int field = 0; field < kEqFieldCount; ++field)
        QCOMPARE(BankTransform(0, EqBandAddress(EqBaseTable[0], band, field), s),
                 EqBandAddress(85, band, field));
  }

  void storeParameter_data() {
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("device");
    QTest::newRow("surround right band") << 16 << 1 << 0 << 0x0605 << 0x1005;
    QTest::newRow("right mute") << 16 << 1 << 0 << 0x0F0A << 0x100A;
    // Index 12 is the gain of the first band; its device copy goes to 12 + 75 = 87, or 0x57.
    QTest::newRow("music linked") << 6 << 0 << 2 << 0x000C << 0x0057;
    QTest::newRow("register") << 6 << 0 << 2 << 0x1E14 << 0x1E14;
  }

  void storeParameter() {
    QFETCH(int, output);
    QFETCH(int, mode);
    QFETCH(int, link);
    QFETCH(int, address);
    QFETCH(int, device);
    ParameterImage image;
    // 65535 does not fit a signed 16-bit cell, so reading it back unchanged shows that the full
    // value is kept. The counts of 1 show that the device copy is not written at the page address
    // as well.
    StoreParameter(image, Selection(2, 4, 25, output, mode, link), address, 65535);
    QCOMPARE(image.viewAt(address), 65535);
    QCOMPARE(image.deviceAt(device), 65535);
    QCOMPARE(NonZero(image.viewRows()), 1);
    QCOMPARE(NonZero(image.deviceRows()), 1);
  }

  // Addresses naming no cell (index 165 and above, block 31 and above) store nothing anywhere.
  void storeParameterOutsideRows_data() {
    QTest::addColumn<int>("address");
    QTest::newRow("index 165") << MakeAddress(0, 165);
    QTest::newRow("index 255") << MakeAddress(5, 255);
    QTest::newRow("block 31") << MakeAddress(31, 0);
    QTest::newRow("negative") << -1;
  }

  void storeParameterOutsideRows() {
    QFETCH(int, address);
    ParameterImage image;
    StoreParameter(image, SelectionState{}, address, 7);
    QCOMPARE(NonZero(image.viewRows()), 0);
    QCOMPARE(NonZero(image.deviceRows()), 0);
    // Reading an address that names no cell gives 0, so a caller cannot tell it from a cell that
    // holds 0.
    QCOMPARE(image.deviceAt(address), 0);
  }

  // Valid cells run from block 0 to 30 and index 0 to 164, and the rows stand on both sides of
  // each limit.
  void cellBounds_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("inside");
    QTest::newRow("first") << 0 << 0 << true;
    QTest::newRow("last") << 30 << 164 << true;
    QTest::newRow("index 165") << 0 << 165 << false;
    QTest::newRow("block 31") << 31 << 0 << false;
    QTest::newRow("negative block") << -1 << 5 << false;
    QTest::newRow("negative index") << 3 << -1 << false;
  }

  void cellBounds() {
    QFETCH(int, block);
    QFETCH(int, index);
    QFETCH(bool, inside);
    ParameterImage image;
    // The setters report by their result whether the cell exists. The two images get different
    // values, so a setter or getter that used the wrong image would show up.
    QCOMPARE(image.setDevice(block, index, 1234), inside);
    QCOMPARE(image.setView(block, index, 4321), inside);
    QCOMPARE(image.device(block, index), inside ? 1234 : 0);
    QCOMPARE(image.view(block, index), inside ? 4321 : 0);
    QCOMPARE(NonZero(image.deviceRows()), inside ? 1 : 0);
    QCOMPARE(NonZero(image.viewRows()), inside ? 1 : 0);
    image.Clear();
    QCOMPARE(NonZero(image.deviceRows()) + NonZero(image.viewRows()), 0);
  }

  // The result is base + band * 5 + field, as in 10 + 14 * 5 + 4 = 84. The dynamic EQ differs: its
  // bands are ten cells long and its base 258 includes block 1 as 256, which the result leaves
  // out, giving 2 + 2 * 10 + 9 = 31.
  void eqBandAddress_data() {
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("expected");
    QTest::newRow("music last band shelf Q") << 10 << 14 << 4 << 84;
    QTest::newRow("dynamic EQ last field") << 258 << 2 << 9 << 31;
    QTest::newRow("dynamic EQ first") << 258 << 0 << 0 << 2;
    QTest::newRow("mic last band shelf Q") << 15 << 19 << 4 << 114;
    QTest::newRow("output band 3 gain") << 21 << 3 << 2 << 38;
    QTest::newRow("hidden first band type") << 1 << 0 << 0 << 1;
  }

  void eqBandAddress() {
    QFETCH(int, base);
    QFETCH(int, band);
    QFETCH(int, field);
    QFETCH(int, expected);
    QCOMPARE(EqBandAddress(base, band, field), expected);
  }

  // Blocks 2..24 end one cell short of their last band: its shelf Q lies at the block size, which still has
  // a cell in both images. Every other band field lies inside the block.
  void bandsFitTheRows() {
    for (int block = 0; block < kBlockCount; ++block) {
      const int bands = EqBandCountTable[static_cast<std::size_t>(block)];
      const int base = EqBaseTable[static_cast<std::size_t>(block)];
      const int size = BlockSizeTable[static_cast<std::size_t>(block)];
      const int fields = base == kDynamicEqBase ? 10 : kEqFieldCount;
      // A block without bands has no last cell: bands - 1 would be -1 and lead to an address ahead
      // of the base.
      if (bands == 0) continue;
      const int lastCell = EqBandAddress(base, bands - 1, fields - 1);
      // In block 2 the last shelf Q lies at 15 + 19 * 5 + 4 = 114, which equals the block size. A
      // loop that stops before the block size misses this cell.
      if (block >= 2 && block <= 24) {
        QVERIFY2(lastCell == size, qPrintable(QStringLiteral("block %1").arg(block)));
      } else {
        QVERIFY2(lastCell < size, qPrintable(QStringLiteral("block %1").arg(block)));
      }
      // Contains goes by the row length of 165 and not by the block size, so index 114 of block 2
      // is accepted.
      QVERIFY(ParameterImage::Contains(block, lastCell));
    }
  }

  // Classes do not follow the block order: block 24 shares class 2 with blocks 4 and 5, although
  // the output blocks of class 3 lie between them. An address above the blocks gives 4 and the
  // negative one gives 3, so a class does not prove that the address is valid.
  void blockClass_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("expected");
    QTest::newRow("music") << 0x0005 << 0;
    QTest::newRow("dynamic EQ") << 0x0105 << 8;
    QTest::newRow("mic A") << 0x0205 << 1;
    QTest::newRow("mic B") << 0x0305 << 1;
    QTest::newRow("echo A") << 0x0405 << 2;
    QTest::newRow("reverb") << 0x0505 << 2;
    QTest::newRow("main left") << 0x0605 << 3;
    QTest::newRow("subwoofer decode") << 0x1705 << 3;
    QTest::newRow("echo B") << 0x1805 << 2;
    QTest::newRow("hidden") << 0x1905 << 4;
    QTest::newRow("control") << 0x1E05 << 4;
    QTest::newRow("above the blocks") << 0x4005 << 4;
    QTest::newRow("negative") << -0x0105 << 3;
  }

  void blockClass() {
    QFETCH(int, address);
    QFETCH(int, expected);
    QCOMPARE(BlockClass(address), expected);
  }

  void viewEqBand() {
    ParameterImage image;
    const SelectionState s = Selection(3, 4, 25, 6, 0, 0);
    // Band 19 of the microphone page, written through the page addresses of block 2.
    for (int field = 0; field < kEqFieldCount; ++field)
      StoreParameter(image, s, MakeAddress(2, EqBandAddress(15, 19, field)), 10 + field);
    // The band is read under block 2, the page address, although microphone B is selected and the
    // device copy lies in block 3. ViewEqBand takes no selection and so cannot follow the
    // redirection.
    const EqBand band = ViewEqBand(image, 2, 19);
    QCOMPARE(band.type, 10);
    QCOMPARE(band.frequency, 11);
    QCOMPARE(band.gain, 12);
    QCOMPARE(band.peakQ, 13);
    QCOMPARE(band.shelfQ, 14);
    QCOMPARE(image.device(3, 114), 14);  // the shelf Q past the block size lives in microphone B's row
    QCOMPARE(ViewEqBand(image, 2, 20).type, 0);  // no band 20
    QCOMPARE(ViewEqBand(image, 28, 0).type, 0);  // no bands at all
  }
};

// The macro supplies main(), so this file makes a test program of its own. The Q_OBJECT class is
// defined in a source file, which is why the moc output has to be included after it.
QTEST_MAIN(TestParameterImage)
#include "tst_parameterimage.moc"
