// The model caption of the main window's title strip, the application's own title and the name of its
// menu entry, as constants.
#pragma once

namespace sonexa {

// The model caption shown in the main window's title strip and the application's own title.
inline constexpr const char* kModelCaption = "PX471 1.2.9";
inline constexpr const char* kApplicationTitle = "Sonexa";
// The installed menu entry is share/applications/<kDesktopEntryName>.desktop; the window names it too, so
// desktops put the entry's icon on it.
inline constexpr const char* kDesktopEntryName = "sonexa";

}  // namespace sonexa
