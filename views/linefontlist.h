#pragma once
#include "geometry/linefontlist.h"  // moved; this forwarding header goes once every include is updated
