// The binding tables: from parameter address to the controls that show it, and from each control back to
// its address, kind and place. Filled once from the parameter map and the window's control registry;
// the handlers of every page control work through these tables, never through data read back from the
// widgets.
#pragma once

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "model/ParameterImage.h"
#include "model/ParameterMap.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

namespace sonexa::ui {

class ControlRegistry;

// The tables refer to controls owned by the window and never own them. Every bound control also shows
// its address as its Tag (for automation and tests); the tables, not the Tag, are what the program reads.
class ControlBinding {
 public:
  static constexpr int kBlocks = kBlockCount;  // rows 0..30
  static constexpr int kSlots = kRowCells;     // slots 0..164 per row
  static constexpr int kExtras = 4;            // companions per slot

  // Fills the tables, the ordered lists and the addresses from the registered controls, and seeds the
  // device image's low-pass frequency slots with 20200 Hz. Calling it again rebuilds the same result (the
  // addresses that page refreshes re-target go back to their built values).
  //
  // Addresses: every bound control gets the address of the last slot that refers to it when slots are
  // visited block by block and index by index below each block's size, so a control bound twice carries
  // the higher address; band-type labels get their band's type address and show their position "0".."3"
  // as Hint, and (except on the dynamic-EQ page) sit at the left edge of their band panel.
  //
  // `complete` false: the window still lacks controls it will build later, so the names not found are not
  // reported; ExtendBindings() follows once they exist.
  void BuildBindings(const ControlRegistry& controls, ParameterImage& image, bool complete = true);
  // The tables alone; the window seeds the low-pass slots through the model (LowPassSeedWords).
  void BuildBindings(const ControlRegistry& controls, bool complete);
  // Builds the tables again over a registry that has grown since BuildBindings, as BuildBindings would,
  // but leaves the image alone (the low-pass slots were seeded once, and may hold the processor's values
  // by now), and the controls re-targeted since keep their targets. `complete` as for BuildBindings.
  void ExtendBindings(const ControlRegistry& controls, bool complete = true);
  bool isBuilt() const { return built_; }

  // The control that shows and edits the value at a page address, or nullptr.
  QWidget* primary(ParamAddress a) const;
  // The value pane of a track bar (or the placeholder edit), or nullptr.
  QWidget* secondary(ParamAddress a) const;
  // Companion k (0..3) of the primary control, or nullptr.
  QWidget* extra(ParamAddress a, int k) const;

  // The hidden edit that fills reserved slots and stands for "no current edit".
  QLineEdit* placeholder() const { return placeholder_; }
  // The edit that keys, wheel and spin buttons act on right after building (the music page's first
  // frequency edit).
  QLineEdit* initialCurrentEdit() const { return initialCurrentEdit_; }

  // The ordered control lists (page tabs, effect tabs, hidden-EQ tabs, output modes, copy buttons, user
  // and factory presets); a name the window lacks is left out and reported by missingControls().
  const QList<QAbstractButton*>& list(ControlListId id) const;
  // Band number labels of a BlockClass (0..5, 8), in band order; empty for other classes.
  const QList<QLabel*>& bandNumberLabels(int blockClass) const;

  // Every control in any table, each once, in the order the map binds them (for wiring handlers).
  const QList<QWidget*>& boundControls() const { return bound_; }

  // The map's description of a bound control (its type, ValueKind, range), or nullptr.
  const ControlInfo* infoOf(const QObject* control) const;
  // The ValueKind of an edit, pane or band-type box; 0 for any other control.
  int valueKind(const QObject* control) const;
  // The page address a bound control stands for (its slot as built, or as re-targeted since), -1 for a
  // control outside the tables. Trigger buttons and spin buttons answer with the address of their slot.
  ParamAddress addressOf(const QObject* control) const { return addresses_.value(control, -1); }
  // Points a control at another address (the right-channel delay and mute follow the output shown, the EQ
  // pass button follows the page); the Tag shows it.
  void retarget(QWidget* control, ParamAddress address);
  // Position 0..3 of a companion in the extra table of its slot, -1 for other controls.
  int extraPosition(const QObject* control) const { return extraPositions_.value(control, -1); }

  // Band and field of an address (field 255 outside the bands; the filters are the bands after the last).
  BandLocation LocateBand(ParamAddress a) const { return sonexa::LocateBand(a); }
  // The peaking-Q or shelf-Q address a Q edit's address stands for, by the band's type in the view image.
  ParamAddress ResolveQField(ParamAddress a, const ParameterImage& image) const {
    return sonexa::ResolveQField(a, image);
  }

  // Names of the map and the lists that were not found under the window at the last build.
  const QStringList& missingControls() const { return missing_; }

 private:
  struct Slot {
    QWidget* primary = nullptr;
    QWidget* secondary = nullptr;
    std::array<QWidget*, kExtras> extra{};
  };
  const Slot* slotAt(ParamAddress a) const;
  Slot& slotFor(int block, int index);
  void buildTables(const ControlRegistry& controls, bool reportMissing);
  void applyAddresses();

  // The slots that hold a control, and where each address's slot is (0: none; slot n at used_[n - 1]):
  // a few hundred of the 5115 addresses are bound, so the table stays small.
  std::array<std::array<uint16_t, kSlots>, kBlocks> slotOf_{};
  std::vector<Slot> used_;
  std::array<QList<QAbstractButton*>, 7> lists_;
  std::array<QList<QLabel*>, 9> bandNumberLabels_;
  QHash<const QObject*, const ControlInfo*> infos_;
  QHash<const QObject*, ParamAddress> addresses_;
  // Controls retarget() has pointed elsewhere since they were bound.
  QSet<QWidget*> retargeted_;
  QHash<const QObject*, int> extraPositions_;
  QList<QWidget*> bound_;
  QLineEdit* placeholder_ = nullptr;
  QLineEdit* initialCurrentEdit_ = nullptr;
  QStringList missing_;
  bool built_ = false;
};

}  // namespace sonexa::ui
