#pragma once
// Checking that a construction fails with a geometry error.

#include "geometry/exception.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>

// f throws a CICGeomException with the string-table id and its text.
inline void ExpectGeomError(const std::function<void()>& f, unsigned id, const QString& text)
{
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const CICGeomException& e) {
        EXPECT_EQ(e.GetResourceId(), id);
        EXPECT_EQ(e.GetErrorMessage(), text);
    }
}
