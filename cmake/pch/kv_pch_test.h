// Precompiled for the test programs (KV_PCH); it takes the place of the
// forced include of gtest_qt.h.
#include "kv_pch_core.h"

#include "platform/testmain/gtest_qt.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
