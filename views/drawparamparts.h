#pragma once
#include "geometry/drawparamparts.h"  // moved; this forwarding header goes once every include is updated
