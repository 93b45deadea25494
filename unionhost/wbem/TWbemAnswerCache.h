#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMClass.h"
#include "unionhost/wbem/TWbemClassKey.h"

namespace NQOVKSV20 {

// What the server has written or collected once and serves again while the
// union namespace stays as it is: each class's CIM-XML per TWbemClassKey,
// and class lists by class name and depth. Lookups from many workers at
// once share a reader lock; something made is added under the writer lock
// only if the cache is still of the same generation and stays within its
// size; past the size things are made anew each time. Invalidate drops
// everything; whatever changes the served namespaces while serving calls it.
class TWbemAnswerCache {
public:
    typedef std::shared_ptr<const std::string> TText;
    typedef std::vector<boost::shared_ptr<ICIMClass>> TClassList;
    typedef std::shared_ptr<const TClassList> TClasses;

    explicit TWbemAnswerCache(std::size_t maxBytes) : fMaxBytes(maxBytes) {}

    // The kept text, or what write makes (kept when there is room). What
    // write throws goes to the caller and nothing is kept.
    TText GetClass(const TWbemClassKey& key, const std::function<std::string()>& write);
    // The same for the class list of a class name ("" for the roots) and depth.
    TClasses GetClassList(const std::string& className, bool deep, const std::function<TClassList()>& collect);
    // The same for text made from such a list (the names of it).
    TText GetListText(const std::string& className, bool deep, const std::function<std::string()>& write);

    void Invalidate();
    std::size_t GetBytes() const;

private:
    typedef std::pair<std::string, bool> TListKey;

    template <class TKey, class TValue, class TMake>
    TValue Get(std::map<TKey, TValue>& entries, const TKey& key, const TMake& make, std::size_t (*size)(const TValue&));

    const std::size_t fMaxBytes;
    mutable std::shared_mutex fMutex;
    unsigned long fGeneration = 0;
    std::size_t fBytes = 0;
    std::map<TWbemClassKey, TText> fClasses;
    std::map<TListKey, TClasses> fLists;
    std::map<TListKey, TText> fListTexts;
};

} // namespace NQOVKSV20
