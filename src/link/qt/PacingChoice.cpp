// The pacing option and setting; see PacingChoice.h. The setting is read from the window's settings
// (organisation and application name of the window), so the console tools follow what the window uses.
#include "link/qt/PacingChoice.h"

#include <QCoreApplication>
#include <QSettings>

#include "model/AppInfo.h"

namespace sonexa::link {

QString ClassicPacingHelp() {
  return QStringLiteral(
      "Send each download and upload step on the sequencer's 100 ms tick after the previous answer, as "
      "classic programs do, instead of as soon as the answer is in (also the setting link/pacing=tick).");
}

QCommandLineOption ClassicPacingOption() {
  return QCommandLineOption(QStringLiteral("classic-pacing"), ClassicPacingHelp());
}

Pacing PacingFromSetting(const QString& value) {
  return value.trimmed().compare(QLatin1String(kTickPacingValue), Qt::CaseInsensitive) == 0 ? Pacing::Tick
                                                                                           : Pacing::Answer;
}

Pacing ChoosePacing(bool classicPacingOption) {
  if (classicPacingOption) return Pacing::Tick;
  const QSettings settings(QCoreApplication::organizationName(), QString::fromUtf8(kApplicationTitle));
  return PacingFromSetting(settings.value(QLatin1String(kPacingSettingKey), QLatin1String(kAnswerPacingValue)).toString());
}

}  // namespace sonexa::link
