#pragma once
// Explanation files of standard formulas: a formula text may name a
// document of the explanations folder (AddInfoPath) between square
// brackets, "Талия [talia.pdf]". The formula view's command "Пояснение"
// (33031, Ctrl+Т) opens that document, or, when it is missing, lets the
// user pick one and writes its name into the formula.

#include <QString>

#include <functional>

class CICDataSet;
class CICFileDialog;

// The command id of "Пояснение" in the formula view.
constexpr unsigned ID_FORMULA_EXPLANATION = 33031;

// The text between the first "[" and the first "]" of text when the "["
// comes first; empty otherwise.
QString GetExplanationReference(const QString& text);

// text, a blank, "[", fileName, "]".
QString AppendExplanationReference(const QString& text, const QString& fileName);

enum class eICExplanationResult {
    NoRecord,      // the table has no current record
    Opened,        // the referenced file was handed to its program
    OpenFailed,    // it exists but its program could not be started
    Referenced,    // a file was chosen and its name written into the formula
    Cancelled,     // the dialog was cancelled (or gave no file)
};

// Opens a file with the program the desktop associates with it; false when
// that fails (the window side passes kv::OpenWithDefaultProgram).
using ExplanationOpener = std::function<bool(const QString& path)>;

// The command on the formula table (column 1 holds the formula text). The
// reference opens only a file or folder inside addInfoPath (a stored path
// is made local first); an empty reference, a name with a folder part or
// one that is missing brings the file dialog, started in addInfoPath
// without a filter. The chosen file's name, without its folder, is
// appended to the formula text by Edit, SetAsString and Post.
eICExplanationResult ShowFormulaExplanation(CICDataSet& formulas, const QString& addInfoPath, CICFileDialog& dialog,
                                            const ExplanationOpener& open);
