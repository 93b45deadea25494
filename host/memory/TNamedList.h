#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/memory/TNoCase.h"

namespace NQOVKSV20 {

// Elements in order of addition, found by name without case in constant time.
// T has a const GetName() giving the element's name.
template <class T> class TNamedList {
public:
    typedef boost::shared_ptr<T> TItem;

    // Empty pointer when no element has that name.
    TItem Find(const std::string& name) const
    {
        const auto found = fIndex.find(TNoCase::Lower(name));
        return found == fIndex.end() ? TItem() : fItems[found->second];
    }
    bool Contains(const std::string& name) const { return fIndex.count(TNoCase::Lower(name)) != 0; }

    // False, and nothing changed, when the name is taken.
    bool Add(const TItem& item)
    {
        const std::string key = TNoCase::Lower(item->GetName());
        if (fIndex.count(key) != 0) {
            return false;
        }
        fIndex[key] = fItems.size();
        fItems.push_back(item);
        return true;
    }
    // Replaces the element of that name in its place, or appends.
    void Put(const TItem& item)
    {
        const std::string key = TNoCase::Lower(item->GetName());
        const auto found = fIndex.find(key);
        if (found != fIndex.end()) {
            fItems[found->second] = item;
            return;
        }
        fIndex[key] = fItems.size();
        fItems.push_back(item);
    }
    bool Remove(const std::string& name)
    {
        const auto found = fIndex.find(TNoCase::Lower(name));
        if (found == fIndex.end()) {
            return false;
        }
        fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(found->second));
        Reindex();
        return true;
    }
    void Clear()
    {
        fItems.clear();
        fIndex.clear();
    }

    const std::vector<TItem>& Items() const { return fItems; }
    std::size_t Size() const { return fItems.size(); }

private:
    void Reindex()
    {
        fIndex.clear();
        for (std::size_t i = 0; i < fItems.size(); ++i) {
            fIndex[TNoCase::Lower(fItems[i]->GetName())] = i;
        }
    }

    std::vector<TItem> fItems;
    std::unordered_map<std::string, std::size_t> fIndex;
};

} // namespace NQOVKSV20
