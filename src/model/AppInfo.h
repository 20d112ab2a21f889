// The model caption of the main window's title strip and the application's own title, as constants.
#pragma once

namespace sonexa {

// The model caption shown in the main window's title strip and the application's own title.
inline constexpr const char* kModelCaption = "PX471 1.2.9";
inline constexpr const char* kApplicationTitle = "Sonexa";

}  // namespace sonexa
