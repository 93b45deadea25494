#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

// Elements in order of addition, found by name without case. Most lists hold
// a few elements (the qualifiers of a property, the properties of a class),
// which a linear search finds faster than a hash and without a copy of each
// name; only a list that grows past kIndexFrom elements keeps an index, the
// places of its elements in the order of their names' hashes (eight bytes an
// element, no name copied), so that a search reads one name, not one at each
// step. T has a const GetName() giving the element's name; THash hashes a
// name without case.
template <class T, class THash = TNoCase::THash> class TNamedList {
public:
    typedef boost::shared_ptr<T> TItem;

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    TNamedList() = default;
    TNamedList(const TNamedList& other) : fItems(other.fItems), fIndex(CopyIndex(other)) {}
    TNamedList(TNamedList&&) noexcept = default;
    TNamedList& operator=(const TNamedList& other)
    {
        if (this != &other) {
            fItems = other.fItems;
            fIndex = CopyIndex(other);
        }
        return *this;
    }
    TNamedList& operator=(TNamedList&&) noexcept = default;

    // The same number of elements, each the same as the other's in its place.
    template <class TSame> bool IsSameAs(const TNamedList& other, TSame same) const
    {
        if (fItems.size() != other.fItems.size()) {
            return false;
        }
        for (std::size_t i = 0; i < fItems.size(); ++i) {
            if (!same(*fItems[i], *other.fItems[i])) {
                return false;
            }
        }
        return true;
    }

    // Empty pointer when no element has that name.
    TItem Find(const std::string& name) const
    {
        const std::size_t position = PositionOf(name);
        return position == kNone ? TItem() : fItems[position];
    }
    // The same without a count taken: for a caller that holds the list meanwhile.
    T* Get(const std::string& name) const
    {
        const std::size_t position = PositionOf(name);
        return position == kNone ? nullptr : fItems[position].get();
    }
    // The same, looking first at the place the caller expects the name at
    // (a subclass repeats its superclass's declarations in their order).
    T* GetNear(std::size_t place, const std::string& name) const
    {
        if (place < fItems.size() && TNoCase::Equal(fItems[place]->GetName(), name)) {
            return fItems[place].get();
        }
        return Get(name);
    }
    bool Contains(const std::string& name) const { return PositionOf(name) != kNone; }
    // The element's place in Items(), or kNone.
    std::size_t IndexOf(const std::string& name) const { return PositionOf(name); }

    // False, and nothing changed, when the name is taken.
    bool Add(const TItem& item)
    {
        if (PositionOf(item->GetName()) != kNone) {
            return false;
        }
        Append(item);
        return true;
    }
    // Replaces the element of that name in its place, or appends.
    void Put(const TItem& item)
    {
        const std::size_t position = PositionOf(item->GetName());
        if (position != kNone) {
            fItems[position] = item;
            return;
        }
        Append(item);
    }
    bool Remove(const std::string& name)
    {
        const std::size_t position = PositionOf(name);
        if (position == kNone) {
            return false;
        }
        fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(position));
        Reindex();
        return true;
    }
    void Clear()
    {
        fItems.clear();
        fIndex.reset();
    }

    const std::vector<TItem>& Items() const { return fItems; }
    std::size_t Size() const { return fItems.size(); }

private:
    struct TSlot {
        std::uint32_t fHash;
        std::uint32_t fPlace;
    };
    typedef std::vector<TSlot> TIndex;

    static constexpr std::size_t kIndexFrom = 16;
    static constexpr std::size_t kFirstRoom = 4;

    static std::unique_ptr<TIndex> CopyIndex(const TNamedList& other)
    {
        return other.fIndex ? std::unique_ptr<TIndex>(new TIndex(*other.fIndex)) : std::unique_ptr<TIndex>();
    }

    static std::uint32_t HashOf(const std::string& name) { return THash()(name); }

    std::size_t PositionOf(const std::string& name) const
    {
        if (fIndex) {
            const std::uint32_t hash = HashOf(name);
            for (auto slot = FirstWith(hash); slot != fIndex->end() && slot->fHash == hash; ++slot) {
                if (TNoCase::Equal(fItems[slot->fPlace]->GetName(), name)) {
                    return slot->fPlace;
                }
            }
            return kNone;
        }
        for (std::size_t i = 0; i < fItems.size(); ++i) {
            if (TNoCase::Equal(fItems[i]->GetName(), name)) {
                return i;
            }
        }
        return kNone;
    }

    void Append(const TItem& item)
    {
        // Room for the few qualifiers of a typical element in one allocation.
        if (fItems.empty()) {
            fItems.reserve(kFirstRoom);
        }
        fItems.push_back(item);
        if (fIndex) {
            // After the slots of the same hash, which keep their places' order.
            const std::uint32_t hash = HashOf(item->GetName());
            const auto slot = std::upper_bound(fIndex->cbegin(), fIndex->cend(), hash,
                                               [](std::uint32_t key, const TSlot& other) { return key < other.fHash; });
            fIndex->insert(slot, TSlot{hash, static_cast<std::uint32_t>(fItems.size() - 1)});
        } else if (fItems.size() > kIndexFrom) {
            Reindex();
        }
    }

    typename TIndex::const_iterator FirstWith(std::uint32_t hash) const
    {
        return std::lower_bound(fIndex->begin(), fIndex->end(), hash,
                                [](const TSlot& slot, std::uint32_t key) { return slot.fHash < key; });
    }

    void Reindex()
    {
        if (fItems.size() <= kIndexFrom) {
            fIndex.reset();
            return;
        }
        fIndex.reset(new TIndex(fItems.size()));
        for (std::size_t i = 0; i < fItems.size(); ++i) {
            (*fIndex)[i] = TSlot{HashOf(fItems[i]->GetName()), static_cast<std::uint32_t>(i)};
        }
        std::sort(fIndex->begin(), fIndex->end(), [](const TSlot& one, const TSlot& other) {
            return one.fHash < other.fHash || (one.fHash == other.fHash && one.fPlace < other.fPlace);
        });
    }

    std::vector<TItem> fItems;
    std::unique_ptr<TIndex> fIndex;
};

} // namespace NQOVKSV20
