/*
 * Fills combos from a grading set, keeps their selections consistent while the user picks or
 * types, and writes them back once the checks in accept pass. Stored indexes come in through
 * FillCombos, and Collect turns the selections back into the same numbering. The handlers share
 * m_bFilling, which mutes them while code itself changes the combos, and m_bRangesChanged, which
 * tells the switch to grading by given sizes to rebuild m_arTrios. Edits of the main part go to
 * the set returned by Set(), which can be a working copy. m_pLadderon and m_pModel have to be
 * assigned before the first show, because OnInitDialog reads them then.
 */
#include "model/ui/dlgstandart.h"

#include "model/gradingrange.h"
#include "model/ui/dlgaltladderon.h"
#include "model/ui/dlgtrio.h"
#include "model/ui/modeluicommon.h"
#include "platform/messages.h"
#include "platform/ui/helpwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

using I = CICModelLadderon::Index;
// Index of the set for parameter p and kind k (0 base, 1 min, 2 max).
constexpr int kIndexOf[3][3] = {{I::baseSize, I::minSize, I::maxSize},
                                {I::baseHeight, I::minHeight, I::maxHeight},
                                {I::baseFullness, I::minFullness, I::maxFullness}};

// The result refers to the set's own list, so it must not be held across a reload of the set. A p
// other than 0 or 1 selects the third parameter, here and in the two helpers below.
const QStringList& ValuesOf(const CICLadderon& set, int p)
{
    return p == 0 ? set.GetSizes() : p == 1 ? set.GetHeights() : set.GetFullnesses();
}

QString NameOf(const CICLadderon& set, int p)
{
    return p == 0 ? set.GetParam1Name() : p == 1 ? set.GetParam2Name() : set.GetParam3Name();
}

// The base comes as text, not as an index; FillCombos looks it up in the list of the same
// parameter.
QString BaseOf(const CICLadderon& set, int p)
{
    return p == 0 ? set.GetParam1Base() : p == 1 ? set.GetParam2Base() : set.GetParam3Base();
}

} // namespace

CDlgStandart::CDlgStandart(QWidget* parent) : QDialog(parent)
{
    kv::SetHelpContext(this, kHelpTopic);
    setWindowTitle(QStringLiteral("Параметры размножения"));
    auto* layout = new QGridLayout(this);
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    auto* chooseSet = new QPushButton(QStringLiteral("..."), this);
    layout->addWidget(m_name, 0, 0, 1, 3);
    layout->addWidget(chooseSet, 0, 3);
    for (int part = 0; part < 2; ++part)
        for (int p = 0; p < 3; ++p) {
            // Each parameter takes two grid rows, a label and its three combos, and each part
            // takes six. For part 1 and p 2 the label is in row 1 + 6 + 4 = 11 and the combos are
            // in row 12.
            const int row = 1 + part * 6 + p * 2;
            m_label[part * 3 + p] = new QLabel(this);
            layout->addWidget(m_label[part * 3 + p], row, 0, 1, 3);
            for (int k = 0; k < 3; ++k) {
                // Slots run by part, then parameter, then kind: the minimum of the third parameter
                // in the alternative part is 9 + 6 + 1 = 16. The code below relies on this layout
                // through slot % 3, p * 3 + k and the offset 9.
                const int slot = part * 9 + p * 3 + k;
                m_combo[slot] = new QComboBox(this);
                m_combo[slot]->setEditable(true);
                // Without this, Enter would add the typed text as a new entry, and combo indexes
                // would stop matching positions in the set's list.
                m_combo[slot]->setInsertPolicy(QComboBox::NoInsert);
                // Typed text is looked up as typed: a completion would pick
                // the first longer value at the first key.
                m_combo[slot]->setCompleter(nullptr);
                layout->addWidget(m_combo[slot], row + 1, k);
                // The slot is captured by value, so each handler keeps the number of its own combo
                // after the loop has moved on.
                connect(m_combo[slot], &QComboBox::currentIndexChanged, this, [this, slot] { OnSelection(slot); });
                connect(m_combo[slot], &QComboBox::editTextChanged, this,
                        [this, slot](const QString& text) { OnTypedText(slot, text); });
            }
        }
    m_invalid = new QCheckBox(QStringLiteral("Разрешить недопустимые сочетания"), this);
    m_beyond = new QCheckBox(QStringLiteral("Разрешить выходить за границы типовых фигур"), this);
    m_given = new QCheckBox(QStringLiteral("Размножение по заданным размерам"), this);
    m_chooseTriosButton = new QPushButton(QStringLiteral("Выбрать размеры"), this);
    m_alt = new QCheckBox(QStringLiteral("Альтернативный набор типовых размерных признаков"), this);
    m_altName = new QLineEdit(this);
    m_altName->setReadOnly(true);
    auto* chooseAlt = new QPushButton(QStringLiteral("..."), this);
    m_rul = new QPushButton(QStringLiteral("RUL"), this);
    layout->addWidget(m_invalid, 20, 0, 1, 3);
    layout->addWidget(m_beyond, 21, 0, 1, 3);
    layout->addWidget(m_given, 22, 0, 1, 2);
    layout->addWidget(m_chooseTriosButton, 22, 2);
    layout->addWidget(m_alt, 23, 0, 1, 2);
    layout->addWidget(m_altName, 23, 2);
    layout->addWidget(chooseAlt, 23, 3);
    layout->addWidget(m_rul, 24, 3);
    m_rul->hide();
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("Перестроить"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(box, 25, 0, 1, 4);
    // This goes to the override, which returns without closing the dialog when a check fails.
    connect(box, &QDialogButtonBox::accepted, this, &CDlgStandart::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(chooseSet, &QPushButton::clicked, this, &CDlgStandart::OnChooseSet);
    connect(chooseAlt, &QPushButton::clicked, this, &CDlgStandart::OnChooseAlternative);
    connect(m_alt, &QCheckBox::toggled, this, &CDlgStandart::OnAlternativeToggled);
    connect(m_given, &QCheckBox::toggled, this, &CDlgStandart::OnGradeByGivenToggled);
    connect(m_chooseTriosButton, &QPushButton::clicked, this, &CDlgStandart::OnChooseTrios);
    // Closed and without the alternative part until the set is shown.
    UpdateLayout();
}

void CDlgStandart::showEvent(QShowEvent* event)
{
    // Set-up waits for the first show so that the caller can assign the public pointers after
    // construction. A later show keeps the user's selections, because m_bInit is set by then.
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

CICModelLadderonAdd* CDlgStandart::Alternative() const
{
    // The alternative is held as an index and looked up on each call, so an index that no longer
    // fits the model's list gives null and not a stale pointer. The model keeps ownership of the
    // returned set.
    if (m_pModel == nullptr || m_nAlternative < 0 || m_nAlternative >= int(m_pModel->GetAdditionalSets().size()))
        return nullptr;
    return m_pModel->GetAdditionalSets()[size_t(m_nAlternative)].get();
}

void CDlgStandart::FillCombos(const CICModelLadderon& set, int first, bool fitLists)
{
    // Clearing and refilling a combo emits index and text signals; the flag keeps OnSelection and
    // OnTypedText from taking them for edits by the user. It is a plain flag, not a counter, so a
    // nested user would reset it too early.
    m_bFilling = true;
    const CICLadderon& grading = set.GetLadderon();
    for (int p = 0; p < 3; ++p) {
        // Labels are numbered per parameter, combos per slot: first 9 gives labels 3 to 5.
        m_label[first / 3 + p]->setText(NameOf(grading, p));
        const QStringList& values = ValuesOf(grading, p);
        int index[3];
        bool inList = true;
        for (int k = 0; k < 3; ++k) {
            index[k] = set.GetIndex(kIndexOf[p][k]);
            inList = inList && index[k] >= 0 && index[k] < values.size();
        }
        // One index outside the list replaces all three of the parameter. With five values and the
        // set's base at position 2, the result is base 2, minimum 0, maximum 4; a base value
        // missing from the list falls back to position 0.
        if (fitLists && !inList && !values.isEmpty()) {
            index[0] = std::max(0, int(values.indexOf(BaseOf(grading, p))));
            index[1] = 0;
            index[2] = int(values.size()) - 1;
        }
        for (int k = 0; k < 3; ++k) {
            QComboBox* combo = m_combo[first + p * 3 + k];
            combo->clear();
            combo->addItems(values);
            // Adding items to an empty combo selects the first one, so the index is set explicitly
            // even when the result should be blank. An index past the end becomes -1, and a
            // negative one leaves the combo blank as well.
            combo->setCurrentIndex(index[k] < combo->count() ? index[k] : -1);
        }
    }
    m_bFilling = false;
}

void CDlgStandart::ClearCombos(int first)
{
    m_bFilling = true;
    for (int i = 0; i < 9; ++i)
        m_combo[first + i]->clear();
    for (int p = 0; p < 3; ++p)
        m_label[first / 3 + p]->clear();
    m_bFilling = false;
}

void CDlgStandart::OnInitDialog()
{
    // Set before the early return, so the set-up is not repeated by showEvent even when no set was
    // given.
    m_bInit = true;
    if (m_pLadderon == nullptr)
        return;
    m_name->setText(m_pLadderon->m_strName);
    if (m_pLadderon->GetLadderon().GetSizeCount() > 0)
        FillCombos(*m_pLadderon, 0);
    m_bChanged = 0;
    m_bRangesChanged = 0;
    // The model's current alternative is the starting choice; -1 stands for none.
    m_nAlternative = m_pModel != nullptr ? m_pModel->m_nCurrentLadderon : -1;
    if (m_nAlternative >= 0) {
        // Blocked so that OnAlternativeToggled does not run in the middle of the set-up; the
        // layout and the alternative's combos are handled further down.
        const QSignalBlocker block(m_alt);
        m_alt->setChecked(true);
        if (CICModelLadderonAdd* alt = Alternative())
            m_altName->setText(alt->m_strName);
        m_bChanged = 1;
    }
    m_invalid->setChecked(m_pLadderon->GetAllowInvalidCombinations());
    m_beyond->setChecked(m_pLadderon->GetAllowBeyondFigureBounds());
    {
        // OnGradeByGivenToggled is kept out for the same reason: the trio list comes from the
        // stored set below, and the button state is set at the end.
        const QSignalBlocker block(m_given);
        m_given->setChecked(m_pLadderon->GetGradeByGivenSizes());
    }
    if (!m_pLadderon->m_strName.isEmpty())
        BuildTriosFromSet();
    UpdateLayout();
    if (CICModelLadderonAdd* alt = Alternative())
        FillCombos(*alt, 9);
    m_chooseTriosButton->setEnabled(m_given->isChecked());
    m_rul->hide();
}

void CDlgStandart::UpdateLayout()
{
    const bool alt = m_alt->isChecked();
    const bool given = m_given->isChecked();
    for (int i = 9; i < 18; ++i)
        m_combo[i]->setVisible(alt);
    for (int i = 3; i < 6; ++i)
        m_label[i]->setVisible(alt);
    // Grading by given sizes and the alternative set each disable the other's checkbox while
    // checked. Under given sizes the base combos stay usable, since the base trio still has to be
    // chosen, while both bounds are locked.
    m_given->setEnabled(!alt);
    for (int p = 0; p < 3; ++p) {
        m_combo[p * 3]->setEnabled(!alt);
        m_combo[p * 3 + 1]->setEnabled(!alt && !given);
        m_combo[p * 3 + 2]->setEnabled(!alt && !given);
    }
    for (int i = 9; i < 18; ++i)
        m_combo[i]->setEnabled(alt && !given);
    m_invalid->setEnabled(!given);
    m_beyond->setEnabled(!given);
    m_alt->setEnabled(!given);
    // Hiding or showing the alternative's combos and labels changes the height the dialog needs.
    adjustSize();
}

void CDlgStandart::KeepInRange()
{
    // Setting a bound below would otherwise call OnSelection, which calls this method again.
    m_bFilling = true;
    for (int p = 0; p < 3; ++p) {
        int min = m_combo[p * 3 + 1]->currentIndex();
        int max = m_combo[p * 3 + 2]->currentIndex();
        // Only the bounds are written back to the combos; the base selection is left as the user
        // made it.
        KeepBaseInRange(m_combo[p * 3]->currentIndex(), min, max);
        // A maximum past the end of the list is not written, because the combo would turn it into
        // a blank selection.
        if (max < m_combo[p * 3 + 2]->count())
            m_combo[p * 3 + 2]->setCurrentIndex(max);
        m_combo[p * 3 + 1]->setCurrentIndex(min);
    }
    m_bFilling = false;
}

void CDlgStandart::OnSelection(int slot)
{
    if (m_bFilling)
        return;
    // Selections in the alternative part mark nothing here; they are read from the combos when
    // CheckAlternative runs.
    if (slot < 9) {
        m_bChanged = 1;
        // Kinds 1 and 2 are bounds: slot 4, the minimum height, gives 4 % 3 = 1 and marks the
        // ranges as changed, while slot 3, the base height, does not.
        if (slot % 3 != 0)
            m_bRangesChanged = 1;
        KeepInRange();
    }
}

void CDlgStandart::OnTypedText(int slot, const QString& text)
{
    // A typed value of the list is chosen as if picked; the alternative
    // combos only while an alternative set is chosen.
    if (m_bFilling || (slot >= 9 && Alternative() == nullptr))
        return;
    QComboBox* combo = m_combo[slot];
    const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Selecting the entry sets the edit text and can bring control back here; by then the found
    // index is the current one, which ends the recursion. The index change also runs OnSelection,
    // so typing adjusts bounds just as picking does.
    if (found >= 0 && found != combo->currentIndex())
        combo->setCurrentIndex(found);
}

// Has to run before Collect, which reads selected indexes and not the text. Text that matches no
// entry, with case counted, leaves the index as it was.
void CDlgStandart::ApplyTypedText()
{
    // A value found for typed text is chosen as if picked, which keeps the
    // base within range; a blank combo stays blank and moves no bound.
    for (int slot = 0; slot < 18; ++slot) {
        QComboBox* combo = m_combo[slot];
        if (slot >= 9 && Alternative() == nullptr)
            continue;
        const int found = combo->findText(combo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0 && found != combo->currentIndex())
            combo->setCurrentIndex(found);
    }
}

// Reorders from slot order to the set's Index numbering, so that indexes[i] can be compared with
// GetIndex(i) and passed to SetIndex(i). Slot 5, or 14 with first 9, goes to position maxHeight. A
// blank combo gives -1.
void CDlgStandart::Collect(int first, int indexes[9]) const
{
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 3; ++k)
            indexes[kIndexOf[p][k]] = m_combo[first + p * 3 + k]->currentIndex();
}

// With no alternative chosen the array is left untouched. That suits the callers, because
// StoreAlternative then does not read it.
bool CDlgStandart::CheckAlternative(int indexes[9])
{
    CICModelLadderonAdd* alt = Alternative();
    if (alt == nullptr)
        return true;
    Collect(9, indexes);
    // The flags argument is 0, so the two allow checkboxes have no bearing on this check, unlike
    // the check of the main set in accept.
    const QString message = CheckBaseAndRange(alt->GetLadderon(), alt->m_strName, indexes, 0);
    if (!message.isEmpty()) {
        kv::MessageBox(message);
        return false;
    }
    return true;
}

// Writes straight into the set held by the model; the alternative has no working copy like the
// main set.
void CDlgStandart::StoreAlternative(const int indexes[9])
{
    if (CICModelLadderonAdd* alt = Alternative())
        for (int i = 0; i < 9; ++i)
            alt->SetIndex(i, indexes[i]);
}

void CDlgStandart::OnChooseSet()
{
    QString name;
    if (m_pLadderon == nullptr || !kvmodelui::ChooseStandardSet(this, name))
        return;
    // Another set is read into a copy: the model's set, which the windows
    // show, changes only with "Перестроить".
    if (m_pWorkSet == nullptr) {
        m_pWorkSet = std::make_unique<CICModelLadderon>();
        m_pWorkSet->CopyFrom(*m_pLadderon);
    }
    m_bChanged = 1;
    // The trio list is not rebuilt here; this flag makes the next toggle of grading by given sizes
    // build it from the combos.
    m_bRangesChanged = 1;
    m_name->setText(name);
    // The name goes in first, since LoadFromFile is not told which set to read.
    m_pWorkSet->m_strName = name;
    // The copied indexes belong to the lists of the previous set, so they are fitted to the new
    // lists where they fall outside.
    if (m_pWorkSet->LoadFromFile(1))
        FillCombos(*m_pWorkSet, 0, true);
}

// Code that reads or changes the main set goes through here, so that it works on the copy once one
// exists.
CICModelLadderon* CDlgStandart::Set() const
{
    return m_pWorkSet != nullptr ? m_pWorkSet.get() : m_pLadderon;
}

void CDlgStandart::OnChooseAlternative()
{
    int indexes[9];
    if (m_pModel == nullptr || !CheckAlternative(indexes))
        return;
    // The current alternative's selections are checked and stored before another is picked,
    // because FillCombos then overwrites the same combos.
    StoreAlternative(indexes);
    CICDlgAltModelLadderonList dialog(this);
    dialog.m_pList = &m_pModel->GetAdditionalSets();
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_nAlternative = dialog.m_nChosen;
    // The list can come back with an index that names no set; the name and the combos are then
    // blanked.
    if (CICModelLadderonAdd* alt = Alternative()) {
        m_altName->setText(alt->m_strName);
        m_bChanged = 1;
        FillCombos(*alt, 9);
    } else {
        m_altName->clear();
        ClearCombos(9);
    }
}

void CDlgStandart::OnAlternativeToggled()
{
    UpdateLayout();
    // The combos are refilled from the indexes stored in the set, so selections not yet stored are
    // replaced. With no alternative chosen they stay as they are.
    if (CICModelLadderonAdd* alt = Alternative())
        FillCombos(*alt, 9);
}

void CDlgStandart::OnGradeByGivenToggled()
{
    // Rebuilding drops the marks made in the trio dialog, so it is done only after a bound or the
    // set has changed. Clearing the flag at the end lets later toggles keep the list.
    if (m_bRangesChanged)
        BuildTriosFromCombos();
    m_chooseTriosButton->setEnabled(m_given->isChecked());
    UpdateLayout();
    m_bRangesChanged = 0;
}

// Lists each trio within the stored ranges that has a table. Sizes 2 to 3, one height and
// fullnesses 0 to 2 give at most 2 * 1 * 3 = 6 entries.
void CDlgStandart::BuildTriosFromSet()
{
    m_arTrios.clear();
    const CICModelLadderon& ref = *Set();
    const CICLadderon& set = ref.GetLadderon();
    const CICModelTrioDef base = ref.GetShownBaseTrio();
    const int flags = int(ref.m_nFlags);
    for (int s = ref.GetIndex(I::minSize); s <= ref.GetIndex(I::maxSize); ++s)
        for (int h = ref.GetIndex(I::minHeight); h <= ref.GetIndex(I::maxHeight); ++h)
            for (int f = ref.GetIndex(I::minFullness); f <= ref.GetIndex(I::maxFullness); ++f) {
                // Out-of-range indexes are skipped one by one, so a stored minimum of -1 still
                // lets the loop go on from 0. The mask keeps the two allow bits, 1 for invalid
                // combinations and 2 for going beyond the bounds.
                if (s < 0 || h < 0 || f < 0 || s >= set.GetSizeCount() || h >= set.GetHeightCount()
                    || f >= set.GetFullnessCount() || !set.FindTableForTrio(s, h, f, nullptr, flags & 3))
                    continue;
                auto trio = std::make_unique<CICTrio>();
                trio->SetTrioDef(CICModelTrioDef(set.GetSizes()[s], set.GetHeights()[h], set.GetFullnesses()[f]));
                trio->m_bEnabled = 1;
                // The colour carries the state of a trio: 0xFFFFFF is not chosen, 0x00FF00 chosen,
                // 0x0000FF the base. The base is tested last, so it wins over chosen; accept
                // leaves out trios still at 0xFFFFFF.
                trio->m_nColor = 0xFFFFFF;
                for (const auto& chosen : ref.GetTrios())
                    if (chosen->IsTrio(trio->m_TrioDef))
                        trio->m_nColor = 0x00FF00;
                if (trio->IsTrio(base))
                    trio->m_nColor = 0x0000FF;
                m_arTrios.push_back(std::move(trio));
            }
}

void CDlgStandart::BuildTriosFromCombos()
{
    m_arTrios.clear();
    const CICLadderon& set = Set()->GetLadderon();
    const CICModelTrioDef base = Set()->GetShownBaseTrio();
    // The flags are taken from the checkboxes, since the set gets its new flags only in accept.
    const int flags = (m_invalid->isChecked() ? 1 : 0) | (m_beyond->isChecked() ? 2 : 0);
    int idx[9];
    Collect(0, idx);
    // A blank minimum or maximum is -1 and ends the loop at once, which leaves the list empty.
    for (int s = idx[I::minSize]; s >= 0 && s <= idx[I::maxSize] && s < set.GetSizeCount(); ++s)
        for (int h = idx[I::minHeight]; h >= 0 && h <= idx[I::maxHeight] && h < set.GetHeightCount(); ++h)
            for (int f = idx[I::minFullness]; f >= 0 && f <= idx[I::maxFullness] && f < set.GetFullnessCount(); ++f) {
                if (!set.FindTableForTrio(s, h, f, nullptr, flags))
                    continue;
                auto trio = std::make_unique<CICTrio>();
                trio->SetTrioDef(CICModelTrioDef(set.GetSizes()[s], set.GetHeights()[h], set.GetFullnesses()[f]));
                trio->m_bEnabled = 1;
                trio->m_nColor = trio->IsTrio(base) ? 0x0000FF : 0xFFFFFF;
                m_arTrios.push_back(std::move(trio));
            }
}

void CDlgStandart::OnChooseTrios()
{
    const CICLadderon& set = Set()->GetLadderon();
    // The base is taken from the text shown in the combos, so it can differ from the base stored
    // in the set.
    auto value = [this](int p) { return m_combo[p * 3]->currentText(); };
    const CICModelTrioDef base(value(0), value(1), value(2));
    bool found = false;
    for (auto& trio : m_arTrios) {
        if (trio->IsTrio(base)) {
            trio->m_bEnabled = 1;
            trio->m_nColor = 0x0000FF;
            found = true;
        } else if (trio->m_nColor == 0x0000FF) {
            // The former base stays in the selection as an ordinary chosen trio.
            trio->m_nColor = 0x00FF00;
        }
    }
    // The list covers the ranges it was built from, so a base outside them is added for the dialog
    // to show.
    if (!found) {
        auto trio = std::make_unique<CICTrio>();
        trio->SetTrioDef(base);
        trio->m_bEnabled = 1;
        trio->m_nColor = 0x0000FF;
        m_arTrios.push_back(std::move(trio));
    }
    // The colours are saved after the base has been marked anew, so a cancel undoes the dialog's
    // recolouring but keeps the new base mark.
    std::vector<std::pair<int, uint32_t>> before;
    std::vector<CICTrio*> list;
    for (auto& trio : m_arTrios) {
        before.emplace_back(trio->m_bEnabled, trio->m_nColor);
        // The dialog gets plain pointers; m_arTrios keeps ownership and must not change while the
        // dialog runs.
        list.push_back(trio.get());
    }
    CICDlgChoiseTrio dialog(this);
    dialog.m_arTrios = list;
    dialog.m_pLadderon = &set;
    dialog.m_TrioDef = base;
    dialog.m_nBaseSize = m_combo[0]->currentIndex();
    dialog.m_nBaseHeight = m_combo[3]->currentIndex();
    dialog.m_nBaseFullness = m_combo[6]->currentIndex();
    if (dialog.exec() != QDialog::Accepted)
        for (size_t i = 0; i < m_arTrios.size(); ++i)
            m_arTrios[i]->m_nColor = before[i].second;
}

void CDlgStandart::accept()
{
    if (m_pLadderon == nullptr)
        return;
    CICModelLadderon* set = Set();
    if (m_name->text().isEmpty()) {
        kv::MessageBoxId(IDS_GRADING_NO_SET);
        OnChooseSet();
        // Choosing a set can create the working copy, which makes the pointer taken above out of
        // date; the user confirms again.
        return;
    }
    ApplyTypedText();
    // The alternative's selections reach its set only once the main set
    // passes too: a refused check changes nothing of the model.
    int alternative[9] = {};
    if (!CheckAlternative(alternative))
        return;
    int idx[9];
    Collect(0, idx);
    // A blank base size or height counts as the first entry of its list.
    if (idx[I::baseSize] < 0)
        idx[I::baseSize] = 0;
    if (idx[I::baseHeight] < 0)
        idx[I::baseHeight] = 0;
    uint32_t flags = set->m_nFlags;
    // Only bits 0 and 1 follow the checkboxes and the rest are kept: flags 6 with the first box
    // checked and the second not become 7 and then 5.
    flags = m_invalid->isChecked() ? (flags | 1u) : (flags & ~1u);
    flags = m_beyond->isChecked() ? (flags | 2u) : (flags & ~2u);
    const QString message = CheckBaseAndRange(set->GetLadderon(), set->m_strName, idx, int(flags));
    if (!message.isEmpty()) {
        kv::MessageBox(message);
        return;
    }
    // The comparison has to come before the indexes and flags are stored, as afterwards nothing
    // would differ.
    bool differs = flags != set->m_nFlags;
    for (int i = 0; i < 9; ++i)
        differs = differs || idx[i] != set->GetIndex(i);
    if (differs)
        m_bChanged = 1;
    StoreAlternative(alternative);
    set->m_nFlags = flags;
    for (int i = 0; i < 9; ++i)
        set->SetIndex(i, idx[i]);
    if (m_pModel != nullptr)
        m_pModel->m_nCurrentLadderon = m_alt->isChecked() ? m_nAlternative : -1;
    auto& chosen = set->GetTrios();
    // Without grading by given sizes the set ends up with no chosen trios.
    chosen.clear();
    if (m_given->isChecked()) {
        CICModelTrioDef base;
        // Reads the base from the indexes just stored, so this must follow the SetIndex loop.
        set->GetBaseTrioValues(base);
        for (auto& trio : m_arTrios) {
            if (trio->IsTrio(base)) {
                trio->m_bEnabled = 1;
                trio->m_nColor = 0x0000FF;
            }
            if (!trio->m_bEnabled || trio->m_nColor == 0xFFFFFF)
                continue;
            // The set gets copies because m_arTrios still owns the originals.
            auto copy = std::make_unique<CICTrio>();
            copy->SetTrioDef(trio->m_TrioDef);
            copy->m_bEnabled = trio->m_bEnabled;
            copy->m_nColor = trio->m_nColor;
            chosen.push_back(std::move(copy));
        }
    }
    if (m_pModel != nullptr) {
        m_pModel->SetGradeByGivenSizes(m_given->isChecked());
        m_pModel->SetAllowInvalidCombinations(m_invalid->isChecked());
        m_pModel->SetAllowBeyondFigureBounds(m_beyond->isChecked());
    }
    set->SetGradeByGivenSizes(m_given->isChecked());
    set->SetAllowInvalidCombinations(m_invalid->isChecked());
    set->SetAllowBeyondFigureBounds(m_beyond->isChecked());
    // Copied last, so the given set receives the indexes, flags and trios together. It is
    // overwritten in place, which keeps pointers to it valid.
    if (m_pWorkSet != nullptr)
        m_pLadderon->CopyFrom(*m_pWorkSet);
    QDialog::accept();
}
