// The spectrum of the PC's audio input under the response curve: the capture, opened as soon as the
// window is on the screen and kept open until the program ends (its stream paused while the spectrum is
// off, when every buffer would be dropped), the spectrum button with its message when there is no input,
// the low-floor button, and the analysis and drawing cycle on the window's 10 ms tick (skipped while a
// point or mark is dragged).
#pragma once

#include <QAudioDevice>
#include <QObject>
#include <memory>

#include "graph/GraphCoordinates.h"
#include "graph/SpectrumBars.h"
#include "spectrum/SpectrumAnalyser.h"
#include "ui/window/WindowViews.h"

namespace sonexa::spectrum {
class AudioCapture;
}

namespace sonexa::ui {

class Dialogs;
class Language;
struct DragState;

class SpectrumController : public QObject {
  Q_OBJECT

 public:
  // Without `capture` no input is ever opened (the button then reports that there is none); with it the
  // input opens at openInput().
  SpectrumController(const ChannelToolsView& tools, const GraphPanelView& graph,
                     const HiddenPartsView& hidden, const DragState& drag, const Language& language,
                     Dialogs& dialogs, bool capture, QObject* parent = nullptr);
  ~SpectrumController() override;

  // Opens the system's default input, unless built without one or already open. The program calls it
  // once its window is on the screen: connecting to the audio service takes some 20 ms that the first
  // frame need not wait for.
  void openInput();
  bool audioInputReady() const;
  // The open input's stream is delivering (the spectrum is on); paused while it is off.
  bool inputStreaming() const;
  // Closes the audio input (the program is ending); the spectrum then has no input.
  void closeCapture();
  // Records from another input (the one chosen for measuring); a null device is the system's default.
  void useInput(const QAudioDevice& device);
  bool on() const { return analyser_.on(); }
  // 1: the level scale reaches down to -64 dB, 0: to -52 dB.
  int floorSelector() const { return lowFloor_; }
  // The bars of the last analysis for a plot.
  graph::SpectrumBars bars(const graph::GraphCoordinates& plot) const;
  spectrum::SpectrumAnalyser& analyser() { return analyser_; }

  void onSpectrumClicked();
  void onLowFloorClicked();
  // One tick of the window's 10 ms timer.
  void onTick();

 signals:
  // The spectrum went on: the window's tick has work again.
  void switchedOn();
  // The spectrum went off: the page graph is drawn again without bars.
  void switchedOff();

 private:
  void openCapture(const QAudioDevice& device);

  ChannelToolsView tools_;
  GraphPanelView graph_;
  HiddenPartsView hidden_;
  const DragState& drag_;
  const Language& language_;
  Dialogs& dialogs_;
  bool wantsInput_ = false;  // built to capture (openInput() opens the input)
  std::unique_ptr<spectrum::AudioCapture> capture_;
  spectrum::SpectrumAnalyser analyser_;
  int buttonState_ = 0;
  int lowFloor_ = 0;
};

}  // namespace sonexa::ui
