// The automatic EQ section of the measurement panel: the measurement chosen in the list, the target (flat,
// a house curve, a target file), the range, the largest boost, the bands the fit may set, and AutoEqBtn,
// which fits the EQ of the page shown. The fit runs on a worker thread on copies; its preview (the
// predicted response beside the measurement, the target dashed, the proposed bands, the RMS error before
// and after) changes nothing in the model. Apply stores every changed word as one undoable step through
// the edit history, which writes them paced; Cancel drops the preview. A preview whose page or EQ changed
// since the fit is dropped, so an apply never writes over bands the fit did not start from.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "autoeq/AutoEq.h"
#include "model/ParameterModel.h"
#include "ui/LanguageTable.h"

class QThread;

namespace sonexa::ui {

class Dialogs;
class EditHistory;
class EqTextController;
class Language;
class MeasureController;

class AutoEqController : public QObject {
  Q_OBJECT

 public:
  AutoEqController(ParameterModel& model, EditHistory& history, MeasureController& measure,
                   const EqTextController& eqText, const Language& language, Dialogs& dialogs,
                   QObject* parent = nullptr);
  ~AutoEqController() override;

  // The fit on show, or nullptr.
  const autoeq::FitResult* preview() const;
  // A fit is running on the worker thread.
  bool fitting() const { return worker_ != nullptr; }
  // Why AutoEqBtn is disabled now, or nothing when a fit can start.
  std::optional<UiText> blockedReason() const;

  // The section's buttons: fit the page shown, apply the preview, drop it (or a fit still running).
  void fit();
  void apply();
  void cancel();
  // Rewrites the section's texts after a language switch.
  void retranslate();

 signals:
  // A fit has ended: its preview is shown, or the status says why there is none.
  void fitFinished();

 private:
  struct Widgets;
  struct Job;
  // Which EQ a fit works on: the page block and where its first band lives under the selection.
  struct PageKey {
    int block = -1;
    ParamAddress firstBand = -1;
    bool operator==(const PageKey&) const = default;
  };

  void build();
  void onModelChanged();
  void onFitDone(const std::shared_ptr<Job>& job, int generation);
  // The bands of the page shown as the model holds them (free where flat or bypassed).
  std::vector<autoeq::FitBand> shownBands() const;
  PageKey shownPage() const;
  // Refills the band list from the page; ticks follow flatness only where it changed (or the page did).
  void refreshBands();
  // AutoEqBtn, Apply and Cancel, and the status when nothing else is reported.
  void updateButtons();
  void updateTargetRows();
  void onChooseTargetFile();
  void showPreview();
  // Drops the preview (and any fit running) and shows `status` (nothing: the state's own text).
  void dropPreview(std::optional<UiText> status = std::nullopt);
  // The proposal still fits the page: the same page and channel, the bands as the fit started from.
  bool proposalStillHolds() const;
  // What the status shows until the state changes, made in the language of the moment when shown.
  void setStatus(std::function<QString()> status);
  QString text(UiText id) const;
  QString problemText(const autoeq::FitError& error) const;
  QString bandTip(int band, const EqBand& values) const;

  ParameterModel& model_;
  EditHistory& history_;
  MeasureController& measure_;
  const EqTextController& eqText_;
  const Language& language_;
  Dialogs& dialogs_;

  int subscription_ = 0;
  std::unique_ptr<Widgets> w_;
  // What the band list shows: the page and the bands it was filled from.
  PageKey listedPage_;
  std::vector<EqBand> listedBands_;

  // The fit on show (or being made): what it started from and what it proposes.
  std::shared_ptr<Job> proposal_;
  QThread* worker_ = nullptr;
  int generation_ = 0;     // a fit's result is shown only when nothing dropped it meanwhile
  bool ownStore_ = false;  // the apply's own store is under way
  std::function<QString()> status_;
  autoeq::Curve targetFile_;
  QString targetFileName_;
};

}  // namespace sonexa::ui
