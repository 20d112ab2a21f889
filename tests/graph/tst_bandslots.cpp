// Page graph tests: which slots a page fills from the view image, which points show and where, the band
// label, and the total curve. Driven through PageGraph::DrawPageGraph on an 883 x 268 plot.
#include <QtTest>
#include <cmath>

#include "graph/PageGraph.h"
#include "model/ValueTables.h"

using namespace sonexa;
using namespace sonexa::graph;

namespace {

// Gain is stored in steps of 0.2 dB around this value: dB = (raw - 120) / 5. Raw 103 is -17 steps,
// so -3.4 dB; raw 170 is +10 dB and raw 60 is -12 dB.
constexpr int kGain0dB = 120;  // raw gain of 0 dB
// Around these values 36 indexes make an octave: 96 is 125 Hz, 132 is 250 Hz and 204, three
// octaves above 96, is 1000 Hz. At the ends, index 0 gives 19 Hz and index 361 gives 20600 Hz.
constexpr int k1kHz = 204;     // frequency index of 1000 Hz
constexpr int k125Hz = 96;     // frequency index of 125 Hz
constexpr int kQ1 = 16;        // Q index of 1.00
constexpr int kQ1_40 = 22;     // Q index of 1.40

GraphCoordinates Plot(int width = 883, int height = 268) {
  return GraphCoordinates::OfSize(width, height);
}

// Writes one band into the view in place, finding each field through the block's base index. Type
// 1 is a peak and type 2 a low shelf. Each kind has its own Q field, so the two Q values can
// differ and a test can tell which one was read.
void SetBand(ParameterImage::Row& view, int block, int band, int type, int frequency, int gain,
             int peakQ = kQ1, int shelfQ = kQ1) {
  const int base = EqBaseTable[static_cast<std::size_t>(block)];
  view[EqBandAddress(base, band, kEqType)] = type;
  view[EqBandAddress(base, band, kEqFrequency)] = frequency;
  view[EqBandAddress(base, band, kEqGain)] = gain;
  view[EqBandAddress(base, band, kEqPeakQ)] = peakQ;
  view[EqBandAddress(base, band, kEqShelfQ)] = shelfQ;
}

// A page of flat peaking bands at 1 kHz with 12 dB Butterworth filters at 100 Hz and 10 kHz.
ParameterImage::Row FlatPage(int block) {
  // Value-initialised, so a field not set below reads 0. Block 1 and block 25 have no filter
  // indexes and skip the filter part.
  ParameterImage::Row view{};
  for (int band = 0; band < EqBandCountTable[static_cast<std::size_t>(block)]; ++band)
    SetBand(view, block, band, 1, k1kHz, kGain0dB);
  if (const auto filters = FilterIndexesOf(block)) {
    view[filters->highPassType] = kXover12dbButterworth;
    // The frequency field directly follows its type field. On the music page the high-pass type is
    // index 4 and its frequency index 5; the low-pass pair is 6 and 7.
    view[filters->highPassType + 1] = 132;  // 250 Hz
    view[filters->lowPassType] = kXover12dbButterworth;
    view[filters->lowPassType + 1] = 324;  // 10100 Hz
  }
  return view;
}

// Redraws the whole page with a default RedrawState, so neither dragging nor a running refresh is
// set by the caller. The graph keeps its slots between calls, which lets a test compare a second
// redraw with the first.
PageGraphUpdate FullRedraw(PageGraph& graph, int block, const ParameterImage::Row& view) {
  return graph.DrawPageGraph(kAllBands, block, view, Plot(), {});
}

// Flat means within a millionth of 0 dB in every column, which allows for single-precision residue
// in the computed response.
bool Flat(const ResponseCurve& curve) {
  for (float v : curve)
    if (std::abs(v) > 1e-6f) return false;
  return true;
}

}  // namespace

// Each test builds a view row, redraws through its own PageGraph and then checks two things: the
// returned update, which tells the widgets what to change, and the slots, which stay in the graph.
// Parts of the update are optional, and an empty one means that part is left alone or, for the
// label, hidden.
class TestBandSlots : public QObject {
  Q_OBJECT

 private slots:
  void pageLayouts_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("bands");
    QTest::addColumn<bool>("filters");
    QTest::newRow("music: EP1..EP15, HPF, LPF; filters in slots 15 and 16") << 0 << 15 << true;
    QTest::newRow("dynamic EQ: EP1..EP3, no filters") << 1 << 3 << false;
    QTest::newRow("microphone: EP1..EP20; filters in slots 20 and 21") << 2 << 20 << true;
    QTest::newRow("echo: EP1..EP7 and both filters") << 4 << 7 << true;
    QTest::newRow("outputs: EP1..EP10; filters in slots 10 and 11") << 6 << 10 << true;
    QTest::newRow("hidden EQ: EP1..EP5, no filters") << 25 << 5 << false;
  }
  void pageLayouts() {
    QFETCH(int, block);
    QFETCH(int, bands);
    QFETCH(bool, filters);
    PageGraph graph;
    const PageGraphUpdate update = FullRedraw(graph, block, FlatPage(block));

    QVERIFY(update.drawn);
    // A failed QVERIFY returns from the test, so the dereferences of the optional below are
    // reached only when it holds a value.
    QVERIFY(update.visible);
    // Visibility is indexed by point, not by slot. On the music page slots 15 and 16 hold the
    // filters, yet points 15 to 19 must stay hidden, because the filters show as points 20 and 21.
    for (int i = 0; i < 20; ++i) QCOMPARE((*update.visible)[i], i < bands);
    QCOMPARE((*update.visible)[kHighPassPoint], filters);
    QCOMPARE((*update.visible)[kLowPassPoint], filters);
    // The filters take the two slots right after the bands. Music has 15 bands in slots 0 to 14,
    // so its last slot is 16; the dynamic EQ has 3 bands and no filters, so its last slot is 2.
    QCOMPARE(update.lastSlot, filters ? bands + 1 : bands - 1);
    QVERIFY(!update.label);  // a full redraw hides the band label

    if (filters) {
      // The slot type carries the filter's side in its hundreds, 100 for high-pass and 200 for
      // low-pass, with the crossover type added to it.
      QCOMPARE(graph.slot(bands).type, 100 + kXover12dbButterworth);
      QCOMPARE(graph.slot(bands + 1).type, 200 + kXover12dbButterworth);
      QVERIFY(update.moves[kHighPassPoint]);
      QVERIFY(update.moves[kLowPassPoint]);
      // The filter points are dragged under indexes 20 and 21, whatever slots the filters take.
      QCOMPARE(graph.slot(kHighPassPoint).frequencyAddress, graph.slot(bands).frequencyAddress);
      QCOMPARE(graph.slot(kLowPassPoint).frequencyAddress, graph.slot(bands + 1).frequencyAddress);
    } else {
      QVERIFY(!update.moves[kHighPassPoint]);
      QVERIFY(!update.moves[kLowPassPoint]);
    }
  }

  void slotAddressesNameTheBandsControls() {
    PageGraph graph;
    FullRedraw(graph, 0, FlatPage(0));
    // Music band 3 (EP4): fields from index 10 + 5 x 3.
    QCOMPARE(graph.slot(3).frequencyAddress, MakeAddress(0, 26));
    // Band 3 starts at index 25 with its type; frequency, gain and peak Q follow at 26, 27 and 28.
    QCOMPARE(graph.slot(3).gainAddress, MakeAddress(0, 27));
    QCOMPARE(graph.slot(3).qAddress, MakeAddress(0, 28));
    // High-pass and low-pass frequencies follow the type boxes MusHPTypeBox (4) and MusLPTypeBox (6).
    QCOMPARE(graph.slot(15).frequencyAddress, MakeAddress(0, 5));
    QCOMPARE(graph.slot(16).frequencyAddress, MakeAddress(0, 7));
    // A filter has no gain control, so its slot must hold the marker for no address instead of one
    // left from a band.
    QCOMPARE(graph.slot(15).gainAddress, kNoAddress);

    FullRedraw(graph, 1, FlatPage(1));
    // Dynamic-EQ bands lie 10 indexes apart from index 2 of block 1.
    QCOMPARE(graph.slot(2).gainAddress, MakeAddress(1, 24));

    FullRedraw(graph, 6, FlatPage(6));
    QCOMPARE(graph.slot(10).frequencyAddress, MakeAddress(6, 17));
    QCOMPARE(graph.slot(kLowPassPoint).frequencyAddress, MakeAddress(6, 19));
  }

  // Slots are not cleared on a change of page, so the total must stop at the page's last slot.
  // This test fills the slots with strong music curves first and then draws a page with fewer
  // bands.
  void curveSumsOnlyThePagesSlots() {
    PageGraph graph;
    ParameterImage::Row music = FlatPage(0);
    for (int band = 0; band < 15; ++band) SetBand(music, 0, band, 1, 60 + 10 * band, 170);  // +10 dB each
    FullRedraw(graph, 0, music);
    QVERIFY(!Flat(graph.slot(8).curve));

    // The dynamic-EQ page reuses slots 0..2; slots 3..16 still hold the music curves but are not summed.
    const PageGraphUpdate update = FullRedraw(graph, 1, FlatPage(1));
    QVERIFY(!Flat(graph.slot(8).curve));
    for (const CurvePoint& p : update.curve) QCOMPARE(p.y, 89);  // 0 dB everywhere
    QCOMPARE(update.curve.front().x, 0);
    // The curve runs from the left edge to the full plot width, 883, one past the last pixel
    // column 882.
    QCOMPARE(update.curve.back().x, 883);
  }

  void totalCurveIsTheColumnSum() {
    PageGraph graph;
    ParameterImage::Row view = FlatPage(0);
    // 1 kHz lies two of the 3.38 decades between 10 Hz and 24 kHz along the axis: 462 x 2 / 3.3802
    // = 273.4, so column 273 is the one nearest the peak.
    SetBand(view, 0, 4, 1, k1kHz, 150);           // +6 dB peak at 1 kHz (column 273)
    // The peak Q is 0 here because a shelf takes its Q from the other field.
    SetBand(view, 0, 9, 2, k125Hz, 100, 0, kQ1);  // -4 dB low shelf
    const PageGraphUpdate update = FullRedraw(graph, 0, view);
    const GraphCoordinates plot = Plot();
    for (int e : {0, 100, 137, 273, 400, 462}) {
      // The sum is kept in single precision and taken in slot order, since a different precision
      // or order could tip a value across a rounding boundary and move the row by one pixel.
      float sum = 0;
      for (int i = 0; i <= 16; ++i) sum += graph.slot(i).curve[e];
      QCOMPARE(update.curve[e].y, RoundHalfEven(plot.DbToY(sum)));
    }
    // x = round(e x 883/462) with the step in single precision.
    QCOMPARE(update.curve[1].x, 2);
    // 231 x 883/462 is 441.5, but the single-precision step gives 441.49999.
    QCOMPARE(update.curve[231].x, 441);
  }

  void switchedOffFilters_data() {
    QTest::addColumn<int>("crossover");
    QTest::newRow("12 dB Butterworth") << int(kXover12dbButterworth);
    QTest::newRow("24 dB Linkwitz-Riley") << int(kXover24dbLinkwitzRiley);
    QTest::newRow("36 dB Linkwitz-Riley") << int(kXover36dbLinkwitzRiley);
  }
  // A filter at its end frequency counts as off whatever its crossover type. Its point stays on
  // the plot, on the 0 dB line, so it can still be placed while its curve adds nothing.
  void switchedOffFilters() {
    QFETCH(int, crossover);
    PageGraph graph;
    ParameterImage::Row view = FlatPage(0);
    view[4] = crossover;
    view[5] = 0;  // high-pass at index 0: off
    view[6] = crossover;
    view[7] = 361;  // low-pass at index 361: off
    const PageGraphUpdate update = FullRedraw(graph, 0, view);
    const GraphCoordinates plot = Plot();

    // The crossover type is dropped from a switched-off filter, leaving only the side: 100 here,
    // 200 for the low-pass.
    QCOMPARE(graph.slot(15).type, 100);
    QCOMPARE(graph.slot(15).frequency, 19.0f);
    QVERIFY(Flat(graph.slot(15).curve));
    // A place is the top left corner of a 14-pixel point, so 7 is taken from its centre. 19 Hz
    // lies at x 72.8, giving left 66, and 0 dB at y 89, giving top 82.
    QCOMPARE(*update.moves[kHighPassPoint],
             (PointPlace{RoundHalfEven(plot.FreqToX(19.0) - 7), RoundHalfEven(plot.DbToY(0) - 7)}));

    QCOMPARE(graph.slot(16).type, 200);
    QCOMPARE(graph.slot(16).frequency, 20600.0f);
    QVERIFY(Flat(graph.slot(16).curve));
    QCOMPARE(update.moves[kLowPassPoint]->left, RoundHalfEven(plot.FreqToX(20600) - 7));
  }

  void oneBandRedrawRecomputesOnlyThatBand() {
    PageGraph graph;
    ParameterImage::Row view = FlatPage(0);
    FullRedraw(graph, 0, view);
    // Held by value, so the redraw below cannot change what the old curve is compared with.
    const ResponseCurve highPassBefore = graph.slot(15).curve;

    SetBand(view, 0, 3, 1, k125Hz, 103, kQ1_40);  // EP4: -3.4 dB, Q 1.40, 125 Hz
    SetBand(view, 0, 5, 1, k1kHz, 170);           // EP6 changes too, but is not asked for
    // The filter changes as well, to tell its reloaded fields apart from its curve, which a
    // one-band redraw does not recompute.
    view[4] = kXover24dbLinkwitzRiley;
    view[5] = 150;
    const PageGraphUpdate update = graph.DrawPageGraph(3, 0, view, Plot(), {});

    QVERIFY(update.drawn);
    QVERIFY(!update.visible);  // visibility changes only on a full redraw
    QCOMPARE(graph.slot(3).gain, -3.4f);
    QVERIFY(!Flat(graph.slot(3).curve));
    QCOMPARE(graph.slot(5).gain, 0.0f);  // not reloaded
    QVERIFY(Flat(graph.slot(5).curve));
    // The filter slots are reloaded but their curves stay as they were.
    QCOMPARE(graph.slot(15).type, 100 + kXover24dbLinkwitzRiley);
    QCOMPARE(graph.slot(15).frequency, frequencyHz(150));
    QCOMPARE(graph.slot(15).curve, highPassBefore);
    // Only EP4 is placed.
    for (int i = 0; i < kSlotCount; ++i) QCOMPARE(bool(update.moves[i]), i == 3);
    QVERIFY(update.label);
    QCOMPARE(update.label->anchor, 3);
  }

  void bandLabel_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("gain");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<bool>("below");
    QTest::newRow("negative gain: label above EP4")
        << 3 << 1 << 103 << "-3.4dB\rQ:1.40\r125.00Hz" << 3 << false;
    QTest::newRow("0 dB: label below") << 3 << 1 << kGain0dB << "0.0dB\rQ:1.40\r125.00Hz" << 3 << true;
    QTest::newRow("+12 dB") << 0 << 1 << 180 << "12.0dB\rQ:1.40\r125.00Hz" << 0 << true;
    QTest::newRow("a shelf shows its slope") << 2 << 2 << 130 << "2.0dB\rQ:1.00\r125.00Hz" << 2 << true;
    // For the two filter rows the type and gain columns are placeholders: slots 15 and 16 are not
    // bands, and the test does not write them to the view.
    QTest::newRow("music slot 15 is the high-pass, under HPF")
        << 15 << 0 << 0 << "HPF:250.00Hz" << 20 << true;
    QTest::newRow("music slot 16 is the low-pass, under LPF")
        << 16 << 0 << 0 << "LPF:10100.00Hz" << 21 << true;
  }
  // The label comes only with a one-band redraw, so the page is drawn whole first and then once
  // more for the band. Lines in the text are parted by a carriage return. A gain of 0 dB or more
  // puts the label below the point, a negative gain above it.
  void bandLabel() {
    QFETCH(int, band);
    QFETCH(int, type);
    QFETCH(int, gain);
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(bool, below);
    PageGraph graph;
    ParameterImage::Row view = FlatPage(0);
    if (band < 15) SetBand(view, 0, band, type, k125Hz, gain, kQ1_40, kQ1);
    FullRedraw(graph, 0, view);
    const PageGraphUpdate update = graph.DrawPageGraph(band, 0, view, Plot(), {});
    QVERIFY(update.label);
    QCOMPARE(QString::fromStdString(update.label->text), text);
    QCOMPARE(update.label->anchor, anchor);
    QCOMPARE(update.label->below, below);
  }

  void labelSitsCentredBelowOrAbove() {
    const PointPlace point{100, 50};
    // The point's centre is x 107, so a label 60 wide starts at 77. Below, it starts at 50 + 14 =
    // 64; above, at 50 - 45 - 1 = 4, leaving one pixel free.
    QCOMPARE(PlaceBandLabel(point, 14, 14, 60, 45, true), (PointPlace{77, 64}));
    QCOMPARE(PlaceBandLabel(point, 14, 14, 60, 45, false), (PointPlace{77, 4}));
  }

  void labelNumbersRoundHalvesAwayFromZero_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("19.7 Hz") << 19.7f << 2 << "19.70";
    QTest::newRow("20600 Hz") << 20600.0f << 2 << "20600.00";
    QTest::newRow("-0.25 to one decimal") << -0.25f << 1 << "-0.3";
    QTest::newRow("0.05 to one decimal") << 0.05f << 1 << "0.1";
    // The float nearest 9.995 lies slightly below it, so printing the stored value exactly to two
    // decimals would give 9.99. The row above it covers the same kind of case and -0.25 a true
    // tie, which half-to-even rounding would print as -0.2.
    QTest::newRow("9.995 to two decimals") << 9.995f << 2 << "10.00";
    QTest::newRow("-0.04 loses its sign") << -0.04f << 1 << "0.0";
  }
  void labelNumbersRoundHalvesAwayFromZero() {
    QFETCH(float, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatFixed(value, decimals)), text);
  }

  void pointPlacement() {
    PageGraph graph;
    ParameterImage::Row view = FlatPage(0);
    SetBand(view, 0, 2, 1, k1kHz, 60);  // EP3: -12 dB at 1 kHz
    const PageGraphUpdate update = FullRedraw(graph, 0, view);
    // Centre on (FreqToX(1000), DbToY(-12)) = (522.45, 178): left round(515.45) = 515, top 171.
    QCOMPARE(*update.moves[2], (PointPlace{515, 171}));
    // Filters sit on the 0 dB line.
    QCOMPARE(update.moves[kHighPassPoint]->top, 82);
  }

  // While the user drags, the point already follows the pointer, so the update must not place it
  // again; the curve and label are still renewed.
  void draggingMovesNoPoint() {
    PageGraph graph;
    ParameterImage::Row view = FlatPage(0);
    FullRedraw(graph, 0, view);
    SetBand(view, 0, 2, 1, 230, 150);
    RedrawState state;
    state.dragging = true;
    const PageGraphUpdate update = graph.DrawPageGraph(2, 0, view, Plot(), state);
    QVERIFY(update.drawn);
    for (const auto& move : update.moves) QVERIFY(!move);
    QCOMPARE(update.curve[RoundHalfEven(FreqToBaseColumn(frequencyHz(230)))].y,
             RoundHalfEven(Plot().DbToY(6)));
    QVERIFY(update.label);  // the label still follows the band
  }

  void skippedRedraws_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("refreshRunning");
    QTest::newRow("band above 100") << 101 << 0 << false;
    QTest::newRow("page refresh running") << 100 << 0 << true;
    QTest::newRow("block 28") << 100 << 28 << false;
    QTest::newRow("control block") << 100 << 30 << false;
  }
  // A skipped call must leave the graph as it was, not just report that nothing was drawn. The
  // view therefore carries a +12 dB band that would show in slot 0 and in the curve if it were
  // loaded.
  void skippedRedraws() {
    QFETCH(int, band);
    QFETCH(int, block);
    QFETCH(bool, refreshRunning);
    PageGraph graph;
    FullRedraw(graph, 0, FlatPage(0));
    const CurvePoints before = graph.curvePoints();
    ParameterImage::Row view = FlatPage(0);
    SetBand(view, 0, 0, 1, k1kHz, 180);
    RedrawState state;
    state.refreshRunning = refreshRunning;
    const PageGraphUpdate update = graph.DrawPageGraph(band, block, view, Plot(), state);
    QVERIFY(!update.drawn);
    QCOMPARE(graph.slot(0).gain, 0.0f);
    QCOMPARE(graph.curvePoints(), before);
  }
};

// No application object is created, which is enough as no widget is used. The moc include after it
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestBandSlots)
#include "tst_bandslots.moc"
