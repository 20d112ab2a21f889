// The model's store and its change signal. Listeners run synchronously, in subscription order, on the
// thread that changed the model (the user-interface thread).
#include "model/ParameterModel.h"

#include <algorithm>

namespace sonexa {

void ParameterModel::Store(ParamAddress pageAddress, int value) {
  StoreParameter(image_, page_.selection, pageAddress, value);
  if (!refreshing_)
    Notify({ChangeKind::Parameter, ChangeCause::Edit, pageAddress, value, AddressBlock(pageAddress)});
}

int ParameterModel::Subscribe(Listener listener) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void ParameterModel::Unsubscribe(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ParameterModel::Notify(const ModelChange& change) {
  // A copy, so that listeners may subscribe and unsubscribe while the change travels.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    const bool stillSubscribed =
        std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& e) { return e.first == id; });
    if (stillSubscribed && listener) listener(change);
  }
}

}  // namespace sonexa
