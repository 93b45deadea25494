#include "unionhost/mof/TMofDocument.h"

#include <utility>

namespace NQOVKSV20 {

TMofDocument::TMofDocument(std::string text)
{
    const auto store = std::make_shared<const std::string>(std::move(text));
    fSize = store->size();
    if (fSize != 0) {
        fPieces.push_back(*store);
    }
    fStore = store;
}

TMofDocument::TMofDocument(std::shared_ptr<const void> store, std::vector<std::string_view> pieces)
    : fStore(std::move(store)), fPieces(std::move(pieces))
{
    for (const std::string_view piece : fPieces) {
        fSize += piece.size();
    }
}

std::string TMofDocument::ToString() const
{
    std::string text;
    text.reserve(fSize);
    for (const std::string_view piece : fPieces) {
        text.append(piece);
    }
    return text;
}

} // namespace NQOVKSV20
