// Which pacing a program's transfers run: the option --classic-pacing, else the setting link/pacing
// ("answer", the default, or "tick"). Shared by every program that drives the link, so they agree.
#pragma once

#include <QCommandLineOption>
#include <QString>

#include "link/LinkController.h"

namespace sonexa::link {

// The setting's key and its two values.
inline constexpr const char* kPacingSettingKey = "link/pacing";
inline constexpr const char* kAnswerPacingValue = "answer";
inline constexpr const char* kTickPacingValue = "tick";

// --classic-pacing, for a QCommandLineParser.
QCommandLineOption ClassicPacingOption();
// The option's help line (for programs with a parser of their own).
QString ClassicPacingHelp();

// Tick with the option; otherwise the setting link/pacing of the window's settings file (an unknown
// value counts as the default, answer).
Pacing ChoosePacing(bool classicPacingOption);
// The pacing a value of the setting names; answer for anything but "tick".
Pacing PacingFromSetting(const QString& value);

}  // namespace sonexa::link
