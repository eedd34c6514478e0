#pragma once
// The expression calculator: turns the text of a numeric operand, a formula
// or a vector operand into numbers. The text is rewritten until every
// operand and every operation stands in a bracket pair of its own; one node
// is made per opening bracket and the nodes are computed in passes until
// none changes. Names resolve against trio variables, the registered name
// sources (formula table, draft) and the keywords; measurements and the
// object functions read the attached draft.

#include "draft/draftlink.h"
#include "geometry/exception.h"
#include "geometry/geompoint.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class CICDataSet;
class CICDraft;
class CICDraftObject;
class CICGeomObject;

// A failure of an evaluation: the message and the expression it was met in.
class CICCalcException : public CICException
{
public:
    CICCalcException(unsigned id, const QString& message, const QString& expression)
        : CICException(PlainText{}, message), m_strExpression(expression)
    {
        m_nResourceId = id;
    }
    const QString& GetExpression() const { return m_strExpression; }

private:
    QString m_strExpression;
};

// A variable of the current size trio (size, height, fullness sign).
struct CICTrioVariable {
    QString name;
    double value = 0.0;
};

// What the calculator asks of the interpreter and document that own it.
// The interpreter installs itself; a calculator without a host takes the
// options as off and every size sign as 0.
class CICCalculatorHost
{
public:
    virtual ~CICCalculatorHost() = default;
    // The document option "Строгие неравенства".
    virtual bool GetStrictInequalities() const = 0;
    // The interpreter's switches for found name records.
    virtual bool GetSelectFoundRecords() const = 0;
    virtual bool GetMarkFoundRecordsUsed() const = 0;
    // The value of a size sign of the document's formula table; 0 when none.
    virtual double GetSizeSignValue(const QString& designation) const = 0;
};

// What the measurements ask of pattern pieces (draft objects whose IsDetal
// answers 1). The piece classes install an implementation; without one a
// piece has no border, no class and counts of 0.
class CICCalculatorPieces
{
public:
    virtual ~CICCalculatorPieces() = default;
    // False when the piece has no border contour.
    virtual bool GetBorderArea(const CICDraftObject* piece, double* area) const = 0;
    // Length along the border between the projections of a and b (a null
    // point stands for the start, b for the end).
    virtual bool GetBorderLength(const CICDraftObject* piece, const CICGeomPoint* a, const CICGeomPoint* b,
                                 double* length) const = 0;
    virtual double GetGrainAngle(const CICDraftObject* piece) const = 0;
    virtual QString GetClassText(const CICDraftObject* piece) const = 0;
    virtual int GetMainCount(const CICDraftObject* piece) const = 0;
    virtual int GetMirrorCount(const CICDraftObject* piece) const = 0;
};
void SetCalculatorPieces(const CICCalculatorPieces* pieces);
const CICCalculatorPieces* GetCalculatorPieces();

class CICCalculator : public CICDraftCalculator
{
public:
    // Message ids of the calculator.
    enum : unsigned {
        IDS_NO_SUCH_OBJECT = 5004,
        IDS_NOT_A_POINT = 5005,
        IDS_NOT_ON_DRAFT = 5015,
        IDS_NEITHER_LINE_NOR_PIECE = 5032,
        IDS_POINT_ON_LINE = 5037,
        IDS_NOT_A_LINE3D = 5067,
        IDS_NO_AXIS = 5068,
        IDS_NOT_A_POINT3D = 5069,
        IDS_NOT_PIECE_NOR_CLASS = 5085,
        IDS_BRACKETS = 5100,
        IDS_TWO_SIGNS = 5101,
        IDS_UNKNOWN_OPERATION = 5102,
        IDS_DIVISION_BY_ZERO = 5103,
        IDS_UNKNOWN_NAME = 5104,
        IDS_NOT_CALCULATED = 5105,
        IDS_NOT_A_VARIABLE = 5106,
        IDS_FORMULA_VARIABLE = 5108,
        IDS_FORMULA_MEASUREMENT = 5109,
        IDS_FORMULA_ERROR = 16989,
    };
    // Limits that keep hostile texts from exhausting time or stack.
    static constexpr int kMaxTextLength = 4096;
    static constexpr int kMaxBracketDepth = 256;
    static constexpr int kMaxNesting = 32;
    // Texts kept parsed at most (see KeepParsedTexts).
    static constexpr int kMaxKeptTexts = 4096;

    CICCalculator();
    ~CICCalculator() override;
    CICCalculator(const CICCalculator&) = delete;
    CICCalculator& operator=(const CICCalculator&) = delete;

    // The value of an expression; 0 for an empty text.
    double Calculate(const QString& text) override;
    // The value times the unit factor: document units to 0.1 mm.
    double CalculateScaled(const QString& text) override;
    // The first "?(" condition ";" then ";" else ")" of the text replaced
    // by the branch that its condition (scaled, rounded) chooses; false,
    // the text unchanged, when the first "?" starts no such conditional.
    // Formulas and operand texts expand through here alike: a chosen text
    // that is a term of an expression (an operator sign next to the
    // conditional) and has a sign of its own goes in brackets, so
    // "2*?(1;1+1;3)" is 4 wherever it is written.
    bool ExpandFirstConditional(QString& text);
    // A vector or point operand V(...), W(...), P(...): dx, dy in 0.1 mm
    // and its kind (-1 none, 1 vector, 2 polar, 3 polar to a target, 4 point).
    void CalculateVector(const QString& text, double* dx, double* dy, int* kind);

    // Draft measurements and object functions.
    double MeasureDistance(const QString& text);
    double MeasureAngle(const QString& text);
    double MeasureAxisAngle(const QString& text);
    double CoordinateX(const QString& name);
    double CoordinateY(const QString& name);
    double CoordinateZ(const QString& name);
    double AreaOf(const QString& text);

    void SetDraft(CICDraft* draft) { m_pDraft = draft; }
    CICDraft* GetDraft() const { return m_pDraft; }
    void SetHost(const CICCalculatorHost* host) { m_pHost = host; }
    // Whether the formulas read are being marked used (the interpreter's
    // collection of the formulas in use); lookups outside the expression
    // parser follow it too.
    bool GetMarkFoundRecordsUsed() const { return m_pHost != nullptr && m_pHost->GetMarkFoundRecordsUsed(); }
    void AddNameSource(CICDataSet* dataSet, int nameField, int valueField);
    // The same with the fields given by name; a missing field makes the
    // source find nothing.
    void AddNameSource(CICDataSet* dataSet, const QString& nameField, const QString& valueField);
    void RemoveNameSource(int index);
    int GetNameSourceCount() const { return int(m_arSources.size()); }
    void SetTrioVariables(const std::vector<CICTrioVariable>* list) { m_pTrioVars = list; }
    const std::vector<CICTrioVariable>* GetTrioVariables() const { return m_pTrioVars; }
    void SetFormulaMode(int on) { m_bFormulaMode = on ? 1 : 0; }
    // The lookup flag of names in the data sets: 1 passes over comment
    // rows, 0 finds them too. Returns the flag it replaces.
    int SetLookupOption(int option) { return std::exchange(m_nLookupOption, option); }
    int GetFormulaMode() const { return m_bFormulaMode; }
    void SetUnitFactor(double factor) { m_dUnitFactor = factor; }
    // The factor of the units whose code is the draft's "$Denomination"
    // rounded, minus 1 (an unknown code gives decimillimetres).
    void UpdateUnitFactorFromDraft();
    double GetUnitFactor() const { return m_dUnitFactor; }
    void SetBasePoint(double x, double y) { m_basePoint.x = x; m_basePoint.y = y; }
    const CICGeomPoint& GetBasePoint() const { return m_basePoint; }
    QChar GetSeparator() const { return m_chSeparator; }

    // With on, each text's rewriting and brackets are kept for its next
    // evaluation: for a calculator that runs the same texts over and over
    // (a model build's helper, once per trio). Off drops what was kept.
    void KeepParsedTexts(bool on);

    // The last evaluation: its rewritten text and its result.
    const QString& GetWorkingText() const { return m_strWork; }
    double GetResult() const { return m_dResult; }

    // Error raising, also used by the formula table.
    template <class... A>
    [[noreturn]] void ThrowCalcErrorFormat(unsigned id, const A&... args) const
    {
        throw CICCalcException(id, kv::FormatStr(id, args...), CurrentText());
    }
    [[noreturn]] void ThrowCalcError(unsigned id) const;
    [[noreturn]] static void ThrowCalcErrorText(const QString& expression, const QString& message,
                                                unsigned id = 0);
    [[noreturn]] static void ThrowFormulaError(const QString& name, const QString& innerMessage);

private:
    struct CalcNode {
        int done = 0;
        double value = 0.0;
        int open = 0;
        int close = 0;
        int first = 0;
        int second = -1;
        int kind = 0;
    };
    // One evaluation in progress; nested evaluations have their own.
    struct Evaluation {
        QString text;
        std::vector<CalcNode> nodes;
        std::vector<int> match;       // closing bracket of each "(" (and back)
        std::vector<int> nodeAt;      // node index of each "(" position, -1
        double result = 0.0;
    };
    // An operation sign between two bracketed operands, with its class.
    struct Operation {
        int at;
        int cls;
    };
    // A text as ParseNodes leaves it, before any value is computed.
    struct Parsed {
        QString text;
        std::vector<CalcNode> nodes;
        std::vector<int> nodeAt;
    };
    struct NameSource {
        CICDataSet* dataSet;
        int nameField;
        int valueField;
    };

    QString CurrentText() const;
    void Prepare(Evaluation& ev, const QString& text);
    void ExpandConditionals(Evaluation& ev);
    void MakeUnarySigns(Evaluation& ev);
    void CheckBrackets(Evaluation& ev);
    void RemoveDoubleBrackets(Evaluation& ev);
    static void RemoveSingleCharBrackets(Evaluation& ev);
    static void WrapOperands(Evaluation& ev);
    void GroupByPrecedence(Evaluation& ev);
    void ParseNodes(Evaluation& ev);
    void Reduce(Evaluation& ev);
    bool EvaluateNode(Evaluation& ev, CalcNode& node);
    double EvaluateAtom(const QString& text);
    bool ResolveName(const QString& text, double* value);
    double KeywordValue(const QString& text, bool* found) const;
    double GetStep() const;
    bool GetStrict() const { return m_pHost != nullptr && m_pHost->GetStrictInequalities(); }

    // Measurement helpers (draftmeasure.cpp).
    CICDraftObject* LookUp(const QString& name) const;
    CICDraftObject* LookUpGeom(const QString& name) const;
    double Coordinate(const QString& name, int axis);

    QChar m_chSeparator = u';';
    CICGeomPoint m_basePoint;
    QStringList m_arKeywords;
    QString m_strWork;
    CICDraft* m_pDraft = nullptr;
    double m_dResult = 0.0;
    double m_dUnitFactor = 1.0;
    int m_nLookupOption = 1;
    std::vector<NameSource> m_arSources;
    // Scratch lists of GroupByPrecedence and ParseNodes.
    std::vector<Operation> m_arOperations;
    std::vector<int> m_arOpenBrackets;
    const std::vector<CICTrioVariable>* m_pTrioVars = nullptr;
    int m_bFormulaMode = 0;
    const CICCalculatorHost* m_pHost = nullptr;
    // The evaluation whose text errors name, and the nesting depth.
    const Evaluation* m_pActive = nullptr;
    int m_nDepth = 0;
    bool m_bKeepParsed = false;
    QHash<QString, Parsed> m_parsed;
    // One evaluation for each nesting depth, its lists kept for their room.
    std::vector<std::unique_ptr<Evaluation>> m_evaluations;
};
