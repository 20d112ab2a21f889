#include "model/AppInfo.h"
