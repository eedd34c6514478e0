#pragma once
#include "geometry/drawparams.h"  // moved; this forwarding header goes once every include is updated
