// Band panels and strips; see BandStrip.h.
#include "ui/pages/BandStrip.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>

#include "model/ValueEncoding.h"
#include "ui/ControlData.h"
#include "ui/pages/ControlFactory.h"

namespace sonexa::ui {

namespace {

// Turns a name pattern and a zero-based band into a control name, so one panel routine can serve
// strips that differ in their names.
QWidget* Make(ControlRegistry& registry, const std::string& pattern, int band, QWidget* parent) {
  return createControl(registry, BandControlName(pattern, band), parent);
}

// "Mus" from "MusModeBox": the page prefix of a strip's names.
QString Prefix(const EqStripLayout& strip) {
  QString prefix = QString::fromStdString(strip.typeBox);
  // Cuts seven characters whatever they are, so typeBox has to end in "ModeBox" for the prefix to
  // come out right.
  prefix.chop(int(std::string("ModeBox").size()));
  return prefix;
}

}  // namespace

// Builds the controls of one band as children of a new frame, so their positions are relative to
// the panel and they are deleted with it. The panel belongs to parent and is left unplaced; the
// caller moves it.
QWidget* buildBandPanel(ControlRegistry& registry, const EqStripLayout& strip, int band, QWidget* parent,
                        int height) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(Prefix(strip) + QStringLiteral("BandPanel") + QString::number(band + 1));
  panel->setProperty("role", QStringLiteral("bandPanel"));
  panel->resize(kBandPanelWidth, height);

  // Leaves one pixel free at either side of the panel.
  constexpr int kInner = kBandPanelWidth - 2;
  auto* number = qobject_cast<QLabel*>(Make(registry, strip.numberLabel, band, panel));
  number->setText(QString::number(band + 1));
  number->setProperty("role", QStringLiteral("bandNumber"));
  number->setGeometry(1, BandRows::kNumber, kInner, 16);

  QWidget* typeBox = Make(registry, strip.typeBox, band, panel);
  // A narrow box (role "bandType"): the application sheet keeps the whole of "BYPSS" readable beside the
  // arrow.
  typeBox->setGeometry(1, BandRows::kType, kInner, BandRows::kRowHeight);
  Make(registry, strip.frequencyEdit, band, panel)
      ->setGeometry(1, BandRows::kFrequency, kInner, BandRows::kRowHeight);
  auto* gain = qobject_cast<QLineEdit*>(Make(registry, strip.gainEdit, band, panel));
  gain->setGeometry(1, BandRows::kGain, kInner, BandRows::kRowHeight);
  // Like its bar, the gain starts at the lowest value the page allows.
  const ControlInfo* gainEdit = FindControlInfo(BandControlName(strip.gainEdit, band));
  // The raw minimum is converted with the edit's own value kind, so the text has the format that
  // kind calls for.
  gain->setText(QString::fromStdString(RawToText(gainEdit->valueKind, strip.gainMinimum)));
  // The Q row is shared: the edit ends at x = kInner - 17 and the spin control starts at kInner -
  // 15, leaving one pixel between them.
  Make(registry, strip.qEdit, band, panel)->setGeometry(1, BandRows::kQ, kInner - 17, BandRows::kRowHeight);
  Make(registry, strip.qSpin, band, panel)->setGeometry(kInner - 15, BandRows::kQ, 16, BandRows::kRowHeight);

  // Type labels down the left edge, the gain bar beside them filling the rest of the panel.
  const int area = height - BandRows::kTypeLabels - 2;
  // Four labels must fit in the area, at most 22 pixels apart. An area of 60 gives a step of 15
  // and labels 13 high, while an area of 100 is capped at 22.
  const int step = std::min(22, area / 4);
  const std::string labels[4] = {strip.bypassLabel, strip.peakLabel, strip.lowShelfLabel,
                                 strip.highShelfLabel};
  const char* texts[4] = {"BY", "P", "LS", "HS"};
  // labels and texts run in parallel, so a type added or moved in one has to be changed in the
  // other.
  for (int k = 0; k < 4; ++k) {
    auto* label = qobject_cast<QLabel*>(Make(registry, labels[k], band, panel));
    label->setText(QString::fromLatin1(texts[k]));
    label->setProperty("role", QStringLiteral("bandTypeLabel"));
    label->setGeometry(1, BandRows::kTypeLabels + k * step, 24, step - 2);
  }
  auto* bar = Make(registry, strip.gainBar, band, panel);
  // Starts two pixels above the labels and is two taller than the area, so it ends two pixels
  // short of the panel's bottom. The labels end before x = 30 and do not overlap it.
  bar->setGeometry(30, BandRows::kTypeLabels - 2, kInner - 30, area + 2);
  return panel;
}

// Uses the same row offsets as buildBandPanel, so the captions line up when origin has the same
// top as the panels. The suffix keeps object names distinct if one strip's captions are built more
// than once.
void buildBandRowCaptions(ControlRegistry& registry, const EqStripLayout& strip, QWidget* parent,
                          QPoint origin, int width, const QString& suffix) {
  struct Row {
    const char* name;
    int top;
    const char* chinese;
    const char* english;
  };
  static const Row rows[] = {{"TypeCaption", BandRows::kType, "类型", "Type"},
                             {"FreCaption", BandRows::kFrequency, "频率", "Hz"},
                             {"GainCaption", BandRows::kGain, "增益", "Gain"},
                             {"QCaption", BandRows::kQ, "Q值", "Q"}};
  for (const Row& row : rows) {
    QLabel* caption = createCaption(registry, parent, Prefix(strip) + QLatin1String(row.name) + suffix,
                                    QString::fromUtf8(row.chinese), QString::fromUtf8(row.english));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setGeometry(origin.x(), origin.y() + row.top, width - 4, BandRows::kRowHeight);
  }
}

BandStripParts buildBandStrip(ControlRegistry& registry, const EqStripLayout& strip, QWidget* parent,
                              const QRect& area) {
  // A strip with no scroll bar name shows all its bands at once and gives the whole height to the
  // panels.
  const bool scrolls = !strip.scrollBar.empty();
  const int shown = scrolls ? strip.visibleBands : strip.bandCount;
  const int panelHeight = area.height() - (scrolls ? kStripScrollHeight + 2 : 0);
  buildBandRowCaptions(registry, strip, parent, area.topLeft(), kRowCaptionWidth);

  // The panels live in a clipping box; the scroll bar shifts them by whole panels.
  auto* box = new QWidget(parent);
  box->setObjectName(scrolls ? QString::fromStdString(strip.scrollBox)
                             : Prefix(strip) + QStringLiteral("StripBox"));
  box->setProperty("role", QStringLiteral("bandStrip"));
  // The box is as wide as the visible bands while its child holds all of them; Qt clips a child to
  // its parent, which hides the rest.
  box->setGeometry(area.x() + kRowCaptionWidth, area.y(), shown * kBandPanelWidth, panelHeight);
  auto* panels = new QWidget(box);
  panels->setObjectName(box->objectName() + QStringLiteral("Panels"));
  panels->setGeometry(0, 0, strip.bandCount * kBandPanelWidth, panelHeight);
  for (int band = 0; band < strip.bandCount; ++band) {
    buildBandPanel(registry, strip, band, panels, panelHeight)->move(band * kBandPanelWidth, 0);
  }

  BandStripParts parts{panels, nullptr};
  if (scrolls) {
    auto* bar = qobject_cast<QScrollBar*>(createControl(registry, strip.scrollBar, parent));
    parts.scrollBar = bar;
    // bottom() is the last row inside the box, so adding 3 leaves two free rows, matching the 2
    // taken off panelHeight. The bar then ends exactly at the bottom of the area.
    bar->setGeometry(box->x(), box->geometry().bottom() + 3, box->width(), kStripScrollHeight);
    bar->setPageStep(shown);
    // Position 3 moves the panels left by three widths, making the fourth band the first one
    // visible. With panels as context object, the connection ends when they are destroyed.
    QObject::connect(bar, &QScrollBar::valueChanged, panels,
                     [panels](int position) { panels->move(-position * kBandPanelWidth, 0); });
  }
  return parts;
}

}  // namespace sonexa::ui
