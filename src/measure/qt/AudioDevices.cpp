// Device lists and look-up by name on QMediaDevices.

#include "measure/qt/AudioDevices.h"

#include <QMediaDevices>

namespace sonexa::measure {
namespace {

// Nothing is cached: every call asks QMediaDevices again, so a list or look-up reflects the
// devices present at that moment. The public functions only pick outputs or inputs with the
// matching default, and Entries and Find do the work for both directions. The id that Entries puts
// in name is one of the keys Find accepts.
QList<AudioDeviceEntry> Entries(const QList<QAudioDevice>& devices, const QAudioDevice& fallback) {
  QList<AudioDeviceEntry> out;
  for (const QAudioDevice& d : devices)
    out.append({QString::fromUtf8(d.id()), d.description(), d.isDefault() || d == fallback});
  return out;
}

std::optional<QAudioDevice> Find(const QList<QAudioDevice>& devices, const QAudioDevice& fallback,
                                 const QString& name) {
  if (name.isEmpty()) {
    if (!fallback.isNull()) return fallback;
    return std::nullopt;
  }
  for (const QAudioDevice& d : devices)
    if (QString::fromUtf8(d.id()) == name || d.description() == name) return d;
  // Runs only after the whole list has failed an exact match, so a device whose name differs just
  // in case cannot win over an exact one listed later.
  for (const QAudioDevice& d : devices)
    if (QString::fromUtf8(d.id()).compare(name, Qt::CaseInsensitive) == 0 ||
        d.description().compare(name, Qt::CaseInsensitive) == 0)
      return d;
  return std::nullopt;
}

}  // namespace

QList<AudioDeviceEntry> OutputDevices() {
  return Entries(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput());
}

QList<AudioDeviceEntry> InputDevices() {
  return Entries(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput());
}

std::optional<QAudioDevice> FindOutputDevice(const QString& name) {
  return Find(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput(), name);
}

std::optional<QAudioDevice> FindInputDevice(const QString& name) {
  return Find(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput(), name);
}

}  // namespace sonexa::measure
