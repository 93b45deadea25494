#pragma once

#include <cstddef>
#include <string>

// A deterministic MOF text of the full DMTF schema's size and shape (CIM
// Schema 2.41.0: 1,438 classes, 102 roots, 593 associations, up to 9 levels,
// 21,427 properties of which 1,187 references, 1,833 methods, 70 qualifier
// declarations, about 4 MB), in one text as its top file's includes make it.
class TSyntheticMof {
public:
    TSyntheticMof();

    const std::string& GetText() const { return fText; }
    std::size_t GetClasses() const { return fClasses; }

private:
    std::string fText;
    std::size_t fClasses = 0;
};
