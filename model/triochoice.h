#pragma once
// The colour marks of the trio choice: one colour per combination of size,
// height and fullness of a size-sign set, shown one fullness (page) at a
// time as a grid of heights (rows from 1) by sizes (columns from 1). The
// trio-choice dialog draws this state and forwards the clicks to it.

#include "model/modeltriodef.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

class CICLadderon;
class CICTrio;

class CICTrioChoice
{
public:
    // Windows colour values 0x00BBGGRR.
    enum : uint32_t {
        colGrey = 0xC0C0C0,    // no trio for the combination; never changes
        colWhite = 0xFFFFFF,   // not chosen
        colRed = 0x0000FF,     // chosen; the base cell of a marked line
        colYellow = 0x00FFFF,
    };

    // The colour after a given one in the marking cycle; any colour outside
    // the cycle is followed by white.
    static uint32_t NextColour(uint32_t colour);

    // The trios belong to the caller. multi: 1 marks many trios with
    // colours, 0 chooses one. The page is the last fullness equal to the
    // given trio's fullness, else 0.
    void Init(const CICLadderon& set, const std::vector<CICTrio*>& trios, const CICModelTrioDef& given, int baseSize,
              int baseHeight, int baseFullness, int multi);

    int GetSizeCount() const { return m_nSizes; }
    int GetHeightCount() const { return m_nHeights; }
    int GetFullnessCount() const { return m_nFullnesses; }
    int GetPage() const { return m_nPage; }
    void SetPage(int page);
    int IsMulti() const { return m_bMulti; }

    uint32_t GetColour(int size, int height, int fullness) const;
    // A data cell of the current page (row = height + 1, column = size + 1);
    // 0xFF000000 outside the data cells.
    uint32_t GetCellColour(int row, int column) const;
    void SetCellColour(int row, int column, uint32_t colour);

    // Every non-grey cell of the current page becomes white.
    void ClearPage();
    // The grid's clicks (rows and columns of the grid, 0 the headers).
    void LeftClick(int row, int column, bool ctrl);
    void RightClick(int row, int column, bool ctrl);
    void ToggleRow(int row);
    void ToggleColumn(int column);
    // "Базовый": every page cleared, the given trio's page shown, the base
    // cell red.
    void MarkBase();

    // OK: multi-choice sets every matching trio's enabled flag and colour;
    // single choice picks the trio of a chosen cell on the current page.
    void Apply();
    // Position of the chosen trio in the list, -1 when none.
    int GetChosenTrioIndex() const { return m_nChosen; }

private:
    bool IsCell(int row, int column) const;
    size_t Entry(int size, int height, int fullness) const
    {
        return size_t((fullness * m_nHeights + height) * m_nSizes + size);
    }
    bool Matches(const CICTrio& trio, int size, int height, int fullness) const;
    int GivenPage() const;
    // Colours a line of cells: base position red, the rest from the cycle.
    void ColourLine(const std::vector<std::pair<int, int>>& cells, int basePos);

    QStringList m_values[3];
    std::vector<CICTrio*> m_trios;
    CICModelTrioDef m_given;
    int m_nBase[3] = {0, 0, 0};
    int m_bMulti = 1;
    int m_nSizes = 0;
    int m_nHeights = 0;
    int m_nFullnesses = 0;
    int m_nPage = 0;
    int m_nChosen = -1;
    std::vector<uint32_t> m_colours;
};
