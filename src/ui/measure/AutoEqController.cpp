// The automatic EQ section of the measurement panel; see AutoEqController.h.
#include "ui/measure/AutoEqController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "autoeq/PageFit.h"
#include "graph/PointDrag.h"
#include "measure/MeasurementFile.h"
#include "measure/Smoothing.h"
#include "model/ParameterMap.h"
#include "model/ValueTables.h"
#include "presets/FilterText.h"
#include "ui/Dialogs.h"
#include "ui/eqtext/EqTextController.h"
#include "ui/history/EditHistory.h"
#include "ui/measure/MeasureController.h"

namespace sonexa::ui {

namespace {

// The target dashed in dark grey, the prediction in red: both unlike the measurements' colours and the
// orange EQ curve.
const QColor kTargetColour(70, 70, 70);
const QColor kPredictedColour(214, 39, 40);
// A band in use (not flat) in the band list.
const QColor kInUseColour(200, 90, 0);

// The fit's smoothing when the curves are shown unsmoothed: a raw measurement's ripple is no room mode.
constexpr int kFinestFitSmoothing = 48;

// House curve as the section starts: a 6 dB bass rise below 100 Hz and half a dB per octave above 1 kHz.
constexpr autoeq::HouseCurve kStartHouse{6.0, 100.0, 0.5, 1000.0};

// A band holds two Q indices, one for peaks and one for shelves, and the type tells which one
// counts. Types from kBandLowShelf upwards use the shelf's. Display and comparison both go through
// here, so that they agree on the Q in force.
int QIndexOf(const EqBand& band) {
  return band.type >= presets::kBandLowShelf ? band.shelfQ : band.peakQ;
}

// The type comes from a device word, so it is clamped to the list: with four texts, a type of 9
// would show the last one and a negative type the first.
QString TypeText(int type) {
  const auto& texts = ItemTexts(ItemList::BandType);
  return QString::fromStdString(texts[static_cast<std::size_t>(std::clamp(type, 0, int(texts.size()) - 1))]);
}

// Only a boost gets a plus sign here; a flat gain and a cut keep the text as HeldGainText() gives
// it.
QString GainText(int raw) {
  const QString text = QString::fromStdString(presets::HeldGainText(raw));
  return raw > presets::kFlatGain ? QLatin1Char('+') + text : text;
}

// The index is clamped to 0..100 before the table is read, so an index of 130 shows the text of
// entry 100.
QString QText(const EqBand& band) {
  return QString::fromLatin1(QTable[static_cast<std::size_t>(std::clamp(QIndexOf(band), 0, 100))].text);
}

QString FrequencyText(int index) {
  return QString::fromLatin1(frequencyText(index));
}

}  // namespace

// One fit: the request as it started (copies, so the worker touches nothing of the window) and its result.
struct AutoEqController::Job {
  // Holds the smoothed measurement, the target, the bands with their ticks and the settings. The
  // band values also serve later as the record of what the page held when the fit started.
  autoeq::FitRequest request;
  autoeq::FitResult result;
  // Set in onFitDone(), on the window's side; preview() gives no result before that, even if the
  // worker has already written one.
  bool done = false;
  // The page and selection the fit was made for; proposalStillHolds() compares it with what is
  // shown now.
  PageKey page;
  measure::Measurement raw;  // the measurement as the list holds it (the overlay is aligned with it)
  int writes = 0;            // words the apply would store
};

// Plain pointers into the panel's widget tree: the Qt parents own the widgets and this struct
// deletes none of them. They are valid once build() has filled them, so methods that can run
// earlier test w_ first.
struct AutoEqController::Widgets {
  QGroupBox* box;
  QLabel* measurementLabel;
  QLabel* measurementName;
  QLabel* targetLabel;
  QComboBox* target;
  QWidget* houseRow;
  QLabel* bassLabel;
  QDoubleSpinBox* bass;
  QLabel* bassBelow;
  QSpinBox* bassHz;
  QLabel* trebleLabel;
  QDoubleSpinBox* treble;
  QLabel* trebleAbove;
  QSpinBox* trebleHz;
  QWidget* fileRow;
  QPushButton* chooseFile;
  QLabel* fileName;
  QLabel* rangeLabel;
  QSpinBox* low;
  QSpinBox* high;
  QLabel* boostLabel;
  QDoubleSpinBox* boost;
  QCheckBox* shelves;
  QLabel* countLabel;
  QSpinBox* count;
  QLabel* freeLabel;
  QListWidget* bands;
  QPushButton* fit;
  QPushButton* apply;
  QPushButton* cancel;
  QLabel* status;
  QTreeWidget* result;
};

// The panel may be built before or after this controller. The signal covers the later case and the
// direct call at the end the earlier one; build() returns at once if the section already exists,
// so the two cannot make it twice.
AutoEqController::AutoEqController(ParameterModel& model, EditHistory& history, MeasureController& measure,
                                   const EqTextController& eqText, const Language& language, Dialogs& dialogs,
                                   QObject* parent)
    : QObject(parent),
      model_(model),
      history_(history),
      measure_(measure),
      eqText_(eqText),
      language_(language),
      dialogs_(dialogs) {
  connect(&measure_, &MeasureController::panelBuilt, this, [this] { build(); });
  connect(&measure_, &MeasureController::selectionChanged, this, [this] { updateButtons(); });
  subscription_ = model_.Subscribe([this](const ModelChange&) { onModelChanged(); });
  if (measure_.panel()) build();
}

// The model's callback captures this object, so it is removed first. A fit cannot be interrupted:
// closing waits until the worker has finished, because a QThread must not be deleted while it
// runs.
AutoEqController::~AutoEqController() {
  model_.Unsubscribe(subscription_);
  if (worker_) {
    worker_->wait();
    delete worker_;
  }
}

QString AutoEqController::text(UiText id) const {
  return language_.text(id);
}

// The finished, successful result, or null while a fit runs, after it failed and when there is no
// proposal. The pointer is into proposal_, so it must not be kept across dropPreview() or a new
// fit.
const autoeq::FitResult* AutoEqController::preview() const {
  return proposal_ && proposal_->done && proposal_->result.ok() ? &proposal_->result : nullptr;
}

// Makes the section's widgets, fills in the texts, and only then connects the signals, so that
// filling the boxes does not call handlers on a half-built section. The band list stays empty
// until refreshBands() near the end reads the page.
void AutoEqController::build() {
  if (w_) return;
  // make_unique value-initialises the struct, so each pointer is null until its widget is made
  // below.
  w_ = std::make_unique<Widgets>();
  Widgets& w = *w_;
  QWidget* parent = measure_.panel();
  const auto named = [](auto* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  // The boxes are created on the panel; adding their layout to the form moves them into the group
  // box.
  const auto hzBox = [&](const char* name, int value) {
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(int(autoeq::kLowestHz), int(autoeq::kHighestHz));
    box->setValue(value);
    box->setSuffix(QStringLiteral(" Hz"));
    box->setMinimumWidth(84);
    return box;
  };
  w.box = named(new QGroupBox(parent), "AutoEqBox");
  w.box->setMinimumWidth(380);
  auto* layout = new QVBoxLayout(w.box);
  auto* form = new QGridLayout();
  form->setColumnStretch(1, 1);
  layout->addLayout(form);
  int row = 0;

  w.measurementLabel = named(new QLabel(w.box), "AutoEqMeasurementLabel");
  w.measurementName = named(new QLabel(w.box), "AutoEqMeasurementName");
  form->addWidget(w.measurementLabel, row, 0);
  form->addWidget(w.measurementName, row++, 1);

  w.targetLabel = named(new QLabel(w.box), "AutoEqTargetLabel");
  w.target = named(new QComboBox(w.box), "AutoEqTargetBox");
  form->addWidget(w.targetLabel, row, 0);
  form->addWidget(w.target, row++, 1);

  // The house curve's four numbers, shown for the house curve only.
  w.houseRow = named(new QWidget(w.box), "AutoEqHouseRow");
  auto* house = new QGridLayout(w.houseRow);
  house->setContentsMargins(0, 0, 0, 0);
  // One number of the house curve: a level (one decimal) or a corner frequency.
  const auto levelBox = [&](const char* name, double low, double high, double step, double value,
                            const char* unit) {
    auto* box = named(new QDoubleSpinBox(w.houseRow), name);
    box->setRange(low, high);
    box->setDecimals(1);
    box->setSingleStep(step);
    box->setValue(value);
    box->setSuffix(QString::fromLatin1(unit));
    return box;
  };
  // The start value comes as a double from the house curve and is cut to whole hertz, such as
  // 100.0 to 100.
  const auto cornerBox = [&](const char* name, int low, int high, double value) {
    auto* box = named(new QSpinBox(w.houseRow), name);
    box->setRange(low, high);
    box->setValue(int(value));
    box->setSuffix(QStringLiteral(" Hz"));
    return box;
  };
  w.bassLabel = named(new QLabel(w.houseRow), "AutoEqBassLabel");
  w.bass = levelBox("AutoEqBassBox", -12, 18, 0.5, kStartHouse.bassDb, " dB");
  w.bassBelow = named(new QLabel(w.houseRow), "AutoEqBassBelowLabel");
  w.bassHz = cornerBox("AutoEqBassHzBox", 20, 1000, kStartHouse.bassCornerHz);
  w.trebleLabel = named(new QLabel(w.houseRow), "AutoEqTrebleLabel");
  w.treble = levelBox("AutoEqTrebleBox", -6, 6, 0.1, kStartHouse.trebleFallDbPerOctave, " dB/oct");
  w.trebleAbove = named(new QLabel(w.houseRow), "AutoEqTrebleAboveLabel");
  w.trebleHz = cornerBox("AutoEqTrebleHzBox", 100, 20000, kStartHouse.trebleCornerHz);
  house->addWidget(w.bassLabel, 0, 0);
  house->addWidget(w.bass, 0, 1);
  house->addWidget(w.bassBelow, 0, 2);
  house->addWidget(w.bassHz, 0, 3);
  house->addWidget(w.trebleLabel, 1, 0);
  house->addWidget(w.treble, 1, 1);
  house->addWidget(w.trebleAbove, 1, 2);
  house->addWidget(w.trebleHz, 1, 3);
  house->setColumnStretch(1, 1);
  house->setColumnStretch(3, 1);
  form->addWidget(w.houseRow, row++, 0, 1, 2);

  // The target file, shown for a file target only.
  w.fileRow = named(new QWidget(w.box), "AutoEqFileRow");
  auto* file = new QHBoxLayout(w.fileRow);
  file->setContentsMargins(0, 0, 0, 0);
  w.chooseFile = named(new QPushButton(w.fileRow), "AutoEqTargetFileBtn");
  w.fileName = named(new QLabel(w.fileRow), "AutoEqTargetFileName");
  file->addWidget(w.chooseFile);
  file->addWidget(w.fileName, 1);
  form->addWidget(w.fileRow, row++, 0, 1, 2);

  w.rangeLabel = named(new QLabel(w.box), "AutoEqRangeLabel");
  auto* range = new QHBoxLayout();
  w.low = hzBox("AutoEqLowBox", int(autoeq::kDefaultLowHz));
  w.high = hzBox("AutoEqHighBox", int(autoeq::kDefaultHighHz));
  range->addWidget(w.low, 1);
  range->addWidget(new QLabel(QStringLiteral("–"), w.box));
  range->addWidget(w.high, 1);
  form->addWidget(w.rangeLabel, row, 0);
  form->addLayout(range, row++, 1);

  w.boostLabel = named(new QLabel(w.box), "AutoEqBoostLabel");
  auto* boost = new QHBoxLayout();
  w.boost = named(new QDoubleSpinBox(w.box), "AutoEqBoostBox");
  w.boost->setRange(0, 12);
  w.boost->setDecimals(1);
  w.boost->setSingleStep(0.2);
  w.boost->setValue(autoeq::kDefaultMaxBoostDb);
  w.boost->setSuffix(QStringLiteral(" dB"));
  w.shelves = named(new QCheckBox(w.box), "AutoEqShelvesBox");
  // Set before any signal is connected, like the other start values, so no handler runs for it.
  w.shelves->setChecked(true);
  boost->addWidget(w.boost, 1);
  boost->addWidget(w.shelves);
  form->addWidget(w.boostLabel, row, 0);
  form->addLayout(boost, row++, 1);

  w.countLabel = named(new QLabel(w.box), "AutoEqBandCountLabel");
  w.count = named(new QSpinBox(w.box), "AutoEqBandCountBox");
  // Empty range until refreshBands() knows how many bands the page has. Zero is the lowest value
  // and is shown as the special text for all free bands.
  w.count->setRange(0, 0);
  form->addWidget(w.countLabel, row, 0);
  form->addWidget(w.count, row++, 1);

  // The bands of the page: ticked bands are free, the others protected.
  w.freeLabel = named(new QLabel(w.box), "AutoEqFreeLabel");
  layout->addWidget(w.freeLabel);
  w.bands = named(new QListWidget(w.box), "AutoEqBandList");
  w.bands->setFlow(QListView::LeftToRight);
  w.bands->setWrapping(true);
  w.bands->setResizeMode(QListView::Adjust);
  w.bands->setGridSize(QSize(50, 22));
  // Room for three rows of the 22 pixel grid plus 8 pixels, 74 in all; further rows scroll.
  w.bands->setFixedHeight(3 * 22 + 8);
  layout->addWidget(w.bands);

  auto* buttons = new QHBoxLayout();
  w.fit = named(new QPushButton(w.box), "AutoEqBtn");
  w.apply = named(new QPushButton(w.box), "AutoEqApplyBtn");
  w.cancel = named(new QPushButton(w.box), "AutoEqCancelBtn");
  buttons->addWidget(w.fit);
  buttons->addWidget(w.apply);
  buttons->addWidget(w.cancel);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  w.status = named(new QLabel(w.box), "AutoEqStatusLabel");
  w.status->setWordWrap(true);
  // Keeps room for two lines of text, so a one-line status does not make the label smaller.
  w.status->setMinimumHeight(2 * w.status->fontMetrics().height());
  w.status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(w.status);

  // The proposed bands as the processor will hold them.
  w.result = named(new QTreeWidget(w.box), "AutoEqResultList");
  w.result->setColumnCount(5);
  w.result->setRootIsDecorated(false);
  w.result->setMinimumHeight(110);
  w.result->header()->setStretchLastSection(false);
  w.result->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(w.result, 1);

  measure_.addSection(w.box);
  // Also puts the three entries into the target box; updateTargetRows() needs a current entry to
  // choose which row to show.
  retranslate();
  updateTargetRows();

  connect(w.target, &QComboBox::currentIndexChanged, this, [this] {
    updateTargetRows();
    updateButtons();
  });
  connect(w.chooseFile, &QPushButton::clicked, this, &AutoEqController::onChooseTargetFile);
  connect(w.bands, &QListWidget::itemChanged, this, [this] { updateButtons(); });
  connect(w.fit, &QPushButton::clicked, this, &AutoEqController::fit);
  connect(w.apply, &QPushButton::clicked, this, &AutoEqController::apply);
  connect(w.cancel, &QPushButton::clicked, this, &AutoEqController::cancel);
  refreshBands();
  updateButtons();
}

// Rewrites every text in the language of the moment. Texts built from values, such as band tips
// and the preview, are made again from the stored bands and the proposal; the status line follows
// through updateButtons().
void AutoEqController::retranslate() {
  if (!w_) return;
  Widgets& w = *w_;
  w.box->setTitle(text(UiText::AutoEqCaption));
  w.measurementLabel->setText(text(UiText::AutoEqMeasurement));
  w.targetLabel->setText(text(UiText::AutoEqTarget));
  {
    // The box has no current entry (-1) the first time, which becomes 0, the flat target. Later
    // the user's choice is kept over the refill.
    const int index = std::max(0, w.target->currentIndex());
    // Clearing and refilling would otherwise report index changes that the user did not make.
    const QSignalBlocker block(w.target);
    w.target->clear();
    // The order must match the values of autoeq::TargetKind, because updateTargetRows(),
    // blockedReason() and fit() compare the index with them directly.
    w.target->addItems(
        {text(UiText::AutoEqTargetFlat), text(UiText::AutoEqTargetHouse), text(UiText::AutoEqTargetFile)});
    w.target->setCurrentIndex(index);
  }
  w.bassLabel->setText(text(UiText::AutoEqBassRise));
  w.bassBelow->setText(text(UiText::AutoEqBelow));
  w.trebleLabel->setText(text(UiText::AutoEqTrebleFall));
  w.trebleAbove->setText(text(UiText::AutoEqAbove));
  w.chooseFile->setText(text(UiText::MeasureChoose));
  w.fileName->setText(targetFileName_.isEmpty() ? text(UiText::AutoEqNoTargetFile) : targetFileName_);
  w.rangeLabel->setText(text(UiText::AutoEqRange));
  w.boostLabel->setText(text(UiText::AutoEqLargestBoost));
  w.shelves->setText(text(UiText::AutoEqShelves));
  w.countLabel->setText(text(UiText::AutoEqBandsAtMost));
  // Shown in place of the number at the box's minimum, 0, which fit() passes on as no limit.
  w.count->setSpecialValueText(text(UiText::AutoEqAllFree));
  w.freeLabel->setText(text(UiText::AutoEqFreeBands));
  w.fit->setText(text(UiText::AutoEqFit));
  w.apply->setText(text(UiText::AutoEqApply));
  w.cancel->setText(text(UiText::AutoEqCancel));
  w.result->setHeaderLabels({text(UiText::AutoEqColumnBand), text(UiText::AutoEqColumnType),
                             text(UiText::AutoEqColumnFrequency), text(UiText::AutoEqColumnGain),
                             QStringLiteral("Q")});
  // Bounded by both lists, since the widget's items and listedBands_ are filled in separate steps.
  // On the first call from build() both are empty.
  for (int band = 0; band < w.bands->count() && band < int(listedBands_.size()); ++band)
    w.bands->item(band)->setToolTip(bandTip(band, listedBands_[std::size_t(band)]));
  // The curve names, the result rows and their type names hold finished text, so the whole preview
  // is drawn again.
  if (preview()) showPreview();
  updateButtons();
}

QString AutoEqController::bandTip(int band, const EqBand& values) const {
  return text(UiText::AutoEqBandTip)
      .arg(band + 1)
      .arg(TypeText(values.type), FrequencyText(values.frequency), GainText(values.gain), QText(values));
}

void AutoEqController::updateTargetRows() {
  const int kind = w_->target->currentIndex();
  w_->houseRow->setVisible(kind == int(autoeq::TargetKind::House));
  w_->fileRow->setVisible(kind == int(autoeq::TargetKind::File));
}

// Names the shown EQ by its block and the device address of its first band's type word. The
// address is resolved with the model's selection, so the same block under another selection can
// give another key. A page without an EQ gives the default key.
AutoEqController::PageKey AutoEqController::shownPage() const {
  const int block = model_.page().PageBlock;
  const presets::EqPage* page = presets::FindEqPage(block);
  if (!page) return {};
  return {block, DeviceAddress(page->bandAddress(0, kEqType), model_.selection())};
}

// Reads the bands from the model's image as they are now. PageBands() works in page addresses, and
// the callback turns each into the device address for the current selection.
std::vector<autoeq::FitBand> AutoEqController::shownBands() const {
  return autoeq::PageBands(model_.page().PageBlock, [this](ParamAddress pageAddress) {
    return model_.image().deviceAt(DeviceAddress(pageAddress, model_.selection()));
  });
}

// Brings the band list in line with the model. A new page, or another number of bands, rebuilds
// the items, limits the band count and clears the old status; on the same page only ticks, colours
// and tips are brought up to date.
void AutoEqController::refreshBands() {
  Widgets& w = *w_;
  const PageKey page = shownPage();
  const std::vector<autoeq::FitBand> bands = shownBands();
  const bool samePage = page == listedPage_ && bands.size() == listedBands_.size();
  // Each change of an item's tick, colour or tip would emit itemChanged and run updateButtons() in
  // the middle of the update. Callers therefore call updateButtons() themselves afterwards,
  // directly or through setStatus() or dropPreview().
  const QSignalBlocker block(w.bands);
  if (!samePage) {
    w.bands->clear();
    for (std::size_t b = 0; b < bands.size(); ++b) {
      auto* item = new QListWidgetItem(QString::number(b + 1), w.bands);
      // Bands can be ticked but not selected. The tick itself appears when a check state is set
      // below, which a rebuilt list does for each item.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    // The wanted count is kept as far as the page allows: 10 becomes 8 on a page of 8 bands, and 5
    // stays 5.
    const int freeCount = w.count->value();
    w.count->setRange(0, int(bands.size()));
    w.count->setValue(std::min(freeCount, int(bands.size())));
    // The old status spoke of the previous page, for example of bands applied there.
    status_ = nullptr;
  }
  for (std::size_t b = 0; b < bands.size(); ++b) {
    QListWidgetItem* item = w.bands->item(int(b));
    // PageBands() hands out its own free mark, which is used here as the sign that a band is flat;
    // the user's tick is held by the item alone.
    const bool flat = bands[b].free;
    // A band keeps the user's tick until it turns flat or comes into use.
    if (!samePage || autoeq::IsFlat(listedBands_[b]) != flat)
      item->setCheckState(flat ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::ForegroundRole, flat ? QVariant() : QVariant(kInUseColour));
    item->setToolTip(bandTip(int(b), bands[b].values));
  }
  // Updated last, because the loop above compares the new bands with the old list to see which
  // ones changed between flat and in use.
  listedPage_ = page;
  listedBands_.clear();
  for (const autoeq::FitBand& b : bands) listedBands_.push_back(b.values);
}

// Gives the first thing that prevents a fit, or nothing when one can start. The order sets which
// text the user sees: the page's own state comes before the measurement, the target file and the
// ticks. fit() relies on an empty answer to mean that the page has an EQ and a measurement is
// selected, and uses both without a further check.
std::optional<UiText> AutoEqController::blockedReason() const {
  const PageState& page = model_.page();
  if (!presets::FindEqPage(page.PageBlock)) return UiText::AutoEqNotAnEqPage;
  if (graph::OutputLockHolds(page.PageCode % 256, page.ManualFlag)) return UiText::AutoEqOutputsAutomatic;
  if (page.PageBarLocked) return UiText::AutoEqPanelLocked;
  if (!measure_.selectedEntry()) return UiText::AutoEqChooseMeasurement;
  // Before build() there are no target or ticks to examine.
  if (!w_) return std::nullopt;
  if (w_->target->currentIndex() == int(autoeq::TargetKind::File) && targetFile_.frequencyHz.empty())
    return UiText::AutoEqNoTargetFile;
  // With no band ticked the fit would have nothing to change; an empty list ends here too.
  bool anyFree = false;
  for (int b = 0; b < w_->bands->count(); ++b) anyFree |= w_->bands->item(b)->checkState() == Qt::Checked;
  if (!anyFree) return UiText::AutoEqAllProtected;
  return std::nullopt;
}

// Takes a function rather than a text: updateButtons() calls it each time it writes the line, so
// the status follows a change of language. What the function captures must be copies, as it
// outlives the caller.
void AutoEqController::setStatus(std::function<QString()> status) {
  status_ = std::move(status);
  updateButtons();
}

// Writes the measurement's name, the three buttons and the status line from the present state. It
// stores nothing, so it can be called after any change and more often than needed.
void AutoEqController::updateButtons() {
  if (!w_) return;
  Widgets& w = *w_;
  const MeasurementEntry* entry = measure_.selectedEntry();
  w.measurementName->setText(entry ? QString::fromStdString(entry->measurement.name)
                                   : text(UiText::AutoEqNoneChosen));
  const std::optional<UiText> reason = blockedReason();
  w.fit->setEnabled(!reason && !fitting());
  w.fit->setToolTip(reason ? text(*reason) : QString());
  // preview() is tested before the proposal is read, as there may be none. A fit that would store
  // no word leaves the button disabled.
  w.apply->setEnabled(!fitting() && preview() && proposal_->writes > 0);
  w.cancel->setEnabled(fitting() || proposal_ != nullptr);
  // A dropped fit may still be running without a proposal. The line then shows why it was dropped
  // instead of saying that a fit is under way.
  if (fitting() && proposal_) {
    w.status->setText(text(UiText::AutoEqFitting));
  } else if (status_) {
    w.status->setText(status_());
  } else if (reason) {
    w.status->setText(text(*reason));
  } else {
    w.status->setText(text(UiText::AutoEqReady).arg(eqText_.shownEqName()));
  }
}

// Runs on every model change, whatever its kind: the page, the selection and the band values can
// all make the proposal stale. During this controller's own store it does nothing, and apply()
// refreshes the list itself afterwards.
void AutoEqController::onModelChanged() {
  if (!w_ || ownStore_) return;
  refreshBands();
  if (proposal_ && !proposalStillHolds()) {
    dropPreview(UiText::AutoEqPageChanged);
    // dropPreview() has already updated the buttons and the status.
    return;
  }
  updateButtons();
}

// True while the shown page is the one fitted and its bands still hold the values the fit started
// from. Only values are compared: ticks, target and range changed since then do not end the
// proposal, as the job has its own copies of them.
bool AutoEqController::proposalStillHolds() const {
  if (!proposal_ || shownPage() != proposal_->page) return false;
  const std::vector<autoeq::FitBand> now = shownBands();
  const std::vector<autoeq::FitBand>& then = proposal_->request.bands;
  // The form with both ends also gives false when the number of bands differs.
  return std::equal(now.begin(), now.end(), then.begin(), then.end(),
                    [](const autoeq::FitBand& x, const autoeq::FitBand& y) { return x.values == y.values; });
}

// A dismissed choice keeps the earlier target. A new file counts from the next fit on; a proposal
// already made is not touched.
void AutoEqController::onChooseTargetFile() {
  auto chosen = measure_.chooseMeasurementFile(UiText::AutoEqTargetFile, QStringLiteral("measure/targets"),
                                               UiText::AutoEqCaption);
  if (!chosen) return;
  targetFile_ = std::move(chosen->measurement);
  targetFileName_ = QFileInfo(chosen->file).fileName();
  w_->fileName->setText(targetFileName_);
  updateButtons();
}

// Collects the window's settings into a job and starts the worker on it. The guards come before
// dropPreview(), so a call that cannot start a fit leaves the present preview as it is.
void AutoEqController::fit() {
  if (!w_ || fitting() || blockedReason()) return;
  Widgets& w = *w_;
  dropPreview();
  const presets::EqPage* page = presets::FindEqPage(model_.page().PageBlock);
  auto job = std::make_shared<Job>();
  job->page = shownPage();
  job->raw = measure_.selectedEntry()->measurement;
  const int smoothing = measure_.smoothing();
  // The fit follows the smoothing of the shown curves: 12 there means 12 here, while 0
  // (unsmoothed) becomes 48.
  job->request.measurement = measure::Smooth(job->raw, smoothing > 0 ? smoothing : kFinestFitSmoothing);
  switch (w.target->currentIndex()) {
    case int(autoeq::TargetKind::House):
      job->request.target.kind = autoeq::TargetKind::House;
      job->request.target.house = {w.bass->value(), double(w.bassHz->value()), w.treble->value(),
                                   double(w.trebleHz->value())};
      break;
    case int(autoeq::TargetKind::File):
      job->request.target.kind = autoeq::TargetKind::File;
      job->request.target.file = targetFile_;
      break;
    default:
      job->request.target.kind = autoeq::TargetKind::Flat;
      break;
  }
  job->request.bands = shownBands();
  // The tick replaces the mark set by PageBands(): a flat band the user unticked is protected, and
  // a band in use that was ticked may be changed.
  for (std::size_t b = 0; b < job->request.bands.size() && int(b) < w.bands->count(); ++b)
    job->request.bands[b].free = w.bands->item(int(b))->checkState() == Qt::Checked;
  autoeq::FitSettings& settings = job->request.settings;
  settings.lowHz = w.low->value();
  settings.highHz = w.high->value();
  settings.maxBoostDb = w.boost->value();
  // The box's 0 stands for all free bands and is handed over as -1; 6 is passed as 6.
  settings.maxBands = w.count->value() > 0 ? w.count->value() : -1;
  settings.allowShelves = w.shelves->isChecked();
  settings.gainFloor = page->gainFloor();

  // The fit is plain C++ on the job's copies; the window stays responsive while it runs.
  proposal_ = job;
  // Each fit gets its own number. dropPreview() raises the counter when it drops a proposal, so
  // the result of a dropped fit no longer matches when it arrives.
  const int generation = ++generation_;
  // The worker captures only the shared job, which stays alive even when the proposal is dropped.
  // From here until the fit is done, the window must not write to the request or read the result.
  worker_ = QThread::create([job] { job->result = autoeq::FitEq(job->request); });
  // With this object as context the handler runs in its thread, not the worker's, and is not
  // called once the object is gone.
  connect(worker_, &QThread::finished, this, [this, job, generation] { onFitDone(job, generation); });
  worker_->start();
  status_ = nullptr;
  updateButtons();
}

// Runs when a worker ends, whether or not its result is still wanted. The thread is cleaned up
// first in each case, and fitFinished is emitted on each way out, so a listener also hears of fits
// that failed or were dropped.
void AutoEqController::onFitDone(const std::shared_ptr<Job>& job, int generation) {
  // Taken out of worker_ so that the destructor cannot wait for it or delete it a second time.
  QThread* finished = std::exchange(worker_, nullptr);
  // The finished signal is emitted just before the thread really ends, and deleting it earlier
  // would be an error.
  finished->wait();
  delete finished;
  if (generation != generation_ || proposal_ != job) {
    // Dropped while it ran: nothing is shown.
    updateButtons();
    emit fitFinished();
    return;
  }
  // Must come before showPreview(), since updateButtons() asks preview() whether there is
  // something to apply.
  job->done = true;
  if (!job->result.ok()) {
    // A failed fit leaves no proposal. The error is copied into the status function, because the
    // result goes away with the job.
    proposal_.reset();
    setStatus([this, error = *job->result.error] { return problemText(error); });
  } else if (!proposalStillHolds()) {
    dropPreview(UiText::AutoEqPageChanged);
  } else {
    // Counted before showPreview(), which needs the number for its summary and for the apply
    // button.
    job->writes = int(autoeq::PageFitWrites(job->page.block, job->request.bands, job->result).size());
    showPreview();
  }
  emit fitFinished();
}

// Draws the target and the prediction over the measurement, lists the bands and writes the
// summary. It needs a finished, successful proposal, and can be repeated at will: retranslate()
// calls it for the new language.
void AutoEqController::showPreview() {
  Widgets& w = *w_;
  const Job& job = *proposal_;
  const autoeq::FitResult& r = job.result;
  graph::BackgroundCurve target{text(UiText::AutoEqTargetCurve), kTargetColour, {}, Qt::DashLine};
  graph::BackgroundCurve predicted{text(UiText::AutoEqPredicted).arg(QString::fromStdString(job.raw.name)),
                                   kPredictedColour,
                                   {},
                                   Qt::SolidLine};
  // The target and the prediction share one frequency axis, point by point.
  for (std::size_t i = 0; i < r.frequencyHz.size(); ++i) {
    target.points.append({r.frequencyHz[i], r.targetDb[i]});
    predicted.points.append({r.frequencyHz[i], r.predictedDb[i]});
  }
  measure_.setOverlay({target, predicted}, job.raw);

  // Every band the fit changes: those it set and any freed band in use that it made flat.
  w.result->clear();
  for (std::size_t b = 0; b < r.bands.size(); ++b) {
    // The result lists its bands in the request's order, so the same index gives a band before and
    // after.
    const EqBand& before = job.request.bands[b].values;
    const EqBand& after = r.bands[b];
    const bool set = std::find(r.fittedBands.begin(), r.fittedBands.end(), int(b)) != r.fittedBands.end();
    // Only the Q in force is compared: a difference in the shelf's Q of a band that is a peak
    // before and after is no change.
    const bool changed = before.type != after.type || before.frequency != after.frequency ||
                         before.gain != after.gain || QIndexOf(before) != QIndexOf(after);
    if (!set && !changed) continue;
    auto* item = new QTreeWidgetItem(w.result);
    item->setText(0, QString::number(b + 1));
    item->setText(1, TypeText(after.type));
    item->setText(2, FrequencyText(after.frequency) + QStringLiteral(" Hz"));
    item->setText(3, GainText(after.gain) + QStringLiteral(" dB"));
    item->setText(4, QText(after));
    for (int c = 2; c <= 4; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The numbers are captured by value, so the summary can be written again in another language
  // without reaching into the job.
  setStatus([this, r, writes = job.writes] {
    QString summary = text(UiText::AutoEqResult)
                          .arg(r.rmsBeforeDb, 0, 'f', 2)
                          .arg(r.rmsAfterDb, 0, 'f', 2)
                          .arg(r.lowHz, 0, 'f', 0)
                          .arg(r.highHz, 0, 'f', 0)
                          .arg(QString::asprintf("%+.2f", r.maxDeviationDb))
                          .arg(r.maxDeviationHz, 0, 'f', 0);
    // The fit succeeded but gives no word to store; the added line says so, and the apply button
    // stays disabled.
    if (writes == 0) summary += QLatin1Char('\n') + text(UiText::AutoEqNothingHelps);
    return summary;
  });
}

// Removes the proposal, its curves and its rows, and shows the given status or, without one, the
// usual line. It does not stop a running worker: the raised generation makes onFitDone() ignore
// what that worker brings.
void AutoEqController::dropPreview(std::optional<UiText> status) {
  if (proposal_) ++generation_;
  proposal_.reset();
  measure_.clearOverlay();
  if (w_) w_->result->clear();
  status_ = nullptr;
  // Keeps the text's id rather than the text, so the message follows the language.
  if (status) status_ = [this, id = *status] { return text(id); };
  updateButtons();
}

void AutoEqController::cancel() {
  // Nothing was stored by the fit: dropping the preview is all there is to undo.
  dropPreview();
}

// Stores the proposal through the history, never directly in the model, so that one undo takes
// back the whole EQ. The words are worked out before the preview is dropped, and the status is set
// last, because dropPreview() and refreshBands() can both clear it.
void AutoEqController::apply() {
  if (!preview() || fitting()) return;
  // Checked again right before storing. The key includes the selection's device address, so the
  // words below go to the EQ that was fitted.
  if (!proposalStillHolds()) {
    dropPreview(UiText::AutoEqPageChanged);
    return;
  }
  const std::shared_ptr<Job> job = proposal_;
  std::vector<WordValue> words;
  for (const presets::EqWrite& write :
       autoeq::PageFitWrites(job->page.block, job->request.bands, job->result))
    words.push_back({DeviceAddress(write.address, model_.selection()), write.value});
  // Made in the language of the moment and handed to the history as finished text.
  const QString label = text(UiText::AutoEqStep).arg(eqText_.shownEqName());
  dropPreview();
  // One group in the model: one undoable step, written one word per acknowledgement.
  ownStore_ = true;
  // Returns a record for each word that really changed; their number is what the status reports.
  const std::vector<ParameterChange> records =
      history_.applyStep(std::move(words), ChangeCause::AutoEq, label);
  ownStore_ = false;
  // The model's notices were ignored during the store, so the ticks, colours and tips are brought
  // up to date here.
  refreshBands();
  setStatus([this, count = records.size()] { return text(UiText::AutoEqApplied).arg(count); });
}

// There is deliberately no default case; the empty text at the end is reached only by a value
// outside the listed problems.
QString AutoEqController::problemText(const autoeq::FitError& error) const {
  switch (error.problem) {
    case autoeq::FitProblem::NoMeasurement:
      return text(UiText::AutoEqProblemNoMeasurement);
    case autoeq::FitProblem::BadRange:
      return text(UiText::AutoEqProblemBadRange);
    case autoeq::FitProblem::RangeNotMeasured:
      return text(UiText::AutoEqProblemRangeNotMeasured);
    case autoeq::FitProblem::BadTarget:
      return text(UiText::AutoEqProblemBadTarget);
    case autoeq::FitProblem::BadMaxBoost:
      return text(UiText::AutoEqProblemBadBoost);
    case autoeq::FitProblem::NoFreeBand:
      return text(UiText::AutoEqAllProtected);
  }
  return {};
}

}  // namespace sonexa::ui
