// Holds nothing but the include of AppInfo.h, so that the header is compiled on its own.

#include "model/AppInfo.h"
