// Page tabs, sub tabs and the page captions that follow them; see NavigationController.h.
#include "ui/navigation/NavigationController.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "model/PageSelection.h"
#include "ui/ControlLooks.h"
#include "ui/LanguageTable.h"
#include "ui/Style.h"
#include "ui/pages/PageBuilder.h"

namespace sonexa::ui {

namespace {

constexpr int kEffectBlocks[3] = {4, 24, 5};

}  // namespace

NavigationController::NavigationController(ParameterModel& model, const PageBarView& bar,
                                           const PageSheetsView& sheets, const PagesView& pages,
                                           const HiddenPartsView& hidden, const Language& language,
                                           QObject* parent)
    : QObject(parent),
      model_(model),
      bar_(bar),
      sheets_(sheets),
      pages_(pages),
      hidden_(hidden),
      language_(language) {
  // A pressed tab shows its selected look at once; the click decides what it selects.
  const auto wire = [this](QToolButton* tab, auto onClick) {
    connect(tab, &QToolButton::pressed, this, [tab] { setTabSelected(tab, true); });
    connect(tab, &QToolButton::clicked, this, onClick);
  };
  for (int i = 0; i < 10; ++i)
    wire(bar_.pageTabs[static_cast<std::size_t>(i)], [this, i] { onPageTabClicked(i); });
  for (int i = 0; i < 3; ++i) {
    wire(sheets_.effectTabs[static_cast<std::size_t>(i)], [this, i] { onEffectTabClicked(i); });
    wire(sheets_.hiddenTabs[static_cast<std::size_t>(i)], [this, i] { onHiddenTabClicked(i); });
  }
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
}

void NavigationController::onPageTabClicked(int tab) {
  QToolButton* sender = bar_.pageTabs[static_cast<std::size_t>(tab)];
  PageState& page = model_.page();
  if (page.PageBarLocked) {
    if (tab != kTabMusic) setTabSelected(sender, false);
    return;
  }
  page.CurrentTab = tab;
  const int code = SelectPage(page, tab);
  sheets_.pages->setCurrentIndex(code % 256);
  if (tab == kTabEffect) {
    // The effect sheet shows the effect tab chosen last.
    onEffectTabClicked(EffectTabOf(model_.selection().CurrentEffectBlock));
  } else {
    model_.Notify({ChangeKind::PageChanged, ChangeCause::Selection, -1, 0, page.PageBlock});
  }
  // No visible edit keeps the keyboard focus after a page change.
  hidden_.focusSink->setFocus();
}

void NavigationController::onEffectTabClicked(int tab) {
  PageState& page = model_.page();
  model_.selection().CurrentEffectBlock = kEffectBlocks[tab];
  const int code = tab < 2 ? MakePageCode(4, 0) : MakePageCode(5, 1);
  sheets_.effectPages->setCurrentIndex(code % 256);
  page.PageBlock = code / 256;
  page.PageCode = MakePageCode(page.PageBlock, kSheetEffect);
  model_.Notify({ChangeKind::PageChanged, ChangeCause::Selection, -1, 0, page.PageBlock});
}

void NavigationController::onHiddenTabClicked(int tab) {
  PageState& page = model_.page();
  model_.selection().CurrentHiddenBlock = 25 + tab;
  page.PageCode = MakePageCode(25, kSheetHiddenEq);
  page.PageBlock = 25;
  model_.Notify({ChangeKind::PageChanged, ChangeCause::Selection, -1, 0, page.PageBlock});
}

void NavigationController::onModelChanged(const ModelChange& change) {
  if (change.kind != ChangeKind::PageChanged) return;
  // A language switch selects the page again, which rewrites its captions in the new language.
  if (change.cause == ChangeCause::Language) SelectPage(model_.page(), model_.page().CurrentTab);
  showPage();
}

void NavigationController::showPage() {
  const PageState& page = model_.page();
  const SelectionState& selection = model_.selection();
  showSelectedTab(bar_.pageTabs, bar_.pageTabs[static_cast<std::size_t>(page.CurrentTab)]);
  showSelectedTab(sheets_.effectTabs,
                  sheets_.effectTabs[static_cast<std::size_t>(EffectTabOf(selection.CurrentEffectBlock))]);
  showSelectedTab(sheets_.hiddenTabs,
                  sheets_.hiddenTabs[static_cast<std::size_t>(selection.CurrentHiddenBlock - 25)]);

  const std::optional<PageLayout> layout = PageLayoutFor(page.CurrentTab, page.ManualFlag);
  if (!layout) return;
  const auto text = [this](QObject* control, const BilingualText& t) {
    setBilingualText(control, QString::fromUtf8(t.chinese), QString::fromUtf8(t.english), language_.flag());
  };
  if (layout->micCaptions) {
    text(pages_.microphone.limiterGroup, layout->micLimitGroup);
    text(pages_.microphone.noiseGroup, layout->micNoiseGroup);
  }
  const OutputPageView& output = pages_.output;
  if (!output.leftMute) return;  // the output sheet is not built yet; its captions follow when it is
  text(output.limiterGroup, layout->outputLimitGroup);
  text(output.crossoverGroup, layout->outputCrossoverGroup);
  // The mute button is a picture button whose Hint shows its state: it takes its caption alone.
  output.leftMute->setText(language_.pick(layout->leftMute.chinese, layout->leftMute.english));
  text(output.leftDelayLabel, layout->leftDelayLabel);
  for (QWidget* w :
       {static_cast<QWidget*>(output.rightMute), static_cast<QWidget*>(output.rightDelayLabel),
        static_cast<QWidget*>(output.rightDelayBar), static_cast<QWidget*>(output.rightDelayPane)})
    w->setVisible(layout->rightChannelVisible);
  // The page builder knows where the mute buttons sit in its layout, alone or side by side.
  placeOutputMuteButtons(output, layout->rightChannelVisible);
}

}  // namespace sonexa::ui
