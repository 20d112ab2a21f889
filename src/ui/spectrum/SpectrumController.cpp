// The spectrum button, the capture hand-over and the analysis cycle; see SpectrumController.h.
#include "ui/spectrum/SpectrumController.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QToolButton>

#include "graph/qt/GraphArea.h"
#include "spectrum/qt/AudioCapture.h"
#include "ui/ControlLooks.h"
#include "ui/Dialogs.h"
#include "ui/DragState.h"
#include "ui/LanguageTable.h"

namespace sonexa::ui {

SpectrumController::SpectrumController(const ChannelToolsView& tools, const GraphPanelView& graph,
                                       const HiddenPartsView& hidden, const DragState& drag,
                                       const Language& language, Dialogs& dialogs, bool capture,
                                       QObject* parent)
    : QObject(parent),
      tools_(tools),
      graph_(graph),
      hidden_(hidden),
      drag_(drag),
      language_(language),
      dialogs_(dialogs),
      wantsInput_(capture) {
  connect(tools_.spectrum, &QToolButton::clicked, this, [this] { onSpectrumClicked(); });
  connect(tools_.lowFloor, &QToolButton::clicked, this, [this] { onLowFloorClicked(); });
}

void SpectrumController::openInput() {
  if (wantsInput_ && !capture_) openCapture(QAudioDevice());
}

void SpectrumController::useInput(const QAudioDevice& device) {
  if (!wantsInput_) return;  // built without an input (tests): stays without one
  openCapture(device);
}

void SpectrumController::openCapture(const QAudioDevice& device) {
  capture_.reset();
  capture_ = device.isNull() ? std::make_unique<spectrum::AudioCapture>()
                             : std::make_unique<spectrum::AudioCapture>(device);
  {
    // Complete buffers arrive on this thread; the analyser keeps the latest one while the spectrum is on.
    connect(capture_.get(), &spectrum::AudioCapture::bufferReady, this, [this](const QByteArray& buffer) {
      analyser_.OnSamples(std::span(reinterpret_cast<const std::uint8_t*>(buffer.constData()),
                                    static_cast<std::size_t>(buffer.size())),
                          drag_.dragging);
    });
    connect(capture_.get(), &spectrum::AudioCapture::captureError, this, [this](const QString& line) {
      if (hidden_.diagnosticLog) hidden_.diagnosticLog->appendPlainText(line);
    });
  }
  capture_->setPaused(!analyser_.on());
}

SpectrumController::~SpectrumController() = default;

void SpectrumController::closeCapture() {
  capture_.reset();
}

bool SpectrumController::audioInputReady() const {
  return capture_ && capture_->ready();
}

bool SpectrumController::inputStreaming() const {
  return audioInputReady() && !capture_->paused();
}

void SpectrumController::onSpectrumClicked() {
  // The button toggles its picture whatever follows.
  buttonState_ = 1 - buttonState_;
  showToggle(tools_.spectrum, buttonState_);
  const spectrum::SpectrumButtonOutcome outcome =
      analyser_.ButtonClicked(buttonState_ == 1, audioInputReady());
  // Buffers that come while the spectrum is off would be dropped: the stream rests meanwhile.
  if (capture_) capture_->setPaused(!analyser_.on());
  // The transform: a quick plan now, the measured one in the background (only ever for a spectrum shown).
  if (analyser_.on()) analyser_.PrepareTransform();
  if (outcome.showNoDeviceMessage)
    dialogs_.inform(language_.text(UiText::NoAudioDevice), QApplication::applicationDisplayName());
  if (outcome.redrawWithoutBars) emit switchedOff();
  if (analyser_.on()) emit switchedOn();
}

void SpectrumController::onLowFloorClicked() {
  lowFloor_ = 1 - lowFloor_;
  showToggle(tools_.lowFloor, lowFloor_);
}

graph::SpectrumBars SpectrumController::bars(const graph::GraphCoordinates& plot) const {
  std::array<float, spectrum::kAnalysisLength> magnitudes{};
  for (int k = 0; k < spectrum::kAnalysisLength; ++k)
    magnitudes[static_cast<std::size_t>(k)] = analyser_.Magnitude(k);
  return graph::ComputeSpectrumBars(plot, lowFloor_, magnitudes);
}

void SpectrumController::onTick() {
  if (drag_.dragging) return;
  if (analyser_.Cycle() != spectrum::SpectrumStep::Draw) return;
  // The drawing comes six ticks after the cycle's analysis; the buffer handed over since then is analysed
  // again (one 2048-point transform, microseconds), so the bars lag the sound by the capture's 21 ms
  // period and the wait for the next drawing, not by 60 ms more.
  analyser_.AnalyseSpectrum();
  graph_.area->DrawAnalysisOverlay(bars(graph_.area->coordinates()));
}

}  // namespace sonexa::ui
