#pragma once
#include "geometry/linefont.h"  // moved; this forwarding header goes once every include is updated
