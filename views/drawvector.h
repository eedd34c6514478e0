#pragma once
#include "geometry/drawvector.h"  // moved; this forwarding header goes once every include is updated
