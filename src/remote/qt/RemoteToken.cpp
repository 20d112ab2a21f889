// The kept token; see RemoteToken.h.
#include "remote/qt/RemoteToken.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "model/AppInfo.h"
#include "remote/RemoteAccess.h"

namespace sonexa::remote {
namespace {

constexpr const char* kTokenKey = "remote/token";


// Makes the file exist and be readable by its owner only, before and after a secret goes into it.
bool MakePrivate(const QString& file) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  const QByteArray path = QFile::encodeName(file);
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

QString RemoteSettingsFile() {
  // The window's settings, whichever program asks.
  const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                           QString::fromUtf8(kApplicationTitle));
  return settings.fileName();
}

QString RemoteToken(bool* created, QString* error) {
  if (created) *created = false;
  const QString file = RemoteSettingsFile();
  {
    QSettings settings(file, QSettings::NativeFormat);
    const QString kept = settings.value(QString::fromLatin1(kTokenKey)).toString();
    if (LooksLikeToken(kept.toStdString())) {
      MakePrivate(file);  // a file copied with looser rights is tightened
      return kept;
    }
  }
  if (!MakePrivate(file)) {
    if (error) *error = QStringLiteral("cannot write the settings file %1").arg(file);
    return {};
  }
  const QString token = QString::fromStdString(GenerateToken());
  {
    QSettings settings(file, QSettings::NativeFormat);
    settings.setValue(QString::fromLatin1(kTokenKey), token);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
      if (error) *error = QStringLiteral("cannot write the settings file %1").arg(file);
      return {};
    }
  }
  MakePrivate(file);
  if (created) *created = true;
  return token;
}

}  // namespace sonexa::remote
