#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace NQOVKSV20 {

// A written document as its pieces of text in order. The pieces lie in a
// store shared with the other documents of the same compile, where an
// inherited element is the same bytes in every subclass's document; each
// document keeps the store alive, so a document outlives its compiler and
// the other documents.
class TMofDocument {
public:
    TMofDocument() = default;
    // One piece: the text, in a store of its own.
    explicit TMofDocument(std::string text);
    // Pieces whose bytes the store keeps.
    TMofDocument(std::shared_ptr<const void> store, std::vector<std::string_view> pieces);

    std::size_t GetSize() const { return fSize; }
    const std::vector<std::string_view>& GetPieces() const { return fPieces; }
    // The pieces as one text.
    std::string ToString() const;

private:
    std::shared_ptr<const void> fStore;
    std::vector<std::string_view> fPieces;
    std::size_t fSize = 0;
};

} // namespace NQOVKSV20
