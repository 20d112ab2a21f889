// The measurement panel and its list; see MeasureController.h.
#include "ui/measure/MeasureController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "graph/qt/GraphArea.h"
#include "measure/Smoothing.h"
#include "measure/qt/AudioDevices.h"
#include "measure/qt/InputStream.h"
#include "measure/qt/OutputStream.h"
#include "ui/Dialogs.h"
#include "ui/LanguageTable.h"
#include "ui/spectrum/SpectrumController.h"

namespace sonexa::ui {

namespace {

// Colours of the measurements in turn: clear against the grid and unlike the orange EQ curve.
const QColor kColours[] = {QColor(0, 114, 189),  QColor(119, 172, 48), QColor(126, 47, 142),
                           QColor(77, 190, 238), QColor(162, 20, 47),  QColor(0, 150, 136),
                           QColor(90, 90, 90)};
// Kept out of kColours, so a stored measurement is not given the colour of the running analyser's
// curve.
const QColor kLiveColour(40, 40, 200);

// Indexed by the row of the smoothing box: the n of 1/n octave, 0 for none. Row 3 gives 12 and
// reads "1/12". The order must match the texts retranslate() puts in the box.
constexpr int kSmoothing[] = {0, 48, 24, 12, 6, 3};
// A frequency range in Hz over which curves are brought to a common level; a high of 0 means no
// alignment.
struct Band {
  double low, high;
};
// Indexed by the row of the align box, so the order must match the texts in retranslate(). Row 0
// is "none": redrawCurves() tests high > 0 and leaves the curves unshifted.
constexpr Band kAlignBands[] = {{0, 0}, {200, 2000}, {500, 2000}, {1000, 4000}};

}  // namespace

// Plain pointers to the panel's widgets, filled in by build(). The widgets are children of panel_,
// which deletes them; this struct frees nothing. A null w_ means the panel has not been built, and
// methods that may run earlier test for it.
struct MeasureController::Widgets {
  QLabel* outputLabel;
  QComboBox* output;
  QLabel* inputLabel;
  QComboBox* input;
  QLabel* lengthLabel;
  QDoubleSpinBox* length;
  QLabel* levelLabel;
  QDoubleSpinBox* level;
  QLabel* averagesLabel;
  QSpinBox* averages;
  QLabel* channelLabel;
  QComboBox* channel;
  QLabel* calibrationLabel;
  QLabel* calibrationName;
  QPushButton* calibrationChoose;
  QPushButton* start;
  QLabel* status;
  QPushButton* pink;
  QDoubleSpinBox* pinkLevel;
  QPushButton* analyser;
  QComboBox* averaging;
  QPushButton* keep;
  QLabel* smoothingLabel;
  QComboBox* smoothing;
  QLabel* alignLabel;
  QComboBox* align;
  QTreeWidget* list;
  QPushButton* import;
  QPushButton* save;
  QPushButton* remove;
  // Runs while the analyser is on and redraws its moving curve.
  QTimer* liveTimer;
};

// Builds no widgets: the panel is made by the first open(), so until then the controller works
// with w_ null. The references are stored as they are, so what they refer to must outlive the
// controller.
MeasureController::MeasureController(const ChannelToolsView& tools, const GraphPanelView& graph,
                                     const Language& language, Dialogs& dialogs, SpectrumController& spectrum,
                                     QWidget* window, QObject* parent)
    : QObject(parent),
      tools_(tools),
      graph_(graph),
      language_(language),
      dialogs_(dialogs),
      spectrum_(spectrum),
      window_(window) {
  // The view may carry no measure button; the panel then opens through open() alone.
  if (tools_.measure) connect(tools_.measure, &QToolButton::clicked, this, [this] { open(); });
}

// The sweep and both streams go before the panel: their signals lead to slots that use the widgets
// through w_, and w_ would still point at them after the panel is deleted. If the panel was never
// opened, the delete acts on null and does nothing.
MeasureController::~MeasureController() {
  sweep_.reset();
  pink_.reset();
  analyserInput_.reset();
  delete panel_;
}

QString MeasureController::text(UiText id) const {
  return language_.text(id);
}

// Built on first use and kept afterwards, so closing and reopening the panel preserves its
// settings. It is not modal and may lie behind other windows, hence the raise.
void MeasureController::open() {
  if (!panel_) build();
  panel_->show();
  panel_->raise();
}

// The order matters: create the widgets, fill the boxes, set the defaults, and only then connect
// the signals, so that none of the filling starts a redraw or switches a device. The measurement
// list is filled last.
void MeasureController::build() {
  panel_ = new QDialog(window_, Qt::Tool);
  panel_->setObjectName(QStringLiteral("MeasurePanel"));
  panel_->setModal(false);
  w_ = std::make_unique<Widgets>();
  Widgets& w = *w_;
  // Names a widget and returns it with its own type, so that creating, naming and storing it fit
  // in one statement.
  const auto named = [](auto* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  // The panel's own controls in the first column; further sections in columns beside it.
  columns_ = new QHBoxLayout(panel_);
  auto* layout = new QVBoxLayout();
  columns_->addLayout(layout, 1);
  auto* form = new QGridLayout();
  layout->addLayout(form);
  int row = 0;
  // A field without an extra widget spans columns 1 and 2, as the output box does. With one, the
  // field keeps column 1 and the extra takes column 2, as the calibration name and its button do.
  const auto addRow = [&](QLabel* label, QWidget* field, QWidget* extra = nullptr) {
    form->addWidget(label, row, 0);
    form->addWidget(field, row, 1, 1, extra ? 1 : 2);
    if (extra) form->addWidget(extra, row, 2);
    ++row;
  };
  w.outputLabel = named(new QLabel(panel_), "MeasureOutputLabel");
  w.output = named(new QComboBox(panel_), "MeasureOutputBox");
  addRow(w.outputLabel, w.output);
  w.inputLabel = named(new QLabel(panel_), "MeasureInputLabel");
  w.input = named(new QComboBox(panel_), "MeasureInputBox");
  addRow(w.inputLabel, w.input);
  w.lengthLabel = named(new QLabel(panel_), "MeasureLengthLabel");
  w.length = named(new QDoubleSpinBox(panel_), "MeasureLengthBox");
  w.length->setRange(1, 8);
  w.length->setDecimals(1);
  w.length->setValue(4);
  w.length->setSuffix(QStringLiteral(" s"));
  addRow(w.lengthLabel, w.length);
  w.levelLabel = named(new QLabel(panel_), "MeasureLevelLabel");
  w.level = named(new QDoubleSpinBox(panel_), "MeasureLevelBox");
  // 0 dBFS is digital full scale, so the range ends there. The default of -12 is about a quarter
  // of full-scale amplitude: 10^(-12/20) = 0.25.
  w.level->setRange(-60, 0);
  w.level->setDecimals(0);
  w.level->setValue(-12);
  w.level->setSuffix(QStringLiteral(" dBFS"));
  addRow(w.levelLabel, w.level);
  w.averagesLabel = named(new QLabel(panel_), "MeasureAveragesLabel");
  w.averages = named(new QSpinBox(panel_), "MeasureAveragesBox");
  // No value is set: a spin box starts at 0, and the range lifts that to 1, a single sweep.
  w.averages->setRange(1, 16);
  addRow(w.averagesLabel, w.averages);
  w.channelLabel = named(new QLabel(panel_), "MeasureChannelLabel");
  w.channel = named(new QComboBox(panel_), "MeasureChannelBox");
  // The six names are suggestions. The box is read with currentText(), so a typed name works as
  // well as a listed one.
  w.channel->setEditable(true);
  w.channel->addItems({QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("C"), QStringLiteral("SUB"),
                       QStringLiteral("SL"), QStringLiteral("SR")});
  addRow(w.channelLabel, w.channel);
  w.calibrationLabel = named(new QLabel(panel_), "MeasureCalibrationLabel");
  w.calibrationName = named(new QLabel(panel_), "MeasureCalibrationName");
  w.calibrationChoose = named(new QPushButton(panel_), "MeasureCalibrationBtn");
  addRow(w.calibrationLabel, w.calibrationName, w.calibrationChoose);

  auto* startRow = new QHBoxLayout();
  w.start = named(new QPushButton(panel_), "MeasureStartBtn");
  w.status = named(new QLabel(panel_), "MeasureStatusLabel");
  w.status->setWordWrap(true);
  startRow->addWidget(w.start);
  startRow->addWidget(w.status, 1);
  layout->addLayout(startRow);

  auto* noiseRow = new QHBoxLayout();
  w.pink = named(new QPushButton(panel_), "MeasurePinkBtn");
  w.pink->setCheckable(true);
  w.pinkLevel = named(new QDoubleSpinBox(panel_), "MeasurePinkLevelBox");
  // -20 dBFS, the default below, is a tenth of full-scale amplitude. The top of the range is lower
  // than that of the sweep level.
  w.pinkLevel->setRange(-60, -6);
  w.pinkLevel->setDecimals(0);
  w.pinkLevel->setValue(-20);
  w.pinkLevel->setSuffix(QStringLiteral(" dBFS"));
  w.pinkLevel->setMinimumWidth(96);
  w.analyser = named(new QPushButton(panel_), "MeasureAnalyserBtn");
  w.analyser->setCheckable(true);
  w.averaging = named(new QComboBox(panel_), "MeasureAveragingBox");
  // The width follows a fixed length of 11 characters instead of the longest item, so longer
  // translated texts do not widen the row.
  w.averaging->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  w.averaging->setMinimumContentsLength(11);
  w.keep = named(new QPushButton(panel_), "MeasureKeepBtn");
  noiseRow->addWidget(w.pink);
  noiseRow->addWidget(w.pinkLevel);
  noiseRow->addSpacing(8);
  noiseRow->addWidget(w.analyser);
  noiseRow->addWidget(w.averaging);
  noiseRow->addWidget(w.keep);
  layout->addLayout(noiseRow);

  auto* viewRow = new QHBoxLayout();
  w.smoothingLabel = named(new QLabel(panel_), "MeasureSmoothingLabel");
  w.smoothing = named(new QComboBox(panel_), "MeasureSmoothingBox");
  w.alignLabel = named(new QLabel(panel_), "MeasureAlignLabel");
  w.align = named(new QComboBox(panel_), "MeasureAlignBox");
  viewRow->addWidget(w.smoothingLabel);
  viewRow->addWidget(w.smoothing);
  viewRow->addSpacing(8);
  viewRow->addWidget(w.alignLabel);
  viewRow->addWidget(w.align, 1);
  layout->addLayout(viewRow);

  w.list = named(new QTreeWidget(panel_), "MeasureList");
  w.list->setColumnCount(3);
  w.list->setRootIsDecorated(false);
  w.list->setMinimumHeight(120);
  // By default the last column takes the spare width. With that off, the name column can take it
  // instead.
  w.list->header()->setStretchLastSection(false);
  w.list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  layout->addWidget(w.list, 1);
  auto* listRow = new QHBoxLayout();
  w.import = named(new QPushButton(panel_), "MeasureImportBtn");
  w.save = named(new QPushButton(panel_), "MeasureSaveBtn");
  w.remove = named(new QPushButton(panel_), "MeasureDeleteBtn");
  listRow->addWidget(w.import);
  listRow->addWidget(w.save);
  listRow->addWidget(w.remove);
  listRow->addStretch(1);
  layout->addLayout(listRow);

  // Four redraws a second, whatever the rate at which audio blocks reach the analyser. The timer
  // is started by onAnalyserToggled(), not here.
  w.liveTimer = new QTimer(panel_);
  w.liveTimer->setInterval(250);

  // Must precede the two setCurrentIndex() calls below: retranslate() puts the rows into the
  // smoothing and align boxes, and an index cannot be selected in an empty box.
  retranslate();
  fillDevices();
  // Together with the next line this gives the values that smoothing() and redrawCurves() use
  // before the panel exists: kSmoothing[3] = 12 and kAlignBands[2]. Change them together, or
  // opening the panel would alter how later redraws look.
  w.smoothing->setCurrentIndex(3);  // 1/12 octave
  w.align->setCurrentIndex(2);      // 500 Hz .. 2 kHz

  connect(w.start, &QPushButton::clicked, this, &MeasureController::onStartClicked);
  connect(w.pink, &QPushButton::toggled, this, &MeasureController::onPinkToggled);
  // The level is handed over when the stream starts, so a new level needs a new stream. The button
  // is already checked and would emit nothing, hence the direct call to the slot.
  connect(w.pinkLevel, &QDoubleSpinBox::valueChanged, this, [this] {
    if (pink_ && pink_->running()) onPinkToggled(true);
  });
  connect(w.analyser, &QPushButton::toggled, this, &MeasureController::onAnalyserToggled);
  // Row 1 is the infinite average, as ordered in retranslate(); any other index means exponential.
  connect(w.averaging, &QComboBox::currentIndexChanged, this, [this](int index) {
    analyser_.setMode(index == 1 ? measure::AveragingMode::Infinite : measure::AveragingMode::Exponential,
                      1.0);
  });
  connect(w.keep, &QPushButton::clicked, this, &MeasureController::onKeepAverage);
  connect(w.calibrationChoose, &QPushButton::clicked, this, &MeasureController::onChooseCalibration);
  connect(w.smoothing, &QComboBox::currentIndexChanged, this, [this] { redrawCurves(); });
  connect(w.align, &QComboBox::currentIndexChanged, this, [this] { redrawCurves(); });
  connect(w.import, &QPushButton::clicked, this, &MeasureController::onImport);
  connect(w.save, &QPushButton::clicked, this, &MeasureController::onSave);
  connect(w.remove, &QPushButton::clicked, this, &MeasureController::onDelete);
  connect(w.list, &QTreeWidget::itemChanged, this, &MeasureController::onItemChanged);
  connect(w.list, &QTreeWidget::currentItemChanged, this, [this] {
    // Rebuilding the list also changes its current row. Those changes are muted here, and the
    // callers that alter the entries emit the signal themselves once everything is consistent.
    if (!filling_) emit selectionChanged();
  });
  connect(w.liveTimer, &QTimer::timeout, this, [this] { redrawCurves(); });
  // The spectrum listens to the input chosen for measuring.
  connect(w.input, &QComboBox::currentIndexChanged, this, [this] {
    // Connected after fillDevices(), so building the panel does not move the spectrum to another
    // input. When the lookup finds no device, the spectrum keeps the input it has.
    const auto device = measure::FindInputDevice(w_->input->currentData().toString());
    if (device) spectrum_.useInput(*device);
  });
  refillList();
  // From here on addSection() has a layout to add to. open() builds the panel only when there is
  // none, so this is the moment for other sections to join it.
  emit panelBuilt();
}

// Does nothing before the panel is built, so call it from panelBuilt or later. The layout makes
// the section a child of the panel, which then deletes it.
void MeasureController::addSection(QWidget* section) {
  if (columns_) columns_->addWidget(section, 1);
}

// Relies on row i of the list showing entries_[i]. With no current item the index is -1 and the
// result is nullptr. The pointer leads into entries_, so do not keep it across an add or a delete.
const MeasurementEntry* MeasureController::selectedEntry() const {
  if (!w_) return nullptr;
  const int index = w_->list->indexOfTopLevelItem(w_->list->currentItem());
  return index >= 0 && index < static_cast<int>(entries_.size()) ? &entries_[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

// A box without a selection reports -1, which is taken as row 0, no smoothing.
int MeasureController::smoothing() const {
  return w_ ? kSmoothing[std::max(0, w_->smoothing->currentIndex())] : 12;
}

// The curves are kept unshifted, along with the measurement they belong to, so redrawCurves() can
// work out their offset again whenever the smoothing or the alignment band changes.
void MeasureController::setOverlay(QVector<graph::BackgroundCurve> curves,
                                   const measure::Measurement& alignTo) {
  overlay_ = std::move(curves);
  overlayAlignTo_ = alignTo;
  redrawCurves();
}

// Returns early when there is nothing to remove, which saves a redraw.
void MeasureController::clearOverlay() {
  if (overlay_.isEmpty()) return;
  overlay_.clear();
  overlayAlignTo_ = {};
  redrawCurves();
}

// Also serves as the first filling of the texts during build(). Before that there are no widgets
// to rewrite.
void MeasureController::retranslate() {
  if (!w_) return;
  Widgets& w = *w_;
  panel_->setWindowTitle(text(UiText::MeasureCaption));
  w.outputLabel->setText(text(UiText::MeasureOutput));
  w.inputLabel->setText(text(UiText::MeasureInput));
  w.lengthLabel->setText(text(UiText::MeasureLength));
  w.levelLabel->setText(text(UiText::MeasureLevel));
  w.averagesLabel->setText(text(UiText::MeasureAverages));
  w.channelLabel->setText(text(UiText::MeasureChannel));
  w.calibrationLabel->setText(text(UiText::MeasureCalibration));
  // A chosen file's name stays as it is; only the "no calibration" text depends on the language.
  w.calibrationName->setText(calibration_ ? calibrationName_ : text(UiText::MeasureNoCalibration));
  w.calibrationChoose->setText(text(UiText::MeasureChoose));
  // The language may change in the middle of a sweep, so the caption follows the running state.
  w.start->setText(text(sweep_ && sweep_->running() ? UiText::MeasureStop : UiText::MeasureStart));
  w.pink->setText(text(UiText::MeasurePink));
  w.analyser->setText(text(UiText::MeasureAnalyser));
  w.keep->setText(text(UiText::MeasureKeepAverage));
  w.smoothingLabel->setText(text(UiText::MeasureSmoothing));
  w.alignLabel->setText(text(UiText::MeasureAlign));
  w.import->setText(text(UiText::MeasureImport));
  w.save->setText(text(UiText::MeasureSave));
  w.remove->setText(text(UiText::MeasureDelete));
  w.list->setHeaderLabels(
      {text(UiText::MeasureColumnName), text(UiText::MeasureColumnTime), text(UiText::MeasureColumnChannel)});
  // Replaces the items but keeps the selected row: a box on row 3 is on row 3 again afterwards. On
  // the first filling the index is -1 and becomes 0. Signals are blocked because clearing the box
  // would otherwise trigger redraws or change the averaging mode along the way.
  const auto refill = [](QComboBox* box, const QStringList& items) {
    const int index = std::max(0, box->currentIndex());
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(index);
  };
  refill(w.averaging, {text(UiText::MeasureExponential), text(UiText::MeasureInfinite)});
  refill(w.smoothing, {text(UiText::MeasureSmoothingNone), QStringLiteral("1/48"), QStringLiteral("1/24"),
                       QStringLiteral("1/12"), QStringLiteral("1/6"), QStringLiteral("1/3")});
  refill(w.align, {text(UiText::MeasureAlignNone), QStringLiteral("200 Hz – 2 kHz"),
                   QStringLiteral("500 Hz – 2 kHz"), QStringLiteral("1 – 4 kHz")});
  // Row 0 is the default device and the only translated row; the others carry the devices' own
  // descriptions. The boxes are still empty when build() first calls this method.
  if (w.output->count() > 0) w.output->setItemText(0, text(UiText::MeasureDefaultDevice));
  if (w.input->count() > 0) w.input->setItemText(0, text(UiText::MeasureDefaultDevice));
}

// Each row shows a description and carries the device name as its data. The name is what the later
// device lookups and the sweep request read. The default entry must come first, since
// retranslate() rewrites row 0.
void MeasureController::fillDevices() {
  Widgets& w = *w_;
  const QSignalBlocker blockOut(w.output);
  const QSignalBlocker blockIn(w.input);
  w.output->clear();
  w.input->clear();
  w.output->addItem(text(UiText::MeasureDefaultDevice), QString());
  w.input->addItem(text(UiText::MeasureDefaultDevice), QString());
  for (const measure::AudioDeviceEntry& d : measure::OutputDevices())
    w.output->addItem(d.description, d.name);
  for (const measure::AudioDeviceEntry& d : measure::InputDevices()) w.input->addItem(d.description, d.name);
}

void MeasureController::setStatus(const QString& status) {
  if (w_) w_->status->setText(status);
}

// One button starts and stops. A click during a sweep only asks it to stop; the caption is set
// back by onSweepFinished() or onSweepFailed().
void MeasureController::onStartClicked() {
  if (sweep_ && sweep_->running()) {
    sweep_->stop();
    return;
  }
  Widgets& w = *w_;
  measure::SweepRequest request;
  request.output = w.output->currentData().toString();
  request.input = w.input->currentData().toString();
  request.sweep.seconds = w.length->value();
  request.sweep.levelDbfs = w.level->value();
  request.averages = w.averages->value();
  request.calibration = calibration_;
  // The pink noise and the averaged spectrum use the same devices: they rest while the sweeps run.
  w.pink->setChecked(false);
  // setChecked(false) emits toggled at once, so both slots have destroyed their streams before the
  // sweep starts. Neither is switched on again afterwards.
  w.analyser->setChecked(false);
  // Each run gets a new object. Replacing the old one also removes its connections, so no result
  // is delivered twice.
  sweep_ = std::make_unique<measure::SweepMeasurement>();
  connect(sweep_.get(), &measure::SweepMeasurement::sweepStarted, this,
          [this](int n, int of) { setStatus(text(UiText::MeasureSweepOf).arg(n).arg(of)); });
  connect(sweep_.get(), &measure::SweepMeasurement::finished, this, &MeasureController::onSweepFinished);
  connect(sweep_.get(), &measure::SweepMeasurement::failed, this, &MeasureController::onSweepFailed);
  // Set before start(): should a failure be reported from inside that call, onSweepFailed() has
  // the last word on the caption.
  w.start->setText(text(UiText::MeasureStop));
  sweep_->start(request);
}

// The channel is read now, not at the start, so a name changed during the sweep is the one stored.
void MeasureController::onSweepFinished(const measure::Measurement& m) {
  w_->start->setText(text(UiText::MeasureStart));
  setStatus(text(UiText::MeasureDone));
  add(m, w_->channel->currentText());
}

void MeasureController::onSweepFailed(measure::SweepFailure failure, const measure::LevelReport& report) {
  w_->start->setText(text(UiText::MeasureStart));
  QString why;
  switch (failure) {
    case measure::SweepFailure::NoOutputDevice:
      why = text(UiText::MeasureNoOutput);
      break;
    case measure::SweepFailure::NoInputDevice:
      why = text(UiText::MeasureNoInput);
      break;
    case measure::SweepFailure::OutputFailed:
      why = text(UiText::MeasureOutputFailed);
      break;
    case measure::SweepFailure::InputFailed:
      why = text(UiText::MeasureInputFailed);
      break;
    case measure::SweepFailure::NothingPlayed:
      why = text(UiText::MeasureNothingPlayed);
      break;
    // Stopping is the user's own choice, so it shows in the status without a message box.
    case measure::SweepFailure::Stopped:
      setStatus(text(UiText::MeasureStopped));
      return;
    case measure::SweepFailure::Clipping:
      why = text(UiText::MeasureClipping);
      break;
    case measure::SweepFailure::NearNoiseFloor:
      // Both levels are given with one decimal, so -42.37 reads -42.4; the signal fills the first
      // place in the text and the noise the second.
      why = text(UiText::MeasureNearNoise).arg(report.signalDbfs, 0, 'f', 1).arg(report.noiseDbfs, 0, 'f', 1);
      break;
  }
  // The status keeps the reason on the panel after the message has been closed.
  setStatus(why);
  dialogs_.inform(why, text(UiText::MeasureCaption));
}

// Switching off destroys the stream. Calling this with true while noise is playing replaces the
// stream, which is how a new level takes effect.
void MeasureController::onPinkToggled(bool on) {
  if (!on) {
    pink_.reset();
    return;
  }
  const auto device = measure::FindOutputDevice(w_->output->currentData().toString());
  pink_ = std::make_unique<measure::OutputStream>();
  // The test for a device comes first, so *device is not read when the lookup found none.
  if (!device || !pink_->startPinkNoise(*device, w_->pinkLevel->value())) {
    pink_.reset();
    // Without the blocker, unchecking the button would run this slot again with false.
    const QSignalBlocker block(w_->pink);
    w_->pink->setChecked(false);
    // A device that was found but did not start and a missing device get different texts.
    const QString why = text(device ? UiText::MeasureOutputFailed : UiText::MeasureNoOutput);
    setStatus(why);
    dialogs_.inform(why, text(UiText::MeasureCaption));
  }
}

void MeasureController::onAnalyserToggled(bool on) {
  if (!on) {
    analyserInput_.reset();
    w_->liveTimer->stop();
    // Must follow the reset of analyserInput_: redrawCurves() draws the live curve as long as that
    // pointer is set.
    redrawCurves();
    return;
  }
  const auto device = measure::FindInputDevice(w_->input->currentData().toString());
  // The average is cleared on switching on, not off, so the last one can still be kept after the
  // analyser has stopped.
  analyser_.reset();
  analyserInput_ = std::make_unique<measure::InputStream>();
  if (!device || !analyserInput_->start(*device)) {
    analyserInput_.reset();
    const QSignalBlocker block(w_->analyser);
    w_->analyser->setChecked(false);
    const QString why = text(device ? UiText::MeasureInputFailed : UiText::MeasureNoInput);
    setStatus(why);
    dialogs_.inform(why, text(UiText::MeasureCaption));
    return;
  }
  // The connection ends with the stream, so nothing is fed once analyserInput_ has been reset. The
  // span only borrows the samples for the length of the call.
  connect(analyserInput_.get(), &measure::InputStream::samplesReady, this,
          [this](const QVector<float>& mono) {
            analyser_.feed(std::span(mono.constData(), static_cast<std::size_t>(mono.size())));
          });
  w_->liveTimer->start();
}

// With no block analysed yet there is no average to store, and the click does nothing.
void MeasureController::onKeepAverage() {
  if (analyser_.blocks() == 0) return;
  measure::Measurement m = analyser_.average(true);
  if (calibration_) measure::ApplyCalibration(m, *calibration_);
  // Gives a name such as the analyser's caption followed by 14:05:09. Both parts are filled in by
  // one arg() call, so a percent sign in the caption is not taken for a place to fill.
  m.name = QStringLiteral("%1 %2")
               .arg(text(UiText::MeasureAnalyser), QTime::currentTime().toString(QStringLiteral("HH:mm:ss")))
               .toStdString();
  add(std::move(m), w_->channel->currentText());
}

// Turns a reader's or writer's error into a sentence. Where the text has a place for it, detail
// supplies the offending piece of the file.
QString MeasureController::fileErrorText(const QString& file, const measure::FileError& e) const {
  QString why;
  const QString detail = QString::fromStdString(e.detail);
  using measure::FileProblem;
  switch (e.problem) {
    case FileProblem::None:
      break;
    case FileProblem::CannotOpen:
      why = text(UiText::MeasureProblemCannotOpen);
      break;
    case FileProblem::NoPoints:
      why = text(UiText::MeasureProblemNoPoints);
      break;
    case FileProblem::NotANumber:
      why = text(UiText::MeasureProblemNotANumber).arg(detail);
      break;
    case FileProblem::MissingColumn:
      why = text(UiText::MeasureProblemMissingColumn);
      break;
    case FileProblem::NoFrequencyColumn:
      why = text(UiText::MeasureProblemNoFrequency);
      break;
    case FileProblem::NoMagnitudeColumn:
      why = text(UiText::MeasureProblemNoMagnitude);
      break;
    case FileProblem::FrequencyNotPositive:
      why = text(UiText::MeasureProblemNotPositive).arg(detail);
      break;
    case FileProblem::FrequencyNotRising:
      why = text(UiText::MeasureProblemNotRising).arg(detail);
      break;
    case FileProblem::CannotWrite:
      why = text(UiText::MeasureProblemCannotWrite);
      break;
  }
  const QString name = QFileInfo(file).fileName();
  return e.line > 0 ? text(UiText::MeasureFileError).arg(name).arg(e.line).arg(why)
                    : text(UiText::MeasureFileWholeError).arg(name, why);
}

// The calibration in use is replaced only after the new file has been read without error. It
// applies to later sweeps and kept averages; measurements already in the list are not
// recalculated.
void MeasureController::onChooseCalibration() {
  const QString file = dialogs_.chooseFile(Dialogs::FileChoice::Open, {text(UiText::MeasureCalibration),
                                                                       text(UiText::MeasureFileFilter),
                                                                       QStringLiteral("measure/calibration"),
                                                                       {},
                                                                       {}});
  if (file.isEmpty()) {
    // Cancelled: a calibration in use is dropped only by choosing none, so nothing changes.
    return;
  }
  const auto read = measure::ReadCalibrationFile(file.toStdString());
  if (!read.ok()) {
    dialogs_.inform(fileErrorText(file, read.error), text(UiText::MeasureCaption));
    return;
  }
  calibration_ = *read.measurement;
  calibrationName_ = QFileInfo(file).fileName();
  w_->calibrationName->setText(calibrationName_);
}

// Returns nothing both when the user cancels and when the file cannot be read. In the second case
// the message has already been shown, so callers need not report anything.
std::optional<MeasureController::ChosenMeasurement> MeasureController::chooseMeasurementFile(
    UiText title, const QString& folderKey, UiText caption) {
  const QString file =
      dialogs_.chooseFile(Dialogs::FileChoice::Open, {text(title), text(UiText::MeasureFileFilter), folderKey, {}, {}});
  if (file.isEmpty()) return std::nullopt;
  auto read = measure::ReadMeasurementFile(file.toStdString());
  if (!read.ok()) {
    dialogs_.inform(fileErrorText(file, read.error), text(caption));
    return std::nullopt;
  }
  return ChosenMeasurement{file, std::move(*read.measurement)};
}

// The channel stays empty for an imported measurement; it can be typed into the list afterwards.
void MeasureController::onImport() {
  if (auto chosen = chooseMeasurementFile(UiText::MeasureImport, QStringLiteral("measure/files"),
                                          UiText::MeasureCaption))
    add(std::move(chosen->measurement), QString());
}

// Writes the measurement as stored, without the smoothing and level shift applied for display. The
// suggested file name is the measurement's name with ".txt".
void MeasureController::onSave() {
  QTreeWidgetItem* item = w_->list->currentItem();
  if (!item) return;
  const auto& entry = entries_[static_cast<std::size_t>(w_->list->indexOfTopLevelItem(item))];
  const QString file = dialogs_.chooseFile(
      Dialogs::FileChoice::Save,
      {text(UiText::MeasureSave), text(UiText::MeasureFileFilter), QStringLiteral("measure/files"),
       QString::fromStdString(entry.measurement.name) + ".txt", QStringLiteral("txt")});
  if (file.isEmpty()) return;
  const measure::FileError e = measure::WriteMeasurementFile(file.toStdString(), entry.measurement);
  if (e.problem != measure::FileProblem::None)
    dialogs_.inform(fileErrorText(file, e), text(UiText::MeasureCaption));
}

// The row is looked up before refillList(), which deletes the items. Later entries move up by one,
// so the list is rebuilt to keep rows and entries in step. The rebuilt list has no current item,
// and since its own signal was muted, selectionChanged is emitted here.
void MeasureController::onDelete() {
  QTreeWidgetItem* item = w_->list->currentItem();
  if (!item) return;
  entries_.erase(entries_.begin() + w_->list->indexOfTopLevelItem(item));
  refillList();
  redrawCurves();
  emit selectionChanged();
}

// Receives edits by the user; changes made while the list is being filled are ignored.
void MeasureController::onItemChanged(QTreeWidgetItem* item, int column) {
  if (filling_) return;
  auto& entry = entries_[static_cast<std::size_t>(w_->list->indexOfTopLevelItem(item))];
  if (column == 0) {
    // The tick and the name share column 0 and the signal does not say which changed, so both are
    // read. A blank name is not stored: the entry keeps its former one.
    entry.shown = item->checkState(0) == Qt::Checked;
    const QString name = item->text(0).trimmed();
    if (!name.isEmpty()) entry.measurement.name = name.toStdString();
  } else if (column == 2) {
    entry.channel = item->text(2);
  }
  redrawCurves();
  emit selectionChanged();
}

// Sweeps, kept averages and imports all enter the list here. The entry is stored before the list
// is rebuilt, which puts it in the last row, and that row is then selected.
void MeasureController::add(measure::Measurement m, const QString& channel) {
  MeasurementEntry entry;
  entry.measurement = std::move(m);
  entry.time = QDateTime::currentDateTime();
  entry.channel = channel;
  // The seven colours repeat: the eighth measurement gets the first one again. Deleting an entry
  // does not turn the counter back.
  entry.colour = kColours[nextColour_++ % std::size(kColours)];
  entries_.push_back(std::move(entry));
  refillList();
  if (w_) w_->list->setCurrentItem(w_->list->topLevelItem(w_->list->topLevelItemCount() - 1));
  redrawCurves();
  emit selectionChanged();
}

// Rebuilds the whole list, one row per entry in the same order, which the lookups by row depend
// on. The current row is lost, so a caller that wants a selection must set it again.
void MeasureController::refillList() {
  if (!w_) return;
  // The item belongs to the list from its creation, so setText() reports a change. Unguarded,
  // onItemChanged() would read the still unticked box and set the entry's shown to false before
  // its tick is restored.
  filling_ = true;
  w_->list->clear();
  for (const MeasurementEntry& e : entries_) {
    auto* item = new QTreeWidgetItem(w_->list);
    item->setText(0, QString::fromStdString(e.measurement.name));
    item->setText(1, e.time.toString(QStringLiteral("HH:mm:ss")));
    item->setText(2, e.channel);
    item->setCheckState(0, e.shown ? Qt::Checked : Qt::Unchecked);
    item->setForeground(0, e.colour);
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  }
  filling_ = false;
}

// Builds the full set of curves anew from the entries, the running analyser and the overlay.
// Smoothing and alignment are applied to copies, so changing either setting starts again from the
// stored data.
void MeasureController::redrawCurves() {
  if (!graph_.area) return;
  const int smoothing = this->smoothing();
  const Band band = w_ ? kAlignBands[std::max(0, w_->align->currentIndex())] : kAlignBands[2];
  QVector<graph::BackgroundCurve> curves;
  // Smooths first and takes the offset from the smoothed data, so the level matches what is drawn.
  // With an offset of -6.5, a point at 80 dB is drawn at 73.5.
  const auto toCurve = [&](const measure::Measurement& raw, const QString& label, const QColor& colour) {
    const measure::Measurement m = measure::Smooth(raw, smoothing);
    const double offset = band.high > 0 ? measure::AlignmentOffset(m, band.low, band.high) : 0.0;
    graph::BackgroundCurve c{label, colour, {}};
    c.points.reserve(static_cast<qsizetype>(m.frequencyHz.size()));
    for (std::size_t i = 0; i < m.frequencyHz.size(); ++i)
      c.points.append({m.frequencyHz[i], m.magnitudeDb[i] + offset});
    curves.append(std::move(c));
  };
  for (const MeasurementEntry& e : entries_)
    if (e.shown) toCurve(e.measurement, QString::fromStdString(e.measurement.name), e.colour);
  // The live curve needs a running input and at least one analysed block; until the first block
  // arrives there is nothing to average.
  if (analyserInput_ && analyser_.blocks() > 0)
    toCurve(analyser_.average(true), text(UiText::MeasureAnalyser), kLiveColour);
  if (!overlay_.isEmpty()) {
    // The overlay moves with the measurement it belongs to.
    const double offset =
        band.high > 0
            ? measure::AlignmentOffset(measure::Smooth(overlayAlignTo_, smoothing), band.low, band.high)
            : 0.0;
    // Each curve is copied before it is shifted. Moving overlay_ itself would add the offset again
    // at each redraw: with 3 dB and the live timer's four redraws a second, it would climb 12 dB a
    // second.
    for (graph::BackgroundCurve c : overlay_) {
      for (QPointF& p : c.points) p.setY(p.y() + offset);
      curves.append(std::move(c));
    }
  }
  // Replaces the whole set, so hidden and deleted measurements disappear without being removed one
  // by one.
  graph_.area->plot()->setBackgroundCurves(std::move(curves));
}

}  // namespace sonexa::ui
