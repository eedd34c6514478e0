#pragma once
// Filling an algorithm with rows of operator id and operand text, for tests
// of the interpreter and of the folders built on it.

#include "interpreter/algorithm.h"

#include <QFile>
#include <QString>
#include <QTextStream>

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

// The rows of a sample file: "id<TAB>operands" a line, '#' starts a comment;
// none when the file cannot be read.
inline Rows ReadRowsFile(const QString& path)
{
    Rows rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            rows.push_back({line.section(QLatin1Char('\t'), 0, 0).toInt(), line.section(QLatin1Char('\t'), 1)});
    }
    return rows;
}

} // namespace kv::test
