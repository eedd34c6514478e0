/*
 * Offers choices from lists and takes single typed or picked inputs. Three of the masters do their
 * whole work inside Reset: they open a chooser on the host, put the choice into m_strResult and
 * call Finish. The other two only set a prompt in Reset and wait for AcceptInput, which either
 * ends the master or, when it is cyclic and has no parent, starts it over through Reset. A null
 * host counts as a refused choice, so the result is then empty.
 */
#include "masters/masterlists.h"

#include "interpreter/algorithmhost.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "platform/strings.h"
#include "settings/defaultoperands.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"

namespace {

// Null when there are no application parameters or they are of another class; callers then work
// with an empty list.
CICParamsVuredaruzaz* ListParams()
{
    return dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
}

enum : unsigned { IDS_PIECE_LIST = 32990 };

} // namespace

// ---------------------------------------------------------------- possible values

CICMasterDefaultValues::CICMasterDefaultValues(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                               CICMasterHost* host, int operatorId, int operandNumber,
                                               const QStringList& rows, bool givenRows)
    : CICMasterBase(interpreter, document, host)
    , m_nOperatorId(operatorId)
    , m_nOperandNumber(operandNumber)
    , m_arRows(rows)
    , m_bGivenRows(givenRows)
{
}

QStringList CICMasterDefaultValues::Rows() const
{
    // The flag decides, not the size of m_arRows: an empty list that was given stays empty and
    // does not fall back to the settings.
    if (m_bGivenRows)
        return m_arRows;
    QStringList rows;
    CICParamsVuredaruzaz* params = ListParams();
    if (params == nullptr)
        return rows;
    CICDataSetDefaultOperandValues& values = params->m_defaultValues;
    if (values.GetField(CICDataSetDefaultOperandValues::colValue) == nullptr)
        return rows;
    for (int row = 0; row < values.GetNumRecords(); ++row) {
        BYTE* record = values.GetRecordPtr(row);
        if (values.GetField(CICDataSetDefaultOperandValues::colOperatorId)->GetAsInteger(record) == m_nOperatorId
            && values.GetField(CICDataSetDefaultOperandValues::colOperandNumber)->GetAsInteger(record)
                == m_nOperandNumber)
            rows << values.GetField(CICDataSetDefaultOperandValues::colValue)->GetAsString(record);
    }
    return rows;
}

int CICMasterDefaultValues::Reset()
{
    CICMasterBase::Reset();
    CICMasterHost* host = m_pHost;
    if (host != nullptr) {
        host->AddOutputLine(QString());
        host->FocusInputLine();
    }
    QString chosen;
    // A refused grid also drops whatever it wrote into chosen. A row such as "12 long side" ends
    // as "12".
    if (host == nullptr || !host->ChooseFromGrid(m_strCaption, Rows(), &chosen))
        chosen.clear();
    // The first word of the row: what follows it explains the value.
    m_strResult = chosen.trimmed().section(QLatin1Char(' '), 0, 0);
    // The parent and the emptiness are read before Finish, so what follows it relies on locals
    // alone.
    const bool underOperator = GetParent() != nullptr && GetParent()->IsOperatorMaster();
    const bool nothing = m_strResult.isEmpty();
    // With a parent the value travels in m_strResult; only a master standing alone writes to the
    // input line itself.
    if (GetParent() == nullptr)
        AppendInputText(m_strResult);
    Finish();
    // Choosing nothing gives up the operator being entered.
    if (nothing && underOperator && host != nullptr)
        host->SendCommand(ID_CANCEL_MASTER);
    return 1;
}

// ---------------------------------------------------------------- designation

int CICMasterAddDesignation::Reset()
{
    CICMasterBase::Reset();
    CICMasterHost* host = m_pHost;
    if (host != nullptr)
        host->AddOutputLine(kv::LoadStr(IDS_TITLE));
    SetPrompt(kv::LoadStr(IDS_PROMPT));
    QString designation;
    bool macro = false;
    // An empty designation counts as no choice, even if the chooser was confirmed.
    const bool chosen = host != nullptr && host->ChooseDesignation(m_strInitial, &designation, &macro)
        && !designation.isEmpty();
    // The designation takes the place of the name typed last, which the
    // list opened on; what was typed before that name stays.
    if (!m_strInitial.isEmpty()) {
        // Length of the last word, found by removing it: if "2*AB" shortens to "2*", name is 4 - 2
        // = 2 and two characters leave m_strParentTyped.
        const qsizetype name = m_strInitial.size() - kv::ReplaceLastWord(m_strInitial, QString()).size();
        m_strParentTyped.chop(std::min(name, m_strParentTyped.size()));
    }
    QString report;
    QString error;
    if (chosen) {
        m_strResult = macro ? QStringLiteral("%VAR") + designation + QLatin1Char('%') : designation;
        // The bare designation is calculated, not the wrapped result: L1 chosen as a macro gives
        // %VARL1%, while the report may read "L1 = 12.500000". An error is only stored here,
        // because throwing at once would skip Finish.
        try {
            report = designation + QString::asprintf(" = %lf", m_interp.Calculator().Calculate(designation));
        } catch (const CICException& e) {
            report = designation;
            error = e.GetErrorMessage();
        }
    }
    if (host != nullptr)
        host->AddOutputLine(report);
    Finish();
    // A value that cannot be had yet is told, the name is given all the same.
    if (!error.isEmpty())
        throw CICMasterException(error);
    return 1;
}

// ---------------------------------------------------------------- piece name

int CICMasterAddDetalName::Reset()
{
    CICMasterBase::Reset();
    if (m_pHost != nullptr) {
        m_pHost->AddOutputLine(QString());
        m_pHost->FocusInputLine();
    }
    QStringList names;
    if (CICParamsVuredaruzaz* params = ListParams()) {
        CICDataSet& list = params->m_detalNames;
        // A list without a first field ends the loop before any record is read.
        for (int row = 0; row < list.GetNumRecords() && list.GetField(0) != nullptr; ++row)
            names << list.GetField(0)->GetAsString(list.GetRecordPtr(row));
    }
    QString chosen;
    if (m_pHost == nullptr || !m_pHost->ChooseFromGrid(kv::LoadStr(IDS_PIECE_LIST), names, &chosen))
        chosen.clear();
    // The whole row is the name, so inner spaces stay, unlike in the possible values.
    m_strResult = chosen.trimmed();
    if (GetParent() == nullptr)
        AppendInputText(m_strResult);
    Finish();
    return 1;
}

// ---------------------------------------------------------------- any object

int CICMasterAnyObjectFromDraft::Reset()
{
    CICMasterBase::Reset();
    // SetText has to come before Reset, since the prompt is built here.
    SetPrompt(m_strPrompt + QLatin1Char(':'));
    m_nPickMode = 3;
    return 1;
}

void CICMasterAnyObjectFromDraft::AcceptInput(const QString& text)
{
    SaveStep();
    m_strResult = text.trimmed();
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(m_strResult);
    if (!m_bCyclic || GetParent() != nullptr)
        Finish();
    else
        Reset();
}

// ---------------------------------------------------------------- calculator

int CICMasterCalc::Reset()
{
    CICMasterBase::Reset();
    SetPrompt(kv::LoadStr(IDS_PROMPT));
    m_nPickMode = 3;
    return 1;
}

void CICMasterCalc::AcceptInput(const QString& input)
{
    SaveStep();
    const QString text = input.trimmed();
    // An expression that fails to calculate throws from here, before any output or Finish, so the
    // master stays open for another input.
    const double value = m_interp.Calculator().Calculate(text);
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(text + QString::asprintf(" = %lf", value));
    if (!m_bCyclic || GetParent() != nullptr)
        Finish();
    else
        Reset();
}
