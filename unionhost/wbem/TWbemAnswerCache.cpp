/*
 * Answers each lookup through one template, Get, which finds the entry under the shared lock or
 * makes it unlocked and then tries to insert it under the exclusive lock. The three maps share one
 * lock, one byte count and one generation, so the size limit covers them together and Invalidate
 * empties them together.
 */
#include "unionhost/wbem/TWbemAnswerCache.h"

#include <mutex>

namespace NQOVKSV20 {

namespace {

std::size_t TextSize(const TWbemAnswerCache::TText& text)
{
    return text->size() + sizeof(std::string);
}

// Counts the pointers in the list, not the classes they point to.
std::size_t ListSize(const TWbemAnswerCache::TClasses& classes)
{
    return classes->size() * sizeof(TWbemAnswerCache::TClassList::value_type) + sizeof(TWbemAnswerCache::TClassList);
}

} // namespace

template <class TKey, class TValue, class TMake>
TValue TWbemAnswerCache::Get(std::map<TKey, TValue>& entries, const TKey& key, const TMake& make,
                             std::size_t (*size)(const TValue&))
{
    unsigned long generation = 0;
    {
        std::shared_lock<std::shared_mutex> lock(fMutex);
        const auto found = entries.find(key);
        if (found != entries.end()) {
            return found->second;
        }
        // Read under the same lock as the miss, so an Invalidate that runs while make works shows
        // up below as another generation, and the outdated result is returned but not kept.
        generation = fGeneration;
    }
    // Made without the lock: two workers may make the same thing, and the
    // first one's is kept.
    const TValue made = make();
    std::unique_lock<std::shared_mutex> lock(fMutex);
    const std::size_t bytes = size(made) + sizeof(key);
    // emplace stands last so that bytes are added only for a real insertion. With a limit of 1000
    // and 900 in use, an entry of 150 is returned without being kept.
    if (generation == fGeneration && fBytes + bytes <= fMaxBytes && entries.emplace(key, made).second) {
        fBytes += bytes;
    }
    return made;
}

TWbemAnswerCache::TText TWbemAnswerCache::GetClass(const TWbemClassKey& key, const std::function<std::string()>& write)
{
    return Get(
        fClasses, key, [&write]() { return std::make_shared<const std::string>(write()); }, &TextSize);
}

TWbemAnswerCache::TClasses TWbemAnswerCache::GetClassList(const std::string& className, bool deep,
                                                          const std::function<TClassList()>& collect)
{
    return Get(
        fLists, TListKey(className, deep), [&collect]() { return std::make_shared<const TClassList>(collect()); },
        &ListSize);
}

TWbemAnswerCache::TText TWbemAnswerCache::GetListText(const std::string& className, bool deep,
                                                      const std::function<std::string()>& write)
{
    return Get(
        fListTexts, TListKey(className, deep), [&write]() { return std::make_shared<const std::string>(write()); },
        &TextSize);
}

void TWbemAnswerCache::Invalidate()
{
    std::unique_lock<std::shared_mutex> lock(fMutex);
    ++fGeneration;
    fBytes = 0;
    // Texts and lists already handed out stay alive through their shared pointers.
    fClasses.clear();
    fLists.clear();
    fListTexts.clear();
}

std::size_t TWbemAnswerCache::GetBytes() const
{
    std::shared_lock<std::shared_mutex> lock(fMutex);
    return fBytes;
}

} // namespace NQOVKSV20
