// Page navigation: the ten page tabs, the effect and hidden-EQ sub tabs, the sheet shown, and the captions,
// visibility and placement of the page controls that change with the tab. Choosing a page changes the
// selection in the model and announces it; the refresh, the tools and the graph follow from there.
#pragma once

#include <QObject>

#include "model/ParameterModel.h"
#include "ui/window/WindowViews.h"

class QToolButton;

namespace sonexa::ui {

class Language;

class NavigationController : public QObject {
  Q_OBJECT

 public:
  NavigationController(ParameterModel& model, const PageBarView& bar, const PageSheetsView& sheets,
                       const PagesView& pages, const HiddenPartsView& hidden, const Language& language,
                       QObject* parent = nullptr);

  // A page tab pressed (Tag 0..9): while the start-up lock is shown only the music tab is taken, and it
  // changes nothing.
  void onPageTabClicked(int tab);
  // The effect tabs (0 echo A, 1 echo B, 2 reverb) and the hidden-EQ tabs (0 music, 1 microphone A,
  // 2 microphone B).
  void onEffectTabClicked(int tab);
  void onHiddenTabClicked(int tab);

 private:
  void onModelChanged(const ModelChange& change);
  // Tab looks, sheet and captions of the page the model's selection stands for.
  void showPage();

  ParameterModel& model_;
  PageBarView bar_;
  PageSheetsView sheets_;
  const PagesView& pages_;
  HiddenPartsView hidden_;
  const Language& language_;
};

}  // namespace sonexa::ui
