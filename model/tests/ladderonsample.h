/*
 * Builds one fixed set of three sizes, two heights and two fullnesses with two grading tables, and
 * turns a set into file bytes and back. FillSampleSet goes through the setters, StoreSet puts a
 * signature in front of the archive if one is given, and LoadGrd reads a signature before the set,
 * so its input needs one.
 */
#pragma once
// The size-sign set of the golden ".grd" files, built through the set's own
// operations, and the set's stored bytes.

#include "model/ladderon.h"
#include "platform/archive.h"
#include "settings/tests/archivebytes.h"

#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>

// The set must already hold one table, as it does after Reset(): the fill appends one more and
// then addresses tables 0 and 1.
inline void FillSampleSet(CICLadderon& set)
{
    set.SetUnits(2);
    set.SetDescription(QStringLiteral("Описание"));
    set.SetParam1Base(QStringLiteral("92"));
    set.SetParam2Base(QStringLiteral("170"));
    set.SetParam3Base(QStringLiteral("2"));
    set.SetSizeName(QStringLiteral("Размер"));
    set.SetHeightName(QStringLiteral("Рост"));
    set.SetFullnessName(QStringLiteral("Полнота"));
    set.SetSizeCount(3);
    set.SetHeightCount(2);
    set.SetFullnessCount(2);
    const char* sizes[] = {"88", "92", "96"};
    for (int i = 0; i < 3; ++i)
        set.SetParam1Value(i, QString::fromLatin1(sizes[i]));
    set.SetParam2Value(0, QStringLiteral("164"));
    set.SetParam2Value(1, QStringLiteral("170"));
    set.SetParam3Value(0, QStringLiteral("1"));
    set.SetParam3Value(1, QStringLiteral("2"));
    // Column c stands for size c / 2 and height c % 2, so the zero in row 0 is 96-170-1 and the
    // zero in row 1 is 88-164-2.
    const int cells[2][6] = {{1, 1, 1, 1, 1, 0}, {0, 2, 3, 4, 5, 6}};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 6; ++c)
            set.SetPresenceCell(c / 2, c % 2, f, cells[f][c]);
    set.SetAllCombinations(0);

    set.SetSizeSignCount(3);
    set.GetSizeSigns().SetTexts(0, QStringLiteral("Обхват груди"), QStringLiteral("Ог"));
    set.GetSizeSigns().SetTexts(1, QStringLiteral("Обхват талии"), QStringLiteral("От"));
    set.AppendTable();

    // Both tables span sizes 0 to 2 and heights 0 to 1; they split the set by fullness, index 0
    // here and index 1 in the second.
    CICGradTableInfo* t0 = set.GetTable(0);
    t0->SetRange(CICGradTableInfo::paramSize, 0, 2, 1);
    t0->SetRange(CICGradTableInfo::paramHeight, 0, 1, 1);
    t0->SetRange(CICGradTableInfo::paramFullness, 0, 0, 0);
    t0->SetName(QStringLiteral("Т1"));
    t0->SetDescription(QStringLiteral("Комментарий"));
    t0->SetEntry(0, {1.5, 0.5, 0.0, 96.0});
    t0->SetEntry(1, {2.0, 0.0, 0.0, 80.5});
    CICGradTableInfo* t1 = set.GetTable(1);
    t1->SetRange(CICGradTableInfo::paramSize, 0, 2, 1);
    t1->SetRange(CICGradTableInfo::paramHeight, 0, 1, 1);
    t1->SetRange(CICGradTableInfo::paramFullness, 1, 1, 1);
    t1->SetEntry(0, {1.0, 0.25, 0.0, 100.0});
    t1->SetEntry(1, {2.0, 0.0, 0.0, 84.0});
    set.SelectTable(0);
}

// Signature (when given) and the set's archive.
inline QByteArray StoreSet(CICLadderon& set, const char* signature = nullptr)
{
    // Eight bytes are copied whatever they hold, so the argument must point at no fewer than
    // eight.
    const QByteArray head = signature != nullptr ? QByteArray(signature, 8) : QByteArray();
    return head + StoreBytes(set);
}

// Checks the signature, then loads the set.
inline void LoadGrd(CICLadderon& set, const QByteArray& bytes)
{
    // The buffer is declared before the archive that reads it and so outlives it. setData() has no
    // effect on an open buffer and must precede open().
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    CICLadderon::ReadFileSignature(ar);
    set.Serialize(ar);
}
