#pragma once
// The operator master: builds one algorithm row by walking the operand
// grammar of an operator, one typed text or pick per operand, each checked
// by the interpreter's resolver; the row is written at the algorithm's
// current line and then run by the step command.

#include "masters/masterbase.h"

#include <QSet>
#include <QStringList>

class CICDraftObject;
class CICNameTemplet;
class CICOperatorDefinition;

class CICMasterOperator : public CICMasterBase
{
public:
    enum : unsigned {
        IDS_MODEL_OR_ALGORITHM = 3184,
        IDS_BAD_NAME_CHARACTER = 16815,
        IDS_NAME_DIGITS_ONLY = 16988,
        IDS_NAME_NUMBER_LIKE = 17009,
        IDS_DELETE_PIECE_POINTS = 16622,
        IDS_SMOOTH_ANGLE_OPTIONAL = 16597,
        IDS_LINE_ANGLE_OR_NEXT = 16990,
        IDS_WHOLE_ALIGNMENT = 16568,
        IDS_FIRST_ALIGNMENT_POINT = 16982,
        IDS_POINT_ON_MIRROR_LINE = 16983,
        IDS_PIECE_LIST = 32990,
        IDS_DXF_FILE = 16768,
        IDS_DXF_SIZES = 16770,         // "В файле задана сетка с размерами:"
        IDS_OBJECT_REPEATED = 5207,
        IDS_SEAM_ALLOWANCE = 16536,
        WM_BEFORE_ROW_WRITE = 1042,
        WM_AFTER_ROW_WRITE = 1043,
        ID_ALGORITHM_STEP = 32771,
        ID_BASIC_OPERATORS = 33014,
    };
    enum : uint32_t { KIND_PALETTE = 0x2000 };

    // Starts with no resolved operand and no pending master error.
    CICMasterOperator(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperator"); }
    bool IsOperatorMaster() const override { return true; }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperator") || CICMasterBase::IsKindOf(className);
    }

    int Reset() override;
    void AcceptInput(const QString& text) override;
    void StepBack() override;
    void Complete() override;
    int IsComplete() const override;
    int CanStepForward() const override { return 1; }
    void SetOperator(int operatorId) override;
    int GetOperatorId() const override { return m_nOperatorId; }
    const CICOperandDefinition* GetCurrentOperand() const override { return m_pCurrent; }
    // The number of grammar nodes before the operand asked for now.
    int GetWaitingOperandPosition() const override;
    // The operand that waits after count inputs, by the walk from the first
    // operand (next, else the alternative).
    const CICOperandDefinition* OperandAfter(int count) const;

    // The multiple-execution and block masters answer these three their
    // own way.
    virtual const CICOperandDefinition* GetFirstOperand() const;
    // The prompt of the operand asked for now.
    virtual QString GetOperandPrompt() const;
    virtual void WriteOperator();
    virtual QString JoinOperands(const QString& separator) const;
    // An input as the output window says it was taken (input index, its
    // stored text): as stored, unless the master stores it in another form
    // than the user gives it.
    virtual QString SaidInput(int, const QString& text) const { return text; }
    // The operands the output window says after the operator's name: the
    // row as it would be written.
    virtual QString EchoedOperands() const;

    // Piece search around a point: the border near the point, the point
    // inside the piece, or only the border (third mode). Several pieces are
    // offered in a list; Cancel there writes what was collected and gives
    // none.
    enum DetalSearch { kNearBorder = 0, kInside = 1, kBorderOnly = 2 };
    CICDraftObject* FindDetalAtPoint(const CICDraftObject* point, int mode);
    // Starts the chooser child for a direction operand, where the operator
    // and the count of inputs ask for one.
    void StartDirectionHelper();
    // The vector chooser of a broken line from its current end.
    void StartVectorHelper();

    // Block masters refuse an object named twice: 5207 with the index of
    // the equal input, when the text equals an input from start on.
    void CheckNotRepeated(int start, const QString& text);
    // The colour dialog: "%d:%d:%d", empty on Cancel.
    QString ChooseColour();
    // The current draft's name templates, source of suggested names; null
    // without a draft.
    CICNameTemplet* GetNameTemplates() const;

    void SetEditMode(int on) override { m_bEditMode = on; }
    const QString& GetPendingText() const { return m_strPending; }
    QString GetAskedObject() const override { return m_strPending; }
    void SetAlternativePick(int on) { m_bAlternativePick = on; }
    const QString& GetOperatorName() const { return m_strOperatorName; }

    void SetPickModeForType(int type);
    static int PickModeForType(int type);
    // Blanks, and for new names the characters that would make a formula,
    // are quoted, replaced or dropped by type; unclosed "(" are closed.
    static bool NormalizeOperandText(int type, QString& text, int operatorId, int index);

    void OperandChildLeft() override;

protected:
    void CheckOperand(QString& text, int single);
    // A piece found for a picked object, then the object: when the object
    // is refused the piece goes back out with it, as if nothing was picked.
    void AcceptPieceAndObject(const QString& piece, const QString& object);
    // The preview as the inputs taken make it, the temporary objects of
    // anything else gone.
    void RebuildPreview();
    void WriteRow();
    // The operator body's would-be result as the temporary objects.
    virtual void ShowPreview();
    void CheckNewName(const QString& name) const;
    // Step 9 of the walk: the suggested or literal text of the new operand;
    // true when it was accepted at once.
    bool SuggestOperand(bool advancedByNext);
    bool OfferLiteral();
    // Names from the further templates: a letter name for a copies template
    // (type 31), a letter that no numbered name uses for a point template
    // (type 32).
    QString TemplateSuggestion(int type) const;
    // The first operand of a new piece from the list of piece names; true
    // when one was chosen.
    bool OfferDetalName();
    // Operator-specific suggestions while the walk moves on: the picture's
    // name from its file, a point name after a broken line's "-" vector;
    // empty when none.
    QString OperatorSuggestion(int type) const;
    // Numbers of copies get the next template name in parentheses.
    void NameCopies(QString& text) const;
    // The next letter name of the draft's templates that, put after each of
    // bases, names no object of the draft and none of planned (when given),
    // so that copies named by it do not meet an existing name; the names it
    // makes join planned.
    QString FreeLetterName(const QStringList& bases, QSet<QString>* planned = nullptr) const;
    // The names of a piece's points and lines, which copies of the piece
    // take with a template after them.
    QStringList PieceObjectNames(const CICDraftObject* piece) const;
    // A position on the picture of an import (1145) becomes its fractions
    // of the picture's width and height; true when it did.
    bool PictureFraction(QString& text) const;
    bool IsOptionalTail(const CICOperandDefinition* node) const;
    // The walk is back at the start of the group that repeats, with one
    // round of it given: the row may end here.
    bool IsRoundGiven() const;
    // Step 4 of the walk for object operands with a qualifier (types 45 and
    // above): true when a sub-question was opened and the input ends; an
    // answer to one is folded into text.
    bool AskSubQuestion(QString& text, bool ctrl);
    void RestoreSubQuestion();
    // A step back out of a sub-question: the operand asked for again.
    void LeaveSubQuestion();
    // Rules of single operators before the operand check; true when the
    // input was handed elsewhere.
    bool PrepareOperatorInput(QString& text, bool alternative);
    // Closing and shortcut rules: true when the row is to be written with
    // text (which may be changed).
    bool EndsOperator(QString& text);
    QString InputName(int index) const;
    // "Отложить" along a line that is already there: the new point needs
    // no line of its own.
    bool PostponedOntoLine();
    // The first operand's file from its dialog (a DXF import reads the file
    // and shows its size grid first); empty on Cancel.
    QString ChooseFileOperand();
    // A module from the folder used last, as rows name it (see
    // RelativeModuleName), in quotes when it holds a blank; empty on Cancel.
    QString ChooseModuleOperand();
    // A module path as a row names it: no ".cnstr"; a module beside the
    // algorithm the row goes into by its name alone, one under the
    // algorithms folder by its rest after a backslash; any other path as
    // it is.
    QString RelativeModuleName(const QString& path) const;

public:
    // A module file from the folder used last (remembered after OK); empty
    // on Cancel.
    static QString ChooseModuleFile(CICMasterHost* host, const QString& caption);

protected:
    // The operator and the inputs so far, when the settings ask for it.
    void ShowCurrentRow();
    // The operator master's step back over the inputs that one step of the
    // user gave: the row is said once, as it stands after them.
    void StepBackOver(int inputs);

    int m_bAlternativePick = 0;
    int m_bEditMode = 0;
    bool m_bRowUnsaid = false;
    QString m_strPending;
    QString m_strHeldPrompt;
    int m_nOperatorId = 0;
    int m_nNewNameKind = 0;
    QString m_strOperatorName;
    CICOperatorDefinition* m_pDefinition = nullptr;
    const CICOperandDefinition* m_pCurrent = nullptr;
};
