// The token that requests to a server listening beyond the loopback must carry: made on first use and
// kept in the settings file, which is made readable by its owner only (mode 0600).
#pragma once

#include <QString>

namespace sonexa::remote {

// The settings file the token lives in (the window's own settings).
QString RemoteSettingsFile();
// The kept token, or a new one (then `created` is set) stored before it is returned. Empty with `error`
// when the settings file cannot be written.
QString RemoteToken(bool* created = nullptr, QString* error = nullptr);

}  // namespace sonexa::remote
