// Curve spline tests: the Bezier segments pass through every curve point, and their control points are
// those the Windows drawing interface builds for a cardinal spline of the same tension.
#include <QtTest>
#include <cmath>
#include <vector>

#include "graph/CurveSpline.h"

using namespace sonexa::graph;

namespace {

// Compares each axis on its own. The default tolerance suits expected values written with two
// decimals, such as 3.33 for 10 / 3.
bool Near(SplinePoint a, SplinePoint b, double tolerance = 0.01) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// The four points of the Windows drawing interface's own cardinal-spline path examples.
const std::vector<CurvePoint> kZigzag{{0, 0}, {10, 10}, {10, 20}, {30, 10}};

}  // namespace

// The zigzag's uneven spacing and sharp turns make each control point depend visibly on both
// neighbours, so a wrong neighbour or sign shows up. The other tests cover the joints, the default
// tension and the smallest inputs.
class TestCurveSpline : public QObject {
  Q_OBJECT

 private slots:
  void segmentsPassThroughThePoints() {
    std::vector<CurvePoint> points;
    // A wave sampled at 462 points, two pixels apart and cut to whole rows, gives the small steps
    // of a real response curve.
    for (int e = 0; e < 462; ++e) points.push_back({2 * e, 89 + int(40 * std::sin(e / 17.0))});
    const std::vector<BezierSegment> segments = CardinalSpline(points);
    QCOMPARE(segments.size(), points.size() - 1);
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const SplinePoint from{double(points[i].x), double(points[i].y)};
      const SplinePoint to{double(points[i + 1].x), double(points[i + 1].y)};
      QCOMPARE(PointOnSegment(segments[i], 0.0), from);
      QCOMPARE(PointOnSegment(segments[i], 1.0), to);
    }
  }

  // Control points lie tension / 3 of the chord between a point's neighbours away from it. At
  // tension 1, point (10, 10) has the chord (10, 20), giving (6.67, 3.33) before it and (13.33,
  // 16.67) after it. An end point stands in for its own missing neighbour, so the first control is
  // a third of the way to the second point: (3.33, 3.33).
  void controlPointsMatchTheWindowsCurves_data() {
    QTest::addColumn<double>("tension");
    QTest::addColumn<QList<QPointF>>("controls");  // two per segment
    QTest::newRow("tension 1") << 1.0 << QList<QPointF>{{3.33, 3.33}, {6.67, 3.33},  {13.33, 16.67},
                                                        {3.33, 20.0}, {16.67, 20.0}, {23.33, 13.33}};
    QTest::newRow("tension 0.5 (their default)")
        << 0.5 << QList<QPointF>{{1.67, 1.67}, {8.33, 6.67},  {11.67, 13.33},
                                 {6.67, 20.0}, {13.33, 20.0}, {26.67, 11.67}};
  }
  void controlPointsMatchTheWindowsCurves() {
    QFETCH(double, tension);
    QFETCH(QList<QPointF>, controls);
    const std::vector<BezierSegment> segments = CardinalSpline(kZigzag, tension);
    QCOMPARE(segments.size(), std::size_t(3));
    for (int i = 0; i < 3; ++i) {
      // The list holds both controls of a segment side by side: segment 1 uses entries 2 and 3.
      const QPointF c1 = controls[2 * i];
      const QPointF c2 = controls[2 * i + 1];
      QVERIFY2(Near(segments[i].control1, {c1.x(), c1.y()}),
               qPrintable(QString("segment %1 control 1").arg(i)));
      QVERIFY2(Near(segments[i].control2, {c2.x(), c2.y()}),
               qPrintable(QString("segment %1 control 2").arg(i)));
    }
  }

  void curveTensionIsFourTenths() {
    // At tension 0.4 a control point lies 0.4 / 3 of the neighbours' chord away from its point.
    const std::vector<BezierSegment> segments = CardinalSpline(kZigzag);
    // That is (11.33, 12.67). The tight tolerance is possible because the expected value is
    // computed here, not rounded.
    QVERIFY(Near(segments[1].control1, {10 + 0.4 / 3 * 10, 10 + 0.4 / 3 * 20}, 1e-9));
  }

  void tensionZeroIsStraight() {
    for (const BezierSegment& s : CardinalSpline(kZigzag, 0.0)) {
      QCOMPARE(s.control1, s.from);
      QCOMPARE(s.control2, s.to);
    }
  }

  void evenPointsOnALineStayOnIt() {
    const std::vector<CurvePoint> line{{0, 100}, {2, 98}, {4, 96}, {6, 94}, {8, 92}};
    for (const BezierSegment& s : CardinalSpline(line)) {
      // Only inner positions are sampled, because the ends lie on the curve points anyway. Each
      // point of the line has x + y = 100, so any bulge shows in that sum.
      for (double t : {0.25, 0.5, 0.75}) {
        const SplinePoint p = PointOnSegment(s, t);
        QVERIFY(std::abs(p.x + p.y - 100) < 1e-9);
      }
    }
  }

  // Segments join neighbouring points, so a single point yields none and two points yield one.
  void tooFewPoints() {
    QVERIFY(CardinalSpline(std::vector<CurvePoint>{{5, 5}}).empty());
    QCOMPARE(CardinalSpline(std::vector<CurvePoint>{{0, 0}, {4, 8}}).size(), std::size_t(1));
  }
};

QTEST_APPLESS_MAIN(TestCurveSpline)
#include "tst_curvespline.moc"
