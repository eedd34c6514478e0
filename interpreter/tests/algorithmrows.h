#pragma once
// Filling an algorithm with rows of operator id and operand text, for tests
// of the interpreter and of the folders built on it.

#include "interpreter/algorithm.h"

#include <QString>

#include <utility>
#include <vector>

namespace kv::test {

using Rows = std::vector<std::pair<int, QString>>;

// The algorithm holds exactly these rows; line 0.
inline void FillAlgorithm(CICAlgorithm& algorithm, const Rows& rows)
{
    algorithm.RecreateData(0);
    for (const auto& [id, text] : rows) {
        algorithm.Append();
        algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
        algorithm.SetOperand(text);
        algorithm.Post();
    }
    algorithm.SetCurrentLine(0);
}

} // namespace kv::test
