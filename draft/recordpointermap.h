#pragma once
// A map from record blocks to a small value, stored flat (open addressing,
// linear probing, half full at most). The draft keeps one entry per record
// it has seen: a node per entry, as a standard hash map makes, scatters
// them over the heap, so a large draft paid a cache miss or two on every
// look. Blocks cut one after another within a few hundred bytes get slots
// one after another, so a run that makes records in the order of their
// memory walks the map mostly in order, not at random.

#include "tabulon/tabulondefs.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class V>
class CICRecordPointerMap
{
public:
    size_t Size() const { return m_nCount; }
    // The next new key makes the map grow.
    bool IsFull() const { return 2 * (m_nCount + 1) > m_slots.size(); }

    V* Find(const BYTE* key)
    {
        const size_t i = SlotOf(key);
        return i != kNone ? &m_slots[i].value : nullptr;
    }
    const V* Find(const BYTE* key) const
    {
        const size_t i = SlotOf(key);
        return i != kNone ? &m_slots[i].value : nullptr;
    }

    // Asks the cache for the key's home slot, ahead of a look soon after.
    void Prefetch(const BYTE* key) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[Home(key)], 1);
    }

    // The key's value, a default one inserted when the key is new.
    V& operator[](const BYTE* key)
    {
        if (m_slots.empty() || 2 * (m_nCount + 1) > m_slots.size())
            Rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Home(key);; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.key == key)
                return slot.value;
            if (slot.key == nullptr) {
                slot.key = key;
                slot.value = V();
                ++m_nCount;
                return slot.value;
            }
        }
    }

    bool Erase(const BYTE* key)
    {
        size_t hole = SlotOf(key);
        if (hole == kNone)
            return false;
        // Later entries of the run move back into the hole unless their
        // home lies between the hole and them (they would become unreachable).
        const size_t mask = m_slots.size() - 1;
        for (size_t i = (hole + 1) & mask; m_slots[i].key != nullptr; i = (i + 1) & mask) {
            const size_t home = Home(m_slots[i].key);
            if (((i - home) & mask) >= ((i - hole) & mask)) {
                m_slots[hole] = std::move(m_slots[i]);
                hole = i;
            }
        }
        m_slots[hole] = Slot();
        --m_nCount;
        return true;
    }

    void Clear()
    {
        if (m_nCount == 0)
            return;
        for (Slot& slot : m_slots)
            slot = Slot();
        m_nCount = 0;
    }

    // Room for count entries without growing.
    void Reserve(size_t count)
    {
        size_t size = m_slots.empty() ? 16 : m_slots.size();
        while (size < 2 * count)
            size *= 2;
        if (size > m_slots.size())
            Rehash(size);
    }

    // Calls f(key, value) for every entry, in slot order.
    template <class F>
    void ForEach(F&& f) const
    {
        for (const Slot& slot : m_slots)
            if (slot.key != nullptr)
                f(slot.key, slot.value);
    }
    template <class F>
    void ForEach(F&& f)
    {
        for (Slot& slot : m_slots)
            if (slot.key != nullptr)
                f(slot.key, slot.value);
    }

    void Swap(CICRecordPointerMap& other) noexcept
    {
        m_slots.swap(other.m_slots);
        std::swap(m_nCount, other.m_nCount);
    }

private:
    struct Slot
    {
        const BYTE* key = nullptr;
        V value {};
    };
    static constexpr size_t kNone = ~size_t(0);

    size_t Home(const BYTE* key) const
    {
        // Within 256 bytes the slot follows the address (one slot per 32
        // bytes, so blocks of record size never share one); each such
        // stretch starts at a mixed place. Stretches that followed each
        // other's addresses wrapped round a map smaller than the memory the
        // records span and piled onto the same slots, so a large draft
        // probed long runs.
        const auto address = uint64_t(reinterpret_cast<uintptr_t>(key));
        const uint64_t stretch = ((address >> 8) * 0x9E3779B97F4A7C15ull) >> 32;
        return size_t(((stretch << 3) + ((address >> 5) & 7)) & (m_slots.size() - 1));
    }

    size_t SlotOf(const BYTE* key) const
    {
        if (m_nCount == 0 || key == nullptr)
            return kNone;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Home(key);; i = (i + 1) & mask) {
            if (m_slots[i].key == key)
                return i;
            if (m_slots[i].key == nullptr)
                return kNone;
        }
    }

    void Rehash(size_t size)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(size);
        m_nCount = 0;
        for (Slot& slot : old)
            if (slot.key != nullptr)
                (*this)[slot.key] = std::move(slot.value);
    }

    std::vector<Slot> m_slots;   // empty, or a power of two long
    size_t m_nCount = 0;
};
