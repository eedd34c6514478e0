/*
 * Runs three masters: one edits the values behind a sign, one takes a mouse click, and one goes to
 * the row that made a named object. The value editing does all its work in Reset: it ties the
 * sign's variable names to formula records or algorithm rows, ends the master, and only then opens
 * its dialogs. When the user asks for a position instead of OK, it starts the click master with
 * the sign and the typed texts, and the click comes back as a new value editing. Whatever is
 * needed after Finish is copied from the members first.
 */
#include "masters/masterobjects.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/planarmath.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "interpreter/runcontrol.h"
#include "masters/masteroperator.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"
#include "model/formulas.h"
#include "platform/strings.h"

#include <cmath>
#include <vector>

using namespace kv::masters;

namespace {

// One variable a sign shows: a formula of the document, or a variable an
// algorithm row makes.
struct BoundVariable
{
    QString name;
    QString label;
    // The stored text, not the computed value: the formula's source, or the value word of the row.
    // It fills the dialog and is also what gets written back to undo a try.
    QString editable;
    bool formula = false;
    // An index into the formula records when formula is true, and into the algorithm rows
    // otherwise. -1 means the name is not resolved yet, and Reset uses that both to stop its
    // search and to give up.
    int row = -1;
};

// What the value editing works with once the master has gone.
struct SignEditing
{
    CICInterpretator& interpreter;
    CICMasterHost* host;

    // The host gets the first chance to run. The interpreter is driven directly only when there is
    // no host or the host answers false.
    void RunToLine(int line) const
    {
        if (host == nullptr || !host->RunToLine(line))
            CICRunControl(interpreter).RunToLine(line);
    }
    int CurrentLine() const
    {
        const CICAlgorithm* algorithm = interpreter.GetAlgorithm();
        return algorithm != nullptr ? algorithm->GetCurrentLine() : 0;
    }
    // The text as the variable's formula or as the value word of its row.
    void Write(const BoundVariable& variable, QString text) const
    {
        // A formula is changed in its record, and the row is checked against the present record
        // count since it was found earlier. The record must be current and in edit state before
        // its field is set, and Post closes the change.
        if (variable.formula) {
            auto* formulas = dynamic_cast<CICFormulas*>(interpreter.GetFormulas());
            if (formulas == nullptr || variable.row < 0 || variable.row >= formulas->GetNumRecords())
                return;
            formulas->GotoRecord(variable.row);
            formulas->Edit();
            formulas->GetField(CICFormulas::fldFormula)->SetAsString(text);
            formulas->Post();
            return;
        }
        // One word of the row: blanks would split it into more operands.
        CICMasterOperator::NormalizeOperandText(23, text, 1011, 1);
        if (CICDraft* draft = interpreter.GetDraft())
            draft->RenameInAlgorithm(variable.row, text);
    }
    // Brings only the formulas up to date. The draft follows when the caller runs the algorithm
    // afterwards, so this comes between Write and RunToLine.
    void Recalculate() const
    {
        if (auto* formulas = dynamic_cast<CICFormulas*>(interpreter.GetFormulas()))
            formulas->RecalculateAll();
    }
};

// The value of the click text "1(x;y)" (or "2(...)"): the distance from
// the reference point, or the length along the reference line between
// the projections.
bool ClickValue(CICDraft* draft, const CICDraftObjectSign* sign, const QString& click, QChar separator,
                const OutputUnits& units, QString* value)
{
    // An empty text means no click was made. The false returned here also protects the caller,
    // which reads the first character only after success.
    if (click.size() < 2)
        return false;
    double x = 0.0, y = 0.0;
    // The leading digit only tells which value is meant, so it is swapped for the letter the
    // position parser is given: "1(10;20)" is parsed as "L(10;20)".
    if (!ParsePosition(QLatin1Char('L') + click.mid(1), separator, &x, &y))
        return false;
    // The sign's extra texts come in pairs, a reference point and then a reference line: 0 and 1
    // for the first value, 2 and 3 for the second. The point is required, the line is optional.
    const int first = click[0] == QLatin1Char('1') ? 0 : 2;
    const CICGeomPoint* reference = PointOf(draft->FindObject(sign->GetExtraText(first)));
    if (reference == nullptr)
        return false;
    const CICGeomPoint clicked(x, y);
    // The straight distance stands unless a reference line is found. With the reference at (0;0)
    // and a click at (30;40) it is 50, and with a factor of 10 and one decimal the value becomes
    // "5.0".
    double length = std::hypot(x - reference->x, y - reference->y);
    if (const CICGeomLine* line = LineOf(draft->FindObject(sign->GetExtraText(first + 1))))
        length = line->GetLengthBetweenPoints(reference, &clicked, nullptr, nullptr);
    *value = QString::asprintf("%.*lf", units.decimals, length / units.factor);
    return true;
}

} // namespace

// ---------------------------------------------------------------- values of a sign

CICMasterEditBindVar::CICMasterEditBindVar(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                           CICMasterHost* host, const QString& sign, const QString& click,
                                           const QString& first, const QString& second)
    : CICMasterBase(interpreter, document, host), m_strSign(sign), m_strClick(click), m_strFirst(first),
      m_strSecond(second)
{
}

// Does the whole edit in one call. It returns 0 when there is nothing to edit or no host to ask,
// and 1 once a dialog has been shown, even if the user cancelled it.
int CICMasterEditBindVar::Reset()
{
    CICMasterBase::Reset();
    CICDraft* draft = m_interp.GetDraft();
    auto* sign = dynamic_cast<CICDraftObjectSign*>(draft != nullptr ? draft->FindObject(m_strSign) : nullptr);
    // The names its "%VAR" items use, when the sign has not noted them yet.
    if (sign != nullptr && sign->GetVariableNames().isEmpty())
        sign->CollectVariableNames(sign->GetSourceText());
    // The sign may be gone since the click: nothing to edit then.
    if (sign == nullptr || sign->GetVariableNames().isEmpty()) {
        Finish();
        return 0;
    }
    const OutputUnits units = GetDocumentUnits(draft);

    auto* formulas = dynamic_cast<CICFormulas*>(m_interp.GetFormulas());
    std::vector<BoundVariable> variables;
    // Each name is looked up among the formulas first and only then as a variable made by an
    // algorithm row, so a formula wins when both bear the name.
    for (const QString& name : sign->GetVariableNames()) {
        BoundVariable variable;
        variable.name = name;
        if (formulas != nullptr)
            for (int row = 0; row < formulas->GetNumRecords() && variable.row < 0; ++row)
                if (formulas->GetText(row, CICFormulas::fldDef) == name) {
                    variable.formula = true;
                    variable.row = row;
                    variable.label = name + QStringLiteral(", ") + formulas->GetText(row, CICFormulas::fldValue);
                    variable.editable = formulas->GetText(row, CICFormulas::fldFormula);
                }
        if (variable.row < 0) {
            const auto* object = dynamic_cast<const CICDraftVariable*>(draft->FindObject(name));
            const int row = CreatingRow(draft, object);
            QString operand;
            if (row >= 0 && draft->GetInterpreter() != nullptr && draft->GetInterpreter()->GetOperandText(row, operand)) {
                variable.row = row;
                variable.label = name + QString::asprintf(", %lf", object->GetValue());
                // The value is the second word of the row's operands: "A 12.5" gives "12.5". A row
                // with one word gives an empty text.
                variable.editable = operand.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(1);
            }
        }
        // One name that cannot be resolved ends the whole edit, so the dialogs never show a
        // partial set of values.
        if (variable.row < 0) {
            Finish();
            return 0;
        }
        variables.push_back(variable);
    }

    // The work goes on from copies: the master ends here.
    const SignEditing editing {m_interp, m_pHost};
    CICMasterHost* host = m_pHost;
    const QString signName = m_strSign;
    QStringList values;
    bool clickGiven = false;
    // Texts carried over from an earlier round take precedence over the stored ones, so what was
    // typed before a mouse pick is not lost. The clicked length then replaces just the value it
    // was picked for.
    if (variables.size() <= 2) {
        values << (m_strFirst.isEmpty() ? variables[0].editable : m_strFirst);
        if (variables.size() == 2)
            values << (m_strSecond.isEmpty() ? variables[1].editable : m_strSecond);
        QString clicked;
        if (ClickValue(draft, sign, m_strClick, m_interp.Calculator().GetSeparator(), units, &clicked)) {
            const int index = m_strClick[0] == QLatin1Char('1') ? 0 : 1;
            // A click marked "2" on a sign with a single variable has no value to go to and is
            // dropped.
            if (index < values.size()) {
                values[index] = clicked;
                clickGiven = true;
            }
        }
    }
    // The members have been read by now; from here on only local copies are used, because the
    // dialogs may run the algorithm and start another master.
    Finish();
    if (host == nullptr)
        return 0;

    if (variables.size() <= 2) {
        QStringList labels;
        for (const BoundVariable& variable : variables)
            labels << variable.label;
        // Each value tried while the dialog is open: written, the formulas
        // and the draft again; the texts as they were come back unless OK
        // keeps the values.
        const int line = editing.CurrentLine();
        bool tried = false;
        // Captures by copy, so it does not depend on the master. The run goes back to 0 before the
        // texts change, and then forward to the line where it stood, so that the rows are run
        // again with the new values. An empty text leaves its variable as it is.
        const auto write = [editing, variables, line](const QStringList& texts) {
            editing.RunToLine(0);
            for (int i = 0; i < int(variables.size()); ++i)
                if (!texts.value(i).isEmpty())
                    editing.Write(variables[size_t(i)], texts[i]);
            editing.Recalculate();
            editing.RunToLine(line);
        };
        const int answer = host->EditSignValues(kv::LoadStr(IDS_CHANGE_VALUE), labels, values,
                                                [&write, &tried](const QStringList& texts) {
                                                    tried = true;
                                                    write(texts);
                                                },
                                                clickGiven);
        // Any answer but OK undoes the tries, including the two mouse answers: the draft is
        // clicked in its former state, while the typed texts travel on in the values list.
        if (tried && answer != CICMasterHost::kValuesOk) {
            QStringList before;
            for (const BoundVariable& variable : variables)
                before << variable.editable;
            write(before);
        }
        if (answer == CICMasterHost::kValuesOk) {
            for (int i = 0; i < int(variables.size()); ++i)
                if (!values.value(i).isEmpty())
                    editing.Write(variables[size_t(i)], values[i]);
            editing.Recalculate();
            editing.RunToLine(editing.CurrentLine());
        } else if (answer == CICMasterHost::kValuesMouse1 || answer == CICMasterHost::kValuesMouse2) {
            CICInterpretator& interpreter = editing.interpreter;
            interpreter.StartMasterMouseClick(kv::LoadStr(IDS_NEW_POSITION));
            // The click master exists only after the start call, so its restart data is set here,
            // before any input reaches it. With one variable the second text is passed as empty.
            if (auto* click = dynamic_cast<CICMasterMouseClick*>(interpreter.GetActiveMaster()))
                click->SetRestart(signName, values.value(0), values.value(1),
                                  answer == CICMasterHost::kValuesMouse1 ? 1 : 2);
        }
        return 1;
    }

    QStringList labels;
    for (const BoundVariable& variable : variables)
        labels << variable.label;
    // With more than two variables the user picks one to edit, and the reference points and clicks
    // play no part. A cancelled list leaves everything unchanged.
    const int chosen = host->ChooseFromList(kv::LoadStr(IDS_CHANGE_VALUE), labels, 0);
    if (chosen < 0 || chosen >= int(variables.size()))
        return 1;
    const BoundVariable variable = variables[size_t(chosen)];
    const int line = editing.CurrentLine();
    QString value = variable.editable;
    const bool ok = host->EditSignValue(kv::LoadStr(IDS_CHANGE_VALUE), variable.label, &value,
                                        [editing, variable, line](const QString& text) {
                                            editing.Write(variable, text);
                                            if (variable.formula)
                                                editing.Recalculate();
                                            editing.RunToLine(line);
                                        });
    // OK and cancel take the same path: either the new value or the stored text is written, so a
    // cancel also wipes out whatever was tried while the dialog was open.
    editing.RunToLine(0);
    editing.Write(variable, ok ? value : variable.editable);
    if (variable.formula)
        editing.Recalculate();
    editing.RunToLine(line);
    host->AddOutputLine(QString());
    return 1;
}

// ---------------------------------------------------------------- mouse click

CICMasterMouseClick::CICMasterMouseClick(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                         CICMasterHost* host, const QString& prompt)
    : CICMasterBase(interpreter, document, host), m_strPrompt(prompt)
{
}

// Turns a plain click into one that reopens the value editing. To be called after the master has
// started and before its input arrives; choice 1 means the first value, anything else the second.
void CICMasterMouseClick::SetRestart(const QString& sign, const QString& first, const QString& second, int choice)
{
    m_bRestart = 1;
    m_arTexts[0] = sign;
    m_arTexts[1] = first;
    m_arTexts[2] = second;
    m_nChoice = choice;
}

int CICMasterMouseClick::Reset()
{
    CICMasterBase::Reset();
    SetPrompt(m_strPrompt + QLatin1Char(':'));
    m_nPickMode = 15;
    return 1;
}

void CICMasterMouseClick::AcceptInput(const QString& input)
{
    QString text = input.trimmed();
    m_strResult = text;
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(text);
    // The restart data is copied out before Finish, and the code after it touches no member.
    const int restart = m_bRestart;
    const int choice = m_nChoice;
    const QString sign = m_arTexts[0];
    const QString first = m_arTexts[1];
    const QString second = m_arTexts[2];
    CICInterpretator& interpreter = m_interp;
    Finish();
    if (!restart)
        return;
    // The first character is overwritten with the number of the value, which is the form
    // ClickValue reads: "L(10;20)" for the second value becomes "2(10;20)". An empty input stays
    // empty, and the editing then reopens with the carried texts alone.
    if (!text.isEmpty())
        text[0] = choice == 1 ? QLatin1Char('1') : QLatin1Char('2');
    interpreter.StartMasterEditBindVar(sign, text, first, second);
}

// ---------------------------------------------------------------- back to an object

int CICMasterGotoObject::Reset()
{
    // The draft current at the start is kept, and AcceptInput looks the name up in this one.
    m_pSearchDraft = m_interp.GetDraft();
    if (m_pHost != nullptr)
        m_pHost->InvalidateDraftViews();
    CICMasterBase::Reset();
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(kv::LoadStr(IDS_TITLE));
    ShowPrompt();
    return 1;
}

void CICMasterGotoObject::ShowPrompt()
{
    if (m_nInputCount == 0) {
        SetPrompt(kv::LoadStr(IDS_PROMPT));
        m_nPickMode = 2;
    } else if (m_nInputCount >= 2) {
        SetPrompt(QString());
    }
}

// Takes one name and tries the formula records before the draft's objects. A formula or size sign
// opens its window; an object moves the algorithm to the row that made it. An unknown name or an
// unsuitable kind throws, and the master is not finished then.
void CICMasterGotoObject::AcceptInput(const QString& input)
{
    if (m_nInputCount != 0)
        return;
    SaveStep();
    const QString text = input.trimmed();
    const QString line = kv::LoadStr(IDS_PROMPT) + text;
    CICMasterHost* host = m_pHost;

    // A formula or size sign: its window, at its row.
    if (auto* formulas = dynamic_cast<CICFormulas*>(m_interp.GetFormulas()))
        for (int row = 0; row < formulas->GetNumRecords(); ++row)
            if (!text.isEmpty() && formulas->GetText(row, CICFormulas::fldDef) == text) {
                // The record type decides the window: "f" opens the formulas, any other type the
                // size signs.
                const bool formula = formulas->GetText(row, CICFormulas::fldType) == QStringLiteral("f");
                if (host != nullptr)
                    host->AddOutputLine(line);
                Finish();
                // The document's current formula row: the window opens there,
                // also when it is open already.
                formulas->GotoRecord(row);
                formulas->m_nViewRow = row;
                if (host != nullptr)
                    host->SendCommand(formula ? ID_FORMULA_WINDOW : ID_SIZE_SIGN_WINDOW);
                return;
            }

    CICDraft* draft = m_pSearchDraft;
    // Empty input is not searched for and ends in the same error as an unknown name.
    CICDraftObject* object = draft != nullptr && !text.isEmpty() ? draft->FindObject(text) : nullptr;
    if (object == nullptr)
        throw CICCalcException(CICInterpretator::IDS_NO_SUCH_OBJECT,
                               kv::FormatStr(CICInterpretator::IDS_NO_SUCH_OBJECT, text), text);
    if (!object->IsDetal() && !object->IsLine() && !object->IsPoint() && !object->IsSheet() && !object->IsVariable())
        throw CICCalcException(IDS_NOT_A_KIND, kv::FormatStr(IDS_NOT_A_KIND, text), text);
    const int row = CreatingRow(draft, object);
    CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    // An object no row made (a standard variable): the master waits.
    if (row < 0 || algorithm == nullptr || row >= algorithm->GetNumRecords())
        return;
    // The row becomes current and is shown even without an operator list. In that case the master
    // stays active, with no echo and no run.
    algorithm->GotoRecord(row);
    algorithm->ShowActiveRecord();
    if (host == nullptr || !host->HasOperatorList())
        return;
    host->AddOutputLine(line);
    // The master ends before the run starts, and the run goes to the row selected above.
    Finish();
    host->RunOperatorListToCursor();
}
