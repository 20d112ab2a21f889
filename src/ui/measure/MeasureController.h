// The measurement panel beside the graph (opened by MeasureBtn on the tool strip): audio devices, sweep
// length, level and averages, the microphone's calibration, start and stop, pink noise, the averaged
// spectrum, and the list of measurements (show or hide, rename, delete, save, import). Shown
// measurements are drawn behind the EQ curve in their own colours, smoothed and aligned to 0 dB in a
// chosen band, with a legend. The panel is built on its first opening; this controller owns it and the
// list of measurements. Further sections (the automatic EQ) join it in a column of their own and may draw
// curves of their own after the measurements, aligned with the measurement they belong to.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "graph/qt/GraphArea.h"
#include "measure/AveragingAnalyser.h"
#include "measure/LevelCheck.h"
#include "measure/Measurement.h"
#include "measure/MeasurementFile.h"
#include "measure/qt/SweepMeasurement.h"
#include "ui/LanguageTable.h"
#include "ui/window/WindowViews.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QHBoxLayout;

namespace sonexa::measure {
class InputStream;
class OutputStream;
}  // namespace sonexa::measure

namespace sonexa::ui {

class Dialogs;
class Language;
class SpectrumController;

// One measurement of the list with what the list shows about it.
struct MeasurementEntry {
  measure::Measurement measurement;
  QDateTime time;
  QString channel;
  QColor colour;
  bool shown = true;
};

class MeasureController : public QObject {
  Q_OBJECT

 public:
  MeasureController(const ChannelToolsView& tools, const GraphPanelView& graph, const Language& language,
                    Dialogs& dialogs, SpectrumController& spectrum, QWidget* window,
                    QObject* parent = nullptr);
  ~MeasureController() override;

  // Opens (and builds, the first time) the panel.
  void open();
  QDialog* panel() const { return panel_; }
  const std::vector<MeasurementEntry>& entries() const { return entries_; }
  // Adds a measurement to the list (shown) and draws it.
  void add(measure::Measurement m, const QString& channel);
  // The text of a file error in the current language ("name: line 3: ...").
  QString fileErrorText(const QString& file, const measure::FileError& error) const;
  // A measurement file read whole: its path and what it holds.
  struct ChosenMeasurement {
    QString file;
    measure::Measurement measurement;
  };
  // Asks for a measurement file (dialog `title`, opening in the folder last used under `folderKey`) and
  // reads it. A file that cannot be read is reported with its line under `caption` and gives nothing, as
  // does a dialog cancelled.
  std::optional<ChosenMeasurement> chooseMeasurementFile(UiText title, const QString& folderKey,
                                                         UiText caption);
  // Rewrites the panel's texts after a language switch.
  void retranslate();

  // The measurement chosen in the list, or nullptr.
  const MeasurementEntry* selectedEntry() const;
  // Smoothing of the shown curves as a fraction of an octave (0: none).
  int smoothing() const;
  // Places a further section (the automatic EQ) beside the panel's own controls; the panel must be built.
  void addSection(QWidget* section);
  // Curves drawn after the measurements (a fit's target and prediction), in the levels of `alignTo` (a
  // raw measurement): they move with it when the alignment shifts it. Empty curves clear them.
  void setOverlay(QVector<graph::BackgroundCurve> curves, const measure::Measurement& alignTo);
  void clearOverlay();

 signals:
  // The panel was built (on its first opening): further sections can join it.
  void panelBuilt();
  // Another measurement was chosen, or the list changed.
  void selectionChanged();

 private:
  void build();
  void fillDevices();
  void onStartClicked();
  void onSweepFinished(const measure::Measurement& m);
  void onSweepFailed(measure::SweepFailure failure, const measure::LevelReport& report);
  void onPinkToggled(bool on);
  void onAnalyserToggled(bool on);
  void onKeepAverage();
  void onChooseCalibration();
  void onImport();
  void onSave();
  void onDelete();
  void onItemChanged(QTreeWidgetItem* item, int column);
  void refillList();
  void redrawCurves();
  QString text(UiText id) const;
  void setStatus(const QString& status);

  ChannelToolsView tools_;
  GraphPanelView graph_;
  const Language& language_;
  Dialogs& dialogs_;
  SpectrumController& spectrum_;
  QPointer<QWidget> window_;

  QPointer<QDialog> panel_;
  struct Widgets;
  std::unique_ptr<Widgets> w_;

  std::vector<MeasurementEntry> entries_;
  QVector<graph::BackgroundCurve> overlay_;
  measure::Measurement overlayAlignTo_;
  QHBoxLayout* columns_ = nullptr;
  std::optional<measure::Measurement> calibration_;
  QString calibrationName_;
  std::unique_ptr<measure::SweepMeasurement> sweep_;
  std::unique_ptr<measure::OutputStream> pink_;
  std::unique_ptr<measure::InputStream> analyserInput_;
  measure::AveragingAnalyser analyser_;
  int nextColour_ = 0;
  bool filling_ = false;  // the list is being filled: its change signals are not edits
};

}  // namespace sonexa::ui
