// The PC's audio outputs and inputs for measuring: listed with the names the command line and the window
// take, and found again by such a name (the device's id or its description, exact or ignoring case).

#pragma once

#include <QAudioDevice>
#include <QList>
#include <QString>
#include <optional>

namespace sonexa::measure {

struct AudioDeviceEntry {
  QString name;         // what the user types or picks: the device's id
  QString description;  // what the system calls it
  bool isDefault = false;
};

QList<AudioDeviceEntry> OutputDevices();
QList<AudioDeviceEntry> InputDevices();

// An empty name is the system's default device; nullopt when no device answers to the name (or there is
// no default, as without an audio server).
std::optional<QAudioDevice> FindOutputDevice(const QString& name);
std::optional<QAudioDevice> FindInputDevice(const QString& name);

}  // namespace sonexa::measure
