// Building the binding tables from the parameter map and the registry; see ControlBinding.h.
#include "ui/ControlBinding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <QtGlobal>
#include <iterator>

#include "ui/ControlData.h"
#include "ui/ControlRegistry.h"
#include "ui/widgets/SpinButtons.h"

namespace sonexa::ui {

namespace {

// Resolves the control names of the parameter map into widgets and files them by address, so that
// later lookups need no search by name. Every build runs through buildTables, which empties the
// tables, fills the slots from the registry and then lets applyAddresses derive the way back from
// widget to address. ExtendBindings also carries re-targeted addresses across that rebuild. The
// lookups at the end only read the result. kLists and lists_ share positions: the buttons of
// kLists[2] are in lists_[2], so both must keep the same length.
constexpr ControlListId kLists[] = {ControlListId::PageTabs,      ControlListId::EffectTabs,
                                    ControlListId::HiddenTabs,    ControlListId::OutputModes,
                                    ControlListId::ChannelCopy,   ControlListId::UserPresets,
                                    ControlListId::FactoryPresets};

// A value pane is a plain label; the band-type and band number labels are labels too, but never secondary.
bool IsPane(const QWidget* w) {
  return qobject_cast<const QLabel*>(w) != nullptr;
}

}  // namespace

void ControlBinding::BuildBindings(const ControlRegistry& controls, ParameterImage& image, bool complete) {
  BuildBindings(controls, complete);
  SeedLowPassFrequencies(image);
}

// Forgetting the re-targeted controls first keeps a later ExtendBindings from restoring targets
// that were set before this build.
void ControlBinding::BuildBindings(const ControlRegistry& controls, bool complete) {
  retargeted_.clear();
  buildTables(controls, complete);
}

void ControlBinding::ExtendBindings(const ControlRegistry& controls, bool complete) {
  // Controls bound before keep the addresses they were pointed at since (a control shown elsewhere than
  // its slot, such as the EQ pass button following the page).
  QList<QPair<QWidget*, ParamAddress>> kept;
  // The targets have to be copied out before the rebuild, because buildTables clears addresses_.
  // retargeted_ itself is left filled, so a further extension keeps these controls too.
  for (QWidget* control : std::as_const(retargeted_)) kept.append({control, addressOf(control)});
  buildTables(controls, complete);
  // The build has just given these controls their slot's address again: one built at 40 and moved
  // to 90 is back at 40 here, and returns to 90.
  for (const auto& [control, address] : kept) retarget(control, address);
}

// Starts from empty tables, so nothing of an earlier build remains. Names not found are collected
// in missing_ whatever reportMissing says; the flag only silences the warning. Slots must be
// complete before applyAddresses runs, since it reads them, and built_ stays false until then.
void ControlBinding::buildTables(const ControlRegistry& controls, bool reportMissing) {
  for (auto& row : slotOf_) row.fill(0);
  used_.clear();
  for (auto& list : lists_) list.clear();
  for (auto& labels : bandNumberLabels_) labels.clear();
  infos_.clear();
  addresses_.clear();
  extraPositions_.clear();
  bound_.clear();
  missing_.clear();
  placeholder_ = nullptr;
  initialCurrentEdit_ = nullptr;
  built_ = false;

  QStringList duplicates;
  for (const QString& name : controls.duplicates())
    if (FindControlInfo(name.toStdString())) duplicates.append(name);
  const auto find = [&](const std::string& name) -> QWidget* {
    QWidget* w = controls.named(QString::fromStdString(name));
    if (!w && !missing_.contains(QString::fromStdString(name))) missing_.append(QString::fromStdString(name));
    return w;
  };

  for (const SlotBinding& binding : ParameterMapBindings()) {
    QWidget* control = find(binding.control);
    if (!control) continue;
    const int block = AddressBlock(binding.address);
    const int index = AddressIndex(binding.address);
    // This reference points into used_, which may reallocate when another slot is added, so it
    // must not be kept beyond this pass of the loop.
    Slot& slot = slotFor(block, index);
    switch (binding.table) {
      case BindingTable::Primary:
        slot.primary = control;
        break;
      case BindingTable::Secondary:
        slot.secondary = control;
        break;
      case BindingTable::Extra:
        slot.extra[static_cast<size_t>(binding.extra)] = control;
        extraPositions_.insert(control, binding.extra);
        break;
    }
    // A control bound to several slots keeps the description of its first binding and appears once
    // in bound_, so handlers are not wired to it twice.
    if (!infos_.contains(control)) {
      infos_.insert(control, FindControlInfo(binding.control));
      bound_.append(control);
    }
  }

  for (size_t i = 0; i < std::size(kLists); ++i) {
    for (const std::string& name : ControlList(kLists[i])) {
      // A control that exists but is no button is left out without being listed as missing, as
      // find() records only names that have no widget.
      if (auto* button = qobject_cast<QAbstractButton*>(find(name))) lists_[i].append(button);
    }
  }
  for (int blockClass = 0; blockClass < static_cast<int>(bandNumberLabels_.size()); ++blockClass) {
    for (const std::string& name : BandNumberLabels(blockClass)) {
      if (auto* label = qobject_cast<QLabel*>(find(name))) {
        bandNumberLabels_[static_cast<size_t>(blockClass)].append(label);
      }
    }
  }

  placeholder_ = qobject_cast<QLineEdit*>(find(kPlaceholderEdit));
  if (const EqStripLayout* music = EqStripForBlock(0)) {
    initialCurrentEdit_ = qobject_cast<QLineEdit*>(find(BandControlName(music->frequencyEdit, 0)));
  }

  applyAddresses();
  built_ = true;

  if (!missing_.isEmpty() && reportMissing) {
    qWarning("Control binding: %lld named controls not found: %s", static_cast<long long>(missing_.size()),
             qPrintable(missing_.join(QLatin1String(", "))));
  }
  if (!duplicates.isEmpty()) {
    qWarning("Control binding: several controls share a name, the first is bound: %s",
             qPrintable(duplicates.join(QLatin1String(", "))));
  }
}

// Walks the addresses in rising order and lets each insert overwrite the one before, which is how
// the last slot wins for a control bound twice. Slots at or beyond their block's size are not
// visited, so a control bound only there gets no address from this pass.
void ControlBinding::applyAddresses() {
  const auto bind = [this](QWidget* control, ParamAddress address, bool showAsTag) {
    addresses_.insert(control, address);
    if (showAsTag) setTag(control, address);
  };
  for (int block = 0; block < kBlocks; ++block) {
    for (int index = 0; index < BlockSizeTable[static_cast<size_t>(block)]; ++index) {
      const ParamAddress address = MakeAddress(block, index);
      const Slot* found = slotAt(address);
      if (!found) continue;
      const Slot& slot = *found;

      if (QWidget* p = slot.primary) {
        const bool tagged = qobject_cast<QComboBox*>(p) || qobject_cast<QSlider*>(p) ||
                            qobject_cast<QAbstractButton*>(p) || qobject_cast<QLineEdit*>(p);
        bind(p, address, tagged);
      }
      if (QWidget* s = slot.secondary) {
        const bool tagged = qobject_cast<QComboBox*>(s) || IsPane(s) || qobject_cast<QAbstractButton*>(s);
        bind(s, address, tagged);
      }
      // The first companion alone decides how the whole set is treated; when it is null, the set
      // takes the last branch, which records addresses but leaves Tags alone.
      QWidget* first = slot.extra[0];
      if (qobject_cast<QLabel*>(first)) {
        for (int k = 0; k < kExtras; ++k) {
          QWidget* label = slot.extra[static_cast<size_t>(k)];
          if (!qobject_cast<QLabel*>(label)) continue;
          bind(label, address, true);
          setHint(label, QString::number(k));
          if (block != 1) label->move(1, label->y());
        }
      } else if (qobject_cast<QSlider*>(first) || qobject_cast<SpinButtons*>(first)) {
        bind(first, address, true);
      } else {
        // Trigger buttons keep the trigger type they select as their Tag.
        for (QWidget* extra : slot.extra)
          if (extra) addresses_.insert(extra, address);
      }
    }
  }
}

// Changes only the way from control to address. The slots stay as built, so primary() still finds
// the control under its old address while addressOf() answers with the new one.
void ControlBinding::retarget(QWidget* control, ParamAddress address) {
  if (!control) return;
  retargeted_.insert(control);
  addresses_.insert(control, address);
  setTag(control, address);
}

// The range check must come before the array access, and it also turns away the -1 that
// addressOf() gives for unknown controls. The pointer is valid only until the next build.
const ControlBinding::Slot* ControlBinding::slotAt(ParamAddress a) const {
  const int block = AddressBlock(a);
  const int index = AddressIndex(a);
  if (a < 0 || !ParameterImage::Contains(block, index)) return nullptr;
  const uint16_t n = slotOf_[static_cast<size_t>(block)][static_cast<size_t>(index)];
  return n == 0 ? nullptr : &used_[n - 1];
}

// Numbers slots from 1 in order of first use, leaving 0 for "none": the third slot created gets 3
// and lies at used_[2]. All 5115 addresses would fit in 16 bits. The caller must pass a block and
// index inside the table, as nothing is checked here.
ControlBinding::Slot& ControlBinding::slotFor(int block, int index) {
  uint16_t& n = slotOf_[static_cast<size_t>(block)][static_cast<size_t>(index)];
  if (n == 0) {
    used_.emplace_back();
    n = static_cast<uint16_t>(used_.size());
  }
  return used_[n - 1];
}

QWidget* ControlBinding::primary(ParamAddress a) const {
  const Slot* slot = slotAt(a);
  return slot ? slot->primary : nullptr;
}

QWidget* ControlBinding::secondary(ParamAddress a) const {
  const Slot* slot = slotAt(a);
  return slot ? slot->secondary : nullptr;
}

QWidget* ControlBinding::extra(ParamAddress a, int k) const {
  const Slot* slot = slotAt(a);
  if (!slot || k < 0 || k >= kExtras) return nullptr;
  return slot->extra[static_cast<size_t>(k)];
}

const QList<QAbstractButton*>& ControlBinding::list(ControlListId id) const {
  for (size_t i = 0; i < std::size(kLists); ++i) {
    if (kLists[i] == id) return lists_[i];
  }
  // An id that is not in kLists gets the page tabs.
  return lists_[0];
}

const QList<QLabel*>& ControlBinding::bandNumberLabels(int blockClass) const {
  // Static, because the function returns a reference that must outlive the call.
  static const QList<QLabel*> none;
  if (blockClass < 0 || blockClass >= static_cast<int>(bandNumberLabels_.size())) return none;
  return bandNumberLabels_[static_cast<size_t>(blockClass)];
}

const ControlInfo* ControlBinding::infoOf(const QObject* control) const {
  return infos_.value(control, nullptr);
}

int ControlBinding::valueKind(const QObject* control) const {
  const ControlInfo* info = infoOf(control);
  return info ? info->valueKind : 0;
}

}  // namespace sonexa::ui
