/*
 * Keeps one colour for each combination of size, height and fullness, turns grid clicks into
 * colour changes and carries the result back to the trios. Init builds the colour array from the
 * trios, the clicks and MarkBase change it through SetCellColour, which reaches just the page in
 * m_nPage, and Apply reads it back. The trios are held as bare pointers, so they must outlive the
 * last Apply. To Apply, grey and white both mean not chosen, and another colour means chosen.
 */
#include "model/triochoice.h"

#include "model/ladderon.h"
#include "model/model.h"

namespace {

// Same byte order as the header's colours, so 0xFF0000 is blue. White has to stay in the cycle: it
// is the step by which repeated left clicks unmark a cell, and ColourLine starts from it.
const uint32_t kCycle[] = {0xFFFFFF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x0000FF,
                           0x008000, 0x800000, 0x808000, 0x800080, 0x008080, 0x000080};
// The top byte is set, so this equals neither grey nor a colour of the cycle.
constexpr uint32_t kNone = 0xFF000000;

} // namespace

uint32_t CICTrioChoice::NextColour(uint32_t colour)
{
    const int n = int(sizeof(kCycle) / sizeof(kCycle[0]));
    // The modulo closes the cycle: 0x000080, the last entry, is followed by white, and white by
    // 0x00FF00.
    for (int i = 0; i < n; ++i)
        if (kCycle[i] == colour)
            return kCycle[(i + 1) % n];
    return colWhite;
}

void CICTrioChoice::Init(const CICLadderon& set, const std::vector<CICTrio*>& trios, const CICModelTrioDef& given,
                         int baseSize, int baseHeight, int baseFullness, int multi)
{
    m_values[0] = set.GetSizes();
    m_values[1] = set.GetHeights();
    m_values[2] = set.GetFullnesses();
    m_trios = trios;
    m_given = given;
    m_nBase[0] = baseSize;
    m_nBase[1] = baseHeight;
    m_nBase[2] = baseFullness;
    m_bMulti = multi;
    m_nChosen = -1;
    m_nSizes = int(m_values[0].size());
    m_nHeights = int(m_values[1].size());
    m_nFullnesses = int(m_values[2].size());
    // A cell stays grey unless a trio matches it. Sizes vary fastest: with 3 sizes and 2 heights,
    // size 1, height 1, fullness 1 lands at (1 * 2 + 1) * 3 + 1 = 10.
    m_colours.assign(size_t(m_nSizes) * size_t(m_nHeights) * size_t(m_nFullnesses), colGrey);
    for (const CICTrio* trio : m_trios) {
        if (trio == nullptr)
            continue;
        // The search does not stop at the first match, so a value listed twice in the set colours
        // both cells. When two trios share a combination, the later one in the list decides the
        // colour.
        for (int k = 0; k < m_nFullnesses; ++k)
            for (int j = 0; j < m_nHeights; ++j)
                for (int i = 0; i < m_nSizes; ++i) {
                    if (!Matches(*trio, i, j, k))
                        continue;
                    uint32_t& entry = m_colours[Entry(i, j, k)];
                    if (m_bMulti)
                        entry = trio->m_bEnabled ? trio->m_nColor : colWhite;
                    else
                        entry = trio->m_TrioDef.IsEqual(m_given) ? colRed : colWhite;
                }
    }
    m_nPage = GivenPage();
}

bool CICTrioChoice::Matches(const CICTrio& trio, int size, int height, int fullness) const
{
    return trio.m_TrioDef.GetValue(0) == m_values[0][size] && trio.m_TrioDef.GetValue(1) == m_values[1][height]
        && trio.m_TrioDef.GetValue(2) == m_values[2][fullness];
}

int CICTrioChoice::GivenPage() const
{
    const int page = int(m_values[2].lastIndexOf(m_given.GetValue(2)));
    return page >= 0 ? page : 0;
}

void CICTrioChoice::SetPage(int page)
{
    if (page >= 0 && page < m_nFullnesses)
        m_nPage = page;
}

uint32_t CICTrioChoice::GetColour(int size, int height, int fullness) const
{
    if (size < 0 || size >= m_nSizes || height < 0 || height >= m_nHeights || fullness < 0
        || fullness >= m_nFullnesses)
        return kNone;
    return m_colours[Entry(size, height, fullness)];
}

bool CICTrioChoice::IsCell(int row, int column) const
{
    return row >= 1 && row <= m_nHeights && column >= 1 && column <= m_nSizes && m_nPage < m_nFullnesses;
}

uint32_t CICTrioChoice::GetCellColour(int row, int column) const
{
    return IsCell(row, column) ? m_colours[Entry(column - 1, row - 1, m_nPage)] : kNone;
}

void CICTrioChoice::SetCellColour(int row, int column, uint32_t colour)
{
    if (IsCell(row, column))
        m_colours[Entry(column - 1, row - 1, m_nPage)] = colour;
}

void CICTrioChoice::ClearPage()
{
    for (int row = 1; row <= m_nHeights; ++row)
        for (int column = 1; column <= m_nSizes; ++column)
            if (GetCellColour(row, column) != colGrey)
                SetCellColour(row, column, colWhite);
}

void CICTrioChoice::LeftClick(int row, int column, bool ctrl)
{
    // The corner (0, 0) passes neither header test and is no data cell, so a click there does
    // nothing.
    if (row == 0 && column >= 1 && column <= m_nSizes) {
        ToggleColumn(column);
        return;
    }
    if (column == 0 && row >= 1 && row <= m_nHeights) {
        ToggleRow(row);
        return;
    }
    if (!IsCell(row, column))
        return;
    const uint32_t present = GetCellColour(row, column);
    if (present == colGrey)
        return;
    // Taken before the page is cleared: ClearPage whitens this cell too, and the step would then
    // start from white on each click.
    const uint32_t next = NextColour(present);
    if (!m_bMulti || ctrl)
        ClearPage();
    SetCellColour(row, column, next);
}

void CICTrioChoice::RightClick(int row, int column, bool ctrl)
{
    if (!IsCell(row, column))
        return;
    const uint32_t present = GetCellColour(row, column);
    if (present == colGrey)
        return;
    if (m_bMulti && !ctrl) {
        SetCellColour(row, column, present == colWhite ? colRed : colWhite);
        return;
    }
    ClearPage();
    SetCellColour(row, column, colRed);
}

void CICTrioChoice::ColourLine(const std::vector<std::pair<int, int>>& cells, int basePos)
{
    // One coloured cell is enough to make this an erasing click, so a second click on the same
    // header undoes the first.
    bool marked = false;
    for (const auto& [row, column] : cells) {
        const uint32_t c = GetCellColour(row, column);
        if (c != colGrey && c != colWhite)
            marked = true;
    }
    if (marked) {
        for (const auto& [row, column] : cells)
            if (GetCellColour(row, column) != colGrey)
                SetCellColour(row, column, colWhite);
        return;
    }
    uint32_t colour = colWhite;
    // n counts grey cells too, because basePos is a position in the whole line. Four non-grey
    // cells with basePos 1 become 0x00FF00, red, 0xFF0000, 0xFFFF00.
    for (size_t n = 0; n < cells.size(); ++n) {
        const auto& [row, column] = cells[n];
        if (GetCellColour(row, column) == colGrey)
            continue;
        if (int(n) == basePos) {
            SetCellColour(row, column, colRed);
            continue;
        }
        // Red is kept for the base cell, and white would read as not chosen. With yellow skipped
        // as well, ten colours remain before they repeat.
        do
            colour = NextColour(colour);
        while (colour == colRed || colour == colYellow || colour == colWhite);
        SetCellColour(row, column, colour);
    }
}

void CICTrioChoice::ToggleRow(int row)
{
    if (!m_bMulti || row < 1 || row > m_nHeights)
        return;
    std::vector<std::pair<int, int>> cells;
    for (int column = 1; column <= m_nSizes; ++column)
        cells.emplace_back(row, column);
    // The position along a row is a size index, so the base size picks the red cell; along a
    // column it is the base height.
    ColourLine(cells, m_nBase[0]);
}

void CICTrioChoice::ToggleColumn(int column)
{
    if (!m_bMulti || column < 1 || column > m_nSizes)
        return;
    std::vector<std::pair<int, int>> cells;
    for (int row = 1; row <= m_nHeights; ++row)
        cells.emplace_back(row, column);
    ColourLine(cells, m_nBase[1]);
}

void CICTrioChoice::MarkBase()
{
    const int shown = m_nPage;
    // ClearPage works on the current page, so m_nPage itself is the loop counter. It ends at
    // m_nFullnesses, which is no page, and must be set again before the base cell is coloured.
    for (m_nPage = 0; m_nPage < m_nFullnesses; ++m_nPage)
        ClearPage();
    m_nPage = m_nFullnesses > 0 ? GivenPage() : shown;
    SetCellColour(m_nBase[1] + 1, m_nBase[0] + 1, colRed);
}

void CICTrioChoice::Apply()
{
    m_nChosen = -1;
    if (m_bMulti) {
        for (int k = 0; k < m_nFullnesses; ++k)
            for (int j = 0; j < m_nHeights; ++j)
                for (int i = 0; i < m_nSizes; ++i) {
                    const uint32_t entry = m_colours[Entry(i, j, k)];
                    // Trios that share a combination all get the state of its cell. A disabled
                    // trio keeps its old m_nColor.
                    for (CICTrio* trio : m_trios) {
                        if (trio == nullptr || !Matches(*trio, i, j, k))
                            continue;
                        if (entry == colGrey || entry == colWhite) {
                            trio->m_bEnabled = 0;
                        } else {
                            trio->m_bEnabled = 1;
                            trio->m_nColor = entry;
                        }
                    }
                }
        return;
    }
    if (m_nPage >= m_nFullnesses)
        return;
    // If several cells are coloured, the lowest height wins, then the lowest size. Marks on other
    // pages do not count here.
    for (int j = 0; j < m_nHeights && m_nChosen < 0; ++j)
        for (int i = 0; i < m_nSizes && m_nChosen < 0; ++i) {
            const uint32_t entry = m_colours[Entry(i, j, m_nPage)];
            if (entry == colGrey || entry == colWhite)
                continue;
            for (size_t t = 0; t < m_trios.size(); ++t)
                if (m_trios[t] != nullptr && Matches(*m_trios[t], i, j, m_nPage)) {
                    m_nChosen = int(t);
                    break;
                }
        }
}
